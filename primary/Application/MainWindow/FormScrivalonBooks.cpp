// The main window's Books menu: building it from the book folders under data/, marking the open
// book, opening a book from the menu, the books manager command, and book import and export.
#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Books/FormManagerBook.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"

// Turns the book folders into the Books menu and keeps that menu, the Books vector and the open
// book in step. An item's Tag is the index of its record in Books, so the two are filled together
// and emptied together, and a click finds its record through the Tag. Commands that may change the
// folders rebuild both and then look up CURRENT_BOOK in sys.cini to check the open book's item
// again. Opening a book from the menu swaps CurrentDB first and writes CURRENT_BOOK only
// afterwards.
void TFormScrivalon::BuildBooksMenu() {
  std::vector<OFileSystem::ifile> folders;
  OFileSystem::ListFolder(ProgramFolder + "data", folders, true, OFileSystem::ListFolders, nullptr);
  int k = 0;
  for (const OFileSystem::ifile& f : folders) {
    book record = BookFolders::ReadRecord(f.folder, f.name);
    TMenuItem* m = new TMenuItem(this);
    m->SetTag(k++);
    m->SetCaption(DialogSupport::WholeTextMenuCaption(record.caption));
    m->SetHint(record.description);
    // MenuBookClick and MarkOpenBook only ever check an item; they rely on radio items clearing
    // the mark of the one checked before.
    m->SetRadioItem(true);
    m->OnClick = BindEvent(this, &TFormScrivalon::MenuBookClick);
    Books1->Add(m);
    Books.push_back(record);
  }
}

// Compares folder names, not captions, so books with equal captions stay distinct: a folder ending
// in "data/Work" matches the setting "Work". Without a match no item is touched.
bool TFormScrivalon::MarkOpenBook() {
  SIniFileClass ini(ProgramFolder + "sys.cini");
  std::string current = ini.GetString("CURRENT_BOOK");
  for (size_t i = 0; i < Books.size() && static_cast<int>(i) < Books1->Count(); ++i) {
    if (BookFolders::LastComponent(Books[i].folder) == current) {
      Books1->Items(static_cast<int>(i))->SetChecked(true);
      return true;
    }
  }
  return false;
}

namespace {

// Empties Books and the Books menu and builds them again.
void RebuildBooksMenu(TFormScrivalon* main) {
  // BuildBooksMenu appends and counts Tags from 0, so leftovers would list books twice and give
  // two items the same Tag. The check mark goes with the old items, hence the MarkOpenBook call
  // after each rebuild.
  main->Books1->Clear();
  main->Books.clear();
  main->BuildBooksMenu();
}

}  // namespace

void TFormScrivalon::NAddBookClick(TObject*) {
  {
    // The block destroys the dialog before HideAfterDialog runs and the menu is rebuilt.
    std::unique_ptr<TFormManagerBook> manager(new TFormManagerBook(this));
    manager->Label3->SetCaption(ManagerBooksStr);
    manager->Label1->SetCaption(ManagerBooksBooksStr);
    manager->Label2->SetCaption(ManagerBooksDescriptionStr);
    manager->BitBtnNew->SetCaption(ManagerBooksNewStr);
    manager->BitBtnEdit->SetCaption(ManagerBooksEditStr);
    manager->BitBtnDelete->SetCaption(ManagerBooksDeleteStr);
    manager->BitBtnExport->SetCaption(ManagerBooksExportStr);
    manager->BitBtnImport->SetCaption(ManagerBooksImportStr);
    manager->SpeedButton1->SetCaption(ManagerBooksOKStr);
    manager->SpeedButton2->SetCaption(ButtonHelpStr);
    ShowForDialog();
    manager->ShowModal();
  }
  HideAfterDialog();
  if (FormSecond && FormSecond->Visible()) FormSecond->SetFocus();

  RebuildBooksMenu(this);
  // Without a match the open book's folder is no longer listed under the saved name; the labels
  // and title are then filled from CurrentBook, the record still held in memory.
  if (MarkOpenBook()) return;
  if (FormSecond) {
    FormSecond->LabelNameBook->SetCaption(CurrentBook.caption);
    FormSecond->LabelNameBook->SetHint(CurrentBook.description);
  }
  SetCaption(TitleBase + " - " + (FormSecond ? FormSecond->LabelNameBook->Caption() : CurrentBook.caption));
  PageSetup1->SetEnabled(false);
  Prewu1->SetEnabled(false);
  Print1->SetEnabled(false);
  if (FormSecond) {
    FormSecond->InvalidateSkin();
    if (FormSecond->Visible()) FormSecond->SetFocus();
  }
}

void TFormScrivalon::MenuBookClick(TObject* Sender) {
  TMenuItem* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  const int i = item->Tag();
  if (i < 0 || i >= static_cast<int>(Books.size()) || i >= Books1->Count()) return;
  // Choosing the checked book again does nothing while RecordHistory is 1; with another value the
  // book is reopened.
  if (Books1->Items(i)->Checked() && RecordHistory == 1) return;

  // A note being edited with changes: save, discard or stay. Once answered, edit mode ends,
  // whether the chosen book opens or not: the editor's page belongs to the open book.
  if (FormSecond && EditRecord1->Checked() && FormSecond->DHTMLEdit1->IsDirty() && !AskSaveChanges())
    return;
  // Must precede the swap below: ShowStoredPage takes the shown note from RecordList, which still
  // belongs to the open book here.
  if (EditRecord1->Checked()) EndEditMode(true);

  // The chosen book is opened before the open one is closed: a book that cannot be opened
  // leaves the open book, its lists and its windows as they were.
  const book chosen = Books[static_cast<size_t>(i)];
  // Both lists are globals that opening a book can repoint, so the old pointers are kept for the
  // catch block. CurrentDB itself changes only once the constructor has succeeded.
  CATEGORY_TRANSACTION* const openCategories = CategoryList;
  RECORDS_TRANSACTION* const openRecords = RecordList;
  DBScriv* opened = nullptr;
  try {
    opened = new DBScriv(StringXP<char>(chosen.folder.c_str()));
  } catch (...) {
    CategoryList = openCategories;
    RecordList = openRecords;
    throw;
  }
  delete CurrentDB;  // frees only its own lists, not those of the book just opened
  CurrentDB = opened;

  Books1->Items(i)->SetChecked(true);
  if (FormSecond) {
    FormSecond->LabelNameBook->SetCaption(chosen.caption);
    FormSecond->LabelNameBook->SetHint(chosen.description);
  }
  SetCaption(TitleBase + " - " + chosen.caption);
  // Save1Click compares this folder with EditedNoteBook, so an edit begun in the previous book
  // cannot be stored into this one.
  CurrentBook = chosen;
  if (FormSecond) FormSecond->FormShow(this);
  // EndEditMode leaves Copy and Select All enabled, as they are not among the editing controls, so
  // they are switched off here.
  Copy1->SetEnabled(false);
  SelectAll1->SetEnabled(false);
  Find1->SetEnabled(false);
  DisableNoteCommands();
  {
    // Written only after the book has opened: a failed opening leaves the setting naming the
    // previous book.
    SIniFileClass ini(ProgramFolder + "sys.cini");
    ini.SetString("CURRENT_BOOK", BookFolders::LastComponent(chosen.folder));
    ini.Save();
  }
  NSort->SetEnabled(false);
  Timer1Timer(this);
  if (FormSecond && FormSecond->WasActivated == 1) {
    FormSecond->LabelNameBook->Font()->SetSize(36);
    FormSecond->LabelNameBook->Repaint();
    FormSecond->FitBookTitle();
  }
}

void TFormScrivalon::Book1Click(TObject*) {
  // Import and export share LastFolder, so each starts where the other last went; cancelling
  // leaves it unchanged.
  std::string folder = LastFolder;
  if (!SelectDirectory(EditBookDirectoryImportStr, "", folder)) return;
  LastFolder = folder;
  book record;
  BookFolders::ImportResult result =
      BookFolders::ImportBook(LastFolder, static_cast<int32_t>(Books.size()), record);
  if (result == BookFolders::ImportFoldersFailed)
    MessageBox(nullptr, DSysErrorStr, NSysErrorStr, MB_ICONERROR);
  else if (result == BookFolders::ImportNotABook)
    MessageBox(nullptr, DBookErrorStr, NBookErrorStr, MB_ICONERROR);
  // Only this failure skips the rebuild; a folder that is not a book gets its message and still
  // goes on to it.
  if (result == BookFolders::ImportFoldersFailed) return;
  InvalidateContentSkin();
  RebuildBooksMenu(this);
  MarkOpenBook();
}

void TFormScrivalon::SaveBook1Click(TObject*) {
  std::string folder = LastFolder;
  if (SelectDirectory(EditBookDirectoryExportStr, "", folder)) {
    LastFolder = folder;
    if (!CurrentBook.folder.empty()) {
      const std::string name = BookFolders::LastComponent(CurrentBook.folder);
      // The own-folder test comes first, as no answer could permit that export. Otherwise the
      // question appears only if the target exists: exporting "Work" into "Out" looks for
      // "Out/Work", and anything but OK skips the copy.
      if (BookFolders::ExportIntoOwnFolder(CurrentBook.folder, LastFolder)) {
        MessageBox(nullptr, DExportIntoItselfStr, NSameDirStr, MB_ICONERROR);
      } else if (!OFileSystem::PathExists(LastFolder + "/" + name) ||
                 MessageBox(nullptr, DSameDirStr, NSameDirStr, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        if (!BookFolders::ExportBook(CurrentBook.folder, LastFolder))
          MessageBox(nullptr, DExportIncompleteStr, NSameDirStr, MB_ICONERROR);
      }
    }
  }
  // Runs after a cancelled folder choice too, so the menu is reread from data/ in either case.
  RebuildBooksMenu(this);
  if (!MarkOpenBook()) InvalidateContentSkin();
}
