// The rename dialog and its opener.
#include "primary/Application/Dialogs/FormChangeMessage.h"

#include <ctime>
#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/XFunc/XFunc.h"

// Renames one note and keeps the title inside its page in step with the title field.
// OpenRenameDialog copies a RecordList entry into Note, fills the edit box and runs the dialog
// modally. Button1Click changes that copy and hands it to CurrentDB, so the listed entry is not
// edited directly and Cancel has nothing to undo. After the dialog is gone the opener redraws the
// note list.
TFormChangeMessage::TFormChangeMessage(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormChangeMessage");
  Note.created = Note.modified = static_cast<uint32_t>(time(nullptr));
  Background->OnMouseDown = BindEvent(this, &TFormChangeMessage::ImageFonMouseDown);
  OnShow = BindEvent(this, &TFormChangeMessage::FormShow);

  Label3 = NewTitleLabel("Rename note", 16, 10);
  Label1 = NewFieldLabel("Name:", 24, 44);
  Label1->OnMouseDown = BindEvent(this, &TFormChangeMessage::ImageFonMouseDown);
  EditName = new TEdit(this);
  EditName->SetParent(this);
  EditName->SetBounds(24, 60, 249, 21);
  EditName->OnKeyDown = BindEvent(this, &TFormChangeMessage::EditNameKeyDown);

  SpeedButton1 = NewSpeedButton("OK", 64, 108, 100, 25);
  SpeedButton1->OnClick = BindEvent(this, &TFormChangeMessage::Button1Click);
  SpeedButton2 = NewSpeedButton("Cancel", 173, 108, 100, 25);
  SpeedButton2->OnClick = BindEvent(this, &TFormChangeMessage::Button2Click);
  SpeedButton3 = NewCloseButton();
  SpeedButton3->OnClick = BindEvent(this, &TFormChangeMessage::SpeedButton3Click);
}

void TFormChangeMessage::Button1Click(TObject*) {
  const std::string name = DialogSupport::TrimInput(EditName->Text());
  if (name.empty()) {
    // The box appears before Note is touched, so a refused name leaves the copy as it was and the
    // dialog open.
    MessageBox(nullptr, DEmptyNameMessageStr, NEmptyNameMessageStr, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The old title has to be read before Note.title is overwritten, because the replacement in the
  // page searches for it.
  const std::u16string oldTitle = Note.title.ToStdString();
  const std::u16string newTitle = EscapeNoteTitle(AnsiToWide(name));
  Note.title = StringXP<char16_t>(newTitle);
  // The search text includes the tags, so renaming Plan to Tasks changes a title element holding
  // exactly Plan but not the word Plan in the body. A page without such an element keeps its text.
  Note.text = StringXP<char16_t>(ReplaceAllWide(Note.text.ToStdString(), u"<title>" + oldTitle + u"</title>",
                                                u"<title>" + newTitle + u"</title>", 0));
  if (CurrentDB) {
    RecordedNote copy;
    copy.CopyFrom(Note);
    // The name is assigned separately after CopyFrom, here and in the opener; keep the two steps
    // together.
    copy.name = Note.name;
    CurrentDB->UpdateNote(copy);
  }
  Close();
}

void TFormChangeMessage::Button2Click(TObject*) { Close(); }

void TFormChangeMessage::SpeedButton3Click(TObject*) { Close(); }

void TFormChangeMessage::EditNameKeyDown(TObject* Sender, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE)
    Button2Click(Sender);
  else if (Key == VK_RETURN)
    Button1Click(Sender);
}

void TFormChangeMessage::FormShow(TObject*) {
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp2);
}

void TFormChangeMessage::ImageFonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                           int X, int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

void OpenRenameDialog(uint32_t index) {
  // The index is unsigned, so this one comparison covers the whole range; an empty list refuses
  // index 0 as well.
  if (!CurrentDB || !RecordList || index >= RecordList->Count()) return;
  TComponent* owner = FormSecond ? static_cast<TComponent*>(FormSecond) : Application;
  std::unique_ptr<TFormChangeMessage> dialog(new TFormChangeMessage(owner));
  if (FormScrivalon) FormScrivalon->ShowForDialog();
  const RecordedNote& note = RecordList->At(index);
  // The dialog works on its own copy from here on, filled before ShowModal because FormShow only
  // sets the background.
  dialog->Note.CopyFrom(note);
  dialog->Note.name = note.name;
  dialog->EditName->SetText(WideToAnsi(note.title.ToStdString()));
  dialog->Label3->SetCaption(ChangeMessageStr);
  dialog->Label1->SetCaption(ChangeMessageNameMessageStr);
  dialog->SpeedButton1->SetCaption(ChangeMessageOKStr);
  dialog->SpeedButton2->SetCaption(ChangeMessageCancelStr);
  dialog->ShowModal();
  // The dialog is destroyed before the main window is hidden again and before the list is redrawn.
  dialog.reset();
  if (FormScrivalon) FormScrivalon->HideAfterDialog();
  DialogSupport::RefreshNoteList();
}
