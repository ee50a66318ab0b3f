// Headless tests of the books: the first start without a book, the Books menu and switching
// books, the books manager (new, edit, delete, export, import), the main menu's import and
// export, book.cini written and read back, and a book made by the Windows program.
#include <gtest/gtest.h>

#include <cstring>

#include "primary/Application/Books/FormEditBook.h"
#include "primary/Application/Dialogs/FormMove.h"
#include "primary/Application/Books/FormNewBook.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "BooksFixture.h"

using namespace booktest;

namespace {

// The action of the new-book dialog: types caption and description and presses Add.
std::function<void(TForm&)> NewBookAnswer(const std::string& caption, const std::string& description) {
  // The closure copies both strings, because it runs later, when the dialog opens, and the
  // arguments may be gone by then. An ASSERT inside it returns from the closure only, not from the
  // test, which is also why its return type is void.
  return [caption, description](TForm& f) {
    auto* d = dynamic_cast<TFormNew*>(&f);
    ASSERT_NE(d, nullptr) << "the modal form is not the new-book dialog";
    // Add stays disabled until a caption has been typed, so the button is checked before the first
    // text goes in.
    EXPECT_FALSE(d->SpeedButton1->Enabled());
    d->EditNameBook->UserSetText(caption);
    d->MemoDescription->UserSetText(description);
    d->SpeedButton1->UserClick();
  };
}

}  // namespace

// ---- the first start ---------------------------------------------------------------------------

TEST_F(BooksFixture, FirstStartWithoutBookCreatesOneThroughTheManagerAndOpensIt) {
  // The keys have to be set before Start(), as does each answer below. Answers are used in the
  // order the windows open, so the sequence here is hint, notice, hint, manager and then the
  // new-book dialog.
  SetKey("INTENSE_TRAINING", "1");
  SetKey("START", "1");
  // The first-run hint, the notice, then the manager with New.
  driver_->AnswerModal([](TForm& f) {
    auto* hint = dynamic_cast<TFormPrompting*>(&f);
    ASSERT_NE(hint, nullptr);
    hint->SpeedButton1->UserClick();
  });
  driver_->AnswerBox(IDOK);
  // The books manager's own teaching hint at its first activation.
  driver_->AnswerModal([](TForm& f) {
    auto* hint = dynamic_cast<TFormPrompting*>(&f);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->LabelLamp->Caption(), NWindowsMBookStr);
    EXPECT_EQ(hint->RichEditHelp->Text(), DWindowsMBookStr);
    // The first hint was closed with SpeedButton1 and this one with SpeedButton2, so the run goes
    // on past the hint by either button.
    hint->SpeedButton2->UserClick();
  });
  driver_->AnswerModal([this](TForm& f) {
    auto* m = dynamic_cast<TFormManagerBook*>(&f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ListBox1->Items()->Count(), 0);
    EXPECT_FALSE(m->BitBtnEdit->Enabled());
    EXPECT_FALSE(m->BitBtnDelete->Enabled());
    EXPECT_FALSE(m->BitBtnExport->Enabled());
    // This click opens the new-book dialog while the manager's own answer is still running. That
    // nested dialog takes the next queued answer, the one queued after this one. When the click
    // returns the book exists, so the list can be counted at once.
    driver_->Click(m->BitBtnNew);
    EXPECT_EQ(m->ListBox1->Items()->Count(), 1);
    m->SpeedButton1->UserClick();
  });
  // The blanks around the caption and the line break in the description are deliberate. The file
  // checked below holds the caption trimmed but with its markup kept, and the description on one
  // line with a marker in place of CR LF.
  driver_->AnswerModal(NewBookAnswer("  My <b>Notes</b>  ", "First line\r\nSecond line"));
  Start();

  ASSERT_FALSE(Application->Terminated());
  // Hints and dialogs are forms and are not counted here; only the notice is a message box. The
  // ASSERT keeps Boxes()[0] from being read when the list is empty.
  ASSERT_EQ(driver_->Boxes().size(), 1u);
  EXPECT_EQ(driver_->Boxes()[0].Text, DNoBooksStr);
  EXPECT_EQ(driver_->Boxes()[0].Caption, NNoBooksStr);
  EXPECT_EQ(driver_->Boxes()[0].Flags, static_cast<unsigned>(MB_ICONINFORMATION));
  std::vector<std::string> folders = DataFolders();
  ASSERT_EQ(folders.size(), 1u);
  // The rest of the folder name is generated, so only its first four characters can be compared,
  // and later checks build their paths from folders[0].
  EXPECT_EQ(folders[0].compare(0, 4, "book"), 0);
  EXPECT_EQ(ReadAll(dir_ + "data/" + folders[0] + "/book.cini"),
            "CAPTION\r\nMy <b>Notes</b>\r\nINDEX\r\n0\r\nDESCRIPTION\r\nFirst line+CRN758465CRN+Second line");
  EXPECT_TRUE(fs::is_directory(dir_ + "data/" + folders[0] + "/cat"));
  EXPECT_TRUE(fs::is_directory(dir_ + "data/" + folders[0] + "/notes"));
  // Nothing was left behind in temp/.
  EXPECT_TRUE(fs::is_empty(dir_ + "temp"));

  EXPECT_EQ(GetKey("CURRENT_BOOK"), folders[0]);
  // Start() resets the key from 1 to 0, so the following start no longer counts as the first one.
  EXPECT_EQ(GetKey("START"), "0");
  ASSERT_NE(CurrentDB, nullptr);
  EXPECT_TRUE(FormSecond->Visible());
  // The title page shows the caption as text, markup and all.
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), "My <b>Notes</b>");
  EXPECT_EQ(FormScrivalon->Caption(), "Scrivalon - My <b>Notes</b>");
  ASSERT_EQ(FormScrivalon->Books1->Count(), 1);
  EXPECT_TRUE(FormScrivalon->Books1->Items(0)->Checked());
  EXPECT_EQ(FormScrivalon->Books1->Items(0)->Caption(), "My <b>Notes</b>");
  EXPECT_NE(FormScrivalon->Books1->Items(0)->Hint().find("First line\r\nSecond line"), std::string::npos);
  EXPECT_EQ(FormScrivalon->CurrentBook.folder, dir_ + "data/" + folders[0]);
  EXPECT_FALSE(FormSecond->CppWebBrowser->Visible());
  EXPECT_FALSE(FormSecond->Panel5->Visible());
  EXPECT_TRUE(FormScrivalon->Timer2->Enabled());
}

// Neither training key is set here, so no hint opens and the queue begins with the notice. With
// the manager closed and still no book, a second notice follows and the application terminates
// without ever opening a database.
TEST_F(BooksFixture, FirstStartWithoutBookEndsAfterTheNoticeWhenNoneIsMade) {
  driver_->AnswerBox(IDOK);
  driver_->AnswerModal([](TForm& f) {
    auto* m = dynamic_cast<TFormManagerBook*>(&f);
    ASSERT_NE(m, nullptr);
    // The new-book dialog cancelled: no book.
    m->BitBtnNew->UserClick();
    m->SpeedButton1->UserClick();
  });
  driver_->AnswerModal([](TForm& f) {
    auto* d = dynamic_cast<TFormNew*>(&f);
    ASSERT_NE(d, nullptr);
    // A caption of blanks alone counts as empty: after trimming nothing is left, so Add must stay
    // disabled and Cancel is the way out.
    d->EditNameBook->UserSetText("   ");
    EXPECT_FALSE(d->SpeedButton1->Enabled());
    d->SpeedButton2->UserClick();
  });
  driver_->AnswerBox(IDOK);
  Start();
  EXPECT_TRUE(Application->Terminated());
  ASSERT_EQ(driver_->Boxes().size(), 2u);
  EXPECT_EQ(driver_->Boxes()[0].Text, DNoBooksStr);
  EXPECT_EQ(driver_->Boxes()[1].Text, DNoBooksExitStr);
  EXPECT_EQ(driver_->Boxes()[1].Caption, NNoBooksExitStr);
  EXPECT_TRUE(DataFolders().empty());
  EXPECT_EQ(CurrentDB, nullptr);
}

// A book exists in this test, so the hint is the single window expected at start. The counter is
// captured by reference, which works because the answer is used up inside Start(), while the local
// is still alive.
TEST_F(BooksFixture, FirstRunHintShowsOnceAtTheFirstActivation) {
  std::string a = MakeBook("Alpha");
  SetKey("CURRENT_BOOK", a);
  SetKey("INTENSE_TRAINING", "1");
  SetKey("START", "1");
  int hints = 0;
  driver_->AnswerModal([&hints](TForm& f) {
    auto* hint = dynamic_cast<TFormPrompting*>(&f);
    ASSERT_NE(hint, nullptr);
    ++hints;
    hint->SpeedButton1->UserClick();
  });
  Start();
  EXPECT_EQ(hints, 1);
  EXPECT_EQ(FormScrivalon->FirstRun, 0);
  EXPECT_EQ(GetKey("START"), "0");
  EXPECT_EQ(FormSecond->WasActivated, 1);
  // Activated again: no second hint.
  FormScrivalon->Activate();
  // Both forms are activated again because either one could carry the first-run check. The count
  // has to stay at 1, since FirstRun is already 0.
  FormSecond->Activate();
  EXPECT_EQ(hints, 1);
}

TEST_F(BooksFixture, MissingCurrentBookFallsBackToTheFirstBookAfterTheNotice) {
  std::string a = MakeBook("Alpha");
  std::string b = MakeBook("Beta");
  // Books are listed in the order of their folder names, not of creation or caption. The names are
  // generated, so the test works out which one comes first: with "book12" and "book15" it would be
  // "book12".
  std::string first = std::min(a, b);
  SetKey("CURRENT_BOOK", "book-that-is-gone");
  driver_->AnswerBox(IDOK);
  Start();
  ASSERT_EQ(driver_->Boxes().size(), 1u);
  EXPECT_EQ(driver_->Boxes()[0].Text, DNonFoundBookStr);
  EXPECT_EQ(driver_->Boxes()[0].Caption, NNonFoundBookStr);
  // The fallback is also stored, so the key names an existing folder again and the next start
  // needs no notice.
  EXPECT_EQ(GetKey("CURRENT_BOOK"), first);
  ASSERT_NE(CurrentDB, nullptr);
  EXPECT_TRUE(FormScrivalon->Books1->Items(0)->Checked());
  EXPECT_EQ(FormScrivalon->CurrentBook.folder, dir_ + "data/" + first);
  // Which caption is right depends on the generated names, so it is taken from Books[0] and not
  // written out as Alpha or Beta.
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), FormScrivalon->Books[0].caption);
}

TEST_F(BooksFixture, CurrentBookIsOpenedWithItsCaptionsAndNoNotice) {
  std::string a = MakeBook("Alpha");
  SetKey("CURRENT_BOOK", a);
  Start();
  EXPECT_TRUE(driver_->Boxes().empty());
  ASSERT_NE(CurrentDB, nullptr);
  EXPECT_TRUE(FormScrivalon->Books1->Items(0)->Checked());
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), "Alpha");
}

// ---- the Books menu ------------------------------------------------------------------------------

TEST_F(BooksFixture, BooksMenuListsEveryBookAndSwitchesTheOpenBook) {
  std::string a = MakeBook("Alpha", "About alpha", {u"One"});
  std::string b = MakeBook("Beta", "First+CRN758465CRN+Second", {u"Red", u"Green", u"Blue"});
  // The description was given with a marker: it reads back as a line break.
  SetKey("CURRENT_BOOK", a);
  Start();
  TFormScrivalon* f = FormScrivalon;
  ASSERT_EQ(f->Books1->Count(), 2);
  ASSERT_EQ(f->Books.size(), 2u);
  // The menu follows folder-name order, so comparing the two names gives each book's position. If
  // a sorts first, ia is 0 and ib is 1; otherwise they swap. Other tests with two books find their
  // rows in the same way.
  const int ia = a < b ? 0 : 1;
  const int ib = 1 - ia;
  EXPECT_EQ(f->Books1->Items(ia)->Caption(), "Alpha");
  EXPECT_EQ(f->Books1->Items(ib)->Caption(), "Beta");
  for (int i = 0; i < 2; ++i) {
    // Tag equals the item's position, which is also the index of its book in Books.
    EXPECT_EQ(f->Books1->Items(i)->Tag(), i);
    EXPECT_TRUE(f->Books1->Items(i)->RadioItem());
  }
  EXPECT_TRUE(f->Books1->Items(ia)->Checked());
  EXPECT_EQ(FormSecond->TabPanels.size(), 1u);

  driver_->Click(f->Books1->Items(ib));
  EXPECT_TRUE(f->Books1->Items(ib)->Checked());
  EXPECT_FALSE(f->Books1->Items(ia)->Checked());
  EXPECT_EQ(GetKey("CURRENT_BOOK"), b);
  ASSERT_NE(CurrentDB, nullptr);
  ASSERT_NE(CategoryList, nullptr);
  EXPECT_EQ(CategoryList->Count(), 3u);
  // Alpha has one category and Beta three, so a tab count going from 1 to 3 shows that the old
  // tabs were replaced and not added to; added up they would be 4.
  EXPECT_EQ(FormSecond->TabPanels.size(), 3u);
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), "Beta");
  EXPECT_NE(FormSecond->LabelNameBook->Hint().find("First\r\nSecond"), std::string::npos);
  EXPECT_EQ(f->Caption(), "Scrivalon - Beta");
  EXPECT_EQ(f->CurrentBook.caption, "Beta");
  // After a switch no note or list of the new book is open yet, so the commands that need one are
  // disabled.
  EXPECT_FALSE(f->NSort->Enabled());
  EXPECT_FALSE(f->Copy1->Enabled());

  // Choosing the open book again does nothing: the database is not reopened.
  DBScriv* open = CurrentDB;
  driver_->Click(f->Books1->Items(ib));
  EXPECT_EQ(CurrentDB, open);
  // During Back or Next the same book is opened again.
  RecordHistory = 0;
  driver_->Click(f->Books1->Items(ib));
  // RecordHistory is a global, so it is set back before anything else runs. The check after it
  // asks only for an open database: a reopened one may land at the same address, so comparing
  // pointers would prove nothing.
  RecordHistory = 1;
  EXPECT_NE(CurrentDB, nullptr);
}

TEST_F(BooksFixture, ChangedNoteAsksBeforeSwitchingAndCancelKeepsTheBook) {
  std::string a = MakeBook("Alpha");
  std::string b = MakeBook("Beta");
  SetKey("CURRENT_BOOK", a);
  Start();
  TFormScrivalon* f = FormScrivalon;
  const int ia = a < b ? 0 : 1;
  // The question comes up only for a changed note, so the test builds that state by hand: editing
  // switched on, the editor visible with a document loaded, then text typed into it.
  f->EditRecord1->SetChecked(true);
  FormSecond->DHTMLEdit1->SetVisible(true);
  FormSecond->DHTMLEdit1->SetDocumentHTML(u"<html><body>x</body></html>");
  driver_->TypeInEditor(FormSecond->DHTMLEdit1, u"changed");
  DBScriv* open = CurrentDB;
  driver_->AnswerBox(IDCANCEL, DFileChangedlStr.substr(0, 10));
  driver_->Click(f->Books1->Items(1 - ia));
  // Cancel has to leave everything as it was: the same database object, the check mark, the stored
  // key and the edit mode. A switch that closed the old book before asking would fail here.
  EXPECT_EQ(CurrentDB, open);
  EXPECT_TRUE(f->Books1->Items(ia)->Checked());
  EXPECT_EQ(GetKey("CURRENT_BOOK"), a);
  EXPECT_TRUE(f->EditRecord1->Checked());
  EXPECT_EQ(FormSecond->Image6->Tag(), 1);
}

TEST_F(BooksFixture, BookWhoseStoresCannotOpenLeavesTheOpenBookOpen) {
  std::string a = MakeBook("Alpha", "", {u"One", u"Two"});
  std::string b = MakeBook("Beta", "", {u"Red"});
  SetKey("CURRENT_BOOK", a);
  Start();
  TFormScrivalon* f = FormScrivalon;
  const int ia = a < b ? 0 : 1;
  DBScriv* open = CurrentDB;
  // Both global pointers are remembered, since the point is that the very same objects survive the
  // failed switch, not equal ones built again.
  CATEGORY_TRANSACTION* categories = CategoryList;
  fs::remove_all(dir_ + "data/" + b + "/cat");
  // The click raises exactly one exception, which the driver collects and the next line takes out.
  // The new book's stores therefore have to be opened before the old book's are given up.
  driver_->Click(f->Books1->Items(1 - ia));
  EXPECT_EQ(driver_->TakeExceptions().size(), 1u);
  // The open book stays open with its lists, its tabs, its captions and its check mark.
  EXPECT_EQ(CurrentDB, open);
  ASSERT_EQ(CategoryList, categories);
  EXPECT_EQ(CategoryList->Count(), 2u);
  EXPECT_EQ(FormSecond->TabPanels.size(), 2u);
  EXPECT_TRUE(f->Books1->Items(ia)->Checked());
  EXPECT_FALSE(f->Books1->Items(1 - ia)->Checked());
  EXPECT_EQ(f->CurrentBook.caption, "Alpha");
  EXPECT_EQ(f->Caption(), "Scrivalon - Alpha");
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), "Alpha");
  EXPECT_EQ(GetKey("CURRENT_BOOK"), a);
  // And it keeps working: a category is listed from it.
  CurrentDB->SelectCategory(CategoryList->At(1).id);
  EXPECT_NE(RecordList, nullptr);
}

// In menu and label captions a single "&" marks the next character as the shortcut and is not
// drawn, while "&&" draws one "&". Window titles have no such rule. So each place needs its own
// treatment, and the test compares the text as shown rather than only the stored one.
TEST_F(BooksFixture, AmpersandsOfTheUsersNamesShowWholeInMenusLabelsAndHeaders) {
  std::string a = MakeBook("R&D", "Research & more", {u"Tom & Jerry"});
  std::string b = MakeBook("Home");
  SetKey("CURRENT_BOOK", a);
  Start();
  TFormScrivalon* f = FormScrivalon;
  TFormSecond* second = FormSecond;
  const int ia = a < b ? 0 : 1;
  // The Books menu doubles the mark, so that its item shows the caption as it was typed.
  EXPECT_EQ(f->Books1->Items(ia)->Caption(), "R&&D");
  EXPECT_EQ(StripHotkey(f->Books1->Items(ia)->Caption()), "R&D");
  EXPECT_EQ(second->LabelNameBook->ShownCaption(), "R&D");
  EXPECT_EQ(f->Caption(), "Scrivalon - R&D");
  // Switching away and back makes the switching code set the captions again, so both ways of
  // filling them, at start and at a switch, are covered.
  driver_->Click(f->Books1->Items(1 - ia));
  driver_->Click(f->Books1->Items(ia));
  EXPECT_EQ(second->LabelNameBook->ShownCaption(), "R&D");
  EXPECT_EQ(f->Caption(), "Scrivalon - R&D");
  EXPECT_EQ(f->CurrentBook.caption, "R&D");

  // The list title, the note header and its category link.
  ASSERT_EQ(second->TabImages.size(), 1u);
  // A tab image carries the id of its category in Tag, which is what SelectCategory and the new
  // note need.
  const uint32_t category = static_cast<uint32_t>(second->TabImages[0]->Tag());
  {
    // The category is selected first, so the note goes into the list that is current. It is added
    // directly to the database, and the tab is opened only afterwards, so the list on screen
    // already includes it.
    CurrentDB->SelectCategory(category);
    RecordedNote n;
    n.categoryId = category;
    n.title = StringXP<char16_t>(u"Cats & mice");
    n.text = StringXP<char16_t>(u"<html><body>x</body></html>");
    CurrentDB->AddNote(&n);
  }
  // Choosing a tab takes both the press and the release; Pump then lets the resulting work finish
  // before the form is examined.
  driver_->MouseDown(second->TabImages[0], mbLeft, 5, 7);
  driver_->MouseUp(second->TabImages[0], mbLeft, 5, 7);
  driver_->Pump();
  EXPECT_EQ(second->ContentState, 1);
  EXPECT_EQ(second->Label1->ShownCaption(), "Tom & Jerry");
  second->ShowNote(0);
  driver_->Pump();
  EXPECT_EQ(second->Label1->ShownCaption(), "Cats & mice");
  EXPECT_EQ(second->Label2->ShownCaption(), "Tom & Jerry");
  // The move dialog names the note whole.
  bool moved = false;
  // The closure works by reference and sets moved, because its own checks would go unnoticed if
  // the dialog never opened. The EXPECT after the link is followed closes that gap.
  driver_->AnswerModal([&](TForm& form) {
    auto* move = dynamic_cast<TFormMove*>(&form);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->LabelName->ShownCaption(), "Cats & mice");
    moved = true;
    form.Close();
  });
  driver_->FollowLink(second->CppWebBrowser, dir_ + "temp/@m0");
  driver_->Pump();
  EXPECT_TRUE(moved);

  // A caption changed in the books manager keeps showing its "&" in the menu and the title.
  WithManager([&](TFormManagerBook& m) {
    m.ListBox1->UserSelect(ia);
    driver_->AnswerModal([](TForm& form) {
      auto* d = dynamic_cast<TFormEditBook*>(&form);
      ASSERT_NE(d, nullptr);
      d->EditNameBook->UserSetText("A & B");
      d->SpeedButton1->UserClick();
    });
    driver_->Click(m.BitBtnEdit);
  });
  // The rebuilt menu item holds the doubled form again, so StripHotkey is needed to get back the
  // caption the user typed.
  EXPECT_EQ(StripHotkey(f->Books1->Items(ia)->Caption()), "A & B");
  EXPECT_TRUE(f->Books1->Items(ia)->Checked());
  EXPECT_EQ(second->LabelNameBook->ShownCaption(), "A & B");
  EXPECT_EQ(f->Caption(), "Scrivalon - A & B");
}

// ---- book.cini -------------------------------------------------------------------------------------

TEST_F(BooksFixture, NewBookFileHoldsExactlyTheDesignedBytes) {
  // A key stands on one line and its value on the next. With an empty description the text ends
  // right after the DESCRIPTION line's CR LF, and no line break follows a value at the very end.
  EXPECT_EQ(BookFolders::NewBookIniText("Title", 2, ""),
            "CAPTION\r\nTitle\r\nINDEX\r\n2\r\nDESCRIPTION\r\n");
  EXPECT_EQ(BookFolders::NewBookIniText("T", 0, "a\r\nb"),
            "CAPTION\r\nT\r\nINDEX\r\n0\r\nDESCRIPTION\r\na+CRN758465CRN+b");
}

TEST_F(BooksFixture, CaptionsAndDescriptionsReadBackAsTheyWereTyped) {
  // Each pair holds something the file could misread: a leading semicolon that looks like a
  // comment, line breaks inside a value, a lone CR beside a lone LF, text shaped like one of the
  // file's own markers, and backslashes. All must come back unchanged, so a lone CR may not turn
  // into CR LF.
  struct Case {
    std::string caption, description;
  } cases[] = {
      {";starts like a comment", ";so does this"},
      {"two\nlines", "line one\r\nline two\r\n;third"},
      {"tab\tinside", "bare\rreturn and bare\nnewline"},
      {"<script>alert(1)</script>", "<b>bold</b> & <i>more</i>"},
      {"+ESC758465ESC+prefix", "\\back\\slash"},
  };
  for (const Case& c : cases) {
    std::string folder;
    // CreateBook returns the new folder's full path through its last argument, while ReadRecord
    // further down wants the data folder and the bare name. LastComponent bridges the two.
    ASSERT_TRUE(BookFolders::CreateBook(c.caption, 3, c.description, folder));
    SIniFileClass ini(folder + "/book.cini");
    EXPECT_EQ(ini.GetString("CAPTION"), c.caption);
    // The caption comes back ready to use from GetString, but the description still contains its
    // line-break markers and has to go through DecodeDescription.
    EXPECT_EQ(BookFolders::DecodeDescription(ini.GetString("DESCRIPTION")), c.description);
    EXPECT_EQ(ini.GetInt("INDEX"), 3);
    TFormScrivalon::book r = BookFolders::ReadRecord(dir_ + "data", BookFolders::LastComponent(folder));
    EXPECT_EQ(r.caption, c.caption);
  }
}

TEST_F(BooksFixture, NoDataFolderMeansNoBookAndTheFirstBookMakesIt) {
  fs::remove_all(dir_ + "data");
  // With data/ missing, start behaves as it does with no book: the notice, the manager, then the
  // new-book dialog. Creating the first book has to make data/ as well.
  driver_->AnswerBox(IDOK);
  driver_->AnswerModal([this](TForm& f) {
    auto* m = dynamic_cast<TFormManagerBook*>(&f);
    ASSERT_NE(m, nullptr);
    driver_->Click(m->BitBtnNew);
    m->SpeedButton1->UserClick();
  });
  driver_->AnswerModal(NewBookAnswer("First", ""));
  Start();
  ASSERT_FALSE(Application->Terminated());
  ASSERT_EQ(DataFolders().size(), 1u);
  EXPECT_NE(CurrentDB, nullptr);
  // The listing of the missing folder left its error-log entry.
  EXPECT_TRUE(fs::exists(dir_ + "errorlog.txt"));
}

TEST_F(BooksFixture, NewFolderNamesNeverReuseAnExistingEntry) {
  std::vector<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string name = BookFolders::NewFolderName();
    EXPECT_EQ(name.compare(0, 4, "book"), 0);
    // "book" takes four characters, so substr(4) must be digits only, as in "book3141592653".
    EXPECT_TRUE(IsDigits(name.substr(4)));
    EXPECT_FALSE(fs::exists(dir_ + "data/" + name));
    // Creating the folder is what gives the next call something to avoid. Names asked for in quick
    // succession may start from the same value, and twenty rounds make such a clash likely to
    // show.
    fs::create_directories(dir_ + "data/" + name);
    seen.push_back(name);
  }
}

// ---- the books manager -------------------------------------------------------------------------------

TEST_F(BooksFixture, ManagerEditsTheOpenBookAndItsCaptionsFollow) {
  std::string a = MakeBook("Alpha", "old");
  std::string b = MakeBook("Beta");
  SetKey("CURRENT_BOOK", a);
  Start();
  const int ia = a < b ? 0 : 1;
  // The other book's file is kept as bytes, so that any rewrite by the edit shows, even one that
  // would read back the same.
  const std::string otherBefore = ReadAll(dir_ + "data/" + b + "/book.cini");
  WithManager([&](TFormManagerBook& m) {
    ASSERT_EQ(m.ListBox1->Items()->Count(), 2);
    EXPECT_EQ(m.ListBox1->ItemIndex(), 0);
    m.ListBox1->UserSelect(ia);
    EXPECT_FALSE(m.BitBtnDelete->Enabled());  // the open book
    EXPECT_EQ(m.Memo1->Text(), FormScrivalon->Books[static_cast<size_t>(ia)].description);
    driver_->AnswerModal([](TForm& f) {
      auto* d = dynamic_cast<TFormEditBook*>(&f);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->EditNameBook->Text(), "Alpha");
      EXPECT_TRUE(d->SpeedButton1->Enabled());
      // The caption is trimmed but its semicolon stays, so " ;Gamma " becomes ";Gamma". It must
      // then survive the file, where a line starting with a semicolon could pass for a comment.
      d->EditNameBook->UserSetText(" ;Gamma ");
      d->MemoDescription->UserSetText("new\r\ntext");
      d->SpeedButton1->UserClick();
    });
    driver_->Click(m.BitBtnEdit);
    // The manager's list follows the edit at once, while the dialog is still open. The window
    // title, the menu and the title page are checked after it has closed.
    EXPECT_EQ(m.ListBox1->Items()->Strings(ia), ";Gamma");
  });
  SIniFileClass ini(dir_ + "data/" + a + "/book.cini");
  EXPECT_EQ(ini.GetString("CAPTION"), ";Gamma");
  EXPECT_EQ(BookFolders::DecodeDescription(ini.GetString("DESCRIPTION")), "new\r\ntext");
  EXPECT_EQ(ReadAll(dir_ + "data/" + b + "/book.cini"), otherBefore);
  EXPECT_EQ(FormScrivalon->Caption(), "Scrivalon - ;Gamma");
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), ";Gamma");
  EXPECT_EQ(FormScrivalon->Books1->Items(ia)->Caption(), ";Gamma");
  // The open book stays recognised after the rebuild.
  EXPECT_TRUE(FormScrivalon->Books1->Items(ia)->Checked());
  EXPECT_EQ(FormScrivalon->CurrentBook.caption, ";Gamma");
}

TEST_F(BooksFixture, ManagerDeletesAWholeBookAndLeavesTheOthersUntouched) {
  std::string a = MakeBook("Alpha", "", {}, 0);
  std::string b = MakeBook("Beta", "", {u"Cat"}, 1);
  std::string c = MakeBook("Gamma", "", {}, 2);
  SetKey("CURRENT_BOOK", a);
  Start();
  std::vector<std::string> names = DataFolders();
  // With three books a single comparison no longer gives the position, so the row is looked up in
  // the folder list, which has the same order as the manager's list.
  const int ib = static_cast<int>(std::find(names.begin(), names.end(), b) - names.begin());
  const std::string cBefore = ReadAll(dir_ + "data/" + c + "/book.cini");
  WithManager([&](TFormManagerBook& m) {
    m.ListBox1->UserSelect(ib);
    ASSERT_TRUE(m.BitBtnDelete->Enabled());
    // Cancel keeps it.
    driver_->AnswerBox(IDCANCEL, DDeleteBookStr.substr(0, 10));
    // Both rounds press the same button, and only the answer differs. The folder must still be
    // there after Cancel, which shows that nothing is moved before the user has agreed.
    driver_->Click(m.BitBtnDelete);
    EXPECT_TRUE(fs::exists(dir_ + "data/" + b));
    driver_->AnswerBox(IDOK, DDeleteBookStr.substr(0, 10));
    driver_->Click(m.BitBtnDelete);
    EXPECT_EQ(m.ListBox1->Items()->Count(), 2);
  });
  EXPECT_FALSE(fs::exists(dir_ + "data/" + b));
  EXPECT_EQ(DataFolders().size(), 2u);
  // Deleting the middle book must not renumber the ones behind it, so the file of the third book
  // has to keep its exact bytes.
  EXPECT_EQ(ReadAll(dir_ + "data/" + c + "/book.cini"), cBefore);
  EXPECT_EQ(FormScrivalon->Books1->Count(), 2);
  // Nothing of the deleted book is left in temp/ either.
  EXPECT_TRUE(fs::is_empty(dir_ + "temp"));
}

TEST_F(BooksFixture, ManagerNeverDeletesTheOpenBookAndSaysWhyWhenAskedTo) {
  std::string a = MakeBook("Alpha", "", {u"Cat"}, 0);
  std::string b = MakeBook("Beta", "", {}, 1);
  SetKey("CURRENT_BOOK", a);
  Start();
  const int ia = a < b ? 0 : 1;
  WithManager([&](TFormManagerBook& m) {
    // Chosen by the user, the open book's row shows Delete disabled.
    m.ListBox1->UserSelect(1 - ia);
    EXPECT_TRUE(m.BitBtnDelete->Enabled());
    m.ListBox1->UserSelect(ia);
    EXPECT_FALSE(m.BitBtnDelete->Enabled());
    // Selected without its click reaching the dialog, Delete still enabled from the other row:
    // pressing it tells why, asks nothing and deletes nothing.
    m.ListBox1->UserSelect(1 - ia);
    // SetItemIndex moves the selection without a click, so the buttons keep the state of the
    // previous row. This is how Delete can be enabled on the open book's row, and why the handler
    // has to check the book itself and not rely on the button.
    m.ListBox1->SetItemIndex(ia);
    ASSERT_TRUE(m.BitBtnDelete->Enabled());
    // Boxes() keeps each box since the start, so the count before the click is needed to show that
    // exactly one more came: the refusal, with no question before it.
    const size_t boxes = driver_->Boxes().size();
    driver_->AnswerBox(IDOK, DDontDeleteStr);
    driver_->Click(m.BitBtnDelete);
    ASSERT_EQ(driver_->Boxes().size(), boxes + 1);
    EXPECT_EQ(driver_->Boxes().back().Caption, NDontDeleteStr);
    EXPECT_EQ(driver_->Boxes().back().Flags, static_cast<unsigned>(MB_ICONERROR));
    // The refusal also puts the button right, so it matches the selected row again.
    EXPECT_FALSE(m.BitBtnDelete->Enabled());
    EXPECT_EQ(m.ListBox1->Items()->Count(), 2);
  });
  EXPECT_TRUE(fs::exists(dir_ + "data/" + a + "/cat"));
  EXPECT_EQ(FormScrivalon->Books.size(), 2u);
  EXPECT_EQ(CurrentDB->CurrentCategory(), 0u);
  ASSERT_NE(CategoryList, nullptr);
  // The open book still has its one category, so the refused deletion did not close its lists
  // either.
  EXPECT_EQ(CategoryList->Count(), 1u);
}

TEST_F(BooksFixture, ManagerReportsABookThatCannotBeDeletedAndKeepsIt) {
  std::string a = MakeBook("Alpha");
  std::string b = MakeBook("Beta");
  SetKey("CURRENT_BOOK", a);
  Start();
  const int ib = a < b ? 1 : 0;
  // The folder went away behind the program's back.
  fs::remove_all(dir_ + "data/" + b);
  WithManager([&](TFormManagerBook& m) {
    m.ListBox1->UserSelect(ib);
    driver_->AnswerBox(IDOK, DDeleteBookStr.substr(0, 10));
    // Two boxes are expected in this order: the question whether to delete, then the error that it
    // could not be done. After the failure the row and the Books entry stay, even though the
    // folder is gone.
    driver_->AnswerBox(IDOK, DDontDeleteStr.substr(0, 10));
    driver_->Click(m.BitBtnDelete);
    EXPECT_EQ(m.ListBox1->Items()->Count(), 2);
    EXPECT_EQ(FormScrivalon->Books.size(), 2u);
  });
  EXPECT_EQ(driver_->Boxes().back().Flags, static_cast<unsigned>(MB_ICONERROR));
}

TEST_F(BooksFixture, DeletingMovesTheBookOutOfDataBeforeAnythingIsRemoved) {
  // Start() is not called here; DeleteBook works on folders alone and needs neither an open
  // database nor the forms.
  std::string a = MakeBook("Alpha", "", {u"Cat"});
  ASSERT_TRUE(BookFolders::DeleteBook(dir_ + "data/" + a));
  EXPECT_FALSE(fs::exists(dir_ + "data/" + a));
  // A book that is not there cannot be deleted.
  EXPECT_FALSE(BookFolders::DeleteBook(dir_ + "data/" + a));
  // A book whose removal fails half way no longer stands under data/: the next start lists
  // only whole books. (A folder that cannot be moved is left whole.)
  std::string b = MakeBook("Beta");
  // The name under temp/ is already taken, as after an earlier deletion that did not finish.
  // DeleteBook must still get the book out of data/, so a leftover folder may not block it.
  fs::create_directories(dir_ + "temp/deleted-" + b);
  ASSERT_TRUE(BookFolders::DeleteBook(dir_ + "data/" + b));
  EXPECT_FALSE(fs::exists(dir_ + "data/" + b));
}

TEST_F(BooksFixture, ManagerExportsAskingBeforeReplacingAndRefusesItsOwnFolder) {
  std::string a = MakeBook("Alpha", "", {u"Cat"});
  SetKey("CURRENT_BOOK", a);
  Start();
  char templ[] = "/tmp/scriv-export-XXXXXX";
  // mkdtemp writes the generated characters over the X's, so templ must be a writable array and
  // not a pointer to a literal. The path is copied to a string only after the call.
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string target = templ;
  WithManager([&](TFormManagerBook& m) {
    driver_->AnswerFolder(target);
    driver_->Click(m.BitBtnExport);
    EXPECT_TRUE(fs::exists(target + "/" + a + "/book.cini"));
    EXPECT_TRUE(fs::is_directory(target + "/" + a + "/cat"));
    // Again: asked first; Cancel copies nothing.
    WriteAll(target + "/" + a + "/book.cini", "changed");
    // The exported file was overwritten with "changed" to tell the two outcomes apart: after
    // Cancel that text is still there, and after OK the file equals the book's own again.
    driver_->AnswerFolder(target);
    driver_->AnswerBox(IDCANCEL, DSameDirStr.substr(0, 10));
    driver_->Click(m.BitBtnExport);
    EXPECT_EQ(ReadAll(target + "/" + a + "/book.cini"), "changed");
    // The picker starts at the folder chosen last.
    EXPECT_EQ(m.LastFolder, target);
    driver_->AnswerFolder(target);
    driver_->AnswerBox(IDOK, DSameDirStr.substr(0, 10));
    driver_->Click(m.BitBtnExport);
    EXPECT_EQ(ReadAll(target + "/" + a + "/book.cini"), ReadAll(dir_ + "data/" + a + "/book.cini"));
    // Into the book itself, into a folder inside it, or into data/ (where the copy would land on
    // the book): refused with a message, nothing copied.
    for (const std::string& inside :
         {dir_ + "data/" + a, dir_ + "data/" + a + "/cat", dir_ + "data", dir_ + "data/"}) {
      // Each of the four folders needs its own pair of answers, one for the picker and one for the
      // refusal. The variant with a trailing slash shows that the comparison may not depend on how
      // the path is written.
      driver_->AnswerFolder(inside);
      driver_->AnswerBox(IDOK, "own folder");
      driver_->Click(m.BitBtnExport);
    }
    EXPECT_FALSE(fs::exists(dir_ + "data/" + a + "/" + a));
    EXPECT_FALSE(fs::exists(dir_ + "data/" + a + "/cat/" + a));
    // Cancelling the picker does nothing.
    driver_->AnswerFolder(std::nullopt);
    driver_->Click(m.BitBtnExport);
    // A copy that cannot be made whole is reported (here a file stands where the book's folder
    // would go).
    fs::remove_all(target + "/" + a);
    // The plain file has the name of the book's folder, so the usual question about an existing
    // entry comes first. Only after OK does the copy fail, which gives the second message.
    WriteAll(target + "/" + a, "a file");
    driver_->AnswerFolder(target);
    driver_->AnswerBox(IDOK, DSameDirStr.substr(0, 10));
    driver_->AnswerBox(IDOK, "could not be copied");
    driver_->Click(m.BitBtnExport);
  });
  // The overload with an error code does not throw, so a failed clean-up of the temporary folder
  // cannot fail the test. The other tests with a temporary folder end the same way.
  std::error_code ec;
  fs::remove_all(target, ec);
}

TEST_F(BooksFixture, ManagerImportsOnlyBooksAndNeverLeavesAHalfMadeOne) {
  std::string a = MakeBook("Alpha", "", {u"Cat"});
  SetKey("CURRENT_BOOK", a);
  Start();
  char templ[] = "/tmp/scriv-import-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string source = templ;
  // Not a book: no book.cini; a book.cini without INDEX.
  fs::create_directories(source + "/nobook/cat");
  WriteAll(source + "/nobook/readme.txt", "x");
  fs::create_directories(source + "/noindex");
  // Only INDEX is missing here, so the import has to look for the keys inside book.cini and not
  // just for the file.
  WriteAll(source + "/noindex/book.cini", "CAPTION\r\nX\r\nDESCRIPTION\r\n");
  // A book exported from elsewhere.
  fs::copy(dir_ + "data/" + a, source + "/exported", fs::copy_options::recursive);
  {
    SIniFileClass ini(source + "/exported/book.cini");
    // The description gets a marker so that its line break can be recognised later in the menu
    // hints, which tells the imported books from Alpha.
    ini.SetString("DESCRIPTION", "one+CRN758465CRN+two");
    ini.Save();
  }
  WithManager([&](TFormManagerBook& m) {
    for (const char* bad : {"/nobook", "/noindex"}) {
      driver_->AnswerFolder(source + bad);
      driver_->AnswerBox(IDOK, DBookErrorStr.substr(0, 10));
      driver_->Click(m.BitBtnImport);
      EXPECT_EQ(DataFolders().size(), 1u) << bad;
    }
    // The same source is imported twice. Each import needs its own folder name and its own number,
    // although both copies start with the same INDEX in their file.
    driver_->AnswerFolder(source + "/exported");
    driver_->Click(m.BitBtnImport);
    driver_->AnswerFolder(source + "/exported");
    driver_->Click(m.BitBtnImport);
    EXPECT_EQ(m.ListBox1->Items()->Count(), 3);
    driver_->AnswerFolder(std::nullopt);
    driver_->Click(m.BitBtnImport);
  });
  std::vector<std::string> folders = DataFolders();
  ASSERT_EQ(folders.size(), 3u);
  // Generated folder names do not tell which import came first, so the test counts: among the two
  // new books INDEX 1 and INDEX 2 must each appear once, following Alpha.
  int seenIndex1 = 0, seenIndex2 = 0;
  for (const std::string& name : folders) {
    if (name == a) continue;
    SIniFileClass ini(dir_ + "data/" + name + "/book.cini");
    if (ini.GetInt("INDEX") == 1) ++seenIndex1;
    if (ini.GetInt("INDEX") == 2) ++seenIndex2;
    EXPECT_TRUE(fs::is_directory(dir_ + "data/" + name + "/cat"));
    // A file from inside the store is checked too, because an empty cat folder would pass the line
    // above without holding a category.
    EXPECT_TRUE(fs::exists(dir_ + "data/" + name + "/cat/xtdata"));
  }
  EXPECT_EQ(seenIndex1, 1);
  EXPECT_EQ(seenIndex2, 1);
  EXPECT_TRUE(fs::is_empty(dir_ + "temp"));
  ASSERT_EQ(FormScrivalon->Books1->Count(), 3);
  bool twoLines = false;
  for (int i = 0; i < 3; ++i)
    twoLines = twoLines || FormScrivalon->Books1->Items(i)->Hint().find("one\r\ntwo") != std::string::npos;
  EXPECT_TRUE(twoLines);
  // The open book is still the checked one.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(FormScrivalon->Books1->Items(i)->Checked(),
              BookFolders::LastComponent(FormScrivalon->Books[static_cast<size_t>(i)].folder) == a);
  std::error_code ec;
  fs::remove_all(source, ec);
}

TEST_F(BooksFixture, ManagerEscClosesAndTheTeachingHintShowsOncePerRun) {
  std::string a = MakeBook("Alpha");
  SetKey("CURRENT_BOOK", a);
  Start();
  FormScrivalon->teaching->SetChecked(true);
  driver_->AnswerModal([](TForm& f) {
    auto* hint = dynamic_cast<TFormPrompting*>(&f);
    ASSERT_NE(hint, nullptr);
    // Ticking the box switches teaching off.
    hint->CheckBox1->UserToggle();
    hint->SpeedButton1->UserClick();
  });
  // The hint opens while the manager is being activated, before the manager's own answer runs, so
  // its answer is queued first.
  driver_->AnswerModal([this](TForm& f) {
    auto* m = dynamic_cast<TFormManagerBook*>(&f);
    ASSERT_NE(m, nullptr);
    driver_->PressKey(m->ListBox1, VK_ESCAPE);
  });
  driver_->Click(FormScrivalon->NAddBook);
  EXPECT_FALSE(FormScrivalon->teaching->Checked());
  // The manager installs its hint handler on the global Application. It has to be removed on
  // closing, or later hints would call into a form that is no longer there.
  EXPECT_EQ(Application->OnShowHint, nullptr);
  // The second time: no hint, even with teaching on again. Help shows topic 30.
  FormScrivalon->teaching->SetChecked(true);
  WithManager([this](TFormManagerBook& m) { driver_->Click(m.SpeedButton2); });
  ASSERT_NE(FormHelpBig, nullptr);
  EXPECT_TRUE(FormHelpBig->Visible());
  // Exactly one entry is expected, so Help opened topic 30 directly and not by way of a start
  // page.
  EXPECT_EQ(FormHelpBig->History(), (std::vector<int32_t>{30}));
}

TEST_F(BooksFixture, ManagerHintShowsTheWholeCaptionOfAClippedRowOnly) {
  std::string a = MakeBook("Alpha");
  // Eighty wide letters are sure not to fit the list's width, while "Alpha" does, which gives one
  // clipped row and one whole row.
  MakeBook(std::string(80, 'W'));
  SetKey("CURRENT_BOOK", a);
  Start();
  WithManager([&](TFormManagerBook& m) {
    ASSERT_NE(Application->OnShowHint, nullptr);
    // The row order depends on the generated folder names, so the long caption's row is looked up.
    const int longRow = m.ListBox1->Items()->Strings(0) == "Alpha" ? 1 : 0;
    THintInfo info;
    info.HintControl = m.ListBox1;
    // The point lies two pixels below the row's top edge: for row 1 that is one ItemHeight plus 2.
    // The handler has to work out the row from this position.
    info.CursorPos = TPoint(5, longRow * m.ListBox1->ItemHeight() + 2);
    std::string text;
    bool show = false;
    Application->OnShowHint(text, show, info);
    EXPECT_TRUE(show);
    EXPECT_EQ(text, std::string(80, 'W'));
    // The hint is placed over the row itself, one pixel to the left and three above its corner, so
    // that the full caption covers the clipped one.
    EXPECT_EQ(info.HintPos, m.ListBox1->ClientToScreen(TPoint(-1, longRow * m.ListBox1->ItemHeight() - 3)));
    // show is still true from the call before, so the handler has to set it to false for a row
    // that fits and may not just leave it alone.
    info.CursorPos = TPoint(5, (1 - longRow) * m.ListBox1->ItemHeight() + 2);
    Application->OnShowHint(text, show, info);
    EXPECT_FALSE(show);
    // Ten rows down is past the end of a list with two rows, so there is no item to look up and
    // the handler must not read one.
    info.CursorPos = TPoint(5, 10 * m.ListBox1->ItemHeight());
    Application->OnShowHint(text, show, info);
    EXPECT_FALSE(show);
  });
  EXPECT_EQ(Application->OnShowHint, nullptr);
}

// ---- the main menu's import and export -------------------------------------------------------------

TEST_F(BooksFixture, MainMenuExportsTheOpenBookAndImportsItBack) {
  std::string a = MakeBook("Alpha", "desc", {u"Cat"});
  SetKey("CURRENT_BOOK", a);
  Start();
  char templ[] = "/tmp/scriv-exchange-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string target = templ;
  driver_->AnswerFolder(target);
  driver_->Click(FormScrivalon->SaveBook1);
  ASSERT_TRUE(fs::exists(target + "/" + a + "/book.cini"));
  EXPECT_EQ(FormScrivalon->LastFolder, target);
  // Into the book's own folder: refused.
  driver_->AnswerFolder(dir_ + "data/" + a + "/notes");
  driver_->AnswerBox(IDOK, "own folder");
  driver_->Click(FormScrivalon->SaveBook1);
  EXPECT_FALSE(fs::exists(dir_ + "data/" + a + "/notes/" + a));

  driver_->AnswerFolder(target + "/" + a);
  driver_->Click(FormScrivalon->Book1);
  ASSERT_EQ(FormScrivalon->Books1->Count(), 2);
  ASSERT_EQ(DataFolders().size(), 2u);
  for (const std::string& name : DataFolders()) {
    if (name == a) continue;
    // The exported file carries Alpha's number, yet the import gives the new book the next one, 1,
    // so the two do not share a place.
    EXPECT_EQ(SIniFileClass(dir_ + "data/" + name + "/book.cini").GetInt("INDEX"), 1);
  }
  // Importing adds a book but does not open it, so the current book stays the same.
  EXPECT_EQ(GetKey("CURRENT_BOOK"), a);
  // Not a book.
  driver_->AnswerFolder(target);
  // target is the parent of the exported folder and has no book.cini of its own, so the import
  // must not go looking in subfolders.
  driver_->AnswerBox(IDOK, DBookErrorStr.substr(0, 10));
  driver_->Click(FormScrivalon->Book1);
  EXPECT_EQ(DataFolders().size(), 2u);
  // Cancelled picker: nothing.
  driver_->AnswerFolder(std::nullopt);
  driver_->Click(FormScrivalon->Book1);
  EXPECT_EQ(DataFolders().size(), 2u);
  // The imported book opens with its category.
  for (int i = 0; i < 2; ++i) {
    if (!FormScrivalon->Books1->Items(i)->Checked()) {
      driver_->Click(FormScrivalon->Books1->Items(i));
      // The break is needed because the click changes the check marks. If item 0 is opened, item 1
      // becomes the unchecked one, and going on would switch straight back to Alpha.
      break;
    }
  }
  ASSERT_NE(CategoryList, nullptr);
  EXPECT_EQ(CategoryList->Count(), 1u);
  std::error_code ec;
  fs::remove_all(target, ec);
}

// ---- a book made by the Windows program -----------------------------------------------------------

namespace {

// The files of a store folder as the Windows program leaves them, built byte by byte: the
// geometry (clusters of 666 data bytes, class 0 only), the host file with one cluster chain per
// object (16-byte headers: used, class, padding, previous, next, total), the empty free stack,
// the empty name index, the id table (first cluster, id, no name node, active) and the empty
// removed-id stack. Each object is its record: id, name length 0, created, modified, payload.
class WindowsStore {
 public:
  // Writes the lowest byte first whatever the machine's own byte order: 666, which is 0x29A,
  // becomes 9A 02 00 00.
  static void Put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  static void Put16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
  }
  // The length in front counts UTF-16 units, not bytes. "0.gif" gives the number 5 followed by 10
  // bytes, 14 bytes in all.
  static std::string Wide(const std::u16string& text) {
    std::string b;
    Put32(b, static_cast<uint32_t>(text.size()));
    for (char16_t u : text) Put16(b, static_cast<uint16_t>(u));
    return b;
  }
  // Unlike Wide, the number in front is the count of bytes that follow, so binary data with zero
  // bytes in it goes through whole.
  static std::string Block(const std::string& bytes) {
    std::string b;
    Put32(b, static_cast<uint32_t>(bytes.size()));
    return b + bytes;
  }

  // Appends the object with the next id; its record spans as many clusters as it needs.
  void Add(const std::string& payload) {
    // Ids run from 1 without gaps in the order of the calls. Write derives the same id from the
    // position in firsts_, so the two must stay in step.
    const uint32_t id = static_cast<uint32_t>(firsts_.size()) + 1;
    std::string record;
    Put32(record, id);
    Put32(record, 0);            // no name
    Put32(record, 1262304000u);  // created: 2010-01-01
    Put32(record, 1262390400u);  // modified
    record += payload;
    // Rounds up: 666 bytes need one cluster and 667 need two. The fixed part of the record is 16
    // bytes, so there is at least one cluster even with an empty payload.
    const size_t clusters = (record.size() + 665) / 666;
    // A cluster is named by its byte offset in the file, not by a running number, so the current
    // length of fs_ is the address of the next one.
    const uint32_t first = static_cast<uint32_t>(fs_.size());
    firsts_.push_back(first);
    for (size_t c = 0; c < clusters; ++c) {
      const uint32_t offset = static_cast<uint32_t>(fs_.size());
      // Each cluster is full except perhaps the last. A record of 700 bytes is split into 666 and
      // 34.
      const size_t used = std::min<size_t>(666, record.size() - c * 666);
      Put16(fs_, static_cast<uint16_t>(used));
      fs_.push_back(0);  // class 0
      fs_.push_back(0);  // padding
      // 682 is the 16-byte header plus 666 data bytes. The clusters of one object are written one
      // after another, so the neighbours are exactly 682 bytes away; 0xFFFFFFFF marks that there
      // is none.
      Put32(fs_, c == 0 ? 0xFFFFFFFFu : offset - 682);
      Put32(fs_, c + 1 < clusters ? offset + 682 : 0xFFFFFFFFu);
      // The first header holds the size of the whole record, which tells a reader how much to
      // collect along the chain. The later ones hold 666.
      Put32(fs_, static_cast<uint32_t>(c == 0 ? record.size() : 666));
      std::string data = record.substr(c * 666, used);
      // The last cluster is filled up with zeros to its full size. Without this the next object
      // would start off the 682-byte grid and the offsets in the headers would be wrong.
      data.resize(666, '\0');
      fs_ += data;
    }
  }

  void Write(const std::string& folder) const {
    fs::create_directories(folder);
    std::string geometry;
    Put32(geometry, 666);
    geometry.push_back(0);
    WriteAll(folder + "/fsclsize", geometry);
    WriteAll(folder + "/fs", fs_);
    std::string zero;
    Put32(zero, 0);
    WriteAll(folder + "/fsinf0", zero);
    WriteAll(folder + "/xtdata", "");
    // Each object takes 16 bytes in this table, so the entry of an id starts at (id - 1) * 16; id
    // 2 is at byte 16.
    std::string ids;
    for (size_t i = 0; i < firsts_.size(); ++i) {
      Put32(ids, firsts_[i]);
      Put32(ids, static_cast<uint32_t>(i + 1));
      Put32(ids, 0xFFFFFFFFu);
      Put32(ids, 1);
    }
    WriteAll(folder + "/xidbata", ids);
    WriteAll(folder + "/xidrbata", zero);
  }

 private:
  std::string fs_;
  // The offset of each object's first cluster; the object with id n is at index n - 1.
  std::vector<uint32_t> firsts_;
};

}  // namespace

TEST_F(BooksFixture, BookFromTheWindowsProgramOpensWithItsCaptionAndNotes) {
  const std::string name = "book3141592653";
  const std::string folder = dir_ + "data/" + name;
  // The categories: one with the note, one empty.
  WindowsStore cat;
  {
    std::string p;
    WindowsStore::Put32(p, 0x0080C0FF);
    p += WindowsStore::Wide(u"Рецепты") + WindowsStore::Wide(u"Что готовить");
    // The count of the category's notes, followed by their ids. The category lists note 1 and the
    // note below names category 1. Each store numbers its objects on its own, so both references
    // have to be kept in agreement by hand.
    WindowsStore::Put32(p, 1);
    WindowsStore::Put32(p, 1);
    cat.Add(p);
    std::string q;
    WindowsStore::Put32(q, 0x00FF8000);
    q += WindowsStore::Wide(u"Покупки") + WindowsStore::Wide(u"");
    WindowsStore::Put32(q, 0);
    cat.Add(q);
  }
  cat.Write(folder + "/cat");
  // The note: long enough for a chain of three clusters, with a picture.
  std::u16string body;
  // The sentence has 17 characters of two bytes each, so sixty of them make 2040 bytes. That is
  // far more than one cluster holds, and reading the note back means following the chain.
  for (int i = 0; i < 60; ++i) body += u"Свёкла, морковь. ";
  const std::u16string html = u"<html><head><title>Борщ</title></head><body>" + body + u"<img src=\"0.gif\"></body></html>";
  // The length is given because the data contains zero bytes; without it the string would end
  // after the seventh byte.
  const std::string picture("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  WindowsStore notes;
  {
    std::string p;
    WindowsStore::Put32(p, 1);
    p += WindowsStore::Wide(u"Борщ") + WindowsStore::Wide(html);
    WindowsStore::Put32(p, 0);  // no texts with numbers
    WindowsStore::Put32(p, 1);  // one file
    p += WindowsStore::Wide(u"0.gif") + WindowsStore::Block(picture);
    WindowsStore::Put32(p, 0);  // no attachments
    notes.Add(p);
  }
  notes.Write(folder + "/notes");
  // More than two full clusters in the file shows that the note really is chained. If the text
  // were ever shortened, this would fail before the rest passed without testing a chain.
  ASSERT_GT(fs::file_size(folder + "/notes/fs"), 682u * 2);
  // book.cini as the Windows program writes it: the ANSI code page (Windows-1251), CR LF, no
  // final line break. "Мои заметки" and "Описание".
  const std::string caption1251 = "\xCC\xEE\xE8 \xE7\xE0\xEC\xE5\xF2\xEA\xE8";
  const std::string description1251 = "\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5";
  WriteAll(folder + "/book.cini", "CAPTION\r\n" + caption1251 + "\r\nINDEX\r\n0\r\nDESCRIPTION\r\n" +
                                      description1251 + "+CRN758465CRN+2");
  SetKey("CURRENT_BOOK", name);
  Start();
  ASSERT_NE(CurrentDB, nullptr);
  // Damaged records are listed and do not stop the opening, so this has to be asked for
  // explicitly. Their description goes into the failure message, which helps when a hand-made
  // header is wrong.
  EXPECT_TRUE(CurrentDB->DamagedRecords().empty()) << CurrentDB->DamagedRecordsText();
  // The file holds one byte for each letter in Windows-1251, while the forms work with UTF-8, so a
  // match here shows that the text was converted on reading.
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), "Мои заметки");
  EXPECT_EQ(FormScrivalon->Books1->Items(0)->Caption(), "Мои заметки");
  EXPECT_TRUE(FormScrivalon->Books1->Items(0)->Checked());
  EXPECT_NE(FormSecond->LabelNameBook->Hint().find("Описание\r\n2"), std::string::npos);
  ASSERT_EQ(CategoryList->Count(), 2u);
  EXPECT_EQ(CategoryList->At(0).caption.ToStdString(), u"Рецепты");
  EXPECT_EQ(CategoryList->At(0).colour, 0x0080C0FFu);
  ASSERT_EQ(FormSecond->TabImages.size(), 2u);
  EXPECT_EQ(FormSecond->TabImages[0]->Tag(), 1);
  EXPECT_EQ(FormSecond->TabImages[0]->Hint(), "Что готовить");
  // A tab the height of its caption's width (7 characters of 6 pixels) and 13 more.
  EXPECT_EQ(FormSecond->TabImages[0]->Picture()->Height(), 7 * 6 + 13);
  CurrentDB->SelectCategory(1);
  ASSERT_EQ(RecordList->Count(), 1u);
  const RecordedNote& note = RecordList->At(0);
  EXPECT_EQ(note.title.ToStdString(), u"Борщ");
  // The string is built with its length, so the whole text is compared and not just the part
  // before a possible zero character.
  EXPECT_EQ(std::u16string(note.text.c_str(), note.text.Length()), html);
  EXPECT_EQ(note.created, 1262304000u);
  ASSERT_EQ(note.files.size(), 1u);
  EXPECT_EQ(note.files[0].first.ToStdString(), u"0.gif");
  // The size is asserted first, since memcmp reads picture.size() bytes and must not run past a
  // shorter file.
  ASSERT_EQ(note.files[0].second.Count(), picture.size());
  EXPECT_EQ(std::memcmp(note.files[0].second.Data(), picture.data(), picture.size()), 0);
  // Editing the book through the manager keeps its notes and reads back.
  WithManager([&](TFormManagerBook& m) {
    driver_->AnswerModal([](TForm& f) {
      auto* d = dynamic_cast<TFormEditBook*>(&f);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->EditNameBook->Text(), "Мои заметки");
      // Saving with nothing changed still writes book.cini again. The caption must read back the
      // same afterwards, and the notes, which lie in other files, must not be touched.
      d->SpeedButton1->UserClick();
    });
    driver_->Click(m.BitBtnEdit);
  });
  EXPECT_EQ(SIniFileClass(folder + "/book.cini").GetString("CAPTION"), "Мои заметки");
  EXPECT_TRUE(FormScrivalon->Books1->Items(0)->Checked());
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(RecordList->Count(), 1u);
}

// ---- the dialog frame and the teaching hint ------------------------------------------------------

TEST_F(BooksFixture, DialogsMoveByTheLeftButtonOnlyAndEscCancelsWithoutStoring) {
  std::string a = MakeBook("Alpha");
  std::string b = MakeBook("Beta");
  SetKey("CURRENT_BOOK", a);
  Start();
  const int ia = a < b ? 0 : 1;
  const std::string before = ReadAll(dir_ + "data/" + a + "/book.cini");
  WithManager([&](TFormManagerBook& m) {
    // The background comes from the main window's hidden picture.
    EXPECT_EQ(m.Background->Picture()->Width(), FormScrivalon->ImageTemp->Picture()->Width());
    EXPECT_TRUE(m.TransparentColor());
    EXPECT_EQ(m.TransparentColorValue(), clGreen);
    // The log covers the whole run, so the number of moves up to now is the starting point. The
    // right and middle buttons must add none, and the left button on a label exactly one.
    const size_t moves = driver_->Log("systemmove").size();
    driver_->MouseDown(m.Background, mbRight, 10, 10);
    driver_->MouseDown(m.Background, mbMiddle, 10, 10);
    EXPECT_EQ(driver_->Log("systemmove").size(), moves);
    driver_->MouseDown(m.Label3, mbLeft, 2, 2);
    EXPECT_EQ(driver_->Log("systemmove").size(), moves + 1);

    // The 50 ms selection timer: a row under the pressed left button is selected.
    const int other = 1 - ia;
    // The timer looks at the cursor position and the state of the left button, not at mouse
    // messages, so both are set before the clock advances by 50 ms. The button is released
    // afterwards, or later ticks would go on selecting.
    driver_->SetCursor(m.ListBox1->ClientToScreen(TPoint(5, other * m.ListBox1->ItemHeight() + 3)));
    driver_->SetKeyDown(VK_LBUTTON, true);
    driver_->Advance(50);
    driver_->SetKeyDown(VK_LBUTTON, false);
    EXPECT_EQ(m.ListBox1->ItemIndex(), other);
    // A row selected by the timer must update Delete just as a click does: enabled on the other
    // book and disabled on the open one.
    EXPECT_TRUE(m.BitBtnDelete->Enabled());
    driver_->SetCursor(m.ListBox1->ClientToScreen(TPoint(5, ia * m.ListBox1->ItemHeight() + 3)));
    driver_->SetKeyDown(VK_LBUTTON, true);
    driver_->Advance(50);
    driver_->SetKeyDown(VK_LBUTTON, false);
    EXPECT_EQ(m.ListBox1->ItemIndex(), ia);
    EXPECT_FALSE(m.BitBtnDelete->Enabled());

    // Esc in the edit dialog's boxes closes it without storing; Enter does nothing.
    for (bool inMemo : {false, true}) {
      driver_->AnswerModal([inMemo](TForm& f) {
        auto* d = dynamic_cast<TFormEditBook*>(&f);
        ASSERT_NE(d, nullptr);
        // The caption is changed before Esc, so a dialog that stored it would alter book.cini. The
        // comparison of the file's bytes at the end depends on this.
        d->EditNameBook->UserSetText("Changed");
        TWinControl* box = inMemo ? static_cast<TWinControl*>(d->MemoDescription) : d->EditNameBook;
        d->EditNameBook->UserKeyDown(VK_RETURN, 0);
        // mrNone means that the dialog is still open: Enter neither saves nor cancels, and only
        // the Esc that follows ends it.
        EXPECT_EQ(d->ModalResult(), mrNone);
        box->UserKeyDown(VK_ESCAPE, 0);
      });
      driver_->Click(m.BitBtnEdit);
    }
    // The same in the new-book dialog: nothing is made.
    driver_->AnswerModal([](TForm& f) {
      auto* d = dynamic_cast<TFormNew*>(&f);
      ASSERT_NE(d, nullptr);
      d->EditNameBook->UserSetText("Never made");
      d->MemoDescription->UserKeyDown(VK_ESCAPE, 0);
    });
    driver_->Click(m.BitBtnNew);
    EXPECT_EQ(m.ListBox1->Items()->Count(), 2);
  });
  EXPECT_EQ(ReadAll(dir_ + "data/" + a + "/book.cini"), before);
  EXPECT_EQ(DataFolders().size(), 2u);
}

TEST_F(BooksFixture, TeachingHintKeepsItsDesignedTitleWithoutOneAndItsBoxSwitchesTeaching) {
  std::string a = MakeBook("Alpha");
  SetKey("CURRENT_BOOK", a);
  Start();
  FormScrivalon->teaching->SetChecked(true);
  driver_->AnswerModal([](TForm& f) {
    auto* hint = dynamic_cast<TFormPrompting*>(&f);
    ASSERT_NE(hint, nullptr);
    // ShowPrompting is called with a null title here, so the label has to keep the text from the
    // form's design. The second call passes a real title, which replaces it.
    EXPECT_EQ(hint->LabelLamp->Caption(), TFormPrompting::DesignedTitle);
    EXPECT_EQ(hint->RichEditHelp->Text(), "Some <b>text</b>");
    EXPECT_TRUE(hint->RichEditHelp->ReadOnly());
    EXPECT_FALSE(hint->CheckBox1->Checked());
    EXPECT_EQ(hint->Label1->Caption(), FormHelpStr);
    EXPECT_EQ(hint->SpeedButton1->Caption(), FormHelpExitStr);
    hint->CheckBox1->UserToggle();
    hint->CheckBox1->UserToggle();  // unticked again: teaching on again
    // The third toggle leaves the box ticked, so teaching ends up switched off. The pair before it
    // shows that ticking and unticking cancel each other out.
    hint->CheckBox1->UserToggle();
    hint->SpeedButton2->UserClick();
  });
  ShowPrompting("Some <b>text</b>", nullptr);
  EXPECT_FALSE(FormScrivalon->teaching->Checked());
  // A new hint starts with its box unticked.
  driver_->AnswerModal([](TForm& f) {
    auto* hint = dynamic_cast<TFormPrompting*>(&f);
    ASSERT_NE(hint, nullptr);
    // The earlier hint was closed with its box ticked and teaching is still off, yet the new one
    // must start unticked: the box does not mirror the setting.
    EXPECT_FALSE(hint->CheckBox1->Checked());
    EXPECT_EQ(hint->LabelLamp->Caption(), "Title");
    hint->Close();
  });
  ShowPrompting(std::string("Text"), std::string("Title"));
}
