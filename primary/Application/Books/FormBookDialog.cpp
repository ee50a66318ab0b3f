// The shared layout and handlers of the book dialogs.
#include "primary/Application/Books/FormBookDialog.h"

#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/MainWindow/FormScrivalon.h"

// Lays out the caption box, the description box and the buttons, and ties their events to the
// handlers below. The confirming button gets no click handler here, so the derived dialog must set
// one after this constructor has run. Cancel, the "X" and Esc in either box only call Close and
// store nothing.
TFormBookDialog::TFormBookDialog(TComponent* AOwner, int clientWidth, int clientHeight,
                                 const std::string& title, const std::string& okCaption, int buttonsTop)
    : TFormDialog(AOwner, clientWidth, clientHeight) {
  Background->OnMouseDown = BindEvent(this, &TFormBookDialog::Image1MouseDown);
  OnShow = BindEvent(this, &TFormBookDialog::FormShow);

  Title = NewTitleLabel(title, 16, 12);
  Label1 = NewFieldLabel("Caption", 24, 44);
  Label1->OnMouseDown = BindEvent(this, &TFormBookDialog::Image1MouseDown);
  EditNameBook = new TEdit(this);
  EditNameBook->SetParent(this);
  EditNameBook->SetBounds(24, 60, 323, 21);
  EditNameBook->OnChange = BindEvent(this, &TFormBookDialog::EditNameBookChange);
  EditNameBook->OnKeyDown = BindEvent(this, &TFormBookDialog::EditNameBookKeyDown);
  Label3 = NewFieldLabel("Description", 24, 90);
  Label3->OnMouseDown = BindEvent(this, &TFormBookDialog::Image1MouseDown);
  MemoDescription = new TMemo(this);
  MemoDescription->SetParent(this);
  MemoDescription->SetBounds(24, 106, 323, 90);
  MemoDescription->SetScrollBars(ssVertical);
  MemoDescription->OnKeyDown = BindEvent(this, &TFormBookDialog::MemoDescriptionKeyDown);

  SpeedButton1 = NewSpeedButton(okCaption, 160, buttonsTop, 90, 26);
  SpeedButton2 = NewSpeedButton("Cancel", 257, buttonsTop, 90, 26);
  SpeedButton2->OnClick = BindEvent(this, &TFormBookDialog::ButtonCancelClick);
  SpeedButtonX = NewCloseButton();
  SpeedButtonX->OnClick = BindEvent(this, &TFormBookDialog::ButtonCancelClick);
}

void TFormBookDialog::FormShow(TObject*) {
  // The background comes from the main window's ImageTemp each time the dialog is shown; without a
  // main window it stays as it is.
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp);
}

void TFormBookDialog::EditNameBookChange(TObject*) {
  // A caption of blanks alone trims to nothing and disables the button. The edit dialog trims with
  // the same function before saving, so both agree on what counts as empty.
  SpeedButton1->SetEnabled(!BookFolders::TrimText(EditNameBook->Text()).empty());
}

void TFormBookDialog::ButtonCancelClick(TObject*) { Close(); }

void TFormBookDialog::EditNameBookKeyDown(TObject*, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE) Close();
}

void TFormBookDialog::MemoDescriptionKeyDown(TObject*, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE) Close();
}

// One handler serves the background and both field labels, so a press on a label acts like one on
// the background around it.
void TFormBookDialog::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                      int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}
