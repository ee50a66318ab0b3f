// The edit-book dialog.
#include "primary/Application/Books/FormEditBook.h"

#include <vector>

#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "secondary/SIniFile/SIniFile.h"

// Saves an edited caption and description to book.cini and then to the records in memory. The
// books manager fills the boxes before showing the dialog, and the Change click does the rest. The
// file is written first, so an exception there leaves the records unchanged.
TFormEditBook::TFormEditBook(TComponent* AOwner, int bookIndex)
    : TFormBookDialog(AOwner, kWidth, kHeight, "Edit book", "Change", 198), BookIndex(bookIndex) {
  SetName("FormEditBook");
  Label2 = Title;
  SpeedButton1->OnClick = BindEvent(this, &TFormEditBook::AddButtonClick);
}

void TFormEditBook::AddButtonClick(TObject*) {
  EditNameBook->SetText(BookFolders::TrimText(EditNameBook->Text()));
  MemoDescription->SetText(BookFolders::TrimText(MemoDescription->Text()));
  const std::string caption = EditNameBook->Text();
  // The dialog stays open when nothing can be saved.
  if (caption.empty() || !FormScrivalon) return;
  const std::string description = MemoDescription->Text();
  std::vector<TFormScrivalon::book>& books = FormScrivalon->Books;
  if (BookIndex < 0 || BookIndex >= static_cast<int>(books.size())) return;
  TFormScrivalon::book& entry = books[static_cast<size_t>(BookIndex)];

  {
    SIniFileClass ini(entry.folder + "/book.cini");
    ini.SetString("CAPTION", caption);
    // The file gets the unwrapped text with markers, while the records below get the wrapped form.
    ini.SetString("DESCRIPTION", BookFolders::EncodeDescription(description));
    ini.Save();
  }
  const std::string wrapped = BookFolders::WrapDescription(description);

  TFormScrivalon::book& open = FormScrivalon->CurrentBook;
  // The open book is recognised by all three fields, so this must run before entry takes its new
  // values; afterwards the two would no longer match.
  if (entry.caption == open.caption && entry.description == open.description &&
      entry.folder == open.folder) {
    open.caption = caption;
    open.description = wrapped;
    FormScrivalon->SetCaption(FormScrivalon->TitleBase + " - " + caption);
    if (BookIndex < FormScrivalon->Books1->Count())
      FormScrivalon->Books1->Items(BookIndex)->SetCaption(DialogSupport::WholeTextMenuCaption(caption));
    if (FormSecond) {
      FormSecond->LabelNameBook->SetCaption(caption);
      FormSecond->LabelNameBook->SetHint(wrapped);
      // Goes back to size 36 so that fitting does not start from the size an earlier title left.
      FormSecond->LabelNameBook->Font()->SetSize(36);
      FormSecond->FitBookTitle();
    }
  }
  entry.caption = caption;
  entry.description = wrapped;
  Close();
}
