// Headless tests of the main window's note commands: Back, Next and Home across categories and
// books, edit mode and Save with the pictures of a note, the save question from each command
// that asks it, the editing commands of the editor and the browser, Paste after the clipboard
// rewrite, printing and saving the page, the category manager, new-note and find commands and
// the three sort orders. Each test runs the program on a temporary program folder with two
// books made on disk; the driver answers every box and dialog.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/os/Clipboard.h"
#include "platform/os/MessageBox.h"
#include "platform/testing/Driver.h"
#include "platform/ui/Application.h"
#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormAddBook.h"
#include "primary/Application/Dialogs/FormFindText.h"
#include "primary/Application/Dialogs/FormNewRecord.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/Application/ProgramEntry.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/primary/Application/BookContent.h"
#include "tests/primary/Application/ProgramFixture.h"

namespace fs = std::filesystem;
using platform::testing::Driver;

namespace {

using scrivtest::Narrow;
using scrivtest::ReadAll;

std::string Bytes(const VectorXP<unsigned char>& v) {
  return v.Count() ? std::string(reinterpret_cast<const char*>(&v.At(0)), v.Count()) : std::string();
}

using scrivtest::AddCategory;
using scrivtest::NoteSpec;
using scrivtest::PageOf;

class NoteCommandsTest : public scrivtest::ProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeUsualProgramFolder("/tmp/scriv-notecmds-XXXXXX"));

    // Book A: Work (W1 with two pictures, W2), Home (H1). Book B: Other (O1).
    std::string folder;
    ASSERT_TRUE(BookFolders::CreateBook("Alpha", 0, "", folder));
    bookA_ = folder;
    ASSERT_TRUE(BookFolders::CreateBook("Beta", 1, "", folder));
    bookB_ = folder;
    {
      DBScriv db(StringXP<char>(bookA_.c_str()));
      work_ = AddCategory(db, "Work");
      home_ = AddCategory(db, "Home");
      w1_ = AddNote(db, work_, {"W1", PageOf("W1", "<p>one</p><img src=\"a.gif\"><img src=\"b.png\">"),
                                {{"a.gif", "GIF-A"}, {"b.png", "PNG-B"}}});
      w2_ = AddNote(db, work_, {"W2", PageOf("W2", "<p>two</p>"), {}});
      h1_ = AddNote(db, home_, {"H&lt;1", PageOf("H&lt;1", "<p>home</p>"), {}});
    }
    {
      DBScriv db(StringXP<char>(bookB_.c_str()));
      other_ = AddCategory(db, "Other");
      o1_ = AddNote(db, other_, {"O1", PageOf("O1", "<p>other</p>"), {}});
    }
    CategoryList = nullptr;
    RecordList = nullptr;
    SetKey("CURRENT_BOOK", BookFolders::LastComponent(bookA_));

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(CurrentDB, nullptr);
    main_ = FormScrivalon;
    second_ = FormSecond;
    main_->teaching->SetChecked(false);
    ClearHistory();
    DialogSupport::RefreshNoteListHook = [this] { ++redraws_; };
  }

  void TearDown() override {
    DialogSupport::RefreshNoteListHook = nullptr;
    ClearHistory();
    ProgramFixture::TearDown();
  }

  // The history is program-wide: every test starts and ends with it empty.
  static void ClearHistory() {
    NavigationHistory.Add(CurrentPosition);
    NavigationHistory.Truncate(false);
    RecordHistory = 1;
  }

  // A note with a text number and an attachment besides its pictures.
  static uint32_t AddNote(DBScriv& db, uint32_t category, const NoteSpec& wanted) {
    if (db.CurrentCategory() != category) db.SelectCategory(category);
    RecordedNote n = scrivtest::NoteOf(category, wanted);
    n.textNumbers.push_back(RecordedNote::TextNumber(StringXP<char16_t>(u"kept"), 7));
    RecordedNote::ATTACHEMENT a;
    a.first = StringXP<char16_t>(u"x");
    n.attachments.push_back(a);
    return db.AddNote(&n);
  }

  // The book's menu item by caption.
  TMenuItem* BookItem(const std::string& caption) {
    for (int i = 0; i < main_->Books1->Count(); ++i)
      if (main_->Books1->Items(i)->Caption() == caption) return main_->Books1->Items(i);
    ADD_FAILURE() << "no book " << caption;
    return nullptr;
  }

  // Opens the note as its link does: its category listed, then the note view.
  void View(uint32_t category, uint32_t note) {
    if (CurrentDB->CurrentCategory() != category) CurrentDB->SelectCategory(category);
    second_->ShowNote(static_cast<int32_t>(RecordList->FindIndex(note)));
    driver_->Pump();
  }

  // The note on show: its id (0 when none).
  uint32_t ShownId() {
    if (second_->ContentState != 2 || !RecordList) return 0;
    const int32_t i = second_->ShownNoteIndex;
    if (i < 0 || static_cast<uint32_t>(i) >= RecordList->Count()) return 0;
    return RecordList->At(static_cast<uint32_t>(i)).id;
  }

  RecordedNote Stored(uint32_t id) {
    RecordedNote n;
    EXPECT_TRUE(CurrentDB->NotesStore().GetById(id, n)) << "note " << id;
    return n;
  }

  std::string Page() { return WideToAnsi(ReadWideFile(dir_ + "temp/temp.htm")); }
  std::string EditorText() { return WideToAnsi(second_->DHTMLEdit1->DocumentHTML()); }

  bool InEditMode() {
    return main_->EditRecord1->Checked() && second_->Image6->Tag() == 1 && second_->DHTMLEdit1->Visible() &&
           !second_->CppWebBrowser->Visible() && main_->Save1->Enabled();
  }
  bool InViewMode() {
    return !main_->EditRecord1->Checked() && second_->Image6->Tag() == 0 && !second_->DHTMLEdit1->Visible() &&
           second_->CppWebBrowser->Visible() && !main_->Save1->Enabled();
  }

  void EnterEditMode() {
    driver_->Click(main_->EditRecord1);
    driver_->Pump();
    ASSERT_TRUE(InEditMode());
  }

  size_t BoxCount() const { return driver_->Boxes().size(); }
  const platform::testing::BoxRecord& LastBox() const { return driver_->Boxes().back(); }

  std::string bookA_, bookB_;
  uint32_t work_ = 0, home_ = 0, other_ = 0;
  uint32_t w1_ = 0, w2_ = 0, h1_ = 0, o1_ = 0;
  TFormScrivalon* main_ = nullptr;
  TFormSecond* second_ = nullptr;
  int redraws_ = 0;
};

// ---- Back, Next and Home -------------------------------------------------------------------------

TEST_F(NoteCommandsTest, BackAndNextWalkNotesAcrossCategoriesAndBooks) {
  View(work_, w1_);
  View(home_, h1_);
  driver_->Click(BookItem("Beta"));
  driver_->Pump();
  ASSERT_EQ(main_->CurrentBook.folder, bookB_);
  View(other_, o1_);
  ASSERT_EQ(NavigationHistory.Count(), 3u);
  EXPECT_TRUE(main_->Back1->Enabled());
  EXPECT_FALSE(main_->Next1->Enabled());
  EXPECT_EQ(main_->ToolButtonNext->Hint(), PassageNotStr);

  // Back into the other book: it is opened, the note's category listed and the note shown.
  driver_->Click(main_->ToolButtonBack);
  driver_->Pump();
  EXPECT_EQ(main_->CurrentBook.folder, bookA_);
  EXPECT_TRUE(BookItem("Alpha")->Checked());
  EXPECT_EQ(CurrentDB->CurrentCategory(), home_);
  EXPECT_EQ(ShownId(), h1_);
  EXPECT_NE(Page().find("<p>home</p>"), std::string::npos);
  EXPECT_EQ(second_->Label1->Caption(), "H<1");  // the header turns the entity back
  EXPECT_EQ(second_->Label2->Caption(), "Home");
  EXPECT_EQ(NavigationHistory.Count(), 3u);  // stepping records nothing
  EXPECT_EQ(NavigationHistory.Current(), 1);
  EXPECT_EQ(RecordHistory, 1);
  EXPECT_TRUE(main_->Next1->Enabled());
  EXPECT_TRUE(main_->ToolButtonNext->Enabled());
  EXPECT_EQ(main_->ToolButtonNext->Hint(), PassageToMessageStr + " O1");
  EXPECT_EQ(main_->ToolButtonBack->Hint(), PassageToMessageStr + " W1");
  EXPECT_TRUE(main_->Print1->Enabled());
  EXPECT_FALSE(main_->NSort->Enabled());

  // Back within the book to another category, then the history's start.
  driver_->Click(main_->Back1);
  EXPECT_EQ(CurrentDB->CurrentCategory(), work_);
  EXPECT_EQ(ShownId(), w1_);
  EXPECT_TRUE(fs::exists(dir_ + "temp/a.gif"));
  EXPECT_FALSE(main_->Back1->Enabled());
  EXPECT_FALSE(main_->ToolButtonBack->Enabled());
  EXPECT_EQ(main_->ToolButtonBack->Hint(), PassageNotStr);
  EXPECT_EQ(main_->ToolButtonNext->Hint(), PassageToMessageStr + " H&lt;1");  // as stored

  // Forward again to the end, into book B.
  driver_->Click(main_->Next1);
  EXPECT_EQ(ShownId(), h1_);
  driver_->Click(main_->ToolButtonNext);
  driver_->Pump();
  EXPECT_EQ(main_->CurrentBook.folder, bookB_);
  EXPECT_TRUE(BookItem("Beta")->Checked());
  EXPECT_EQ(ShownId(), o1_);
  EXPECT_FALSE(main_->Next1->Enabled());
  EXPECT_EQ(NavigationHistory.Count(), 3u);

  // Next with nothing ahead changes nothing but the controls.
  main_->Next1Click(main_->Next1);
  EXPECT_EQ(NavigationHistory.Current(), 2);
  EXPECT_EQ(ShownId(), o1_);
}

TEST_F(NoteCommandsTest, AnEntryRecordedFromSearchResultsComesBackInItsOwnCategory) {
  SearchNote criteria;
  criteria.titlePhrase = StringXP<char16_t>(u"W2");
  CurrentDB->FindNotes(criteria);
  ASSERT_EQ(CurrentDB->CurrentCategory(), 0u);
  second_->ShowNote(static_cast<int32_t>(RecordList->FindIndex(w2_)));
  EXPECT_EQ(second_->Label2->Caption(), ReturnResulStr);
  View(home_, h1_);
  driver_->Click(main_->Back1);
  EXPECT_EQ(CurrentDB->CurrentCategory(), work_);
  EXPECT_EQ(ShownId(), w2_);
  EXPECT_EQ(second_->Label2->Caption(), "Work");
  EXPECT_EQ(RecordList->Count(), 2u);  // the category's notes, not the results
}

TEST_F(NoteCommandsTest, NextOntoADeletedBookDropsItAndShowsTheEntryBefore) {
  View(work_, w1_);
  driver_->Click(BookItem("Beta"));
  View(other_, o1_);
  driver_->Click(main_->Back1);
  driver_->Pump();
  ASSERT_EQ(ShownId(), w1_);
  ASSERT_EQ(main_->CurrentBook.folder, bookA_);

  fs::remove_all(bookB_);
  driver_->AnswerBox(IDOK, DNotBookStr);
  driver_->Click(main_->Next1);
  driver_->Pump();
  EXPECT_EQ(LastBox().Caption, NNotBookStr);
  EXPECT_EQ(LastBox().Flags, MB_OK | MB_ICONERROR);
  // The unreachable entry went; the one before is shown in the book that stayed open.
  ASSERT_EQ(NavigationHistory.Count(), 1u);
  EXPECT_EQ(NavigationHistory.Current(), 0);
  EXPECT_EQ(main_->CurrentBook.folder, bookA_);
  EXPECT_EQ(ShownId(), w1_);
  EXPECT_FALSE(main_->Next1->Enabled());
  EXPECT_FALSE(main_->Back1->Enabled());
  EXPECT_EQ(RecordHistory, 1);
}

TEST_F(NoteCommandsTest, BackOntoADeletedNoteOrCategoryDropsOlderEntriesAndShowsTheNextOne) {
  struct Case {
    const char* name;
    bool deleteCategory;
  };
  for (const Case& c : {Case{"note", false}, Case{"category", true}}) {
    SCOPED_TRACE(c.name);
    ClearHistory();
    // Entries: a Work note, then H1.
    const uint32_t doomed = [&] {
      CurrentDB->SelectCategory(work_);
      RecordedNote n;
      n.categoryId = work_;
      n.title = StringXP<char16_t>(u"Doomed");
      n.text = StringXP<char16_t>(u"<html><body>doomed</body></html>");
      return CurrentDB->AddNote(&n);
    }();
    View(work_, doomed);
    View(home_, h1_);
    if (c.deleteCategory) {
      const uint32_t extra = [&] {
        NoteCategory k;
        k.caption = StringXP<char16_t>(u"Gone");
        return CurrentDB->AddCategory(&k);
      }();
      // The entry's note moved into a category that is then deleted.
      CurrentDB->SelectCategory(work_);
      CurrentDB->MoveNote(doomed, extra);
      static_cast<JustObject*>(NavigationHistory.At(0))->categoryId = extra;
      CurrentDB->DeleteCategory(extra);
      CurrentDB->SelectCategory(home_);
    } else {
      CurrentDB->SelectCategory(work_);
      CurrentDB->DeleteNote(doomed, false);
      CurrentDB->SelectCategory(home_);
    }
    const size_t boxes = BoxCount();
    driver_->AnswerBox(IDOK, DErrorBeackOrNextStr);
    driver_->Click(main_->Back1);
    driver_->Pump();
    EXPECT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().Caption, NErrorBeackOrNextStr);
    ASSERT_EQ(NavigationHistory.Count(), 1u);
    EXPECT_EQ(NavigationHistory.Current(), 0);
    EXPECT_EQ(ShownId(), h1_);
    EXPECT_FALSE(main_->Back1->Enabled());
    EXPECT_EQ(RecordHistory, 1);
  }
}

TEST_F(NoteCommandsTest, AChainOfOutdatedNotesShowsOneBoxAndEnds) {
  CurrentDB->SelectCategory(work_);
  RecordedNote b;
  b.categoryId = work_;
  b.title = StringXP<char16_t>(u"B");
  const uint32_t idB = CurrentDB->AddNote(&b);
  RecordedNote c;
  c.categoryId = work_;
  c.title = StringXP<char16_t>(u"C");
  const uint32_t idC = CurrentDB->AddNote(&c);
  View(work_, w1_);
  View(work_, idB);
  View(work_, idC);
  // B and C (the note on show) are both gone.
  CurrentDB->DeleteNote(idB, false);
  CurrentDB->DeleteNote(idC, false);
  const size_t boxes = BoxCount();
  driver_->AnswerBox(IDOK, DErrorBeackOrNextStr);
  driver_->Click(main_->Back1);
  driver_->Pump();
  // Back dropped W1 and B; Next, called silently, found C gone too and only refreshed the
  // controls: one box, and the walk ended.
  EXPECT_EQ(BoxCount(), boxes + 1);
  EXPECT_EQ(NavigationHistory.Count(), 1u);
  EXPECT_EQ(NavigationHistory.Current(), 0);
  EXPECT_FALSE(main_->Back1->Enabled());
  EXPECT_FALSE(main_->Next1->Enabled());
  EXPECT_EQ(RecordHistory, 1);
}

TEST_F(NoteCommandsTest, BackInEditModeAsksTheSaveQuestion) {
  View(work_, w2_);
  View(work_, w1_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>typed</p>");

  // Cancel: the editor keeps the edit, the position stays, later views are still recorded.
  driver_->AnswerBox(IDCANCEL, DFileChangedlStr);
  driver_->Click(main_->Back1);
  EXPECT_EQ(LastBox().Flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
  EXPECT_TRUE(InEditMode());
  EXPECT_TRUE(second_->DHTMLEdit1->IsDirty());
  EXPECT_NE(EditorText().find("typed"), std::string::npos);
  EXPECT_EQ(NavigationHistory.Current(), 1);
  EXPECT_EQ(RecordHistory, 1);

  // Yes: the edit is stored, edit mode ends and the note before is shown.
  driver_->AnswerBox(IDYES, DFileChangedlStr);
  driver_->Click(main_->Back1);
  driver_->Pump();
  EXPECT_NE(Narrow(Stored(w1_).text).find("typed"), std::string::npos);
  EXPECT_TRUE(InViewMode());
  EXPECT_EQ(ShownId(), w2_);
  EXPECT_EQ(NavigationHistory.Current(), 0);
  EXPECT_EQ(ReadAll(dir_ + "temp/temp.htm").size() > 2, true);

  // Next from edit mode with No: the edit is dropped.
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>dropped</p>");
  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->Click(main_->Next1);
  driver_->Pump();
  EXPECT_EQ(Narrow(Stored(w2_).text).find("dropped"), std::string::npos);
  EXPECT_TRUE(InViewMode());
  EXPECT_EQ(ShownId(), w1_);
}

TEST_F(NoteCommandsTest, SaveQuestionFromEachCommandThatLeavesTheEditedNote) {
  struct Caller {
    const char* name;
    TMenuItem* item;
    bool opensDialog;
    bool discardsOnNo;
  };
  const std::vector<Caller> callers = {
      {"leave edit mode", main_->EditRecord1, false, true}, {"Back", main_->Back1, false, true},
      {"Next", main_->Next1, false, true},                  {"Home", main_->Home1, false, true},
      {"category manager", main_->ManadgerCategores, true, true},
      {"new note", main_->NewRecord, true, false},          {"global find", main_->GlobalFind, true, true},
  };
  int round = 0;
  for (const Caller& c : callers) {
    for (int answer : {IDYES, IDNO, IDCANCEL}) {
      SCOPED_TRACE(std::string(c.name) + " answer " + std::to_string(answer));
      // Two notes viewed; Next starts from the first of them.
      if (main_->EditRecord1->Checked()) {
        second_->DHTMLEdit1->SaveDocument("");
        driver_->Click(main_->EditRecord1);
      }
      ClearHistory();
      View(work_, w2_);
      View(work_, w1_);
      if (c.item == main_->Next1) driver_->Click(main_->Back1);
      const uint32_t edited = ShownId();
      const int32_t position = NavigationHistory.Current();
      EnterEditMode();
      const std::string marker = "marker" + std::to_string(++round);
      driver_->TypeInEditor(second_->DHTMLEdit1, AnsiToWide("<p>" + marker + "</p>"));
      main_->NewRecord->SetEnabled(true);

      driver_->AnswerBox(answer, DFileChangedlStr);
      bool opened = false;
      if (c.opensDialog && answer != IDCANCEL)
        driver_->AnswerModal([&](TForm& f) {
          opened = true;
          f.Close();
        });
      driver_->Click(c.item);
      driver_->Pump();
      ASSERT_TRUE(driver_->TakeExceptions().empty());
      EXPECT_EQ(LastBox().Flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
      EXPECT_EQ(opened, c.opensDialog && answer != IDCANCEL);
      const bool stored = Narrow(Stored(edited).text).find(marker) != std::string::npos;
      const bool inEditor = EditorText().find(marker) != std::string::npos;
      if (answer == IDYES) {
        EXPECT_TRUE(stored);
      } else if (answer == IDNO) {
        EXPECT_FALSE(stored);
        EXPECT_EQ(inEditor, !c.discardsOnNo);
      } else {
        EXPECT_FALSE(stored);
        EXPECT_TRUE(inEditor);
        EXPECT_TRUE(InEditMode());
        EXPECT_TRUE(second_->DHTMLEdit1->IsDirty());
        EXPECT_EQ(NavigationHistory.Current(), position);
        EXPECT_EQ(ShownId(), edited);
      }
    }
  }
}

TEST_F(NoteCommandsTest, HomeShowsTheTitlePageAndKeepsTheHistory) {
  View(work_, w1_);
  View(work_, w2_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>typed</p>");

  driver_->AnswerBox(IDCANCEL, DFileChangedlStr);
  driver_->Click(main_->ToolButton1);
  EXPECT_TRUE(InEditMode());
  EXPECT_EQ(second_->ContentState, 2);

  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->Click(main_->Home1);
  driver_->Pump();
  EXPECT_FALSE(main_->EditRecord1->Checked());
  EXPECT_FALSE(main_->EditRecord1->Enabled());
  EXPECT_EQ(second_->Image6->Tag(), 0);
  EXPECT_FALSE(second_->CppWebBrowser->Visible());
  EXPECT_FALSE(second_->DHTMLEdit1->Visible());
  EXPECT_TRUE(second_->LabelNameBook->Visible());
  for (TMenuItem* m : {main_->Print1, main_->Prewu1, main_->PageSetup1, main_->NSort, main_->Copy1, main_->Save1})
    EXPECT_FALSE(m->Enabled()) << m->Caption();
  EXPECT_EQ(Narrow(Stored(w2_).text).find("typed"), std::string::npos);
  EXPECT_TRUE(main_->Back1->Enabled());
  EXPECT_EQ(NavigationHistory.Current(), 1);
  // The title page has no note header, also after the window was resized or docked again
  // (the last note is still what the content window showed last).
  EXPECT_FALSE(second_->Panel5->Visible());
  EXPECT_FALSE(second_->Panel6->Visible());
  second_->SetBounds(second_->Left(), second_->Top(), second_->Width() + 40, second_->Height() + 30);
  main_->SetBounds(main_->Left() + 5, main_->Top(), main_->Width(), main_->Height());
  driver_->Advance(300);
  EXPECT_FALSE(second_->Panel5->Visible());
  EXPECT_FALSE(second_->Panel6->Visible());
  EXPECT_TRUE(second_->LabelNameBook->Visible());
  // A note shown again gets its header back, and a resize keeps it.
  View(work_, w1_);
  second_->SetBounds(second_->Left(), second_->Top(), second_->Width() - 40, second_->Height());
  EXPECT_TRUE(second_->Panel5->Visible());
  EXPECT_EQ(second_->Label1->Caption(), "W1");
}

// ---- switching books -------------------------------------------------------------------------------

// What the title page of a book leaves to the user: no note to edit, print or save, and no
// editing controls.
void ExpectTitlePageControls(TFormScrivalon* main, TFormSecond* second) {
  EXPECT_FALSE(main->EditRecord1->Checked());
  EXPECT_EQ(second->Image6->Tag(), 0);
  EXPECT_FALSE(second->DHTMLEdit1->Visible());
  EXPECT_TRUE(second->LabelNameBook->Visible());
  for (TMenuItem* m : {main->EditRecord1, main->Save1, main->Bold1, main->Undo1, main->Paste1, main->Font1,
                       main->Print1, main->Prewu1, main->PageSetup1, main->MessageToHtml1, main->NSort})
    EXPECT_FALSE(m->Enabled()) << m->Caption();
  for (TToolButton* b : {main->ToolButton24, main->ToolButton2, main->ToolButton19, main->ToolButton13})
    EXPECT_FALSE(b->Enabled()) << b->Hint();
}

TEST_F(NoteCommandsTest, SwitchingBooksLeavesNoNoteToEditOnTheTitlePage) {
  // A note viewed, another book, the first book again: its title page offers no Edit Record.
  View(work_, w1_);
  EXPECT_TRUE(main_->EditRecord1->Enabled());
  driver_->Click(BookItem("Beta"));
  ExpectTitlePageControls(main_, second_);
  driver_->Click(BookItem("Alpha"));
  driver_->Pump();
  ExpectTitlePageControls(main_, second_);

  // Edit mode without changes ends without a question.
  View(work_, w1_);
  EnterEditMode();
  const size_t boxes = BoxCount();
  driver_->Click(BookItem("Beta"));
  driver_->Pump();
  EXPECT_EQ(BoxCount(), boxes);
  ExpectTitlePageControls(main_, second_);
}

TEST_F(NoteCommandsTest, SwitchingBooksFromAChangedNoteAsksThenEndsEditMode) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    if (main_->CurrentBook.folder != bookA_) driver_->Click(BookItem("Alpha"));
    View(work_, w1_);
    EnterEditMode();
    const std::string marker = answer == IDYES ? "kept typing" : "dropped typing";
    driver_->TypeInEditor(second_->DHTMLEdit1, AnsiToWide("<p>" + marker + "</p>"));
    driver_->AnswerBox(answer, DFileChangedlStr);
    driver_->Click(BookItem("Beta"));
    driver_->Pump();
    ASSERT_TRUE(driver_->TakeExceptions().empty());
    EXPECT_EQ(main_->CurrentBook.folder, bookB_);
    ExpectTitlePageControls(main_, second_);
    // Nothing is left to be saved by accident, and a later Save cannot be reached.
    EXPECT_FALSE(main_->EditRecord1->Enabled());

    driver_->Click(BookItem("Alpha"));
    driver_->Pump();
    EXPECT_EQ(Narrow(Stored(w1_).text).find(marker) != std::string::npos, answer == IDYES);
  }
  EXPECT_TRUE(driver_->TakeExceptions().empty());
}

TEST_F(NoteCommandsTest, ABookThatFailsToOpenLeavesTheEditedNoteSavedAndOnShow) {
  View(work_, w1_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>saved first</p>");
  fs::remove_all(bookB_ + "/notes");
  DBScriv* open = CurrentDB;
  driver_->AnswerBox(IDYES, DFileChangedlStr);
  driver_->Click(BookItem("Beta"));
  driver_->Pump();
  EXPECT_EQ(driver_->TakeExceptions().size(), 1u);
  EXPECT_EQ(CurrentDB, open);
  EXPECT_EQ(main_->CurrentBook.folder, bookA_);
  EXPECT_TRUE(BookItem("Alpha")->Checked());
  // The note is stored with the typing and shown as stored, in view mode.
  EXPECT_NE(Narrow(Stored(w1_).text).find("saved first"), std::string::npos);
  EXPECT_TRUE(InViewMode());
  EXPECT_EQ(ShownId(), w1_);
  EXPECT_NE(Page().find("saved first"), std::string::npos);
  EXPECT_TRUE(main_->EditRecord1->Enabled());
}

// ---- edit mode and Save ----------------------------------------------------------------------------

TEST_F(NoteCommandsTest, EditModeLoadsThePageWithAbsolutePicturesAndSwitchesTheControls) {
  View(work_, w1_);
  // A reference holding ":" stays as it is.
  WriteWideFile(dir_ + "temp/temp.htm", u"<html><body><img src=\"a.gif\"><img src=\"http://x/y.gif\"></body></html>");
  for (TMenuItem* m : {main_->Save1, main_->Undo1, main_->Bold1, main_->Paste1}) EXPECT_FALSE(m->Enabled());

  EnterEditMode();
  const std::string html = EditorText();
  EXPECT_NE(html.find("src=\"" + dir_ + "temp/a.gif\""), std::string::npos) << html;
  EXPECT_NE(html.find("src=\"http://x/y.gif\""), std::string::npos) << html;
  EXPECT_EQ(html.find("\xEF\xBB\xBF"), std::string::npos);  // no byte-order mark in the document
  EXPECT_FALSE(second_->DHTMLEdit1->IsDirty());
  EXPECT_EQ(second_->Image6->Hint(), InEditMessageStr);
  for (TMenuItem* m : {main_->Undo1, main_->Redo1, main_->Cut1, main_->Paste1, main_->PasteHyperlink1,
                       main_->PasteImage1, main_->Find1, main_->Save1, main_->Font1, main_->List1,
                       main_->NumberList1, main_->AlignLeft1, main_->AlignCenter1, main_->AlignRight1,
                       main_->Bold1, main_->I1, main_->U1, main_->Copy1, main_->SelectAll1})
    EXPECT_TRUE(m->Enabled()) << m->Caption();
  for (TToolButton* b : {main_->ToolButton21, main_->ToolButton22, main_->ToolButton24, main_->ToolButton17,
                         main_->ToolButton18, main_->ToolButton19, main_->ToolButton2, main_->ToolButton3,
                         main_->ToolButton4, main_->ToolButton6, main_->ToolButton7, main_->ToolButton8,
                         main_->ToolButton10, main_->ToolButton9, main_->ToolButton13, main_->ToolButton14,
                         main_->ToolButton15})
    EXPECT_TRUE(b->Enabled());

  // Out again without changes: no question, the stored page in the browser, Copy stays.
  const size_t boxes = BoxCount();
  const size_t navigations = driver_->Navigations(second_->CppWebBrowser).size();
  driver_->Click(main_->EditRecord1);
  driver_->Pump();
  EXPECT_EQ(BoxCount(), boxes);
  EXPECT_TRUE(InViewMode());
  EXPECT_EQ(second_->Image6->Hint(), OutEditMessageStr);
  EXPECT_EQ(Page(), "\xEF\xBB\xBF" + Narrow(Stored(w1_).text));
  ASSERT_EQ(driver_->Navigations(second_->CppWebBrowser).size(), navigations + 1);
  EXPECT_EQ(driver_->Navigations(second_->CppWebBrowser).back(), dir_ + "temp/temp.htm");
  EXPECT_TRUE(main_->Copy1->Enabled());
  EXPECT_TRUE(main_->SelectAll1->Enabled());
  EXPECT_FALSE(main_->ToolButton18->Enabled());
  EXPECT_FALSE(main_->Bold1->Enabled());
}

TEST_F(NoteCommandsTest, EditModeWithoutItsPageChangesNothing) {
  View(work_, w1_);
  fs::remove(dir_ + "temp/temp.htm");
  driver_->Click(main_->EditRecord1);
  const std::vector<std::string> errors = driver_->TakeExceptions();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("File input-output error occurred"), std::string::npos);
  EXPECT_TRUE(InViewMode());
}

TEST_F(NoteCommandsTest, LeavingEditModeWithChangesAsksYesNoCancel) {
  View(work_, w2_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>first</p>");

  driver_->AnswerBox(IDCANCEL, DFileChangedlStr);
  driver_->Click(main_->EditRecord1);
  EXPECT_EQ(LastBox().Caption, NFileChangedlStr);
  EXPECT_TRUE(InEditMode());
  EXPECT_TRUE(second_->DHTMLEdit1->IsDirty());

  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->Click(main_->EditRecord1);
  driver_->Pump();
  EXPECT_TRUE(InViewMode());
  EXPECT_EQ(Page().find("first"), std::string::npos);
  EXPECT_EQ(Narrow(Stored(w2_).text).find("first"), std::string::npos);

  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>second</p>");
  driver_->AnswerBox(IDYES, DFileChangedlStr);
  driver_->Click(main_->EditRecord1);
  driver_->Pump();
  EXPECT_TRUE(InViewMode());
  EXPECT_NE(Page().find("second"), std::string::npos);
  EXPECT_NE(Narrow(Stored(w2_).text).find("second"), std::string::npos);
  EXPECT_NE(Narrow(RecordList->At(RecordList->FindIndex(w2_)).text).find("second"), std::string::npos);
}

TEST_F(NoteCommandsTest, SaveStoresThePageWithItsPicturesRenamedByElement) {
  View(work_, w1_);
  EnterEditMode();
  // A third picture that does not exist, between the two that do.
  std::u16string html = second_->DHTMLEdit1->DocumentHTML();
  const std::u16string marker = u"<img src=\"" + AnsiToWide(dir_) + u"temp/b.png\">";
  const size_t at = html.find(marker);
  ASSERT_NE(at, std::u16string::npos) << WideToAnsi(html);
  html.insert(at, u"<img src=\"missing.jpg\">");
  second_->DHTMLEdit1->SetDocumentHTML(html);
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>edited</p>");
  const uint32_t created = Stored(w1_).created;

  driver_->Click(main_->ToolButton24);
  ASSERT_TRUE(driver_->TakeExceptions().empty());

  const RecordedNote stored = Stored(w1_);
  const std::string text = Narrow(stored.text);
  EXPECT_NE(text.find("<p>edited</p>"), std::string::npos) << text;
  EXPECT_NE(text.find("<img src=\"0.gif\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<img src=\"missing.jpg\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<img src=\"2.png\">"), std::string::npos) << text;
  ASSERT_EQ(stored.files.size(), 2u);
  EXPECT_EQ(Narrow(stored.files[0].first), "0.gif");
  EXPECT_EQ(Bytes(stored.files[0].second), "GIF-A");
  EXPECT_EQ(Narrow(stored.files[1].first), "2.png");
  EXPECT_EQ(Bytes(stored.files[1].second), "PNG-B");
  EXPECT_TRUE(stored.textNumbers.empty());
  EXPECT_TRUE(stored.attachments.empty());
  EXPECT_EQ(Narrow(stored.title), "W1");
  EXPECT_EQ(stored.categoryId, work_);
  EXPECT_EQ(stored.created, created);
  // The view stays: still editing, the editor clean, the page file untouched.
  EXPECT_TRUE(InEditMode());
  EXPECT_FALSE(second_->DHTMLEdit1->IsDirty());
  EXPECT_EQ(Page().find("edited"), std::string::npos);

  // A second save changes nothing; leaving asks nothing and shows the stored pictures.
  main_->Save1Click(main_->Save1);
  const RecordedNote again = Stored(w1_);
  EXPECT_EQ(Narrow(again.text), text);
  ASSERT_EQ(again.files.size(), 2u);
  EXPECT_EQ(Bytes(again.files[1].second), "PNG-B");
  const size_t boxes = BoxCount();
  driver_->Click(main_->EditRecord1);
  EXPECT_EQ(BoxCount(), boxes);
  EXPECT_TRUE(fs::exists(dir_ + "temp/0.gif"));
  EXPECT_NE(Page().find("<img src=\"0.gif\">"), std::string::npos);

  // Shown again from the store: the files come back under their new names.
  View(work_, w1_);
  EXPECT_EQ(ReadAll(dir_ + "temp/2.png"), "PNG-B");
  EXPECT_FALSE(fs::exists(dir_ + "temp/a.gif"));
}

TEST_F(NoteCommandsTest, SaveFailuresLeaveTheStoredNoteAsItWas) {
  View(work_, w2_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>unsaved</p>");
  // The editor can neither hand over its page nor save it.
  driver_->SetEditorFails(second_->DHTMLEdit1, true);
  driver_->Click(main_->Save1);
  EXPECT_EQ(driver_->TakeExceptions().size(), 1u);
  driver_->SetEditorFails(second_->DHTMLEdit1, false);
  EXPECT_EQ(Narrow(Stored(w2_).text).find("unsaved"), std::string::npos);
  EXPECT_TRUE(InEditMode());
  EXPECT_TRUE(second_->DHTMLEdit1->IsDirty());

  // The note under edit is no longer listed (another category is on show): nothing is stored
  // into the note that now stands at the shown index.
  CurrentDB->SelectCategory(home_);
  driver_->Click(main_->Save1);
  const std::vector<std::string> errors = driver_->TakeExceptions();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("not saved"), std::string::npos);
  EXPECT_EQ(Narrow(Stored(h1_).text).find("unsaved"), std::string::npos);
  EXPECT_EQ(Narrow(Stored(w2_).text).find("unsaved"), std::string::npos);
}

TEST_F(NoteCommandsTest, BackWhoseSaveFailsStaysWhereItWas) {
  View(work_, w2_);
  View(work_, w1_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>unsaved</p>");
  driver_->SetEditorFails(second_->DHTMLEdit1, true);
  driver_->AnswerBox(IDYES, DFileChangedlStr);
  driver_->Click(main_->Back1);
  EXPECT_EQ(driver_->TakeExceptions().size(), 1u);
  driver_->SetEditorFails(second_->DHTMLEdit1, false);
  EXPECT_EQ(NavigationHistory.Current(), 1);
  EXPECT_EQ(RecordHistory, 1);
  EXPECT_TRUE(InEditMode());
  EXPECT_TRUE(second_->DHTMLEdit1->IsDirty());
  EXPECT_EQ(ShownId(), w1_);
}

TEST_F(NoteCommandsTest, SaveFindsTheEditedNoteAfterTheListWasReordered) {
  View(work_, w1_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>kept</p>");
  // The list is reordered under the shown index.
  std::reverse(RecordList->elements.begin(), RecordList->elements.end());
  driver_->Click(main_->Save1);
  ASSERT_TRUE(driver_->TakeExceptions().empty());
  EXPECT_NE(Narrow(Stored(w1_).text).find("kept"), std::string::npos);
  EXPECT_EQ(Narrow(Stored(w2_).text).find("kept"), std::string::npos);
}

// ---- editing commands and paste --------------------------------------------------------------------

TEST_F(NoteCommandsTest, EditingCommandsGoToTheEditorInEditModeAndCopySelectFindToTheBrowserOtherwise) {
  View(work_, w1_);
  struct Case {
    TMenuItem* item;
    TToolButton* button;
    int editorId;
  };
  const std::vector<Case> cases = {
      {main_->Bold1, main_->ToolButton2, DECMD_BOLD},
      {main_->I1, main_->ToolButton3, DECMD_ITALIC},
      {main_->U1, main_->ToolButton4, DECMD_UNDERLINE},
      {main_->AlignLeft1, main_->ToolButton6, DECMD_JUSTIFYLEFT},
      {main_->AlignCenter1, main_->ToolButton7, DECMD_JUSTIFYCENTER},
      {main_->AlignRight1, main_->ToolButton8, DECMD_JUSTIFYRIGHT},
      {main_->List1, main_->ToolButton9, DECMD_UNORDERLIST},
      {main_->NumberList1, main_->ToolButton10, DECMD_ORDERLIST},
      {main_->Font1, main_->ToolButton13, DECMD_FONT},
      {main_->PasteHyperlink1, main_->ToolButton14, DECMD_HYPERLINK},
      {main_->PasteImage1, main_->ToolButton15, DECMD_IMAGE},
      {main_->Cut1, main_->ToolButton17, DECMD_CUT},
      {main_->Copy1, main_->ToolButton18, DECMD_COPY},
      {main_->Paste1, main_->ToolButton19, DECMD_PASTE},
      {main_->Undo1, main_->ToolButton21, DECMD_UNDO},
      {main_->Redo1, main_->ToolButton22, DECMD_REDO},
      {main_->SelectAll1, nullptr, DECMD_SELECTALL},
      {main_->Find1, nullptr, DECMD_FINDTEXT},
  };
  TDHTMLEdit* editor = second_->DHTMLEdit1;
  TCppWebBrowser* browser = second_->CppWebBrowser;

  // View mode: Copy, Select All and Find reach the browser.
  main_->Find1->SetEnabled(true);
  driver_->Click(main_->Copy1);
  driver_->Click(main_->SelectAll1);
  driver_->Click(main_->Find1);
  driver_->Pump();
  EXPECT_EQ(driver_->ExecWBs(browser), (std::vector<int>{OLECMDID_COPY, OLECMDID_SELECTALL, OLECMDID_SHOWFIND}));
  EXPECT_TRUE(driver_->ExecCommands(editor).empty());

  EnterEditMode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->Caption());
    const size_t before = driver_->ExecCommands(editor).size();
    driver_->Click(c.item);
    if (c.button) driver_->Click(c.button);
    const std::vector<int> ids = driver_->ExecCommands(editor);
    const std::vector<int> expected(c.button ? 2 : 1, c.editorId);
    ASSERT_EQ(ids.size(), before + expected.size());
    EXPECT_EQ(std::vector<int>(ids.begin() + static_cast<long>(before), ids.end()), expected);
  }
  const std::vector<platform::testing::LogEntry> log = driver_->Log("execcommand", editor);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().Text, std::to_string(OLECMDEXECOPT_DODEFAULT));
  driver_->Pump();
  EXPECT_EQ(driver_->ExecWBs(browser).size(), 3u);  // nothing more went to the browser

  // The editor's pop-up menu runs the same commands.
  const size_t before = driver_->ExecCommands(editor).size();
  driver_->Click(second_->Bold1);
  driver_->Click(second_->SelectAll1);
  const std::vector<int> ids = driver_->ExecCommands(editor);
  ASSERT_EQ(ids.size(), before + 2);
  EXPECT_EQ(ids[before], DECMD_BOLD);
  EXPECT_EQ(ids[before + 1], DECMD_SELECTALL);
}

TEST_F(NoteCommandsTest, PasteRewritesTheClipboardHtmlBeforeTheEditorPastes) {
  View(work_, w1_);
  EnterEditMode();
  platform::CurrentClipboardStore().Set(
      {{"text/html", "<html><body><!--StartFragment--><p>cat</p><img src=\"img/cat.png\"><!--EndFragment-->"
                     "</body></html>"},
       {platform::kSourceUrlMimeType, "https://example.com/pets/cats.html"}});
  driver_->Click(main_->Paste1);
  std::string html;
  ASSERT_TRUE(platform::CurrentClipboardStore().Get("text/html", html));
  EXPECT_NE(html.find("<img src=\"https://example.com/pets/img/cat.png\">"), std::string::npos) << html;
  EXPECT_EQ(driver_->ExecCommands(second_->DHTMLEdit1), std::vector<int>{DECMD_PASTE});
  // The clipboard was closed again.
  EXPECT_TRUE(OpenClipboard(this));
  CloseClipboard();

  // Plain text only: the clipboard stays as it is and the editor still pastes.
  platform::CurrentClipboardStore().Set({{"text/plain", "just text"}});
  driver_->Click(main_->ToolButton19);
  std::string text;
  ASSERT_TRUE(platform::CurrentClipboardStore().Get("text/plain", text));
  EXPECT_EQ(text, "just text");
  EXPECT_EQ(driver_->ExecCommands(second_->DHTMLEdit1), (std::vector<int>{DECMD_PASTE, DECMD_PASTE}));
}

// ---- printing, preview, page setup, save as ---------------------------------------------------------

TEST_F(NoteCommandsTest, PrintCommandsRunInTheBrowserOnTheShownOrEditedPage) {
  View(work_, w2_);
  TCppWebBrowser* browser = second_->CppWebBrowser;
  struct Case {
    TMenuItem* item;
    int id;
  };
  const std::vector<Case> cases = {{main_->Print1, OLECMDID_PRINT},
                                   {main_->Prewu1, OLECMDID_PRINTPREVIEW},
                                   {main_->PageSetup1, OLECMDID_PAGESETUP}};
  const std::string stored = "\xEF\xBB\xBF" + Narrow(Stored(w2_).text);
  size_t navigations = driver_->Navigations(browser).size();
  for (const Case& c : cases) {
    EXPECT_TRUE(c.item->Enabled());
    driver_->Click(c.item);
    driver_->Pump();
    EXPECT_EQ(driver_->ExecWBs(browser).back(), c.id);
    EXPECT_EQ(Page(), stored);  // view mode: the page on show as it is
  }
  EXPECT_EQ(driver_->Navigations(browser).size(), navigations);

  // Edit mode: the editor's page with its unsaved edit goes to the browser first.
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>draft</p>");
  for (const Case& c : cases) {
    navigations = driver_->Navigations(browser).size();
    driver_->Click(c.item);
    driver_->Pump();
    EXPECT_EQ(driver_->ExecWBs(browser).back(), c.id);
    ASSERT_EQ(driver_->Navigations(browser).size(), navigations + 1);
    EXPECT_EQ(driver_->Navigations(browser).back(), dir_ + "temp/temp.htm");
    EXPECT_NE(Page().find("draft"), std::string::npos);
  }
  EXPECT_EQ(Narrow(Stored(w2_).text).find("draft"), std::string::npos);
  EXPECT_TRUE(InEditMode());
  // Leaving with No still drops the printed edit.
  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->Click(main_->EditRecord1);
  EXPECT_EQ(Page(), stored);
  EXPECT_EQ(Narrow(Stored(w2_).text).find("draft"), std::string::npos);
}

// The picture references of a saved page, each with the file it names (relative to the page's
// folder, percent-decoded) and whether that file is there.
std::vector<std::pair<std::string, bool>> SavedPictures(const std::string& page) {
  const std::string html = WideToAnsi(ReadWideFile(page));
  const std::string folder = page.substr(0, page.rfind('/') + 1);
  std::vector<std::pair<std::string, bool>> out;
  for (size_t at = html.find("src=\""); at != std::string::npos; at = html.find("src=\"", at + 1)) {
    const size_t begin = at + 5;
    const std::string ref = html.substr(begin, html.find('"', begin) - begin);
    std::string decoded;
    for (size_t i = 0; i < ref.size(); ++i) {
      if (ref[i] == '%' && i + 2 < ref.size()) {
        decoded.push_back(static_cast<char>(std::stoi(ref.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        decoded.push_back(ref[i]);
      }
    }
    const std::string file = decoded[0] == '/' ? decoded : folder + decoded;
    out.emplace_back(ref, fs::exists(file));
  }
  return out;
}

TEST_F(NoteCommandsTest, SaveAsHtmlKeepsThePicturesBesideThePageInViewAndEditMode) {
  const std::string out = dir_ + "saved/";
  fs::create_directories(out);
  View(work_, w1_);
  TCppWebBrowser* browser = second_->CppWebBrowser;
  const size_t commands = driver_->ExecWBs(browser).size();

  // Cancel writes nothing; the note's title is the name offered, in a dialog that speaks the
  // interface language.
  driver_->AnswerFileName(std::nullopt);
  driver_->Click(main_->MessageToHtml1);
  EXPECT_EQ(driver_->ProposedFileName(), "W1.htm");
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ(driver_->FileFilter(), SaveAsHtmlFilesStr + " (*.htm;*.html)|*.htm;*.html|" + SaveAsAllFilesStr + "|*");
  EXPECT_EQ(driver_->Log().back().Text, SaveAsStr);

  // View mode: the page with its two pictures in "<name>_files" beside it.
  driver_->AnswerFileName(out + "W1 #1.htm");
  driver_->Click(main_->MessageToHtml1);
  driver_->Pump();
  ASSERT_TRUE(fs::exists(out + "W1 #1.htm"));
  EXPECT_EQ(ReadAll(out + "W1 #1_files/0.gif"), "GIF-A");
  EXPECT_EQ(ReadAll(out + "W1 #1_files/1.png"), "PNG-B");
  EXPECT_EQ(ReadAll(out + "W1 #1.htm").compare(0, 2, "\xFF\xFE"), 0);
  EXPECT_NE(WideToAnsi(ReadWideFile(out + "W1 #1.htm")).find("<p>one</p>"), std::string::npos);

  // Edit mode: the edited page, unsaved typing and a picture inserted from elsewhere included;
  // a name without extension gets ".htm". A picture file that is gone is reported.
  fs::create_directories(dir_ + "pics");
  std::ofstream(dir_ + "pics/c.jpg", std::ios::binary) << "JPG-C";
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, AnsiToWide("<p>draft</p><img src=\"" + dir_ +
                                                         "pics/c.jpg\"><img src=\"https://example.org/w.png\">"
                                                         "<img src=\"" + dir_ + "pics/gone.png\">"));
  driver_->AnswerFileName(out + "edited");
  driver_->AnswerBox(IDOK, FillText(DSaveAsPicturesLostStr, {out + "edited.htm", "1"}));
  driver_->Click(main_->MessageToHtml1);
  driver_->Pump();
  EXPECT_EQ(driver_->Boxes().back().Flags, static_cast<unsigned>(MB_ICONEXCLAMATION));
  EXPECT_EQ(driver_->Boxes().back().Caption, NSaveAsStr);
  ASSERT_TRUE(fs::exists(out + "edited.htm"));
  const std::string edited = WideToAnsi(ReadWideFile(out + "edited.htm"));
  EXPECT_NE(edited.find("draft"), std::string::npos);
  EXPECT_NE(edited.find("src=\"https://example.org/w.png\""), std::string::npos);
  EXPECT_EQ(ReadAll(out + "edited_files/0.gif"), "GIF-A");
  EXPECT_EQ(ReadAll(out + "edited_files/1.png"), "PNG-B");
  EXPECT_EQ(ReadAll(out + "edited_files/2.jpg"), "JPG-C");
  EXPECT_EQ(Narrow(Stored(w1_).text).find("draft"), std::string::npos);  // the note is not changed
  EXPECT_TRUE(InEditMode());
  EXPECT_EQ(driver_->ExecWBs(browser).size(), commands);  // written by the program, not the browser

  // The program's temp/ emptied (another note shown): both pages still show every picture
  // they saved, by addresses relative to themselves.
  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->Click(main_->EditRecord1);
  View(work_, w2_);
  EXPECT_FALSE(fs::exists(dir_ + "temp/a.gif"));
  const std::vector<std::pair<std::string, bool>> viewed = {{"W1%20%231_files/0.gif", true},
                                                            {"W1%20%231_files/1.png", true}};
  EXPECT_EQ(SavedPictures(out + "W1 #1.htm"), viewed);
  const std::vector<std::pair<std::string, bool>> fromEditor = {{"edited_files/0.gif", true},
                                                                {"edited_files/1.png", true},
                                                                {"edited_files/2.jpg", true},
                                                                {"https://example.org/w.png", false},
                                                                {dir_ + "pics/gone.png", false}};
  EXPECT_EQ(SavedPictures(out + "edited.htm"), fromEditor);

  // A page that cannot be written says so.
  driver_->AnswerFileName(dir_ + "no-such-folder/x.htm");
  driver_->AnswerBox(IDOK, FillText(DSaveAsFailedStr, {dir_ + "no-such-folder/x.htm"}));
  driver_->Click(main_->MessageToHtml1);
  EXPECT_EQ(driver_->Boxes().back().Flags, static_cast<unsigned>(MB_ICONERROR));
  EXPECT_EQ(driver_->Boxes().back().Caption, NSaveAsStr);
  EXPECT_NE(driver_->Boxes().back().Text.find("could not be saved as " + dir_ + "no-such-folder/x.htm."),
            std::string::npos);
  EXPECT_TRUE(driver_->TakeExceptions().empty());
}

// ---- category manager, new note, find --------------------------------------------------------------

TEST_F(NoteCommandsTest, CategoryManagerOpensAndShowsTheTitlePageAfter) {
  View(work_, w1_);
  bool opened = false;
  driver_->AnswerModal([&](TForm& f) {
    opened = dynamic_cast<TFormAddBook*>(&f) != nullptr;
    f.Close();
  });
  driver_->Click(main_->ManadgerCategores);
  driver_->Pump();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(second_->LabelNameBook->Visible());
  EXPECT_FALSE(second_->CppWebBrowser->Visible());
  for (TMenuItem* m : {main_->Print1, main_->Prewu1, main_->PageSetup1}) EXPECT_FALSE(m->Enabled());
}

TEST_F(NoteCommandsTest, CategoryManagerFromEditModeAsksAndEndsEditMode) {
  View(work_, w1_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>typed</p>");

  // Cancel: nothing opens, the editor keeps the edit.
  driver_->AnswerBox(IDCANCEL, DFileChangedlStr);
  driver_->Click(main_->ManadgerCategores);
  EXPECT_TRUE(InEditMode());
  EXPECT_TRUE(second_->DHTMLEdit1->IsDirty());

  // No: the edit is dropped; after the manager no Save can store the emptied editor.
  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->AnswerModal([](TForm& f) { f.Close(); });
  driver_->Click(main_->ManadgerCategores);
  driver_->Pump();
  EXPECT_FALSE(main_->EditRecord1->Checked());
  EXPECT_FALSE(main_->Save1->Enabled());
  EXPECT_FALSE(main_->ToolButton24->Enabled());
  EXPECT_EQ(second_->Image6->Tag(), 0);
  EXPECT_EQ(Narrow(Stored(w1_).text), PageOf("W1", "<p>one</p><img src=\"a.gif\"><img src=\"b.png\">"));
}

TEST_F(NoteCommandsTest, NewNoteCommandOpensTheDialogAndKeepsTheEditorOnNo) {
  CurrentDB->SelectCategory(work_);
  main_->NewRecord->SetEnabled(true);
  View(work_, w2_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>typed</p>");

  driver_->AnswerBox(IDCANCEL, DFileChangedlStr);
  driver_->Click(main_->NewRecord);
  EXPECT_TRUE(InEditMode());

  // No keeps the document while the dialog is open; the dialog's Cancel leaves it there.
  std::string inside;
  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->AnswerModal([&](TForm& f) {
    auto* d = dynamic_cast<TFormNewRecord*>(&f);
    ASSERT_NE(d, nullptr);
    inside = EditorText();
    d->SpeedButton2->Click();
  });
  driver_->Click(main_->NewRecord);
  EXPECT_NE(inside.find("typed"), std::string::npos);
  EXPECT_NE(EditorText().find("typed"), std::string::npos);

  // OK with a name: the new note is stored, shown and edited.
  const uint32_t count = RecordList->Count();
  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->AnswerModal([&](TForm& f) {
    auto* d = dynamic_cast<TFormNewRecord*>(&f);
    ASSERT_NE(d, nullptr);
    d->EditCaption->UserSetText("Fresh");
    d->SpeedButton1->Click();
  });
  driver_->Click(main_->NewRecord);
  driver_->Pump();
  ASSERT_EQ(RecordList->Count(), count + 1);
  EXPECT_EQ(Narrow(RecordList->At(count).title), "Fresh");
  EXPECT_EQ(ShownId(), RecordList->At(count).id);
  EXPECT_TRUE(InEditMode());
  EXPECT_EQ(Narrow(Stored(w2_).text).find("typed"), std::string::npos);

  // Save now stores into the new note.
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>fresh text</p>");
  driver_->Click(main_->Save1);
  EXPECT_NE(Narrow(Stored(RecordList->At(count).id).text).find("fresh text"), std::string::npos);
}

TEST_F(NoteCommandsTest, GlobalFindFromEditModeSavesLeavesEditModeAndPlacesTheTabs) {
  View(work_, w1_);
  EnterEditMode();
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>found</p>");
  // A tab out of place before the command.
  ASSERT_EQ(second_->TabPanels.size(), 2u);
  for (TPanel* p : second_->TabPanels) p->SetLeft(TFormSecond::kTabOut);

  bool opened = false;
  bool viewWhileOpen = false;
  driver_->AnswerBox(IDYES, DFileChangedlStr);
  driver_->AnswerModal([&](TForm& f) {
    opened = dynamic_cast<TFormFindText*>(&f) != nullptr;
    viewWhileOpen = InViewMode();
    f.Close();
  });
  driver_->Click(main_->GlobalFind);
  driver_->Pump();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(viewWhileOpen);
  EXPECT_NE(Narrow(Stored(w1_).text).find("found"), std::string::npos);
  EXPECT_NE(Page().find("found"), std::string::npos);
  for (size_t i = 0; i < second_->TabPanels.size(); ++i) {
    const bool current = static_cast<uint32_t>(second_->TabImages[i]->Tag()) == work_;
    EXPECT_EQ(second_->TabPanels[i]->Left(), current ? TFormSecond::kTabOut : TFormSecond::kTabIn);
  }

  // Without changes edit mode stays as it is.
  EnterEditMode();
  driver_->AnswerModal([](TForm& f) { f.Close(); });
  driver_->Click(main_->GlobalFind);
  EXPECT_TRUE(InEditMode());
}

TEST_F(NoteCommandsTest, DialogsShowTheAutoHiddenMainWindowWhileOpen) {
  main_->AutoHidePanel->SetChecked(true);
  CurrentDB->SelectCategory(work_);
  main_->NewRecord->SetEnabled(true);
  for (TMenuItem* item : {main_->ManadgerCategores, main_->NewRecord, main_->GlobalFind}) {
    SCOPED_TRACE(item->Caption());
    main_->Hide();
    main_->NewRecord->SetEnabled(true);
    bool shownWhileOpen = false;
    driver_->AnswerModal([&](TForm& f) {
      shownWhileOpen = main_->Visible();
      f.Close();
    });
    driver_->Click(item);
    driver_->Pump();
    EXPECT_TRUE(shownWhileOpen);
    EXPECT_FALSE(main_->Visible());
  }
}

// ---- sorting -------------------------------------------------------------------------------------------

TEST_F(NoteCommandsTest, SortCommandsReorderTheListAndRedrawIt) {
  CurrentDB->SelectCategory(work_);
  RecordedNote extra;
  extra.categoryId = work_;
  extra.title = StringXP<char16_t>(u"A-first");
  const uint32_t a = CurrentDB->AddNote(&extra);
  // The list: W1, W2, A-first; times set so each order differs.
  RecordList->At(0).created = 300;
  RecordList->At(0).modified = 100;
  RecordList->At(1).created = 100;
  RecordList->At(1).modified = 300;
  RecordList->At(2).created = 200;
  RecordList->At(2).modified = 200;
  auto ids = [] {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < RecordList->Count(); ++i) v.push_back(RecordList->At(i).id);
    return v;
  };
  main_->NSort->SetEnabled(true);

  driver_->Click(main_->SortName);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{a, w1_, w2_}));
  EXPECT_EQ(redraws_, 1);
  EXPECT_TRUE(main_->SortName->Checked());
  EXPECT_FALSE(main_->TimeCreate->Checked());

  driver_->Click(main_->TimeChange1);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{w1_, a, w2_}));
  EXPECT_EQ(redraws_, 2);

  driver_->Click(main_->TimeCreate);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{w2_, a, w1_}));
  EXPECT_EQ(redraws_, 3);
  EXPECT_EQ(CurrentDB->CurrentCategory(), work_);  // sorted in memory, not reloaded

  // The order in force chosen again: nothing is sorted or redrawn, whether its click left the
  // check mark or took it away (then it comes back).
  driver_->Click(main_->TimeCreate);
  EXPECT_TRUE(main_->TimeCreate->Checked());
  EXPECT_EQ(redraws_, 3);
  main_->TimeCreate->SetChecked(false);
  RecordList->At(0).created = 999;
  main_->TimeCreateClick(main_->TimeCreate);
  EXPECT_TRUE(main_->TimeCreate->Checked());
  EXPECT_EQ(ids(), (std::vector<uint32_t>{w2_, a, w1_}));
  EXPECT_EQ(redraws_, 3);
}

TEST_F(NoteCommandsTest, SortingSearchResultsKeepsThemListed) {
  SearchNote criteria;
  criteria.titlePhrase = StringXP<char16_t>(u"W");
  CurrentDB->FindNotes(criteria);
  ASSERT_EQ(CurrentDB->CurrentCategory(), 0u);
  const uint32_t found = RecordList->Count();
  ASSERT_GE(found, 2u);
  driver_->Click(main_->SortName);
  EXPECT_EQ(RecordList->Count(), found);
  EXPECT_EQ(CurrentDB->CurrentCategory(), 0u);
  EXPECT_EQ(redraws_, 1);
}

}  // namespace
