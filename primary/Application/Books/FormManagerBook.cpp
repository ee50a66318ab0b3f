// The books manager.
#include "primary/Application/Books/FormManagerBook.h"

#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/Books/FormEditBook.h"
#include "primary/Application/Books/FormNewBook.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/OFileSystem/OFileSystem.h"

// Runs the dialog that lists the books and lets the user create, edit, delete, export and import
// them. List rows follow the order of the main window's Books, so a row number is used directly as
// an index, and FillList must rebuild the list whenever that vector changes. Folder work is left
// to BookFolders, whose results are turned into messages here. While open, the dialog also holds
// the application's show-hint handler and polls the mouse with a timer.
uint8_t BooksManagerHintPending = 1;

namespace {

TBitBtn* NewBitBtn(TFormManagerBook* form, const std::string& caption, int left, int top, int width) {
  TBitBtn* b = new TBitBtn(form);
  b->SetParent(form);
  b->SetBounds(left, top, width, 25);
  b->SetCaption(caption);
  // Every button made here gets the Esc handler, so Esc still closes the dialog when one of them
  // has the focus.
  b->OnKeyDown = BindEvent(form, &TFormManagerBook::EscapeToOK);
  return b;
}

}  // namespace

TFormManagerBook::TFormManagerBook(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormManagerBook");
  Background->OnMouseDown = BindEvent(this, &TFormManagerBook::ImageFonMouseDown);
  OnShow = BindEvent(this, &TFormManagerBook::FormShow);
  OnActivate = BindEvent(this, &TFormManagerBook::FormActivate);

  Label3 = NewTitleLabel("Books manager", 16, 12);
  Label3->OnMouseDown = BindEvent(this, &TFormManagerBook::ImageFonMouseDown);
  Label1 = NewFieldLabel("Books", 24, 42);
  Label1->OnMouseDown = BindEvent(this, &TFormManagerBook::ImageFonMouseDown);
  ListBox1 = new TListBox(this);
  ListBox1->SetParent(this);
  ListBox1->SetBounds(24, 58, 230, 190);
  ListBox1->SetShowHint(true);
  ListBox1->OnClick = BindEvent(this, &TFormManagerBook::ListBox1Click);
  ListBox1->OnKeyDown = BindEvent(this, &TFormManagerBook::EscapeToOK);

  Label2 = NewFieldLabel("Description", 270, 42);
  Label2->OnMouseDown = BindEvent(this, &TFormManagerBook::ImageFonMouseDown);
  Memo1 = new TMemo(this);
  Memo1->SetParent(this);
  Memo1->SetBounds(270, 58, 215, 118);
  Memo1->SetReadOnly(true);
  Memo1->SetScrollBars(ssVertical);
  Memo1->OnKeyDown = BindEvent(this, &TFormManagerBook::EscapeToOK);

  BitBtnNew = NewBitBtn(this, "New", 270, 184, 69);
  BitBtnNew->OnClick = BindEvent(this, &TFormManagerBook::BitBtnNewClick);
  BitBtnEdit = NewBitBtn(this, "Edit", 343, 184, 69);
  BitBtnEdit->OnClick = BindEvent(this, &TFormManagerBook::BitBtnEditClick);
  BitBtnDelete = NewBitBtn(this, "Delete", 416, 184, 69);
  BitBtnDelete->OnClick = BindEvent(this, &TFormManagerBook::BitBtnDeleteClick);
  BitBtnExport = NewBitBtn(this, "Export...", 270, 213, 106);
  BitBtnExport->OnClick = BindEvent(this, &TFormManagerBook::BitBtnExportClick);
  BitBtnImport = NewBitBtn(this, "Import...", 379, 213, 106);
  BitBtnImport->OnClick = BindEvent(this, &TFormManagerBook::BitBtnImportClick);

  SpeedButton1 = NewSpeedButton("OK", 300, 256, 90, 26);
  SpeedButton1->OnClick = BindEvent(this, &TFormManagerBook::ButtonOKClick);
  SpeedButton2 = NewSpeedButton("Help", 395, 256, 90, 26);
  SpeedButton2->OnClick = BindEvent(this, &TFormManagerBook::SpeedButton2Click);
  SpeedButton3 = NewCloseButton();
  SpeedButton3->OnClick = BindEvent(this, &TFormManagerBook::ButtonOKClick);

  Timer1 = new TTimer(this);
  // At 50 ms the mouse is checked about 20 times a second.
  Timer1->SetInterval(50);
  Timer1->OnTimer = BindEvent(this, &TFormManagerBook::Timer1Timer);
  Timer1->SetEnabled(true);

  // This handler belongs to the whole application, not to the form. hintInstalled_ records that it
  // is still ours to clear.
  Application->OnShowHint = BindEvent(this, &TFormManagerBook::ShowBookHint);
  hintInstalled_ = true;
}

TFormManagerBook::~TFormManagerBook() {
  // The show-hint handler must not outlive the dialog, however it closed.
  if (hintInstalled_) Application->OnShowHint = nullptr;
}

// Caption, description and folder must all match, so a change to the open book has to reach both
// its entry in Books and CurrentBook; otherwise Delete would become available for it. A row out of
// range gives false.
bool TFormManagerBook::IsOpenBook(int index) const {
  if (!FormScrivalon || index < 0 || index >= static_cast<int>(FormScrivalon->Books.size())) return false;
  const TFormScrivalon::book& b = FormScrivalon->Books[static_cast<size_t>(index)];
  const TFormScrivalon::book& open = FormScrivalon->CurrentBook;
  return b.caption == open.caption && b.description == open.description && b.folder == open.folder;
}

void TFormManagerBook::FillList() {
  ListBox1->Items()->Clear();
  if (FormScrivalon)
    for (const TFormScrivalon::book& b : FormScrivalon->Books) ListBox1->Items()->Add(b.caption);
  // With no books the handler must leave here, because Books[0] is read below. Past this point
  // FormScrivalon cannot be null, since rows come only from its Books.
  if (ListBox1->Items()->Count() == 0) {
    BitBtnEdit->SetEnabled(false);
    BitBtnDelete->SetEnabled(false);
    BitBtnExport->SetEnabled(false);
    Memo1->SetText("");
    return;
  }
  ListBox1->SetItemIndex(0);
  Memo1->SetText(FormScrivalon->Books[0].description);
  BitBtnEdit->SetEnabled(true);
  BitBtnExport->SetEnabled(true);
  // Edit and Export work for the open book as well; only Delete depends on which row is selected.
  BitBtnDelete->SetEnabled(!IsOpenBook(0));
}

void TFormManagerBook::FormShow(TObject*) {
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp);
  FillList();
}

void TFormManagerBook::FormActivate(TObject*) {
  if (BooksManagerHintPending && FormScrivalon && FormScrivalon->teaching->Checked())
    ShowPrompting(DWindowsMBookStr, NWindowsMBookStr);
  // Cleared on the first activation even when no prompt was shown, so ticking teaching later does
  // not bring it up by itself.
  BooksManagerHintPending = 0;
}

void TFormManagerBook::ListBox1Click(TObject*) {
  const int row = ListBox1->ItemIndex();
  // Checked before the cast, as a row of -1 would turn into a huge index.
  if (!FormScrivalon || row < 0 || row >= static_cast<int>(FormScrivalon->Books.size())) return;
  Memo1->SetText(FormScrivalon->Books[static_cast<size_t>(row)].description);
  BitBtnDelete->SetEnabled(!IsOpenBook(row));
}

void TFormManagerBook::Timer1Timer(TObject*) {
  TPoint p = ListBox1->ScreenToClient(GetCursorPos());
  // Valid positions run from 0 to the client size minus 1, so a width of 200 accepts x from 0 to
  // 199.
  if (p.x < 0 || p.y < 0 || p.x >= ListBox1->ClientWidth() || p.y >= ListBox1->ClientHeight()) return;
  const int row = ListBox1->ItemAtPos(p, true);
  if (row < 0 || !IsKeyDown(VK_LBUTTON)) return;
  // Holding the left button and moving over the list selects the row under the pointer. The hint
  // is dropped first, as it may belong to another row.
  Application->CancelHint();
  ListBox1->SetItemIndex(row);
  // Called directly so that the description and the Delete button follow the new row.
  ListBox1Click(ListBox1);
}

void TFormManagerBook::BitBtnNewClick(TObject*) {
  {
    // The inner block destroys the dialog before the list is rebuilt.
    std::unique_ptr<TFormNew> dialog(new TFormNew(this));
    dialog->Label4->SetCaption(NewBookStr);
    dialog->Label1->SetCaption(NewBookCaptionBookStr);
    dialog->Label3->SetCaption(NewBookDescriptionStr);
    dialog->SpeedButton1->SetCaption(NewBookAddStr);
    dialog->SpeedButton2->SetCaption(NewBookCancelStr);
    dialog->ShowModal();
  }
  FillList();
}

void TFormManagerBook::BitBtnEditClick(TObject*) {
  const int row = ListBox1->ItemIndex();
  if (!FormScrivalon || row < 0 || row >= static_cast<int>(FormScrivalon->Books.size())) return;
  {
    // The reference is used only to fill the boxes before the dialog runs; the dialog finds the
    // book again by its row.
    const TFormScrivalon::book& b = FormScrivalon->Books[static_cast<size_t>(row)];
    std::unique_ptr<TFormEditBook> dialog(new TFormEditBook(this, row));
    dialog->EditNameBook->SetText(b.caption);
    dialog->MemoDescription->SetText(b.description);
    dialog->Label2->SetCaption(EditBookStr);
    dialog->Label1->SetCaption(EditBookCaptionBookStr);
    dialog->Label3->SetCaption(EditBookDescriptionStr);
    dialog->SpeedButton1->SetCaption(EditBookChangeStr);
    dialog->SpeedButton2->SetCaption(EditBookCancelStr);
    dialog->ShowModal();
  }
  // Runs after Cancel too, so the selection returns to the first row either way.
  FillList();
}

void TFormManagerBook::BitBtnDeleteClick(TObject*) {
  const int row = ListBox1->ItemIndex();
  if (!FormScrivalon || row < 0 || row >= static_cast<int>(FormScrivalon->Books.size())) return;
  // The open book is never deleted (its stores are in use); its row keeps Delete disabled, and
  // a Delete that reaches it all the same says why instead of doing nothing.
  if (IsOpenBook(row)) {
    BitBtnDelete->SetEnabled(false);
    MessageBox(nullptr, DDontDeleteStr, NDontDeleteStr, MB_ICONERROR);
    return;
  }
  if (MessageBox(nullptr, DDeleteBookStr, NDeleteBookStr, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
  std::vector<TFormScrivalon::book>& books = FormScrivalon->Books;
  // The folder goes first and the record second: if the folder cannot be removed, the book stays
  // in the list.
  if (!BookFolders::DeleteBook(books[static_cast<size_t>(row)].folder)) {
    MessageBox(nullptr, DDontDeleteStr, NDontDeleteStr, MB_ICONERROR);
    return;
  }
  // Later books move down by one, so after deleting row 1 the old row 2 is row 1, and the list
  // must be rebuilt to match.
  books.erase(books.begin() + row);
  FillList();
}

void TFormManagerBook::BitBtnExportClick(TObject*) {
  const int row = ListBox1->ItemIndex();
  if (!FormScrivalon || row < 0 || row >= static_cast<int>(FormScrivalon->Books.size())) return;
  // The choice is made on a copy, so cancelling leaves LastFolder as it was.
  std::string folder = LastFolder;
  if (!SelectDirectory(EditBookDirectoryExportStr, "", folder)) return;
  LastFolder = folder;
  const std::string bookFolder = FormScrivalon->Books[static_cast<size_t>(row)].folder;
  // Must come before the question about replacing: agreeing to replace the book's own folder would
  // put the book itself at risk.
  if (BookFolders::ExportIntoOwnFolder(bookFolder, LastFolder)) {
    MessageBox(nullptr, DExportIntoItselfStr, NSameDirStr, MB_ICONERROR);
    return;
  }
  const std::string name = BookFolders::LastComponent(bookFolder);
  // Example: exporting book42 to /backup asks only when /backup/book42 already exists.
  if (OFileSystem::PathExists(LastFolder + "/" + name) &&
      MessageBox(nullptr, DSameDirStr, NSameDirStr, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  // An incomplete copy is reported but not removed from the target.
  if (!BookFolders::ExportBook(bookFolder, LastFolder))
    MessageBox(nullptr, DExportIncompleteStr, NSameDirStr, MB_ICONERROR);
}

void TFormManagerBook::BitBtnImportClick(TObject*) {
  if (!FormScrivalon) return;
  std::string folder = LastFolder;
  if (!SelectDirectory(EditBookDirectoryImportStr, "", folder)) return;
  LastFolder = folder;
  TFormScrivalon::book record;
  // The current count is the position push_back will give the new book: with three books at 0 to 2
  // it gets index 3. Both failures return before Books or the list is touched.
  switch (BookFolders::ImportBook(LastFolder, static_cast<int32_t>(FormScrivalon->Books.size()), record)) {
    case BookFolders::ImportFoldersFailed:
      MessageBox(nullptr, DSysErrorStr, NSysErrorStr, MB_ICONERROR);
      return;
    case BookFolders::ImportNotABook:
      MessageBox(nullptr, DBookErrorStr, NBookErrorStr, MB_ICONERROR);
      return;
    case BookFolders::ImportDone:
      FormScrivalon->Books.push_back(record);
      break;
  }
  FillList();
}

void TFormManagerBook::ButtonOKClick(TObject*) {
  // Clearing the flag keeps the destructor from removing a handler that something else may have
  // installed after this dialog closed.
  if (hintInstalled_) {
    Application->OnShowHint = nullptr;
    hintInstalled_ = false;
  }
  Close();
}

// Esc acts as OK because there is nothing to undo: each action has already taken effect.
void TFormManagerBook::EscapeToOK(TObject* Sender, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE) ButtonOKClick(Sender);
}

void TFormManagerBook::SpeedButton2Click(TObject*) {
  if (FormHelpBig) FormHelpBig->ShowHelp(30, 600, 750);
}

void TFormManagerBook::ImageFonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                         int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

// Shows the full caption of a row that is too wide for the list, laid over that row. Hints of
// other controls pass through unchanged.
void TFormManagerBook::ShowBookHint(std::string& HintStr, bool& CanShow, THintInfo& HintInfo) {
  CanShow = true;
  if (HintInfo.HintControl != ListBox1) return;
  const int row = ListBox1->ItemAtPos(HintInfo.CursorPos, true);
  // The pointer is over the empty area, where there is no caption to show.
  if (row < 0) {
    CanShow = false;
    return;
  }
  HintStr = ListBox1->Items()->Strings(row);
  // A caption that fits needs no hint.
  if (ListBox1->ClientWidth() >= ListBox1->Canvas()->TextWidth(HintStr)) {
    CanShow = false;
    return;
  }
  // Keeps the division below from dividing by zero when no row height is known.
  const int h = ListBox1->ItemHeight() > 0 ? ListBox1->ItemHeight() : 1;
  // Integer division finds the row's top edge: with rows 16 high and the pointer at y 37, 37 / 16
  // is 2, the top is 32, and the hint starts at 29. It thus stays put while the pointer moves
  // within a row. The sum assumes that a row starts at the top of the client area.
  HintInfo.HintPos = ListBox1->ClientToScreen(TPoint(-1, (HintInfo.CursorPos.y / h) * h - 3));
  // Limits the hint to the space up to the right screen edge: on a screen 1920 wide with the hint
  // at x 500, that is 1420.
  HintInfo.HintMaxWidth = Screen->Width() - HintInfo.HintPos.x;
}
