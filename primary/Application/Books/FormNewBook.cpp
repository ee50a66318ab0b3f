// The new-book dialog.
#include "primary/Application/Books/FormNewBook.h"

#include "platform/os/MessageBox.h"
#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/Languages/InterfaceTexts.h"

// Runs the new-book dialog on the controls of TFormBookDialog: a click on Add trims both fields,
// has BookFolders make the folder, then appends the entry to the main window's Books and closes.
TFormNew::TFormNew(TComponent* AOwner)
    : TFormBookDialog(AOwner, kWidth, kHeight, "New book", "Add", 206) {
  SetName("FormNew");
  Label4 = Title;
  SpeedButton1->OnClick = BindEvent(this, &TFormNew::AddButtonClick);
  SpeedButton1->SetEnabled(false);
}

void TFormNew::AddButtonClick(TObject*) {
  EditNameBook->SetText(BookFolders::TrimText(EditNameBook->Text()));
  MemoDescription->SetText(BookFolders::TrimText(MemoDescription->Text()));
  const std::string caption = EditNameBook->Text();
  if (caption.empty() || !FormScrivalon) return;
  const std::string description = MemoDescription->Text();
  // The index is the present count: with 3 books it is 3, the place push_back fills below.
  const int32_t index = static_cast<int32_t>(FormScrivalon->Books.size());
  std::string folder;
  if (!BookFolders::CreateBook(caption, index, description, folder)) {
    MessageBox(nullptr, DSysErrorStr, NSysErrorStr, MB_ICONERROR);
    return;
  }
  // Reached only once the folder exists; a failure leaves Books unchanged and the dialog open.
  FormScrivalon->Books.push_back(
      TFormScrivalon::book(caption, index, BookFolders::WrapDescription(description), folder));
  Close();
}
