// Headless tests of the category manager with its two category dialogs, the new-note, rename
// and move dialogs and the find dialog: each runs on a temporary program folder with one book,
// the program started as its entry starts it, and every answer (dialogs, boxes, the colour
// picker) comes from the test driver. The store and the lists are checked after each action.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/MessageBox.h"
#include "platform/testing/Driver.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormAddBook.h"
#include "primary/Application/Dialogs/FormChangeCategory.h"
#include "primary/Application/Dialogs/FormChangeMessage.h"
#include "primary/Application/Dialogs/FormFindText.h"
#include "primary/Application/Dialogs/FormMove.h"
#include "primary/Application/Dialogs/FormNewCategory.h"
#include "primary/Application/Dialogs/FormNewRecord.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/Application/ProgramEntry.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/primary/Application/ProgramFixture.h"

namespace fs = std::filesystem;
using platform::testing::Driver;

namespace {

using scrivtest::Narrow;
using scrivtest::ReadAll;

// Runs the program without a display on a temporary folder with one book, and checks the lists in
// memory and the stores after each dialog. A test queues answers with AnswerModal, AnswerBox and
// AnswerColor before the action that needs them, since the Open calls and the clicks that open a
// dialog return only after it is answered. Answers for a nested dialog are therefore queued inside
// the answer of the outer one. CurrentDB, CategoryList, RecordList and the main forms are globals
// shared by the program and the tests, so the order in which the helpers select categories
// matters.
class DialogsTest : public scrivtest::ProgramFixture {
 protected:
  void SetUp() override {
    // A fatal assertion inside a helper only leaves that helper; the macro makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(
        MakeProgramFolder("/tmp/scriv-dialogs-XXXXXX", {"sys.cini", "localization", "help", "html", "skin"}));
    book_ = dir_ + "data/book1";
    scrivtest::WriteBookFolder(book_, "Test book", "A book for the dialogs");
    {
      // The settings have to be saved before Start, because the program reads the current book
      // from them.
      SIniFileClass ini(dir_ + "sys.cini");
      ini.SetString("CURRENT_BOOK", "book1");
      ini.SetString("INTENSE_TRAINING", "0");
      ini.Save();
    }
    StartDriver();
    ASSERT_NO_FATAL_FAILURE(Start());
    // The book is opened here when the program's start has not opened one, so the helpers below
    // can rely on CurrentDB.
    if (!CurrentDB) CurrentDB = new DBScriv(StringXP<char>(book_.c_str()));
    ASSERT_NE(CurrentDB, nullptr);
    // With teaching on, a hint form would open first and receive the answer meant for the tested
    // dialog, whose static_cast would then be wrong. The two hint tests switch it on again.
    FormScrivalon->teaching->SetChecked(false);
  }

  // Colours keep red in the low byte, as 0x0000FF is red, so the default 0xFF0000 is blue. The
  // returned id is the key used for the store lookups.
  uint32_t AddCategory(const std::string& caption, uint32_t colour = 0xFF0000,
                       const std::string& description = std::string()) {
    NoteCategory c;
    c.caption = StringXP<char16_t>(AnsiToWide(caption));
    c.description = StringXP<char16_t>(AnsiToWide(description));
    c.colour = colour;
    return CurrentDB->AddCategory(&c);
  }

  // Lists the category and adds a note to it (the note is then listed last).
  uint32_t AddNote(uint32_t category, const std::string& title, const std::string& html) {
    // Selecting changes the current category and refills RecordList, and this outlasts the call:
    // the category of the last AddNote is the one a test then sees listed. It is skipped when that
    // category is already current.
    if (CurrentDB->CurrentCategory() != category) CurrentDB->SelectCategory(category);
    RecordedNote n;
    // Both times are set to now, so a test that needs an old note must build the record itself.
    n.created = n.modified = static_cast<uint32_t>(time(nullptr));
    n.categoryId = category;
    n.title = StringXP<char16_t>(AnsiToWide(title));
    n.text = StringXP<char16_t>(AnsiToWide(html));
    return CurrentDB->AddNote(&n);
  }

  // The stored records, read back from the stores.
  NoteCategory StoredCategory(uint32_t id) {
    NoteCategory c;
    // A non-fatal check is used because ASSERT cannot be used in a function that returns a value.
    // On failure the caller gets the record as the lookup left it.
    EXPECT_TRUE(CurrentDB->CategoriesStore().GetById(id, c)) << "category " << id;
    return c;
  }
  // A record that is gone reads as missing or throws, depending on the store's state.
  bool CategoryStored(uint32_t id) {
    NoteCategory c;
    try {
      return CurrentDB->CategoriesStore().GetById(id, c);
    } catch (...) {
      return false;
    }
  }
  RecordedNote StoredNote(uint32_t id) {
    RecordedNote n;
    EXPECT_TRUE(CurrentDB->NotesStore().GetById(id, n)) << "note " << id;
    return n;
  }
  bool NoteStored(uint32_t id) {
    RecordedNote n;
    try {
      return CurrentDB->NotesStore().GetById(id, n);
    } catch (...) {
      return false;
    }
  }

  // Returns the titles in list order and in their stored form, with any entities unresolved, so
  // comparisons check order as well as content.
  std::vector<std::string> ListedTitles() {
    std::vector<std::string> titles;
    for (uint32_t i = 0; i < RecordList->Count(); ++i) titles.push_back(Narrow(RecordList->At(i).title));
    return titles;
  }

  size_t BoxCount() const { return driver_->Boxes().size(); }

  // Folder of the one test book, without a trailing slash; set before the program starts and used
  // when SetUp opens the store itself.
  std::string book_;
};

// ---- category manager and category dialogs -------------------------------------------------------

TEST_F(DialogsTest, ManagerAddsCategoryTrimmedWithWrappedDescriptionAndKeyColourAvoided) {
  // 71 characters, so the description cannot fit on one line of at most 50 and has to be broken.
  const std::string longLine =
      "one two three four five six seven eight nine ten eleven twelve thirteen";
  std::string memoShown;
  // This value and the flag below start with values the final checks reject, so an answer that
  // never ran fails the test.
  int rowsInside = -1;
  bool editEnabledBefore = true;
  driver_->AnswerModal([&](TForm& form) {
    auto& m = static_cast<TFormAddBook&>(form);
    rowsInside = m.ListViewCategores->Count();
    editEnabledBefore = m.ButtonEdit->Enabled() || m.ButtonRemove->Enabled();
    // Queued before ButtonAdd is clicked further down: that click opens the new-category dialog
    // and returns only when it has closed.
    driver_->AnswerModal([&](TForm& sub) {
      auto& d = static_cast<TFormNewCategory&>(sub);
      EXPECT_EQ(d.Panel1->Color(), 0x0000FFu);  // designed red
      d.EditCaption->UserSetText("  Work \t");
      d.Memo1->UserSetText("  " + longLine + "  \r\n");
      driver_->AnswerColor(0x008000);
      driver_->Click(d.Button1);
      // The picked 0x008000 becomes 0x00800A: the red byte goes from 0 to 10, a barely visible
      // shift away from the reserved colour. The list picture and the store must both show the
      // shifted value.
      EXPECT_EQ(d.Panel1->Color(), 0x00800Au);
      driver_->Click(d.SpeedButton1);
      memoShown = d.Memo1->Text();
    });
    driver_->Click(m.ButtonAdd);
    EXPECT_EQ(m.ListViewCategores->Count(), 1);
    EXPECT_EQ(m.ListViewCategores->ItemIndex(), 0);
    EXPECT_TRUE(m.ButtonEdit->Enabled());
    EXPECT_TRUE(m.ButtonRemove->Enabled());
    EXPECT_EQ(m.ListViewCategores->Items(0)->SubItems()->Strings(0), "Work");
    EXPECT_EQ(m.ImageList1->Count(), 1);
    EXPECT_EQ(m.ImageList1->Image(0)->Width(), 48);
    EXPECT_EQ(m.ImageList1->Image(0)->Pixel(10, 5), 0x00800Au);
    EXPECT_EQ(m.Memo1->Text().find(longLine), std::string::npos);  // shown wrapped
    driver_->Click(m.SpeedButton1);
  });
  OpenCategoryManager();
  EXPECT_EQ(rowsInside, 0);
  EXPECT_FALSE(editEnabledBefore);

  ASSERT_EQ(CategoryList->Count(), 1u);
  const NoteCategory stored = StoredCategory(CategoryList->At(0).id);
  EXPECT_EQ(Narrow(stored.caption), "Work");
  EXPECT_EQ(stored.colour, 0x00800Au);
  const std::string description = Narrow(stored.description);
  EXPECT_NE(description.find("\r\n"), std::string::npos);
  // Taking out the breaks gives back the exact line, which shows that the outer blanks and the
  // final line break were trimmed and that no character was lost where the text was broken.
  EXPECT_EQ(ReplaceAll(description, "\r\n", "", 0), longLine);
  size_t start = 0;
  // Walks the lines between breaks. The last line ends at the text's size, which puts start two
  // past it and ends the loop; the "<=" also lets an empty last line be measured.
  while (start <= description.size()) {
    size_t end = description.find("\r\n", start);
    if (end == std::string::npos) end = description.size();
    EXPECT_LE(end - start, 50u);
    start = end + 2;
  }
  EXPECT_EQ(memoShown, description);  // the box shows the broken text before it closes
  EXPECT_EQ(Narrow(CategoryList->At(0).description), description);
}

// Both dialogs must refuse a caption made only of blanks, show one error box and stay open. The
// unchanged modification time shows that the refused edit did not write the category again.
TEST_F(DialogsTest, BlankCaptionIsRefusedInBothDialogsAndNothingIsStored) {
  const uint32_t id = AddCategory("Keep", 0x112233, "old");
  const uint32_t modifiedBefore = StoredCategory(id).modified;
  driver_->AnswerModal([&](TForm& form) {
    auto& m = static_cast<TFormAddBook&>(form);
    driver_->AnswerModal([&](TForm& sub) {
      auto& d = static_cast<TFormNewCategory&>(sub);
      d.EditCaption->UserSetText(" \t ");
      d.Memo1->UserSetText("  text  ");
      // The box opens inside the click on OK, so its answer has to be waiting before that click.
      driver_->AnswerBox(IDOK, DEmptyCaptionStr);
      driver_->Click(d.SpeedButton1);
      EXPECT_EQ(d.Memo1->Text(), "text");  // trimmed at once
      EXPECT_EQ(d.ModalResult(), mrNone);   // still open
      driver_->Click(d.SpeedButton2);
    });
    driver_->Click(m.ButtonAdd);
    // Queued only after the new-category dialog has closed; it answers the change dialog, which
    // opens on the selected first row.
    driver_->AnswerModal([&](TForm& sub) {
      auto& d = static_cast<TFormChangeCategory&>(sub);
      EXPECT_EQ(d.EditCaption->Text(), "Keep");
      EXPECT_EQ(d.Memo1->Text(), "old");
      EXPECT_EQ(d.Panel1->Color(), 0x112233u);
      d.EditCaption->UserSetText("   ");
      driver_->AnswerBox(IDOK, DEmptyCaptionStr);
      driver_->Click(d.SpeedButton1);
      EXPECT_EQ(d.ModalResult(), mrNone);
      driver_->Click(d.SpeedButton3);  // "X"
    });
    driver_->Click(m.ButtonEdit);
    driver_->Click(m.SpeedButton3);
  });
  OpenCategoryManager();
  ASSERT_EQ(driver_->Boxes().size(), 2u);
  for (const auto& box : driver_->Boxes()) {
    EXPECT_EQ(box.Caption, NEmptyCaptionStr);
    EXPECT_EQ(box.Flags, 0x10u);
  }
  ASSERT_EQ(CategoryList->Count(), 1u);
  const NoteCategory stored = StoredCategory(id);
  EXPECT_EQ(Narrow(stored.caption), "Keep");
  EXPECT_EQ(stored.modified, modifiedBefore);
}

// Changes the second category and follows it into both the store and CategoryList, so a stale copy
// in either one is noticed.
TEST_F(DialogsTest, ChangeCategoryStoresCaptionColourByDoubleClickAndWrappedDescription) {
  AddCategory("First", 0x0000FF);
  const uint32_t second = AddCategory("Second", 0x00FF00, "short");
  NoteCategory before = StoredCategory(second);
  // 70 letters without a blank leave no word boundary to break at, so the break must fall after
  // exactly 50 characters, giving lines of 50 and 20.
  const std::string longText(70, 'x');
  std::string memoAfter;
  driver_->AnswerModal([&](TForm& form) {
    auto& m = static_cast<TFormAddBook&>(form);
    // The change dialog works on the selected row; this moves the selection off the first row, so
    // a dialog that ignored it would load the wrong id.
    m.ListViewCategores->UserSelect(1);
    EXPECT_EQ(m.Memo1->Text(), "short");
    driver_->AnswerModal([&](TForm& sub) {
      auto& d = static_cast<TFormChangeCategory&>(sub);
      EXPECT_EQ(d.Category.id, second);
      d.EditCaption->UserSetText("  Renamed  ");
      d.Memo1->UserSetText(longText);
      driver_->AnswerColor(0x008000);
      d.Panel1->UserDblClick();
      EXPECT_EQ(d.Panel1->Color(), 0x00800Au);
      driver_->Click(d.SpeedButton1);
      memoAfter = d.Memo1->Text();
    });
    driver_->Click(m.ButtonEdit);
    EXPECT_EQ(m.ListViewCategores->ItemIndex(), 0);  // back on the first row
    driver_->Click(m.SpeedButton1);
  });
  OpenCategoryManager();
  EXPECT_EQ(memoAfter, longText);  // the box keeps the unbroken text
  const NoteCategory stored = StoredCategory(second);
  EXPECT_EQ(Narrow(stored.caption), "Renamed");
  EXPECT_EQ(stored.colour, 0x00800Au);
  EXPECT_EQ(Narrow(stored.description), longText.substr(0, 50) + "\r\n" + longText.substr(50));
  // Creation time and note list are not on the dialog, so they must come through the update
  // unchanged; losing noteIds would cut the category off from its notes.
  EXPECT_EQ(stored.created, before.created);
  EXPECT_EQ(stored.noteIds, before.noteIds);
  const NoteCategory& listed = CategoryList->At(1);
  EXPECT_EQ(Narrow(listed.caption), "Renamed");
  EXPECT_EQ(listed.colour, 0x00800Au);
}

TEST_F(DialogsTest, OtherColoursAreStoredAsPickedAndCancelledPickKeepsPanel) {
  AddCategory("Existing");
  driver_->AnswerModal([&](TForm& form) {
    auto& m = static_cast<TFormAddBook&>(form);
    driver_->AnswerModal([&](TForm& sub) {
      auto& d = static_cast<TFormNewCategory&>(sub);
      d.EditCaption->UserSetText("Green");
      // One step away from 0x008000, which is enough to be kept as picked: only that exact colour
      // is shifted.
      driver_->AnswerColor(0x008001);
      d.Panel1->UserDblClick();  // the panel's double click picks a colour too
      // An empty answer stands for a cancelled picker, after which the panel must still show the
      // previous pick.
      driver_->AnswerColor(std::nullopt);
      driver_->Click(d.Button1);  // cancelled: unchanged
      EXPECT_EQ(d.Panel1->Color(), 0x008001u);
      driver_->Click(d.SpeedButton1);
    });
    driver_->Click(m.ButtonAdd);
    ASSERT_EQ(m.ListViewCategores->Count(), 2);
    // The new category is appended as the last row, while the selection goes back to the first.
    EXPECT_EQ(m.ListViewCategores->Items(1)->SubItems()->Strings(0), "Green");  // the last row
    EXPECT_EQ(m.ListViewCategores->ItemIndex(), 0);
    driver_->Click(m.SpeedButton1);
  });
  OpenCategoryManager();
  ASSERT_EQ(CategoryList->Count(), 2u);
  EXPECT_EQ(StoredCategory(CategoryList->At(1).id).colour, 0x008001u);
}

// Each round changes caption and colour and leaves the dialog another way: the cancel button, the
// "X" button, then Esc. Since the same category is used throughout, a round that stored something
// would show in the final comparison.
TEST_F(DialogsTest, CancelEscAndCloseLeaveTheCategoryAsItWas) {
  const uint32_t id = AddCategory("Same", 0x445566, "desc");
  const NoteCategory before = StoredCategory(id);
  for (int way = 0; way < 3; ++way) {
    driver_->AnswerModal([&](TForm& form) {
      auto& m = static_cast<TFormAddBook&>(form);
      driver_->AnswerModal([&](TForm& sub) {
        auto& d = static_cast<TFormChangeCategory&>(sub);
        d.EditCaption->UserSetText("Other");
        // Picking a colour alters the panel at once, so this checks that the pick reaches the
        // category only through OK.
        driver_->AnswerColor(0x123456);
        driver_->Click(d.Button1);
        if (way == 0) driver_->Click(d.SpeedButton2);
        if (way == 1) driver_->Click(d.SpeedButton3);
        if (way == 2) driver_->PressKey(d.EditCaption, VK_ESCAPE);
      });
      driver_->Click(m.ButtonEdit);
      driver_->PressKey(m.ListViewCategores, VK_ESCAPE);  // Esc closes the manager
    });
    OpenCategoryManager();
  }
  const NoteCategory after = StoredCategory(id);
  EXPECT_EQ(Narrow(after.caption), "Same");
  EXPECT_EQ(after.colour, 0x445566u);
  EXPECT_EQ(after.modified, before.modified);
  EXPECT_EQ(CategoryList->At(0).colour, 0x445566u);
}

// Covers cancel, removal and removal of the last row in one run of the manager. "Keep" is removed
// too, so in the end neither category nor any of the three notes may be left in the stores.
TEST_F(DialogsTest, RemoveAsksAndDeletesTheCategoryWithItsNotes) {
  const uint32_t keep = AddCategory("Keep");
  const uint32_t gone = AddCategory("Gone");
  const uint32_t n1 = AddNote(gone, "one", "<p>1</p>");
  const uint32_t n2 = AddNote(gone, "two", "<p>2</p>");
  // This last call leaves "Keep" as the current category, so removing it later must also reset the
  // current category to 0.
  const uint32_t n3 = AddNote(keep, "three", "<p>3</p>");
  driver_->AnswerModal([&](TForm& form) {
    auto& m = static_cast<TFormAddBook&>(form);
    m.ListViewCategores->UserSelect(1);
    driver_->AnswerBox(IDCANCEL, DRemCategoryStr);
    driver_->Click(m.ButtonRemove);
    EXPECT_EQ(m.ListViewCategores->Count(), 2);
    EXPECT_EQ(m.ListViewCategores->ItemIndex(), 1);  // Cancel changes nothing
    driver_->AnswerBox(IDOK, DRemCategoryStr);
    driver_->Click(m.ButtonRemove);
    EXPECT_EQ(m.ListViewCategores->Count(), 1);
    EXPECT_EQ(m.ListViewCategores->ItemIndex(), 0);
    driver_->AnswerBox(IDOK, DRemCategoryStr);
    driver_->Click(m.ButtonRemove);  // the last one
    EXPECT_EQ(m.ListViewCategores->Count(), 0);
    EXPECT_FALSE(m.ButtonEdit->Enabled());
    EXPECT_FALSE(m.ButtonRemove->Enabled());
    EXPECT_EQ(m.Memo1->Text(), "");
    // No answer is queued for this click; the count of three boxes below confirms that it asked
    // nothing.
    driver_->Click(m.ButtonRemove);  // nothing selected: no question
    driver_->Click(m.SpeedButton1);
  });
  OpenCategoryManager();
  ASSERT_EQ(driver_->Boxes().size(), 3u);
  EXPECT_EQ(driver_->Boxes()[0].Caption, NRemCategoryStr);
  EXPECT_EQ(driver_->Boxes()[0].Flags, 0x31u);
  EXPECT_EQ(CategoryList->Count(), 0u);
  EXPECT_FALSE(CategoryStored(keep));
  EXPECT_FALSE(CategoryStored(gone));
  EXPECT_FALSE(NoteStored(n1));
  EXPECT_FALSE(NoteStored(n2));
  EXPECT_FALSE(NoteStored(n3));
  EXPECT_EQ(CurrentDB->CurrentCategory(), 0u);
}

TEST_F(DialogsTest, ManagerShowsItsTeachingHintWhenTeachingIsOn) {
  // Only this hint: the content window's own first-time hints are done.
  FormScrivalon->FirstRun = 0;
  // The pending marks of the content window are cleared as well, otherwise its hints would come up
  // and take the answers queued here.
  FormScrivalon->ListHintPending = 0;
  FormScrivalon->NoteHintPending = 0;
  FormScrivalon->teaching->SetChecked(true);
  std::vector<std::string> hints;
  // The hint opens at the manager's first activation, before the manager's own answer runs.
  driver_->AnswerModal([&](TForm& hint) {
    auto* prompting = dynamic_cast<TFormPrompting*>(&hint);
    ASSERT_NE(prompting, nullptr);
    hints.push_back(prompting->RichEditHelp->Text());
    hint.Close();
  });
  // Second in the queue: it is used for the manager once the hint has taken the first answer.
  driver_->AnswerModal([&](TForm& form) {
    auto* m = dynamic_cast<TFormAddBook*>(&form);
    ASSERT_NE(m, nullptr);
    driver_->Click(m->ButtonRemove);  // nothing selected: no box, no hint
    form.Close();
  });
  OpenCategoryManager();
  // Exactly one hint: neither the activation after the hint closes nor the click on Remove may
  // bring another.
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0], DWindowCategoryStr);
  EXPECT_TRUE(driver_->Boxes().empty());
}

TEST_F(DialogsTest, HelpButtonsOpenTheirTopicsAtTheirSize) {
  ASSERT_NE(FormHelpBig, nullptr);
  driver_->AnswerModal([&](TForm& form) {
    // The window is shrunk first, so a size of 750 by 600 afterwards can only come from the help
    // button.
    FormHelpBig->SetBounds(0, 0, 100, 100);
    driver_->Click(static_cast<TFormAddBook&>(form).SpeedButton2);
    EXPECT_EQ(FormHelpBig->Width(), 750);
    EXPECT_EQ(FormHelpBig->Height(), 600);
    form.Close();
  });
  OpenCategoryManager();
  driver_->AnswerModal([&](TForm& form) {
    FormHelpBig->SetBounds(0, 0, 100, 100);
    driver_->Click(static_cast<TFormFindText&>(form).SpeedButton3);
    EXPECT_EQ(FormHelpBig->Width(), 750);
    EXPECT_EQ(FormHelpBig->Height(), 600);
    form.Close();
  });
  OpenFindDialog();
}

// ---- new note -------------------------------------------------------------------------------------

TEST_F(DialogsTest, NewNoteIsStoredEscapedShownRecordedAndOpenedForEditing) {
  const uint32_t cat = AddCategory("Diary", 0x0000FF, "days");
  // Besides making the new note the second one, this selects the category that the new note will
  // go into.
  const uint32_t older = AddNote(cat, "older", "<p>o</p>");
  (void)older;
  bool okEnabledAtStart = false;
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormNewRecord&>(form);
    okEnabledAtStart = d.SpeedButton1->Enabled();
    EXPECT_FALSE(d.EditCaption->Text().empty());
    // The name is trimmed, and its angle brackets become entities while the ampersand stays as
    // typed. The escaped form is what the list, the store and the history hold; only the label
    // shows the plain name.
    d.EditCaption->UserSetText("  a<b> & c  ");
    driver_->PressKey(d.EditCaption, VK_RETURN);
  });
  OpenNewRecordDialog();
  EXPECT_TRUE(okEnabledAtStart);  // the default name enables OK

  ASSERT_EQ(RecordList->Count(), 2u);
  const RecordedNote& listed = RecordList->At(1);
  EXPECT_EQ(Narrow(listed.title), "a&lt;b&gt; & c");
  EXPECT_EQ(listed.categoryId, cat);
  const std::string html = Narrow(listed.text);
  EXPECT_NE(html.find("<title>a&lt;b&gt; & c</title>"), std::string::npos);
  // The placeholder title of the template must be replaced in the page, not merely joined by the
  // new one.
  EXPECT_EQ(html.find("New Document"), std::string::npos);

  const RecordedNote stored = StoredNote(listed.id);
  EXPECT_EQ(Narrow(stored.title), "a&lt;b&gt; & c");
  EXPECT_EQ(Narrow(stored.text), html);
  EXPECT_EQ(StoredCategory(cat).noteIds.back(), listed.id);

  const std::string page = ReadAll(dir_ + "temp/temp.htm");
  ASSERT_GE(page.size(), 2u);
  // The page file starts with the bytes FF FE, the mark of little-endian UTF-16. Read as wide text
  // this is one character, which substr(1) drops before the comparison with the stored text.
  EXPECT_EQ(page.substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(ReadWideFile(dir_ + "temp/temp.htm").substr(1), stored.text.ToStdString());

  ASSERT_GE(NavigationHistory.Count(), 1u);
  // Current() is an index into the history and is cast for At; the count check above makes sure
  // there is an entry to read.
  auto* entry = static_cast<JustObject*>(NavigationHistory.At(static_cast<size_t>(NavigationHistory.Current())));
  EXPECT_EQ(entry->kind, HistoryKindNote);
  EXPECT_EQ(entry->noteId, listed.id);
  EXPECT_EQ(entry->categoryId, cat);
  // The history title carries a prefix before the escaped name, so it doubles as the hint text of
  // the navigation buttons.
  EXPECT_EQ(entry->title.ToStdString(), PassageToMessageStr + "a&lt;b&gt; & c");
  EXPECT_EQ(entry->bookFolder, FormScrivalon->CurrentBook.folder);
  EXPECT_FALSE(FormScrivalon->Next1->Enabled());
  EXPECT_EQ(FormScrivalon->ToolButtonNext->Hint(), PassageNotStr);

  EXPECT_EQ(FormSecond->ContentState, 2);
  // Index 1 is the second row, after "older": the new note is opened from its place at the end of
  // the list.
  EXPECT_EQ(FormSecond->ShownNoteIndex, 1);
  EXPECT_EQ(FormSecond->Label1->Caption(), "a<b> & c");
  EXPECT_EQ(FormSecond->Label2->Caption(), "Diary");
  EXPECT_EQ(FormSecond->Label2->Hint(), "days");
  EXPECT_TRUE(FormSecond->Panel5->Visible());
  EXPECT_TRUE(FormScrivalon->EditRecord1->Checked());
  EXPECT_TRUE(FormScrivalon->EditRecord1->Enabled());
  EXPECT_FALSE(FormScrivalon->NSort->Enabled());
  EXPECT_TRUE(FormScrivalon->Print1->Enabled());
}

// Checks that the new note becomes the current history entry and leaves the earlier one reachable
// with Back, while Next stays off because nothing follows the newest entry.
TEST_F(DialogsTest, NewNoteAfterAnEarlierEntryEnablesBackWithThatEntrysTitle) {
  const uint32_t cat = AddCategory("Diary");
  CurrentDB->SelectCategory(cat);
  JustObject earlier;
  earlier.kind = HistoryKindNote;
  earlier.title = StringXP<char>("earlier note");
  // Seeds the history by hand, so there is an entry to go back to without opening a note first.
  NavigationHistory.Add(earlier);
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormNewRecord&>(form);
    d.EditCaption->UserSetText("later");
    driver_->Click(d.SpeedButton1);
  });
  OpenNewRecordDialog();
  EXPECT_TRUE(FormScrivalon->Back1->Enabled());
  EXPECT_TRUE(FormScrivalon->ToolButtonBack->Enabled());
  EXPECT_EQ(FormScrivalon->ToolButtonBack->Hint(), "earlier note");
  EXPECT_FALSE(FormScrivalon->ToolButtonNext->Enabled());
  EXPECT_EQ(NavigationHistory.At(static_cast<size_t>(NavigationHistory.Current()))->title.ToStdString(),
            PassageToMessageStr + "later");
}

// The name the dialog fills in must be usable as it stands: it is read before OK and has to come
// back unchanged as the note's title.
TEST_F(DialogsTest, NewNoteAcceptsTheProposedDateAndTime) {
  const uint32_t cat = AddCategory("Diary");
  CurrentDB->SelectCategory(cat);
  std::string proposed;
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormNewRecord&>(form);
    proposed = d.EditCaption->Text();
    driver_->Click(d.SpeedButton1);
  });
  OpenNewRecordDialog();
  EXPECT_FALSE(proposed.empty());
  ASSERT_EQ(RecordList->Count(), 1u);
  EXPECT_EQ(Narrow(RecordList->At(0).title), proposed);
}

// Blanks alone disable OK, and Enter must respect that as well as the button does. The two cancels
// are tried with a valid name in the box, so it is the cancel and not the refusal that keeps the
// note from being created.
TEST_F(DialogsTest, NewNoteRefusesABlankNameAndCancelCreatesNothing) {
  const uint32_t cat = AddCategory("Diary");
  CurrentDB->SelectCategory(cat);
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormNewRecord&>(form);
    d.EditCaption->UserSetText("   ");
    EXPECT_FALSE(d.SpeedButton1->Enabled());
    driver_->PressKey(d.EditCaption, VK_RETURN);  // ignored
    EXPECT_EQ(d.ModalResult(), mrNone);
    d.EditCaption->UserSetText(" x ");
    EXPECT_TRUE(d.SpeedButton1->Enabled());
    driver_->PressKey(d.EditCaption, VK_ESCAPE);
  });
  OpenNewRecordDialog();
  // The second opening is left through another button with the proposed name still in the box.
  driver_->AnswerModal([&](TForm& form) { driver_->Click(static_cast<TFormNewRecord&>(form).SpeedButton4); });
  OpenNewRecordDialog();
  EXPECT_EQ(RecordList->Count(), 0u);
  EXPECT_TRUE(StoredCategory(cat).noteIds.empty());
  // The book has had no note yet, so the check looks for the first id.
  EXPECT_FALSE(NoteStored(1));
}

TEST_F(DialogsTest, NewNoteWithoutACurrentCategoryStoresNothing) {
  AddCategory("Diary");
  // Category 0 is the state after a search, where the listed notes belong to no single category.
  // The dialog can still be confirmed, but there is nowhere to put the note.
  CurrentDB->SetCurrentCategory(0);  // search results on show
  driver_->AnswerModal([&](TForm& form) { driver_->Click(static_cast<TFormNewRecord&>(form).SpeedButton1); });
  OpenNewRecordDialog();
  EXPECT_FALSE(NoteStored(1));
  // The confirmation must be dropped quietly; an exception caught by the program would show up
  // here.
  EXPECT_TRUE(driver_->TakeExceptions().empty());
}

TEST_F(DialogsTest, NewNoteKeepsTheTemplateTitleWhenTheTemplateHasNoPlaceholder) {
  const uint32_t cat = AddCategory("Diary");
  CurrentDB->SelectCategory(cat);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the dialog reads it as its template.
  std::ofstream(dir_ + "html/NewRecord.htm", std::ios::binary)
      << "<html><head><title>Own</title></head><body></body></html>";
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormNewRecord&>(form);
    d.EditCaption->UserSetText("Named");
    driver_->Click(d.SpeedButton1);
  });
  OpenNewRecordDialog();
  ASSERT_EQ(RecordList->Count(), 1u);
  // The note's own title and the title inside its page are separate: the first takes the typed
  // name even though the page has nothing to replace.
  EXPECT_EQ(Narrow(RecordList->At(0).title), "Named");
  EXPECT_NE(Narrow(RecordList->At(0).text).find("<title>Own</title>"), std::string::npos);
}

// ---- rename and move ------------------------------------------------------------------------------

TEST_F(DialogsTest, RenameEscapesTheNameAndRewritesEveryMatchingTitleElement) {
  const uint32_t cat = AddCategory("C");
  // Holds two matching title elements, the same word in a paragraph and an upper-case element.
  // Only the first two may change, so the match covers the whole element and is case-sensitive.
  const uint32_t id = AddNote(cat, "Old", "<title>Old</title><p>Old</p><title>Old</title><TITLE>Old</TITLE>");
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormChangeMessage&>(form);
    EXPECT_EQ(d.EditName->Text(), "Old");
    // The dialog carries its own copy of the note, and its id has to match the row it was opened
    // on.
    EXPECT_EQ(d.Note.id, id);
    d.EditName->UserSetText("  x<y>z  ");
    driver_->PressKey(d.EditName, VK_RETURN);
  });
  OpenRenameDialog(0);
  const RecordedNote stored = StoredNote(id);
  EXPECT_EQ(Narrow(stored.title), "x&lt;y&gt;z");
  EXPECT_EQ(Narrow(stored.text),
            "<title>x&lt;y&gt;z</title><p>Old</p><title>x&lt;y&gt;z</title><TITLE>Old</TITLE>");
  EXPECT_EQ(Narrow(RecordList->At(0).title), "x&lt;y&gt;z");
}

TEST_F(DialogsTest, RenameRefusesABlankNameAndKeepsPagesWithoutTheOldTitle) {
  const uint32_t cat = AddCategory("C");
  // The page's title differs from the note's title, as after an edit of the page. With nothing to
  // match, renaming must leave the page text alone.
  const uint32_t id = AddNote(cat, "a&lt;b", "<title>edited</title><img src=\"0.gif\">");
  RecordedNote withFile = RecordList->At(0);
  {
    // Attaches a picture to the stored note through a separate copy, so the rename has a file it
    // could lose.
    RecordedNote copy;
    copy.CopyFrom(withFile);
    copy.files.push_back({StringXP<char16_t>(u"0.gif"), VectorXP<unsigned char>()});
    CurrentDB->UpdateNote(copy);
  }
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormChangeMessage&>(form);
    EXPECT_EQ(d.EditName->Text(), "a&lt;b");  // the stored form
    d.EditName->UserSetText(" \t");
    // Only the blank name brings up the box; the second click, with "New" in the field, needs no
    // answer.
    driver_->AnswerBox(IDOK, DEmptyNameMessageStr);
    driver_->Click(d.SpeedButton1);
    EXPECT_EQ(d.ModalResult(), mrNone);
    d.EditName->UserSetText("New");
    driver_->Click(d.SpeedButton1);
  });
  OpenRenameDialog(0);
  ASSERT_EQ(driver_->Boxes().size(), 1u);
  EXPECT_EQ(driver_->Boxes()[0].Caption, NEmptyNameMessageStr);
  EXPECT_EQ(driver_->Boxes()[0].Flags, 0x40u);
  const RecordedNote stored = StoredNote(id);
  EXPECT_EQ(Narrow(stored.title), "New");
  EXPECT_EQ(Narrow(stored.text), "<title>edited</title><img src=\"0.gif\">");
  ASSERT_EQ(stored.files.size(), 1u);  // the pictures stay with the note
  EXPECT_EQ(stored.files[0].first.ToStdString(), u"0.gif");
}

TEST_F(DialogsTest, RenameConfirmedUnchangedStoresTheNoteAgain) {
  const uint32_t cat = AddCategory("C");
  CurrentDB->SelectCategory(cat);
  // Built by hand because the AddNote helper would set the change time to now. With 1000 as the
  // old time the update is visible at once, without waiting for the clock to move on.
  RecordedNote n;
  n.categoryId = cat;
  // The title is already escaped. Confirming it unchanged must not escape it again, which would
  // turn its entity's ampersand into another entity.
  n.title = StringXP<char16_t>(u"a&lt;b");
  n.text = StringXP<char16_t>(u"<title>a&lt;b</title>");
  n.modified = 1000;  // kept by the store on adding
  const uint32_t id = CurrentDB->AddNote(&n);
  ASSERT_EQ(StoredNote(id).modified, 1000u);
  driver_->AnswerModal([&](TForm& form) { driver_->Click(static_cast<TFormChangeMessage&>(form).SpeedButton1); });
  OpenRenameDialog(0);
  const RecordedNote stored = StoredNote(id);
  EXPECT_EQ(Narrow(stored.title), "a&lt;b");
  EXPECT_EQ(Narrow(stored.text), "<title>a&lt;b</title>");
  EXPECT_GT(stored.modified, 1000u);
}

TEST_F(DialogsTest, RenameCancelAndOutOfRangeIndexChangeNothing) {
  const uint32_t cat = AddCategory("C");
  const uint32_t id = AddNote(cat, "Same", "<title>Same</title>");
  const uint32_t modified = StoredNote(id).modified;
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormChangeMessage&>(form);
    d.EditName->UserSetText("Other");
    driver_->PressKey(d.EditName, VK_ESCAPE);
  });
  OpenRenameDialog(0);
  // Only row 0 exists and no answer is queued, so a dialog opened here would have nothing to close
  // it.
  OpenRenameDialog(5);  // no dialog at all
  EXPECT_EQ(Narrow(StoredNote(id).title), "Same");
  EXPECT_EQ(StoredNote(id).modified, modified);
}

TEST_F(DialogsTest, MoveOffersEveryCategoryAndMovesTheNoteToTheEndOfTheTarget) {
  const uint32_t first = AddCategory("First");
  const uint32_t second = AddCategory("Second");
  // The notes are added to "Second" first, so the later calls leave "First" listed with "a" at row
  // 0 and "b" at row 1.
  const uint32_t inSecond = AddNote(second, "there", "<p/>");
  const uint32_t a = AddNote(first, "a", "<p/>");
  const uint32_t b = AddNote(first, "b", "<p/>");
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormMove&>(form);
    ASSERT_EQ(d.ComboBoxCategory->Items()->Count(), 2);
    EXPECT_EQ(d.ComboBoxCategory->Items()->Strings(0), "First");
    EXPECT_EQ(d.ComboBoxCategory->Items()->Strings(1), "Second");
    EXPECT_EQ(d.ComboBoxCategory->ItemIndex(), 0);
    EXPECT_EQ(d.LabelName->Caption(), "a");
    // Beside "Category:" the category the note is in, in line with the other values.
    EXPECT_EQ(d.LabelCategoryName->Caption(), "First");
    EXPECT_EQ(d.LabelCategoryName->Top(), d.LabelCategory->Top());
    EXPECT_EQ(d.LabelCategoryName->Left(), d.LabelName->Left());
    EXPECT_TRUE(d.LabelCategoryName->Visible());
    // The label shows the same text as NoteTimeText; its fixed length of 24 is that of the date
    // form in the example.
    EXPECT_EQ(d.LabelCreate->Caption(), NoteTimeText(RecordList->At(0).created));
    EXPECT_EQ(d.LabelCreate->Caption().size(), 24u);  // "Thu Dec 17 20:55:43 2026"
    d.ComboBoxCategory->UserSelect(1);
    driver_->PressKey(d.ComboBoxCategory, VK_RETURN);
  });
  OpenMoveDialog(0);
  // The moved note leaves the list on show at once, and its id goes from one category's noteIds to
  // the end of the other's, after the note that was already there.
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"b"}));
  EXPECT_EQ(StoredCategory(first).noteIds, (std::vector<uint32_t>{b}));
  EXPECT_EQ(StoredCategory(second).noteIds, (std::vector<uint32_t>{inSecond, a}));
  EXPECT_EQ(StoredNote(a).categoryId, second);
  // The copy of the target category in memory must follow the store, or the next listing would
  // miss the note.
  EXPECT_EQ(CategoryList->At(1).noteIds, (std::vector<uint32_t>{inSecond, a}));
}

// The box starts on the first category and not on the note's own, so OK without a choice really
// moves the note from "Second" to "First". The Esc round comes first, while the note is still
// where it was added.
TEST_F(DialogsTest, MoveWithoutAChoiceGoesToTheFirstCategoryAndCancelMovesNothing) {
  const uint32_t first = AddCategory("First");
  const uint32_t second = AddCategory("Second");
  const uint32_t n = AddNote(second, "n", "<p/>");
  driver_->AnswerModal([&](TForm& form) { driver_->PressKey(static_cast<TFormMove&>(form).ComboBoxCategory, VK_ESCAPE); });
  OpenMoveDialog(0);
  EXPECT_EQ(StoredNote(n).categoryId, second);
  driver_->AnswerModal([&](TForm& form) { driver_->Click(static_cast<TFormMove&>(form).SpeedButton1); });
  OpenMoveDialog(0);
  EXPECT_EQ(StoredNote(n).categoryId, first);
  EXPECT_EQ(StoredCategory(first).noteIds, (std::vector<uint32_t>{n}));
  EXPECT_TRUE(StoredCategory(second).noteIds.empty());
  // "Second" is the listed category and has lost its only note.
  EXPECT_EQ(RecordList->Count(), 0u);
}

// With a single category the proposed target is the note's own. The unchanged modification time
// shows that the category was not written, and the id may be listed only once.
TEST_F(DialogsTest, MoveIntoItsOwnCategoryChangesNothing) {
  const uint32_t first = AddCategory("First");
  const uint32_t n = AddNote(first, "n", "<p/>");
  const uint32_t modified = StoredCategory(first).modified;
  driver_->AnswerModal([&](TForm& form) { driver_->Click(static_cast<TFormMove&>(form).SpeedButton1); });
  OpenMoveDialog(0);
  EXPECT_EQ(StoredCategory(first).noteIds, (std::vector<uint32_t>{n}));
  EXPECT_EQ(StoredCategory(first).modified, modified);
  EXPECT_EQ(RecordList->Count(), 1u);
}

TEST_F(DialogsTest, MoveDialogCutsALongNameOnceAndKeepsAShortOneWhole) {
  const uint32_t cat = AddCategory("C");
  // 80 wide letters are more than the label can hold, so the name has to be cut and ended with
  // dots.
  AddNote(cat, std::string(80, 'W'), "<p/>");
  AddNote(cat, "Short", "<p/>");
  std::string firstFit;
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormMove&>(form);
    firstFit = d.LabelName->Caption();
    EXPECT_EQ(firstFit.substr(firstFit.size() - 3), "...");
    // The part before the dots may be at most the label's width less 10: in a label 200 wide it
    // may take up to 190.
    EXPECT_LT(d.LabelName->Canvas()->TextWidth(firstFit.substr(0, firstFit.size() - 3)),
              d.LabelName->Width() - 10 + 1);
    // If the second fit started from the caption already cut, the dots would count as part of the
    // name and it would shrink on every activation.
    d.FormActivate(&d);  // coming back to the dialog fits the whole name again
    EXPECT_EQ(d.LabelName->Caption(), firstFit);
    form.Close();
  });
  OpenMoveDialog(0);
  driver_->AnswerModal([&](TForm& form) {
    EXPECT_EQ(static_cast<TFormMove&>(form).LabelName->Caption(), "Short");
    form.Close();
  });
  OpenMoveDialog(1);
}

// ---- find -----------------------------------------------------------------------------------------

class FindTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, and CurrentDB may then be
    // null.
    if (HasFailure()) return;
    cat1_ = AddCategory("One");
    cat2_ = AddCategory("Two");
    // The notes tell the search modes apart: this title has "red" but its text does not, "Blue
    // sky" has it only in its text and in capitals, and "table" occurs once as a word and once as
    // markup.
    AddNote(cat2_, "The red fox", "<p>runs in the wood</p>");
    AddNote(cat1_, "red hen", "<p>sits on a table</p>");
    AddNote(cat1_, "Blue sky", "<p>a RED sunset</p>");
    AddNote(cat1_, "green", "<table><tr><td>x</td></tr></table>");
    CurrentDB->SelectCategory(cat1_);
    // The list is redrawn as it stands; the tests read RecordList itself.
    DialogSupport::RefreshNoteListHook = [this] { ++redraws_; };
  }
  void TearDown() override {
    // Cleared before the base tears the program down, since the hook refers to the fixture.
    DialogSupport::RefreshNoteListHook = nullptr;
    DialogsTest::TearDown();
  }
  // Runs the find dialog with the given set-up of its controls, then presses Find.
  void Find(const std::function<void(TFormFindText&)>& setup) {
    // Queues the answer first and opens the dialog after it, so setup runs on the open dialog.
    // Setup must enter a phrase, as Find stays disabled without one; it may queue box answers of
    // its own.
    driver_->AnswerModal([&](TForm& form) {
      auto& d = static_cast<TFormFindText&>(form);
      setup(d);
      ASSERT_TRUE(d.SpeedButton1->Enabled());
      driver_->Click(d.SpeedButton1);
    });
    OpenFindDialog();
  }
  // Category listed when a test starts; it holds three of the four notes.
  uint32_t cat1_ = 0;
  // Holds only "The red fox", which is out of reach of a search among the listed notes.
  uint32_t cat2_ = 0;
  int redraws_ = 0;
};

// The button follows each change of either field, and blanks do not count as a phrase. The dialog
// is left with Esc, so list and current category must be as SetUp left them.
TEST_F(FindTest, FindEnablesWithEitherPhraseOnly) {
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormFindText&>(form);
    EXPECT_FALSE(d.SpeedButton1->Enabled());
    d.EditTextInMessage->UserSetText("x");
    EXPECT_TRUE(d.SpeedButton1->Enabled());
    d.EditTextInMessage->UserSetText("  ");
    EXPECT_FALSE(d.SpeedButton1->Enabled());
    d.EditNameMessage->UserSetText("y");
    EXPECT_TRUE(d.SpeedButton1->Enabled());
    d.EditNameMessage->UserSetText(" \t ");
    EXPECT_FALSE(d.SpeedButton1->Enabled());
    driver_->PressKey(d.EditNameMessage, VK_ESCAPE);
  });
  OpenFindDialog();
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"red hen", "Blue sky", "green"}));
  EXPECT_EQ(CurrentDB->CurrentCategory(), cat1_);  // Esc searched nothing
}

TEST_F(FindTest, TitleSearchAmongListedNotesIgnoresCaseUnlessAsked) {
  Find([](TFormFindText& d) { d.EditNameMessage->UserSetText("  RED "); });
  // "Blue sky" has the word only in its text and "The red fox" is in the other category, so one
  // title is left.
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"red hen"}));
  EXPECT_EQ(FormSecond->ListShowsCategories, 0);
  // Search results belong to no category, which is why the commands for a new note are switched
  // off.
  EXPECT_EQ(CurrentDB->CurrentCategory(), 0u);
  EXPECT_FALSE(FormScrivalon->NewRecord->Enabled());
  EXPECT_FALSE(FormScrivalon->ToolButton28->Enabled());
  EXPECT_EQ(FormSecond->Label1->Caption(), TextSearchResulStr);

  // The first search has replaced the list and reset the category; without this the second would
  // look only through its result.
  CurrentDB->SelectCategory(cat1_);
  Find([&](TFormFindText& d) {
    d.EditNameMessage->UserSetText("RED");
    d.CheckBoxRegister->UserToggle();
  });
  EXPECT_TRUE(ListedTitles().empty());
}

// The warning belongs to a mouse click that changes the choice: a click on the button already
// chosen gives none, and neither does a choice made by the keyboard. Two answers are queued, and
// two boxes are counted.
TEST_F(FindTest, TextSearchOverAllCategoriesWarnsEachTimeChosenByMouse) {
  Find([&](TFormFindText& d) {
    d.EditTextInMessage->UserSetText("red");
    driver_->AnswerBox(IDOK, DWarningGlobalSearchStr);
    driver_->Click(d.RadioButtonAllCategory);
    EXPECT_TRUE(d.RadioButtonAllCategory->Checked());
    driver_->Click(d.RadioButtonAllCategory);  // already chosen: no box
    driver_->Click(d.RadioButtonCurCategory);
    EXPECT_FALSE(d.RadioButtonAllCategory->Checked());
    driver_->AnswerBox(IDOK, DWarningGlobalSearchStr);
    driver_->Click(d.RadioButtonAllCategory);  // chosen again: the box again
    d.RadioButtonCurCategory->UserSelect();     // by the keyboard: no box
    d.RadioButtonAllCategory->UserSelect();
    EXPECT_TRUE(d.RadioButtonAllCategory->Checked());
  });
  ASSERT_EQ(driver_->Boxes().size(), 2u);
  EXPECT_EQ(driver_->Boxes()[0].Caption, NWarningGlobalSearchStr);
  EXPECT_EQ(driver_->Boxes()[0].Flags, 0x30u);
  // The search runs over both categories but reads only the texts, so "The red fox" is not found
  // by its title.
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Blue sky"}));  // ignore case: RED sunset
  EXPECT_EQ(FormSecond->ListShowsCategories, 1);
}

// Page texts are searched with their markup: "red hen" has "table" as a word, "green" only as an
// element name.
TEST_F(FindTest, MarkupIsSearchedAndASecondSearchNarrowsTheResults) {
  Find([](TFormFindText& d) {
    d.EditTextInMessage->UserSetText("table");
    d.RadioButtonAllCategory->UserSelect();
  });
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"red hen", "green"}));
  // The dialog opens afresh with the current list chosen, so this looks through the two notes just
  // found and not through the category.
  Find([](TFormFindText& d) { d.EditNameMessage->UserSetText("hen"); });
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"red hen"}));
}

TEST_F(FindTest, NoMatchShowsTheNothingFoundPage) {
  Find([](TFormFindText& d) { d.EditNameMessage->UserSetText("zebra"); });
  EXPECT_EQ(RecordList->Count(), 0u);
  const std::string page = WideToAnsi(ReadWideFile(dir_ + "temp/temp.htm"));
  EXPECT_NE(page.find(TextNoSearchResulStr), std::string::npos);
  // A leftover marker would mean that a placeholder of the page template was not filled in.
  EXPECT_EQ(page.find("<!--%"), std::string::npos);
  EXPECT_EQ(FormSecond->Label1->Caption(), TextSearchResulStr);
  EXPECT_FALSE(FormScrivalon->NewRecord->Enabled());
  EXPECT_EQ(CurrentDB->CurrentCategory(), 0u);
  bool navigated = false;
  // Writing the page is not enough; the browser must also have been sent to it.
  for (const std::string& url : driver_->Navigations(FormSecond->CppWebBrowser))
    if (url.find("temp/temp.htm") != std::string::npos) navigated = true;
  EXPECT_TRUE(navigated);
}

TEST_F(FindTest, DateConditionsLimitTheChosenTime) {
  // A fixed moment is passed in, so each limit can be computed exactly instead of against the
  // running clock.
  const uint32_t now = 2000000000u;
  // The dialog is only constructed and never shown; its controls are worked directly and Criteria
  // is read after each change.
  std::unique_ptr<TFormFindText> d(new TFormFindText(Application));
  SearchNote c = d->Criteria(now);
  EXPECT_EQ(c.modifiedFrom, 0u);
  // An open range runs from 0 to the largest 32-bit value, so a time without a condition excludes
  // nothing.
  EXPECT_EQ(c.modifiedTo, 0xFFFFFFFFu);
  EXPECT_EQ(c.createdFrom, 0u);
  EXPECT_EQ(c.createdTo, 0xFFFFFFFFu);
  EXPECT_EQ(c.ignoreCase, 1);

  d->RadioButtonLastW->UserSelect();
  EXPECT_FALSE(d->ComboBoxChange->Enabled());
  c = d->Criteria(now);
  // 604800 is 7 times 86400 seconds, so the lower limit is 1999395200. Only the change time is
  // limited, as that is the box's initial choice.
  EXPECT_EQ(c.modifiedFrom, now - 604800);
  EXPECT_EQ(c.modifiedTo, now);
  EXPECT_EQ(c.createdFrom, 0u);
  EXPECT_EQ(c.createdTo, 0xFFFFFFFFu);

  d->RadioButtonS->UserSelect();
  EXPECT_TRUE(d->ComboBoxChange->Enabled());
  EXPECT_TRUE(d->DateTimePickerStart->Enabled());
  EXPECT_TRUE(d->DateTimePickerEnd->Enabled());
  // The second entry turns the conditions to the creation time. The box can be worked only in
  // range mode, but its choice stays in force when a fixed period is chosen next.
  d->ComboBoxChange->UserSelect(1);
  d->RadioButtonLastW->UserSelect();
  EXPECT_FALSE(d->ComboBoxChange->Enabled());
  EXPECT_FALSE(d->DateTimePickerStart->Enabled());
  c = d->Criteria(now);
  EXPECT_EQ(c.createdFrom, now - 604800);
  EXPECT_EQ(c.createdTo, now);
  EXPECT_EQ(c.modifiedFrom, 0u);
  EXPECT_EQ(c.modifiedTo, 0xFFFFFFFFu);

  d->RadioButtonLastM->UserSelect();
  // The last month is counted as 28 days, 28 times 86400 seconds.
  EXPECT_EQ(d->Criteria(now).createdFrom, now - 2419200);
  d->RadioButtonLastY->UserSelect();
  // The last year is 365 days of 86400 seconds, with no allowance for leap years.
  EXPECT_EQ(d->Criteria(now).createdFrom, now - 31536000);
  d->RadioButtonKnown->UserSelect();
  EXPECT_EQ(d->Criteria(now).createdFrom, 0u);
  EXPECT_EQ(d->Criteria(now).createdTo, 0xFFFFFFFFu);

  // Range: from the start date at the present time of day up to the moment of the search.
  const time_t nowT = now;
  std::tm local{};
  // The pickers hold local calendar dates, so the expected values are built from the local form of
  // the same moment.
  localtime_r(&nowT, &local);
  d->RadioButtonS->UserSelect();
  d->DateTimePickerStart->UserSetDate(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - 3);
  d->DateTimePickerEnd->UserSetDate(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
  c = d->Criteria(now);
  std::tm start = local;
  start.tm_mday -= 3;
  // mktime turns the date three days earlier back into seconds and would also carry a day below 1
  // into the previous month. In UTC the result is 1999740800, three times 86400 before the search.
  EXPECT_EQ(c.createdFrom, static_cast<uint32_t>(mktime(&start)));
  EXPECT_EQ(c.createdTo, now);
  // An earlier end date ends the range at the end of that day.
  d->DateTimePickerEnd->UserSetDate(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - 1);
  c = d->Criteria(now);
  std::tm end = local;
  end.tm_mday -= 1;
  // The end date counts in full, up to 23:59:59. In UTC the moment is 03:33:20, so the day before
  // ends at 1999987199.
  end.tm_hour = 23;
  end.tm_min = 59;
  end.tm_sec = 59;
  EXPECT_EQ(c.createdTo, static_cast<uint32_t>(mktime(&end)));
  d->CheckBoxRegister->UserToggle();
  EXPECT_EQ(d->Criteria(now).ignoreCase, 0);
}

TEST_F(FindTest, LastWeekKeepsRecentNotesAndDropsOlderOnes) {
  // A note last changed ten days ago (the store keeps the given change time on adding).
  RecordedNote aged;
  aged.categoryId = cat1_;
  aged.title = StringXP<char16_t>(u"aged");
  aged.text = StringXP<char16_t>(u"<p>old</p>");
  // Ten days is past the seven-day limit of 604800 seconds; the other notes were added moments
  // ago.
  aged.modified = static_cast<uint32_t>(time(nullptr)) - 10 * 86400;
  CurrentDB->AddNote(&aged);
  // Leaving the category and selecting it again lists it anew. The count of 4 then proves that the
  // aged note was there before the search, so its absence afterwards is the work of the date
  // limit.
  CurrentDB->SetCurrentCategory(0);
  CurrentDB->SelectCategory(cat1_);
  ASSERT_EQ(RecordList->Count(), 4u);
  Find([](TFormFindText& d) {
    // Each page contains this character, so the phrase matches all the notes and only the date
    // decides.
    d.EditTextInMessage->UserSetText("<");
    d.RadioButtonLastW->UserSelect();
  });
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"red hen", "Blue sky", "green"}));
}

TEST_F(FindTest, FindShowsItsTeachingHintWhenTeachingIsOn) {
  FormScrivalon->FirstRun = 0;
  FormScrivalon->ListHintPending = 0;
  FormScrivalon->NoteHintPending = 0;
  FormScrivalon->teaching->SetChecked(true);
  std::string hint;
  // The hint opens before the dialog's own answer runs, so its answer is queued first and the one
  // for the find dialog second.
  driver_->AnswerModal([&](TForm& form) {
    auto* prompting = dynamic_cast<TFormPrompting*>(&form);
    ASSERT_NE(prompting, nullptr);
    hint = prompting->RichEditHelp->Text();
    form.Close();
  });
  driver_->AnswerModal([&](TForm& form) {
    ASSERT_NE(dynamic_cast<TFormFindText*>(&form), nullptr);
    form.Close();
  });
  OpenFindDialog();
  EXPECT_EQ(hint, DWindowFindStr);
}

// Only the expanded or collapsed state is carried from one opening to the next, through
// FindDialogSmall on the main form; phrases and choices are not. The second opening collapses the
// dialog again, so the value is seen to change both ways.
TEST_F(FindTest, CollapsedStateOutlivesTheDialogForTheRun) {
  EXPECT_EQ(FormScrivalon->FindDialogSmall, 1);
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormFindText&>(form);
    EXPECT_EQ(d.ClientHeight(), 273);
    EXPECT_EQ(d.ButtonMore->Caption(), FindTextMoreStr);
    driver_->Click(d.ButtonMore);
    // The client height grows from 273 to 545, and the button's caption changes to offer the way
    // back.
    EXPECT_EQ(d.ClientHeight(), 545);
    EXPECT_EQ(d.ButtonMore->Caption(), FindTextSmallerStr);
    driver_->Click(d.SpeedButton2);
  });
  OpenFindDialog();
  EXPECT_EQ(FormScrivalon->FindDialogSmall, 0);
  driver_->AnswerModal([&](TForm& form) {
    auto& d = static_cast<TFormFindText&>(form);
    EXPECT_EQ(d.ClientHeight(), 545);
    EXPECT_EQ(d.EditNameMessage->Text(), "");  // every opening starts afresh
    EXPECT_TRUE(d.RadioButtonCurCategory->Checked());
    EXPECT_TRUE(d.RadioButtonKnown->Checked());
    driver_->Click(d.ButtonMore);
    driver_->Click(d.SpeedButton4);
  });
  OpenFindDialog();
  EXPECT_EQ(FormScrivalon->FindDialogSmall, 1);
}

// ---- helpers -----------------------------------------------------------------------------------------

TEST(DialogSupportTest, TrimRemovesControlCharactersAndBlanksOnly) {
  // Characters are removed at the two ends only: the blank between the letters has to stay.
  EXPECT_EQ(DialogSupport::TrimInput(std::string("\x01\t a b \r\n\x1F", 9)), "a b");
  EXPECT_EQ(DialogSupport::TrimInput("   "), "");
  // Both bytes of this letter are above 0x7F. As signed chars they are negative and would count as
  // less than a blank in a plain comparison, which would trim away part of the text.
  EXPECT_EQ(DialogSupport::TrimInput("\xD0\x96 "), "\xD0\x96");  // UTF-8 bytes stay
}

}  // namespace
