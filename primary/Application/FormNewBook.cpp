// The new-book dialog.
#include "primary/Application/FormNewBook.h"

#include "platform/os/MessageBox.h"
#include "primary/Application/BookFolders.h"
#include "primary/Application/FormScrivalon.h"
#include "primary/Application/InterfaceTexts.h"

// Asks for a caption and a description, has BookFolders create the book on disk and then appends
// its record to the main window's Books. The Add button follows the caption box and works only
// while that holds more than blanks. If the creation fails, an error box appears and the dialog
// stays open with the input kept.
TFormNew::TFormNew(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormNew");
  Background->OnMouseDown = BindEvent(this, &TFormNew::Image1MouseDown);
  OnShow = BindEvent(this, &TFormNew::FormShow);

  Label4 = NewTitleLabel("New book", 16, 12);
  Label1 = NewFieldLabel("Caption", 24, 44);
  Label1->OnMouseDown = BindEvent(this, &TFormNew::Image1MouseDown);
  EditNameBook = new TEdit(this);
  EditNameBook->SetParent(this);
  EditNameBook->SetBounds(24, 60, 323, 21);
  EditNameBook->OnChange = BindEvent(this, &TFormNew::EditNameBookChange);
  EditNameBook->OnKeyDown = BindEvent(this, &TFormNew::EditNameBookKeyDown);
  Label3 = NewFieldLabel("Description", 24, 90);
  Label3->OnMouseDown = BindEvent(this, &TFormNew::Image1MouseDown);
  MemoDescription = new TMemo(this);
  MemoDescription->SetParent(this);
  MemoDescription->SetBounds(24, 106, 323, 90);
  MemoDescription->SetScrollBars(ssVertical);
  MemoDescription->OnKeyDown = BindEvent(this, &TFormNew::MemoDescriptionKeyDown);

  SpeedButton1 = NewSpeedButton("Add", 160, 206, 90, 26);
  SpeedButton1->OnClick = BindEvent(this, &TFormNew::AddButtonClick);
  // The caption box starts empty, so Add is off until EditNameBookChange sees some text.
  SpeedButton1->SetEnabled(false);
  SpeedButton2 = NewSpeedButton("Cancel", 257, 206, 90, 26);
  SpeedButton2->OnClick = BindEvent(this, &TFormNew::ButtonCancelClick);
  SpeedButtonX = NewCloseButton();
  SpeedButtonX->OnClick = BindEvent(this, &TFormNew::ButtonCancelClick);
}

void TFormNew::FormShow(TObject*) {
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp);
}

void TFormNew::EditNameBookChange(TObject*) {
  SpeedButton1->SetEnabled(!BookFolders::TrimText(EditNameBook->Text()).empty());
}

void TFormNew::AddButtonClick(TObject*) {
  EditNameBook->SetText(BookFolders::TrimText(EditNameBook->Text()));
  MemoDescription->SetText(BookFolders::TrimText(MemoDescription->Text()));
  const std::string caption = EditNameBook->Text();
  // Repeats the button's test on the trimmed caption, and also stops when there is no main window
  // whose list could take the book.
  if (caption.empty() || !FormScrivalon) return;
  const std::string description = MemoDescription->Text();
  // The size before the append is the position the new record will get: with three books it is 3,
  // after 0, 1 and 2.
  const int32_t index = static_cast<int32_t>(FormScrivalon->Books.size());
  std::string folder;
  // folder is an output: CreateBook fills it in, and the record below needs it to find the book
  // again.
  if (!BookFolders::CreateBook(caption, index, description, folder)) {
    MessageBox(nullptr, DSysErrorStr, NSysErrorStr, MB_ICONERROR);
    return;
  }
  // Appended only after the creation succeeded, so a failed attempt leaves no entry in the list.
  // CreateBook receives the description as typed and trimmed, while the record keeps the wrapped
  // form.
  FormScrivalon->Books.push_back(
      TFormScrivalon::book(caption, index, BookFolders::WrapDescription(description), folder));
  Close();
}

void TFormNew::ButtonCancelClick(TObject*) { Close(); }

void TFormNew::EditNameBookKeyDown(TObject*, unsigned short& Key, TShiftState) {
  // Only Esc is handled; Enter in the caption box does not trigger Add from here.
  if (Key == VK_ESCAPE) Close();
}

void TFormNew::MemoDescriptionKeyDown(TObject*, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE) Close();
}

void TFormNew::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}
