// The main window's edit mode: Edit Record (the shown note's page loaded into the editor, and
// back to the browser), Save (the editor's page and the pictures it shows stored into the
// note), the save question asked before an edited note is left, and the editing controls.
#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/XFunc.h"

namespace {

const char kSource[] = "primary/Application/FormScrivalonEdit";

std::string PagePath() { return ProgramFolder + "temp/temp.htm"; }

// The page without the byte-order mark that the page file carries: the editor takes text,
// where a leading mark would become a character of the document.
std::u16string WithoutByteOrderMark(std::u16string page) {
  if (!page.empty() && page[0] == u'\xFEFF') page.erase(0, 1);
  return page;
}

}  // namespace

RecordedNote* TFormScrivalon::ShownNote() const {
  if (!FormSecond || !CurrentDB || !RecordList) return nullptr;
  const int32_t index = FormSecond->ShownNoteIndex;
  if (index < 0 || static_cast<uint32_t>(index) >= RecordList->Count()) return nullptr;
  return &RecordList->At(static_cast<uint32_t>(index));
}

bool TFormScrivalon::AskSaveChanges(bool discardOnNo) {
  const int answer = MessageBox(nullptr, DFileChangedlStr, NFileChangedlStr,
                                MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
  if (answer == IDYES) {
    Save1Click(this);
    return true;
  }
  if (answer == IDNO) {
    if (discardOnNo && FormSecond) FormSecond->DHTMLEdit1->NewDocument();
    return true;
  }
  if (FormSecond) FormSecond->Image6->SetTag(1);
  EditRecord1->SetChecked(true);
  return false;
}

void TFormScrivalon::SetEditingControlsEnabled(bool enabled) {
  for (TMenuItem* m : {Undo1, Redo1, Cut1, Paste1, PasteHyperlink1, PasteImage1, Find1, Save1, Font1,
                       List1, NumberList1, AlignLeft1, AlignCenter1, AlignRight1, Bold1, I1, U1})
    m->SetEnabled(enabled);
  for (TToolButton* b : {ToolButton21, ToolButton22, ToolButton24, ToolButton17, ToolButton18,
                         ToolButton19, ToolButton2, ToolButton3, ToolButton4, ToolButton6,
                         ToolButton7, ToolButton8, ToolButton10, ToolButton9, ToolButton13,
                         ToolButton14, ToolButton15})
    b->SetEnabled(enabled);
}

void TFormScrivalon::ShowEditIcon(bool editing) {
  if (!FormSecond) return;
  TImage* icon = FormSecond->Image6;
  // A missing icon picture leaves the old one: the mode is in the Tag and the hint.
  try {
    icon->Picture()->LoadFromFile(ProgramFolder + (editing ? "html/AModeEdit.jpg" : "html/ModeEdit.jpg"));
    icon->PictureChanged();
  } catch (...) {
  }
  icon->SetHint(editing ? InEditMessageStr : OutEditMessageStr);
  icon->SetTag(editing ? 1 : 0);
}

void TFormScrivalon::ShowStoredPage() {
  if (!FormSecond) return;
  if (RecordedNote* note = ShownNote()) {
    WriteWideFile(PagePath(), note->text.ToStdString());
    FormSecond->CppWebBrowser->Navigate(PagePath());
  }
  FormSecond->CppWebBrowser->SetVisible(true);
  FormSecond->DHTMLEdit1->SetVisible(false);
}

void TFormScrivalon::EndEditMode(bool showStoredPage) {
  SetEditingControlsEnabled(false);
  if (showStoredPage) ShowStoredPage();
  EditRecord1->SetChecked(false);
  ShowEditIcon(false);
}

void TFormScrivalon::DisableNoteCommands() {
  for (TMenuItem* m : {EditRecord1, PageSetup1, Prewu1, Print1, MessageToHtml1}) m->SetEnabled(false);
}

void TFormScrivalon::EditRecord1Click(TObject* Sender) {
  if (!FormSecond) return;
  TFormSecond* second = FormSecond;

  if (EditRecord1->Checked()) {
    // Into edit mode: the page on show, its pictures found beside it in temp/.
    std::u16string page;
    try {
      page = ReadWideFile(PagePath());
    } catch (...) {
      // Nothing else has changed: the check mark must not claim edit mode either.
      EditRecord1->SetChecked(false);
      throw;
    }
    StringXP<char16_t> html(WithoutByteOrderMark(page));
    PrefixImageSources(StringXP<char>((ProgramFolder + "temp/").c_str()), html);
    second->DHTMLEdit1->SetDocumentHTML(html.ToStdString());
    const RecordedNote* note = ShownNote();
    EditedNoteId = note ? note->id : 0;
    EditedNoteBook = CurrentBook.folder;

    SetEditingControlsEnabled(true);
    Copy1->SetEnabled(true);
    SelectAll1->SetEnabled(true);
    if (Sender) ShowEditIcon(true);
    second->CppWebBrowser->SetVisible(false);
    second->DHTMLEdit1->SetVisible(true);
    if (teaching->Checked()) ShowPrompting(DEditMessageStr, NEditMessageStr);
    if (second->Visible()) second->SetFocus();
    return;
  }

  // Out of edit mode.
  if (second->DHTMLEdit1->IsDirty() && !AskSaveChanges(true)) return;
  SetEditingControlsEnabled(false);
  ShowStoredPage();
  if (Sender) ShowEditIcon(false);
  if (second->Visible()) second->SetFocus();
}

void TFormScrivalon::Save1Click(TObject*) {
  if (!FormSecond) return;
  TDHTMLEdit* editor = FormSecond->DHTMLEdit1;

  // The note whose page the editor holds: the shown one, found again by its id when the list
  // has changed under it. A page must never be stored into another note.
  RecordedNote* target = nullptr;
  RecordedNote* shown = ShownNote();
  if (CurrentDB && RecordList && EditedNoteBook == CurrentBook.folder) {
    if (shown && shown->id == EditedNoteId) {
      target = shown;
    } else if (EditedNoteId != 0) {
      for (uint32_t i = 0; i < RecordList->Count(); ++i)
        if (RecordList->At(i).id == EditedNoteId) target = &RecordList->At(i);
    }
  }
  if (!target) {
    AppendErrorLog(kSource, __LINE__, "The note being edited is no longer on show; it was not saved");
    throw Exception(DEditedNoteGoneStr);
  }

  RecordedNote copy;
  copy.CopyFrom(*target);

  std::u16string page;
  try {
    page = editor->DocumentHTML();
  } catch (...) {
    editor->SaveDocument(PagePath(), false);
    page = AnsiToWide(ReadTextFile(PagePath()));
  }
  StringXP<char16_t> html(page);
  VectorXP<StringXP<char> > names = CollectImageAttachments(StringXP<char>("temp/"), html);

  copy.files.clear();
  copy.textNumbers.clear();
  copy.attachments.clear();
  for (uint32_t i = 0; i < names.Count(); ++i) {
    const std::string name = names.At(i).ToStdString();
    VectorXP<unsigned char> bytes;
    bytes.LoadFromFile((ProgramFolder + "temp/" + name).c_str());
    copy.files.push_back(RecordedNote::File(StringXP<char16_t>(AnsiToWide(name)), bytes));
  }
  copy.text = html;
  CurrentDB->UpdateNote(copy);
  editor->SaveDocument(std::string(), false);
}
