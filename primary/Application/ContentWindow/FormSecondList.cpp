// The content window's note list: the tab handler MouseDown (also the redraw of the list as
// it stands, RefreshNoteList), the list page built from html/listmessage.htm or
// html/NotRecords.htm and shown from temp/temp.htm, the header's category link, and the notice
// about records a load could not read.
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/os/MessageBox.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/HtmlParser/HtmlParser.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// Plain text put into a page: shown as text, also inside an attribute value.
std::string PageText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The C library's ctime text of a stored time, with its line end.
std::string TimeText(uint32_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm local{};
  char buffer[64];
  if (!localtime_r(&t, &local) || !asctime_r(&local, buffer)) return "\n";
  return buffer;
}

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The caption of the category (narrow), or empty when the open book has no such category.
std::string CategoryCaption(uint32_t id) {
  if (!CategoryList) return std::string();
  for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
    const NoteCategory& c = CategoryList->At(i);
    if (c.id == id) return WideToAnsi(c.caption.ToStdString());
  }
  return std::string();
}

bool IsRedraw(TMouseButton Button, TShiftState Shift, int X, int Y) {
  return Button == mbLeft && Shift == ssAlt && X == 0 && Y == 0;
}

// One icon link of a list item: lead, then a link to the command "@<command><I>" holding the
// picture html/p<icon>.gif (html/<icon>.gif while the pointer is over it) whose id is
// <idLetter>img<I>, with alt as its text; W is the run of white space the page puts between
// the attributes.
void AppendIconLink(std::string& s, const char* lead, char command, char idLetter, const std::string& icon,
                    const std::string& alt, const std::string& I, const std::string& W) {
  const std::string id = std::string(1, idLetter) + "img" + I;
  s += lead;
  s += "<a href=\"@";
  s += command;
  s += I;
  s += "\"><img id=";
  s += id;
  s += " ";
  s += W;
  s += "align=middle src=\"../html/p" + icon + ".gif\" alt=\"";
  s += PageText(alt);
  s += "\" ";
  s += W;
  s += "onMouseOver=\"";
  s += id;
  s += ".src='../html/" + icon + ".gif';\" onMouseOut=\"";
  s += id;
  s += W;
  s += ".src='../html/p" + icon + ".gif';\" border=\"0\">";
  s += "</a>";
}

}  // namespace

void ReportDamagedRecords() {
  if (!CurrentDB) return;
  const std::string text = CurrentDB->DamagedRecordsText();
  if (text.empty()) return;
  const std::string caption = FormScrivalon ? FormScrivalon->TitleBase : std::string("Scrivalon");
  MessageBox(nullptr, text, caption, MB_OK | MB_ICONWARNING);
}

std::string TFormSecond::NoteListItem(uint32_t index, bool withCategory) {
  const RecordedNote& note = RecordList->At(index);
  const std::string I = std::to_string(index);
  const std::string W = std::string(31, '\t') + "   ";
  std::string s;
  s.reserve(1200);
  // Delete.
  AppendIconLink(s, "<br>&nbsp&nbsp&nbsp&nbsp&nbsp", 'd', 'x', "rem", SecondRemoveMessageStr, I, W);
  // Move.
  AppendIconLink(s, "&nbsp", 'm', 'm', "move", SecondMoveMessageStr, I, W);
  // Rename.
  s += "&nbsp<a href=\"@r";
  s += I;
  s += "\"><img onMouseOver=\"yimg";
  s += I;
  s += ".src='../html/edit.gif';\" ";
  s += W;
  s += "onMouseOut=\"yimg";
  s += I;
  s += ".src='../html/pedit.gif';\" id=yimg";
  s += I;
  s += " align=middle alt=\"";
  s += PageText(SecondRenameMessageStr);
  s += "\"";
  s += W;
  s += "src=\"../html/pedit.gif\" border=\"0\">";
  s += "</a>";
  // The title, opening the note; its times as the tooltip (two lines).
  s += "&nbsp&nbsp<a title=\"";
  s += PageText(SecondMessageCreatedStr);
  s += " ";
  s += TimeText(note.created);
  s += PageText(SecondMessageChangeStr);
  s += " ";
  s += WithoutLineEnd(TimeText(note.modified));
  s += "\" href=\"";
  s += I;
  s += "\">";
  // The title as stored: "<" and ">" already stand as entities.
  s += WideToAnsi(note.title.ToStdString());
  if (withCategory) {
    s += "</a> (<b>";
    s += PageText(CategoryCaption(note.categoryId));
    s += "</b>)";
  } else {
    s += "</a>";
  }
  return s;
}

std::string TFormSecond::ListPageText(bool withCategory) {
  HtmlParser parser;
  if (!RecordList || RecordList->Count() == 0) {
    parser.LoadTemplate((ProgramFolder + "html/NotRecords.htm").c_str(), "", false);
    parser.ParseTeg();
    parser.ReplaceTag("NotRecords", PageText(NotRecordsStr), true);
    return parser.GetText();
  }
  parser.LoadTemplate((ProgramFolder + "html/listmessage.htm").c_str(), "", false);
  parser.ParseTeg();
  // Every item goes right after the tag, in front of those before it: the last note of the
  // list stands first. Put in at once, in that order.
  std::string items;
  for (uint32_t i = RecordList->Count(); i-- > 0;) items += NoteListItem(i, withCategory);
  parser.ReplaceTag("List", items, false);
  return parser.GetText();
}

void TFormSecond::MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  TFormScrivalon* main = FormScrivalon;
  TImage* tab = dynamic_cast<TImage*>(Sender);
  if (!tab || !main || !CurrentDB || !RecordList) return;

  // Leave edit mode; Cancel in the save question changes nothing.
  if (main->EditRecord1->Checked()) {
    if (DHTMLEdit1->IsDirty() && !main->AskSaveChanges(true)) return;
    main->SetEditingControlsEnabled(false);
    main->ShowEditIcon(false);
  }

  // Another category is loaded; the current one (a sorted list, search results with id 0) is
  // redrawn as it stands.
  const uint32_t id = static_cast<uint32_t>(tab->Tag());
  bool loaded = false;
  if (id != 0 && id != CurrentDB->CurrentCategory()) {
    CurrentDB->SelectCategory(id);
    main->TimeCreate->SetChecked(true);
    ListShowsCategories = 0;
    loaded = true;
  }
  const uint32_t current = CurrentDB->CurrentCategory();

  main->EditRecord1->SetEnabled(false);
  main->NewRecord->SetEnabled(current != 0);
  main->ToolButton28->SetEnabled(current != 0);

  const std::string page = ListPageText(ListShowsCategories == 1);
  EmptyScratchFolder();
  const std::string path = ProgramFolder + "temp/temp.htm";
  WriteWideFile(path, AnsiToWide(page));

  ListPagePassed = 0;
  CppWebBrowser->Navigate(path);
  LabelNameBook->SetVisible(false);
  CppWebBrowser->SetVisible(true);
  DHTMLEdit1->SetVisible(false);

  // Header: the category's caption (or the search title) alone.
  Panel5->SetVisible(true);
  Panel6->SetVisible(true);
  Label1->SetCaption(current != 0 ? CategoryCaption(current) : TextSearchResulStr);
  Label1->Repaint();
  ShortenLabel(Label1, 0, 10);
  Label3->SetVisible(false);
  Label4->SetVisible(false);
  Label2->SetVisible(false);
  Image6->SetVisible(false);
  Label1->SetVisible(true);

  main->NSort->SetEnabled(true);
  for (TMenuItem* m : {main->PageSetup1, main->Print1, main->Prewu1, main->SenttoMail1, main->MessageToHtml1,
                       main->Copy1, main->SelectAll1, main->Find1})
    m->SetEnabled(false);
  main->EditRecord1->SetChecked(false);
  Image6->SetTag(0);
  ContentState = 1;

  // The current category's tab out, every other in.
  for (size_t i = 0; i < TabPanels.size() && i < TabImages.size(); ++i) {
    const bool selected = current != 0 && static_cast<uint32_t>(TabImages[i]->Tag()) == current;
    const int left = selected ? kTabOut : kTabIn;
    if (TabPanels[i]->Left() != left) {
      TabPanels[i]->SetLeft(left);
      TabImages[i]->Invalidate();
    }
  }

  // Notes that could not be read were left out of the list: the user is told.
  if (loaded) ReportDamagedRecords();

  if (!IsRedraw(Button, Shift, X, Y) && main->teaching->Checked()) {
    if (RecordList->Count() == 0) {
      ShowPrompting(DListNoMessageStr, NListNoMessageStr);
    } else if (main->ListHintPending) {
      main->ListHintPending = 0;
      ShowPrompting(DListMessageStr, NListMessageStr);
    }
  }
}

void TFormSecond::Label2Click(TObject*) { DialogSupport::RefreshNoteList(); }

namespace DialogSupport {

std::function<void()> RefreshNoteListHook;

void RefreshNoteList() {
  if (RefreshNoteListHook) {
    RefreshNoteListHook();
    return;
  }
  if (!FormSecond || !CurrentDB) return;
  std::unique_ptr<TImage> image(new TImage(nullptr));
  image->SetTag(static_cast<int>(CurrentDB->CurrentCategory()));
  FormSecond->MouseDown(image.get(), mbLeft, ssAlt, 0, 0);
}

}  // namespace DialogSupport
