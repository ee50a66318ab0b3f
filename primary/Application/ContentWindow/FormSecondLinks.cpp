// The content window's link commands and note view: the browser's navigation filter (the
// program's own navigations pass; in a file address, "@d", "@r", "@m" + index and a bare index
// are commands; anything else goes to the desktop), deleting, renaming and moving a listed note, the note
// view ShowNote with its page and pictures in temp/, the history entry and the note header,
// the header's edit-mode icon, and the binding of the note pages' handlers.
#include <string>

#include "platform/os/MessageBox.h"
#include "platform/os/Shell.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormChangeMessage.h"
#include "primary/Application/Dialogs/FormMove.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/Technical/Technical.h"
#include "secondary/TempHistory/TempHistory.h"
#include "secondary/XFunc/XFunc.h"

uint8_t AllowNextNavigation = 0;

namespace {

std::string ScratchPage() { return ProgramFolder + "temp/temp.htm"; }

// A stored name that names a file of temp/ itself.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

// The program's scratch page itself, maybe with an anchor (the browser moving within it).
bool IsScratchPage(const std::string& url) {
  const std::string page = ScratchPage();
  if (url.compare(0, page.size(), page) != 0) return false;
  return url.size() == page.size() || url[page.size()] == '#';
}

// The index of a command: s without every occurrence of prefix must be a non-empty string of
// decimal digits naming an entry of RecordList; -1 otherwise.
int32_t CommandIndex(std::string s, const std::string& prefix) {
  if (!prefix.empty()) {
    for (size_t at = s.find(prefix); at != std::string::npos; at = s.find(prefix, at)) s.erase(at, prefix.size());
  }
  if (s.empty() || !IsDigits(s) || !RecordList) return -1;
  uint64_t value = 0;
  for (char c : s) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value >= RecordList->Count()) return -1;
  }
  return static_cast<int32_t>(value);
}

// Focuses the content window, unless a modal dialog is open: the window behind it cannot take
// the focus from the dialog (a navigation may be reported while a dialog runs its loop).
void FocusContent(TFormSecond* form) {
  TForm* active = GetActiveWindow();
  if (active && active != form && active->Modal()) return;
  if (form->Visible()) form->SetFocus();
}

}  // namespace

void TFormSecond::EmptyScratchFolder() {
  OFileSystem::DeleteFilesByExtension(ProgramFolder + "temp", nullptr, false);
}

void TFormSecond::BindNotePages() {
  CppWebBrowser->OnBeforeNavigate2 = BindEvent(this, &TFormSecond::CppWebBrowserBeforeNavigate2);
  CppWebBrowser->KeyFilter = BindEvent(this, &TFormSecond::BrowserWindowProc);
  DHTMLEdit1->KeyFilter = BindEvent(this, &TFormSecond::EditorWindowProc);
  DHTMLEdit1->onkeydown = BindEvent(this, &TFormSecond::DHTMLEdit1onkeydown);
  DHTMLEdit1->onkeyup = BindEvent(this, &TFormSecond::DHTMLEdit1onkeyup);
  DHTMLEdit1->onmousedown = BindEvent(this, &TFormSecond::DHTMLEdit1onmousedown);
  DHTMLEdit1->onmouseup = BindEvent(this, &TFormSecond::DHTMLEdit1onmouseup);
  Timer3->OnTimer = BindEvent(this, &TFormSecond::Timer3Timer);
  Label2->OnClick = BindEvent(this, &TFormSecond::Label2Click);
  Image6->OnClick = BindEvent(this, &TFormSecond::Image6Click);
}

void TFormSecond::CppWebBrowserBeforeNavigate2(TObject*, const std::string& URL, bool& Cancel) {
  // The navigation to a list page just written.
  if (ListPagePassed != 1) {
    ListPagePassed = 1;
    FocusContent(this);
    return;
  }
  // The navigation to a note just written.
  if (AllowNextNavigation != 0) {
    AllowNextNavigation = 0;
    FocusContent(this);
    return;
  }

  Cancel = true;
  // Only a file address or path is read as a command; a web or mail address (any other
  // scheme) goes to the desktop whole, whatever its last segment holds.
  const std::string scheme = AddressScheme(URL);
  if (!scheme.empty() && scheme != "file") {
    ShellExecute(nullptr, "open", URL, "", "", SW_RESTORE);
    return;
  }
  const size_t slash = URL.find_last_of("/\\");
  const std::string s = slash == std::string::npos ? URL : URL.substr(slash + 1);
  if (s.find("@d") != std::string::npos) {
    const int32_t index = CommandIndex(s, "@d");
    if (index < 0 || !CurrentDB) return;
    const RecordedNote& note = RecordList->At(static_cast<uint32_t>(index));
    const uint32_t id = note.id;
    const int answer = MessageBox(nullptr, DDelMessageStr + WideToAnsi(note.title.ToStdString()), NDelMessageStr,
                                  MB_OKCANCEL | MB_ICONQUESTION);
    if (answer != IDOK || !CurrentDB) return;
    CurrentDB->DeleteNote(id, false);
    DialogSupport::RefreshNoteList();
  } else if (s.find("@r") != std::string::npos) {
    const int32_t index = CommandIndex(s, "@r");
    if (index >= 0) OpenRenameDialog(static_cast<uint32_t>(index));
  } else if (s.find("@m") != std::string::npos) {
    const int32_t index = CommandIndex(s, "@m");
    if (index >= 0) OpenMoveDialog(static_cast<uint32_t>(index));
  } else if (!s.empty() && IsDigits(s)) {
    const int32_t index = CommandIndex(s, std::string());
    if (index >= 0) ShowNote(index);
  } else if (IsScratchPage(URL)) {
    Cancel = false;
  } else {
    ShellExecute(nullptr, "open", URL, "", "", SW_RESTORE);
  }
}

void TFormSecond::ShowNote(int32_t index) {
  if (!RecordList || index < 0 || static_cast<uint32_t>(index) >= RecordList->Count()) return;
  RecordedNote& note = RecordList->At(static_cast<uint32_t>(index));
  ShownNoteIndex = index;
  EmptyScratchFolder();
  const std::string page = ScratchPage();
  WriteWideFile(page, note.text.ToStdString());
  for (const RecordedNote::File& file : note.files) {
    const std::string name = WideToAnsi(file.first.ToStdString());
    if (!PlainFileName(name)) continue;
    // Logs the path and the failure and throws "File input-output error occurred" when the
    // file cannot be written; the files written so far stay.
    file.second.SaveToFile((ProgramFolder + "temp/" + name).c_str());
  }

  TFormScrivalon* main = FormScrivalon;
  if (RecordHistory && main) {
    CurrentPosition.kind = HistoryKindNote;
    CurrentPosition.noteId = note.id;
    CurrentPosition.categoryId = note.categoryId;
    CurrentPosition.flag = 0;
    CurrentPosition.title = StringXP<char>(PassageToMessageStr + " " + WideToAnsi(note.title.ToStdString()));
    CurrentPosition.bookFolder = main->CurrentBook.folder;
    NavigationHistory.Add(CurrentPosition);
    RefreshHistoryControls();
  }

  // Set before the call: the navigation's report must find it, whenever it comes.
  AllowNextNavigation = 1;
  CppWebBrowser->Navigate(page);
  if (main) main->EditRecord1->SetEnabled(true);

  LayOutNoteHeader();
  LabelNameBook->SetVisible(false);
  CppWebBrowser->SetVisible(true);
  DHTMLEdit1->SetVisible(false);

  if (main) {
    main->NSort->SetEnabled(false);
    for (TMenuItem* m : {main->PageSetup1, main->Print1, main->Prewu1, main->SenttoMail1, main->MessageToHtml1,
                         main->Copy1, main->SelectAll1})
      m->SetEnabled(true);
  }
  ContentState = 2;

  // Back and Next show their notes without the teaching hint.
  if (RecordHistory && main && main->NoteHintPending && main->teaching->Checked()) {
    main->NoteHintPending = 0;
    ShowPrompting(DViewMessageStr, NViewMessageStr);
  }
  FocusContent(this);
}

void TFormSecond::LayOutNoteHeader() {
  if (!RecordList || ShownNoteIndex < 0 || static_cast<uint32_t>(ShownNoteIndex) >= RecordList->Count()) return;
  const RecordedNote& note = RecordList->At(static_cast<uint32_t>(ShownNoteIndex));

  Label1->SetCaption(WideToAnsi(UnescapeNoteTitle(note.title.ToStdString())));
  Label1->Repaint();
  ShortenLabel(Label1, 140, 150);
  Label3->SetCaption(" (");
  Label4->SetCaption(")");
  Label2->SetLeft(-100);
  Label2->SetCaption("");

  std::string caption = ReturnResulStr;
  std::string hint;
  const uint32_t current = CurrentDB ? CurrentDB->CurrentCategory() : 0;
  if (current != 0 && CategoryList) {
    for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
      const NoteCategory& category = CategoryList->At(i);
      if (category.id != current) continue;
      caption = WideToAnsi(category.caption.ToStdString());
      hint = WideToAnsi(category.description.ToStdString());
      break;
    }
  }
  Label2->SetCaption(caption);
  Label2->SetHint(hint);
  Label2->SetShowHint(!hint.empty());
  ShortenLabel(Label2, 0, 10);

  Label3->SetLeft(Label1->Left() + Label1->Canvas()->TextWidth(Label1->Caption()));
  Label2->SetLeft(Label3->Left() + Label3->Width());
  Label4->SetLeft(Label2->Left() + Label2->Canvas()->TextWidth(Label2->Caption()) + 1);
  Label2->SetTop(Label1->Top());
  Label3->SetTop(Label1->Top());
  Label4->SetTop(Label1->Top());
  for (TControl* c : {static_cast<TControl*>(Label2), static_cast<TControl*>(Label1),
                      static_cast<TControl*>(Label3), static_cast<TControl*>(Label4),
                      static_cast<TControl*>(Image6), static_cast<TControl*>(Panel5),
                      static_cast<TControl*>(Panel6)})
    c->SetVisible(true);
}

void TFormSecond::Image6Click(TObject*) {
  TFormScrivalon* main = FormScrivalon;
  if (!main) return;
  if (Image6->Tag() == 1) {
    // Leave edit mode (the save question may keep it).
    main->EditRecord1->SetChecked(false);
    Image6->SetTag(0);
    main->EditRecord1Click(main->EditRecord1);
    if (Image6->Tag() == 1) return;
    main->ShowEditIcon(false);
  } else {
    Image6->SetTag(1);
    main->EditRecord1->SetChecked(true);
    try {
      main->EditRecord1Click(nullptr);
    } catch (...) {
      // The page could not be loaded into the editor: the icon must not claim edit mode.
      Image6->SetTag(0);
      throw;
    }
    main->ShowEditIcon(true);
  }
  RoundPageArea();
  LayOutBrowserAndEditor();
}
