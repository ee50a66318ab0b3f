// The new-note dialog and its opener.
#include "primary/Application/Dialogs/FormNewRecord.h"

#include <ctime>
#include <memory>

#include "platform/ui/Application.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/HtmlParser/HtmlParser.h"
#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// The Back and Next items and tool buttons after a history push.
void RefreshHistoryButtons() {
  if (!FormScrivalon) return;
  TFormScrivalon* f = FormScrivalon;
  const int32_t current = NavigationHistory.Current();
  // The test comes first because the hint reads the entry after the current one. With current at 1
  // among three entries, the hint is the title of entry 2; at entry 2 there is no next entry, and
  // the button gets PassageNotStr.
  if (NavigationHistory.CanGoForward()) {
    f->Next1->SetEnabled(true);
    f->ToolButtonNext->SetEnabled(true);
    f->ToolButtonNext->SetHint(
        NavigationHistory.At(static_cast<size_t>(current + 1))->title.ToStdString());
  } else {
    f->Next1->SetEnabled(false);
    f->ToolButtonNext->SetEnabled(false);
    f->ToolButtonNext->SetHint(PassageNotStr);
  }
  // The mirror case: with current at 1 the hint comes from entry 0, and at entry 0 an unguarded
  // current - 1 would turn into a huge size_t.
  if (NavigationHistory.CanGoBack()) {
    f->Back1->SetEnabled(true);
    f->ToolButtonBack->SetEnabled(true);
    f->ToolButtonBack->SetHint(
        NavigationHistory.At(static_cast<size_t>(current - 1))->title.ToStdString());
  } else {
    f->Back1->SetEnabled(false);
    f->ToolButtonBack->SetEnabled(false);
    f->ToolButtonBack->SetHint(PassageNotStr);
  }
}

// The note header of the content window for the note just created in the current category.
void LayOutHeader(const RecordedNote& note) {
  TFormSecond* s = FormSecond;
  // Titles are stored escaped by ButtonOKClick, so the label has to undo that before showing one.
  s->Label1->SetCaption(WideToAnsi(UnescapeNoteTitle(note.title.ToStdString())));
  // The shortening must come before the positions are worked out below, since they are measured
  // from the caption that is finally shown.
  DialogSupport::ShortenLabel(s->Label1, 140, 150);
  s->Label3->SetCaption(" (");
  s->Label4->SetCaption(")");
  std::string caption;
  std::string hint;
  // Category 0 means none. Both strings then stay empty, and setting them still clears what the
  // previous note left in Label2.
  if (CurrentDB && CategoryList && CurrentDB->CurrentCategory() != 0) {
    const NoteCategory& category = CategoryList->At(CategoryList->FindIndex(CurrentDB->CurrentCategory()));
    caption = WideToAnsi(category.caption.ToStdString());
    hint = WideToAnsi(category.description.ToStdString());
  }
  s->Label2->SetCaption(caption);
  s->Label2->SetHint(hint);
  DialogSupport::ShortenLabel(s->Label2, 0, 10);
  // The labels are chained from left to right, each placed from the one before, so the order of
  // these three steps matters. With Label1 at 10 and its text 80 wide, Label3 goes to 90; if that
  // is 6 wide, Label2 goes to 96; with 40 of text there, Label4 goes to 96 + 40 + 1 = 137.
  s->Label3->SetLeft(s->Label1->Left() + s->Label1->Canvas()->TextWidth(s->Label1->Caption()));
  s->Label2->SetLeft(s->Label3->Left() + s->Label3->Width());
  s->Label4->SetLeft(s->Label2->Left() + s->Label2->Canvas()->TextWidth(s->Label2->Caption()) + 1);
  s->Label2->SetTop(s->Label1->Top());
  s->Label3->SetTop(s->Label1->Top());
  s->Label4->SetTop(s->Label1->Top());
  // The header panel is hidden while a list or the title page is shown.
  s->Panel5->SetVisible(true);
  s->Panel6->SetVisible(true);
  s->Label1->SetVisible(true);
  s->Label3->SetVisible(true);
  s->Label4->SetVisible(true);
  s->Label2->SetVisible(true);
  s->Image6->SetVisible(true);
}

}  // namespace

TFormNewRecord::TFormNewRecord(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormNewRecord");
  Background->OnMouseDown = BindEvent(this, &TFormNewRecord::Image1MouseDown);
  OnShow = BindEvent(this, &TFormNewRecord::FormShow);

  Label4 = NewTitleLabel("New note", 16, 10);
  Label4->OnMouseDown = BindEvent(this, &TFormNewRecord::Image1MouseDown);
  Label1 = NewFieldLabel("Name:", 24, 44);
  Label1->OnMouseDown = BindEvent(this, &TFormNewRecord::Image1MouseDown);
  EditCaption = new TEdit(this);
  EditCaption->SetParent(this);
  EditCaption->SetBounds(24, 60, 249, 21);
  EditCaption->OnChange = BindEvent(this, &TFormNewRecord::EditCaptionChange);
  EditCaption->OnKeyDown = BindEvent(this, &TFormNewRecord::EditCaptionKeyDown);

  SpeedButton1 = NewSpeedButton("OK", 64, 108, 100, 25);
  SpeedButton1->OnClick = BindEvent(this, &TFormNewRecord::ButtonOKClick);
  // The name box is still empty here, so OK starts disabled, and EditCaptionChange takes over from
  // the first edit.
  SpeedButton1->SetEnabled(false);
  SpeedButton2 = NewSpeedButton("Cancel", 173, 108, 100, 25);
  SpeedButton2->OnClick = BindEvent(this, &TFormNewRecord::ButtonCancelClick);
  SpeedButton4 = NewCloseButton();
  SpeedButton4->OnClick = BindEvent(this, &TFormNewRecord::ButtonCancelClick);
}

void TFormNewRecord::FormShow(TObject*) {
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp2);
  SetFocus();
}

void TFormNewRecord::EditCaptionChange(TObject*) {
  // Uses the same trimming as ButtonOKClick, so a name of blanks is turned down in both places.
  SpeedButton1->SetEnabled(!DialogSupport::TrimInput(EditCaption->Text()).empty());
}

void TFormNewRecord::EditCaptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    ButtonCancelClick(Sender);
  } else if (Key == VK_RETURN) {
    // Enter calls the handler directly, past the button, so the button's state has to be tested
    // here.
    if (SpeedButton1->Enabled()) ButtonOKClick(Sender);
  } else {
    (void)Shift;
  }
}

void TFormNewRecord::ButtonCancelClick(TObject*) { Close(); }

void TFormNewRecord::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                     int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

// Stores the note first and derives everything else from the stored entry: the temporary page, the
// history position and the header. The main window's commands and edit mode follow, and the dialog
// closes last. A blank name returns with the dialog still open.
void TFormNewRecord::ButtonOKClick(TObject*) {
  const std::string name = DialogSupport::TrimInput(EditCaption->Text());
  if (name.empty()) return;
  // A note belongs to a category: without one (no book, or search results on show) the store
  // would keep a note that no category lists.
  if (!CurrentDB || CurrentDB->CurrentCategory() == 0) {
    Close();
    return;
  }
  // Placed after the checks, so an OK that ends early leaves the editor's document alone.
  if (FormSecond) FormSecond->DHTMLEdit1->NewDocument();

  HtmlParser parser;
  parser.LoadTemplate((ProgramFolder + "html/NewRecord.htm").c_str(), "", false);

  // The unique_ptr owns the note until it is moved into AddNote, so an exception while the note is
  // being filled does not leak it.
  std::unique_ptr<RecordedNote> note(static_cast<RecordedNote*>(NewNoteObject()));
  note->categoryId = CurrentDB->CurrentCategory();
  // The same escaped text serves as the note's title field and as the page's title element, which
  // keeps the two in step.
  const std::u16string title = EscapeNoteTitle(AnsiToWide(name));
  note->title = StringXP<char16_t>(title);
  // The match is on this exact text, so the template must contain the title element spelt just so;
  // otherwise the page keeps the template's own title.
  note->text = StringXP<char16_t>(ReplaceAllWide(AnsiToWide(parser.GetText()), u"<title>New Document</title>",
                                                 u"<title>" + title + u"</title>", 0));

  // The dialog has no further use for its note: it goes to RecordList as it is.
  const uint32_t id = CurrentDB->AddNote(std::move(note));
  // After the move note is null, so the entry is looked up again by the id AddNote returned, and
  // the rest of the method reads stored.
  const uint32_t index = RecordList->FindIndex(id);
  const RecordedNote& stored = RecordList->At(index);

  // The deletion has to come before the write: temp.htm lives in the same folder, and the other
  // order could remove the page before the browser loads it.
  OFileSystem::DeleteFilesByExtension(ProgramFolder + "temp", nullptr, false);
  const std::string page = ProgramFolder + "temp/temp.htm";
  WriteWideFile(page, stored.text.ToStdString());
  if (FormSecond) FormSecond->CppWebBrowser->Navigate(page);

  if (FormScrivalon) FormScrivalon->EditRecord1->SetEnabled(true);

  // Each field is set before Add, so nothing of the previously shown position is carried into the
  // new history entry.
  CurrentPosition.kind = HistoryKindNote;
  CurrentPosition.noteId = stored.id;
  CurrentPosition.categoryId = stored.categoryId;
  CurrentPosition.flag = 0;
  // This is the text RefreshHistoryButtons shows as a hint once the user has moved to a
  // neighbouring entry.
  CurrentPosition.title = StringXP<char>(PassageToMessageStr + WideToAnsi(stored.title.ToStdString()));
  CurrentPosition.bookFolder = FormScrivalon ? FormScrivalon->CurrentBook.folder : std::string();
  NavigationHistory.Add(CurrentPosition);
  // Must follow Add, because the buttons are worked out from the history's current index.
  RefreshHistoryButtons();

  if (FormSecond) LayOutHeader(stored);

  if (FormScrivalon) {
    TFormScrivalon* f = FormScrivalon;
    f->NSort->SetEnabled(false);
    f->PageSetup1->SetEnabled(true);
    f->Print1->SetEnabled(true);
    f->Prewu1->SetEnabled(true);
    f->SenttoMail1->SetEnabled(true);
    f->MessageToHtml1->SetEnabled(true);
    f->Copy1->SetEnabled(true);
    f->SelectAll1->SetEnabled(true);
    // The item is checked and enabled before EditRecord1Click is called with it further down.
    f->EditRecord1->SetChecked(true);
    f->EditRecord1->SetEnabled(true);
  }
  // Takes the last position of RecordList, 4 when it holds 5 notes, so it relies on the new note
  // standing at the end. It is set before EditRecord1Click runs.
  if (FormSecond) FormSecond->ShownNoteIndex = static_cast<int32_t>(RecordList->Count()) - 1;
  if (FormScrivalon) FormScrivalon->EditRecord1Click(FormScrivalon->EditRecord1);

  // The hint is modal, so the focus and the closing below wait until the user dismisses it.
  if (FormScrivalon && FormScrivalon->teaching->Checked())
    ShowPrompting(DAddedMessageStr, NAddedMessageStr);

  if (FormSecond) {
    FormSecond->ContentState = 2;
    if (FormSecond->CanFocus()) FormSecond->SetFocus();
  }
  Close();
}

std::string NewNoteDefaultName() {
  const time_t now = time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // strftime returns 0 when the text and its terminator do not fit, and the buffer's content is
  // then unspecified, hence the empty name. The format follows the C locale setting; in the plain
  // "C" locale it gives mm/dd/yy hh:mm:ss, 17 characters.
  if (strftime(text, sizeof text, "%x %X", &local) == 0) return std::string();
  return text;
}

void OpenNewRecordDialog() {
  std::unique_ptr<TFormNewRecord> dialog(new TFormNewRecord(Application));
  dialog->EditCaption->SetText(NewNoteDefaultName());
  // The constructor's English captions are placeholders until these interface texts replace them.
  dialog->Label4->SetCaption(FormNewRecordStr);
  dialog->Label1->SetCaption(FormNewRecordNameMessageStr);
  dialog->SpeedButton1->SetCaption(FormNewRecordOKStr);
  dialog->SpeedButton2->SetCaption(FormNewRecordCancelStr);
  if (FormScrivalon) FormScrivalon->ShowForDialog();
  dialog->ShowModal();
  // Destroyed explicitly so that the dialog is gone before HideAfterDialog runs, not at the end of
  // the scope after it.
  dialog.reset();
  if (FormScrivalon) FormScrivalon->HideAfterDialog();
}
