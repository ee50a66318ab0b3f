// The edit-book dialog.
#include "primary/Application/FormEditBook.h"

#include <vector>

#include "primary/Application/BookFolders.h"
#include "primary/Application/FormScrivalon.h"
#include "primary/Application/FormSecond.h"
#include "primary/Application/InterfaceTexts.h"
#include "secondary/SIniFile/SIniFile.h"

// Edits the book at BookIndex in the main window's Books. AddButtonClick trims the fields, writes
// them to the book's book.cini, updates the captions on screen if that book is the open one, and
// only then changes the record in Books. Cancel, the close button and Esc in either field leave
// without writing anything.
TFormEditBook::TFormEditBook(TComponent* AOwner, int bookIndex)
    : TFormDialog(AOwner, kWidth, kHeight), BookIndex(bookIndex) {
  SetName("FormEditBook");
  Background->OnMouseDown = BindEvent(this, &TFormEditBook::Image1MouseDown);
  OnShow = BindEvent(this, &TFormEditBook::FormShow);

  Label2 = NewTitleLabel("Edit book", 16, 12);
  Label1 = NewFieldLabel("Caption", 24, 44);
  Label1->OnMouseDown = BindEvent(this, &TFormEditBook::Image1MouseDown);
  EditNameBook = new TEdit(this);
  EditNameBook->SetParent(this);
  EditNameBook->SetBounds(24, 60, 323, 21);
  EditNameBook->OnChange = BindEvent(this, &TFormEditBook::EditNameBookChange);
  EditNameBook->OnKeyDown = BindEvent(this, &TFormEditBook::EditNameBookKeyDown);
  Label3 = NewFieldLabel("Description", 24, 90);
  Label3->OnMouseDown = BindEvent(this, &TFormEditBook::Image1MouseDown);
  MemoDescription = new TMemo(this);
  MemoDescription->SetParent(this);
  MemoDescription->SetBounds(24, 106, 323, 90);
  MemoDescription->SetScrollBars(ssVertical);
  MemoDescription->OnKeyDown = BindEvent(this, &TFormEditBook::MemoDescriptionKeyDown);

  SpeedButton1 = NewSpeedButton("Change", 160, 198, 90, 26);
  SpeedButton1->OnClick = BindEvent(this, &TFormEditBook::AddButtonClick);
  
  SpeedButton2 = NewSpeedButton("Cancel", 257, 198, 90, 26);
  SpeedButton2->OnClick = BindEvent(this, &TFormEditBook::ButtonCancelClick);
  SpeedButtonX = NewCloseButton();
  SpeedButtonX->OnClick = BindEvent(this, &TFormEditBook::ButtonCancelClick);
}

void TFormEditBook::FormShow(TObject*) {
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp);
}

void TFormEditBook::EditNameBookChange(TObject*) {
  // A caption of blanks counts as empty, matching the test in AddButtonClick.
  SpeedButton1->SetEnabled(!BookFolders::TrimText(EditNameBook->Text()).empty());
}

void TFormEditBook::AddButtonClick(TObject*) {
  // The trimmed texts are put back into the controls first, and the values used below are read
  // from there.
  EditNameBook->SetText(BookFolders::TrimText(EditNameBook->Text()));
  MemoDescription->SetText(BookFolders::TrimText(MemoDescription->Text()));
  const std::string caption = EditNameBook->Text();
  if (caption.empty() || !FormScrivalon) return;
  const std::string description = MemoDescription->Text();
  std::vector<TFormScrivalon::book>& books = FormScrivalon->Books;
  // Guards the reference taken next: with three books only 0 to 2 pass, and anything else returns
  // before a file is touched.
  if (BookIndex < 0 || BookIndex >= static_cast<int>(books.size())) return;
  TFormScrivalon::book& entry = books[static_cast<size_t>(BookIndex)];

  {
    SIniFileClass ini(entry.folder + "/book.cini");
    ini.SetString("CAPTION", caption);
    // The file gets the encoded description, while the records in memory hold the wrapped one made
    // below.
    ini.SetString("DESCRIPTION", BookFolders::EncodeDescription(description));
    ini.Save();
  }
  const std::string wrapped = BookFolders::WrapDescription(description);

  TFormScrivalon::book& open = FormScrivalon->CurrentBook;
  // The open book is recognised by three equal fields, so this must run while entry still has its
  // old values. When "A" is renamed to "B", both sides say "A" here; had entry been changed first,
  // they would differ and the window would go on showing "A".
  if (entry.caption == open.caption && entry.description == open.description &&
      entry.folder == open.folder) {
    open.caption = caption;
    open.description = wrapped;
    FormScrivalon->SetCaption(FormScrivalon->TitleBase + " - " + caption);
    // Books1 is addressed by the same index as Books, so the two must keep the same order; the
    // count is tested because the menu may hold fewer items.
    if (BookIndex < FormScrivalon->Books1->Count())
      FormScrivalon->Books1->Items(BookIndex)->SetCaption(caption);
    if (FormSecond) {
      FormSecond->LabelNameBook->SetCaption(caption);
      FormSecond->LabelNameBook->SetHint(wrapped);
      // Back to 36 before fitting, so that a size left from the previous caption does not carry
      // over to the new one.
      FormSecond->LabelNameBook->Font()->SetSize(36);
      FormSecond->FitBookTitle();
    }
  }
  // Comes last because the comparison above needs the old caption and description.
  entry.caption = caption;
  entry.description = wrapped;
  Close();
}

void TFormEditBook::ButtonCancelClick(TObject*) { Close(); }

void TFormEditBook::EditNameBookKeyDown(TObject*, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE) Close();
}

void TFormEditBook::MemoDescriptionKeyDown(TObject*, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE) Close();
}

void TFormEditBook::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}
