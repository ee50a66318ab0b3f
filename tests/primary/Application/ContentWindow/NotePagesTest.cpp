// Headless tests of the content window's note pages: the list page of a category (order,
// items, icons, the empty page), the tab handler reloading only another category, sorted lists
// and search results redrawn as they stand, each link command (delete with its question, move
// and rename through their dialogs, opening a note with its page and pictures in temp/ and its
// history entry), the navigation filter, the edit-mode icon and the category link, the notice
// about damaged notes, and the key and mouse filters of the browser and the editor. Each test
// runs the program on a temporary program folder with one book made on disk.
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
#include "platform/ui/Windowing.h"
#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Dialogs/FormChangeMessage.h"
#include "primary/Application/Dialogs/FormFindText.h"
#include "primary/Application/Dialogs/FormMove.h"
#include "primary/Application/Dialogs/FormNewRecord.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/Application/ProgramEntry.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/primary/Application/BookContent.h"
#include "tests/primary/Application/ProgramFixture.h"
#include "tests/primary/Application/TestFiles.h"

namespace fs = std::filesystem;
using scrivtest::ReadAll;
using scrivtest::WriteAll;

namespace {

std::string Ctime(uint32_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  return std::ctime(&t);
}

using scrivtest::AddCategory;
using scrivtest::AddNote;
using scrivtest::PageOf;

class NotePagesTest : public scrivtest::ProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeUsualProgramFolder("/tmp/scriv-notepages-XXXXXX"));

    // Work: Beta, Gamma, Alpha (in that order); Home: H<1 with its pictures; Empty; a
    // category whose caption holds markup, with Zed.
    std::string folder;
    ASSERT_TRUE(BookFolders::CreateBook("Alpha", 0, "", folder));
    book_ = folder;
    {
      DBScriv db(StringXP<char>(book_.c_str()));
      work_ = AddCategory(db, "Work", "Daily work");
      home_ = AddCategory(db, "Home", "");
      empty_ = AddCategory(db, "Empty", "");
      odd_ = AddCategory(db, "R&D <b>\"x\"</b>", "");
      beta_ = AddNote(db, work_, {"Beta", PageOf("Beta", "<p>b</p>"), {}});
      gamma_ = AddNote(db, work_, {"Gamma", PageOf("Gamma", "<p>g</p>"), {}});
      alpha_ = AddNote(db, work_, {"Alpha", PageOf("Alpha", "<p>a</p>"), {}});
      h1_ = AddNote(db, home_,
                    {"H&lt;1", PageOf("H&lt;1", "<p>home</p><img src=\"a.gif\"><img src=\"b.png\">"),
                     {{"a.gif", "GIF-A"},
                      {"b.png", std::string("P\0N\xFFG", 5)},
                      {"../evil.txt", "no"},
                      {"sub/x.gif", "no"},
                      {"..", "no"},
                      {"c:d.gif", "no"}}});
      zed_ = AddNote(db, odd_, {"Zed", PageOf("Zed", "<p>z</p>"), {}});
    }
    CategoryList = nullptr;
    RecordList = nullptr;
    SetKey("CURRENT_BOOK", BookFolders::LastComponent(book_));
    BeforeStart();

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(CurrentDB, nullptr);
    main_ = FormScrivalon;
    second_ = FormSecond;
    browser_ = second_->CppWebBrowser;
    main_->teaching->SetChecked(false);
    main_->ListHintPending = 0;
    main_->NoteHintPending = 0;
    ClearHistory();
    driver_->Pump();
    ASSERT_EQ(second_->TabImages.size(), 4u);
  }

  void TearDown() override {
    ClearHistory();
    ProgramFixture::TearDown();
  }

  virtual void BeforeStart() {}

  static void ClearHistory() {
    NavigationHistory.Add(CurrentPosition);
    NavigationHistory.Truncate(false);
    RecordHistory = 1;
  }


  TImage* Tab(uint32_t category) {
    for (TImage* t : second_->TabImages)
      if (static_cast<uint32_t>(t->Tag()) == category) return t;
    ADD_FAILURE() << "no tab " << category;
    return nullptr;
  }

  // A user's click on the category's tab; the navigations delivered.
  void ClickTab(uint32_t category, TMouseButton button = mbLeft) {
    driver_->MouseDown(Tab(category), button, 5, 7);
    driver_->MouseUp(Tab(category), button, 5, 7);
    driver_->Pump();
  }

  void Refresh() {
    DialogSupport::RefreshNoteList();
    driver_->Pump();
  }

  // A link of the page on show followed.
  void Follow(const std::string& target) {
    driver_->FollowLink(browser_, target);
    driver_->Pump();
  }

  std::string PagePath() const { return dir_ + "temp/temp.htm"; }
  std::string Page() { return WideToAnsi(ReadWideFile(PagePath())); }

  // Titles linked in the list page, top to bottom.
  std::vector<std::string> ListedTitles() {
    const std::string page = Page();
    std::vector<std::string> titles;
    const std::string marker = "&nbsp&nbsp<a title=\"";
    for (size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
      const size_t start = page.find("\">", page.find("\" href=\"", at)) + 2;
      titles.push_back(page.substr(start, page.find("</a>", start) - start));
    }
    return titles;
  }

  size_t LoadsOfPage() {
    size_t n = 0;
    for (const std::string& l : driver_->Loads(browser_))
      if (l.compare(0, PagePath().size(), PagePath()) == 0) ++n;
    return n;
  }

  bool Stored(uint32_t id, RecordedNote* out = nullptr) {
    RecordedNote n;
    bool found = false;
    try {
      found = CurrentDB->NotesStore().GetById(id, n);
    } catch (const char*) {
      found = false;  // no such object
    }
    if (found && out) out->CopyFrom(n);
    return found;
  }

  std::vector<uint32_t> CategoryNoteIds(uint32_t category) {
    for (uint32_t i = 0; i < CategoryList->Count(); ++i)
      if (CategoryList->At(i).id == category) return CategoryList->At(i).noteIds;
    return {};
  }

  int32_t IndexOf(uint32_t note) { return static_cast<int32_t>(RecordList->FindIndex(note)); }

  std::string book_;
  uint32_t work_ = 0, home_ = 0, empty_ = 0, odd_ = 0;
  uint32_t beta_ = 0, gamma_ = 0, alpha_ = 0, h1_ = 0, zed_ = 0;
  TFormScrivalon* main_ = nullptr;
  TFormSecond* second_ = nullptr;
  TCppWebBrowser* browser_ = nullptr;
};

// ---- the list page -------------------------------------------------------------------------------

TEST_F(NotePagesTest, TabClickShowsTheCategoryNewestFirstInAUtf16Page) {
  const size_t loadsBefore = LoadsOfPage();
  ClickTab(work_);
  EXPECT_EQ(CurrentDB->CurrentCategory(), work_);
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Alpha", "Gamma", "Beta"}));

  // The page: UTF-16LE with its byte-order mark, shown from temp/ (the navigation passed).
  const std::string raw = ReadAll(PagePath());
  ASSERT_GE(raw.size(), 2u);
  EXPECT_EQ(raw.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(LoadsOfPage(), loadsBefore + 1);
  EXPECT_EQ(driver_->Navigations(browser_).back(), PagePath());

  // The item of Beta (index 0) as it stands in the page, piece by piece.
  const RecordedNote& beta = RecordList->At(0);
  ASSERT_EQ(beta.id, beta_);
  const std::string W = std::string(31, '\t') + "   ";
  std::string modified = Ctime(beta.modified);
  modified.pop_back();
  const std::string item =
      "<br>&nbsp&nbsp&nbsp&nbsp&nbsp<a href=\"@d0\"><img id=ximg0 " + W +
      "align=middle src=\"../html/prem.gif\" alt=\"" + SecondRemoveMessageStr + "\" " + W +
      "onMouseOver=\"ximg0.src='../html/rem.gif';\" onMouseOut=\"ximg0" + W +
      ".src='../html/prem.gif';\" border=\"0\"></a>"
      "&nbsp<a href=\"@m0\"><img id=mimg0 " + W + "align=middle src=\"../html/pmove.gif\" alt=\"" +
      SecondMoveMessageStr + "\" " + W + "onMouseOver=\"mimg0.src='../html/move.gif';\" onMouseOut=\"mimg0" + W +
      ".src='../html/pmove.gif';\" border=\"0\"></a>"
      "&nbsp<a href=\"@r0\"><img onMouseOver=\"yimg0.src='../html/edit.gif';\" " + W +
      "onMouseOut=\"yimg0.src='../html/pedit.gif';\" id=yimg0 align=middle alt=\"" + SecondRenameMessageStr +
      "\"" + W + "src=\"../html/pedit.gif\" border=\"0\"></a>"
      "&nbsp&nbsp<a title=\"" + SecondMessageCreatedStr + " " + Ctime(beta.created) + SecondMessageChangeStr +
      " " + modified + "\" href=\"0\">Beta</a>";
  EXPECT_EQ(TFormSecond::NoteListItem(0, false), item);
  const std::string page = Page();
  EXPECT_NE(page.find(item), std::string::npos);
  // Items follow the tag, newest first, and the template around them stays.
  EXPECT_LT(page.find("<!--%List%-->"), page.find("href=\"2\">Alpha"));
  EXPECT_LT(page.find("href=\"2\">Alpha"), page.find("href=\"1\">Gamma"));
  EXPECT_NE(page.find("</body>"), std::string::npos);
  // Every icon the items name is shipped.
  for (const char* icon : {"prem.gif", "rem.gif", "pmove.gif", "move.gif", "pedit.gif", "edit.gif"}) {
    EXPECT_NE(page.find(std::string("../html/") + icon), std::string::npos) << icon;
    EXPECT_TRUE(fs::exists(dir_ + "html/" + icon)) << icon;
  }

  // The window and the main window's commands for a list.
  EXPECT_EQ(second_->ContentState, 1);
  EXPECT_TRUE(second_->CppWebBrowser->Visible());
  EXPECT_FALSE(second_->DHTMLEdit1->Visible());
  EXPECT_TRUE(second_->Panel5->Visible());
  EXPECT_EQ(second_->Label1->Caption(), "Work");
  EXPECT_FALSE(second_->Label2->Visible());
  EXPECT_FALSE(second_->Image6->Visible());
  EXPECT_TRUE(main_->NSort->Enabled());
  EXPECT_TRUE(main_->NewRecord->Enabled());
  EXPECT_TRUE(main_->ToolButton28->Enabled());
  EXPECT_FALSE(main_->EditRecord1->Enabled());
  for (TMenuItem* m : {main_->PageSetup1, main_->Print1, main_->Prewu1, main_->SenttoMail1, main_->MessageToHtml1,
                       main_->Copy1, main_->SelectAll1, main_->Find1})
    EXPECT_FALSE(m->Enabled()) << m->Name();
  for (size_t i = 0; i < second_->TabImages.size(); ++i)
    EXPECT_EQ(second_->TabPanels[i]->Left(),
              static_cast<uint32_t>(second_->TabImages[i]->Tag()) == work_ ? TFormSecond::kTabOut
                                                                           : TFormSecond::kTabIn);
}

TEST_F(NotePagesTest, EmptyCategoryShowsTheNoNotesPageAndAnyButtonSelects) {
  ClickTab(empty_, mbRight);
  EXPECT_EQ(CurrentDB->CurrentCategory(), empty_);
  const std::string page = Page();
  EXPECT_NE(page.find(NotRecordsStr), std::string::npos);
  EXPECT_EQ(page.find("<!--%NotRecords%-->"), std::string::npos);
  EXPECT_TRUE(ListedTitles().empty());
  EXPECT_EQ(second_->Label1->Caption(), "Empty");
  EXPECT_EQ(second_->ContentState, 1);
}

TEST_F(NotePagesTest, TeachingHintsOnUserClicksOnlyNeverOnARedraw) {
  main_->teaching->SetChecked(true);
  main_->ListHintPending = 1;
  std::vector<std::string> hints;
  auto answer = [&hints] {
    return [&hints](TForm& f) {
      auto* hint = dynamic_cast<TFormPrompting*>(&f);
      ASSERT_NE(hint, nullptr);
      hints.push_back(hint->RichEditHelp->Text());
      f.Close();
    };
  };
  driver_->AnswerModal(answer());
  ClickTab(work_);
  ClickTab(work_);  // the list hint only once a run
  driver_->AnswerModal(answer());
  ClickTab(empty_);
  driver_->AnswerModal(answer());
  ClickTab(empty_);  // the empty-list hint every time
  Refresh();         // but not on a redraw
  EXPECT_EQ(hints, (std::vector<std::string>{DListMessageStr, DListNoMessageStr, DListNoMessageStr}));
  EXPECT_EQ(main_->ListHintPending, 0);
}

TEST_F(NotePagesTest, TabReloadsOnlyAnotherCategorySoSortedListsStay) {
  ClickTab(work_);
  driver_->Click(main_->SortName);
  driver_->Pump();
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
  EXPECT_TRUE(main_->SortName->Checked());

  // The tab of the listed category: drawn again as it stands, still sorted.
  ClickTab(work_);
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
  Refresh();
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));

  // Another category and back: loaded in the stored order, creation order checked.
  ClickTab(home_);
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"H&lt;1"}));
  ClickTab(work_);
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Alpha", "Gamma", "Beta"}));
  EXPECT_TRUE(main_->TimeCreate->Checked());
}

TEST_F(NotePagesTest, SearchResultsAreRedrawnAsTheyStandWithTheirCategoriesShownAsText) {
  ClickTab(work_);
  SearchNote all;
  CurrentDB->FindNotes(all);
  CurrentDB->SetCurrentCategory(0);
  second_->ListShowsCategories = 1;
  Refresh();
  EXPECT_TRUE(driver_->TakeExceptions().empty());
  EXPECT_EQ(RecordList->Count(), 5u);
  EXPECT_EQ(CurrentDB->CurrentCategory(), 0u);
  EXPECT_EQ(second_->Label1->Caption(), TextSearchResulStr);
  EXPECT_FALSE(main_->NewRecord->Enabled());
  for (TPanel* p : second_->TabPanels) EXPECT_EQ(p->Left(), TFormSecond::kTabIn);
  const std::string page = Page();
  EXPECT_NE(page.find(">Beta</a> (<b>Work</b>)"), std::string::npos);
  // A caption with markup is text in the page.
  EXPECT_NE(page.find(">Zed</a> (<b>R&amp;D &lt;b&gt;&quot;x&quot;&lt;/b&gt;</b>)"), std::string::npos) << page;

  // Sorting the results redraws them with their categories.
  driver_->Click(main_->SortName);
  driver_->Pump();
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Zed", "H&lt;1", "Gamma", "Beta", "Alpha"}));
  EXPECT_EQ(RecordList->Count(), 5u);
  EXPECT_NE(Page().find("(<b>Home</b>)"), std::string::npos);

  // A tab leaves the results.
  ClickTab(home_);
  EXPECT_EQ(second_->ListShowsCategories, 0);
  EXPECT_EQ(Page().find("(<b>"), std::string::npos);
}

TEST_F(NotePagesTest, RedrawWithoutAnyListIsHarmless) {
  // Before any tab: no category is current and nothing is listed.
  ASSERT_EQ(CurrentDB->CurrentCategory(), 0u);
  Refresh();
  EXPECT_TRUE(driver_->TakeExceptions().empty());
  EXPECT_NE(Page().find(NotRecordsStr), std::string::npos);
  EXPECT_EQ(second_->Label1->Caption(), TextSearchResulStr);
}

TEST_F(NotePagesTest, TabClickInEditModeAsksFirstAndCancelChangesNothing) {
  ClickTab(work_);
  Follow(dir_ + "temp/" + std::to_string(IndexOf(gamma_)));
  driver_->Click(second_->Image6);
  driver_->Pump();
  ASSERT_TRUE(main_->EditRecord1->Checked());
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>typed</p>");

  driver_->AnswerBox(IDCANCEL, DFileChangedlStr);
  ClickTab(home_);
  EXPECT_EQ(CurrentDB->CurrentCategory(), work_);
  EXPECT_TRUE(main_->EditRecord1->Checked());
  EXPECT_EQ(second_->Image6->Tag(), 1);
  EXPECT_TRUE(second_->DHTMLEdit1->Visible());
  EXPECT_EQ(second_->ContentState, 2);

  driver_->AnswerBox(IDYES, DFileChangedlStr);
  ClickTab(home_);
  EXPECT_EQ(CurrentDB->CurrentCategory(), home_);
  EXPECT_FALSE(main_->EditRecord1->Checked());
  EXPECT_EQ(second_->Image6->Tag(), 0);
  EXPECT_FALSE(main_->Save1->Enabled());
  EXPECT_FALSE(second_->DHTMLEdit1->Visible());
  RecordedNote stored;
  ASSERT_TRUE(Stored(gamma_, &stored));
  EXPECT_NE(WideToAnsi(stored.text.ToStdString()).find("typed"), std::string::npos);
}

// ---- link commands -------------------------------------------------------------------------------

TEST_F(NotePagesTest, DeleteAsksWithTheTitleAndOkRemovesTheNote) {
  ClickTab(work_);
  const int32_t index = IndexOf(gamma_);
  driver_->AnswerBox(IDCANCEL, DDelMessageStr + "Gamma");
  Follow(dir_ + "temp/@d" + std::to_string(index));
  ASSERT_FALSE(driver_->Boxes().empty());
  EXPECT_EQ(driver_->Boxes().back().Caption, NDelMessageStr);
  EXPECT_EQ(driver_->Boxes().back().Flags, MB_OKCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(driver_->Boxes().back().Text, DDelMessageStr + "Gamma");
  EXPECT_TRUE(Stored(gamma_));
  EXPECT_EQ(RecordList->Count(), 3u);

  driver_->AnswerBox(IDOK);
  Follow(dir_ + "temp/@d" + std::to_string(index));
  EXPECT_FALSE(Stored(gamma_));
  EXPECT_EQ(RecordList->Count(), 2u);
  EXPECT_EQ(CategoryNoteIds(work_), (std::vector<uint32_t>{beta_, alpha_}));
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(second_->ContentState, 1);
}

TEST_F(NotePagesTest, MoveOpensItsDialogOnTheNoteAndTheListIsRedrawn) {
  ClickTab(work_);
  const int32_t index = IndexOf(gamma_);
  driver_->AnswerModal([this](TForm& f) {
    auto* d = dynamic_cast<TFormMove*>(&f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->LabelName->Caption(), "Gamma");
    EXPECT_EQ(d->NoteId, gamma_);
    ASSERT_EQ(d->ComboBoxCategory->Items()->Count(), 4);
    EXPECT_EQ(d->ComboBoxCategory->ItemIndex(), 0);
    d->ComboBoxCategory->SetItemIndex(1);  // Home
    driver_->Click(d->SpeedButton1);
  });
  Follow(dir_ + "temp/@m" + std::to_string(index));
  EXPECT_EQ(CategoryNoteIds(home_), (std::vector<uint32_t>{h1_, gamma_}));
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(second_->ContentState, 1);
}

TEST_F(NotePagesTest, RenameOpensItsDialogOnTheNoteAndTheListIsRedrawn) {
  ClickTab(work_);
  driver_->AnswerModal([this](TForm& f) {
    auto* d = dynamic_cast<TFormChangeMessage*>(&f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->EditName->Text(), "Alpha");
    EXPECT_EQ(d->Note.id, alpha_);
    d->EditName->SetText("Alpha <2>");
    driver_->Click(d->SpeedButton1);
  });
  Follow(dir_ + "temp/@r" + std::to_string(IndexOf(alpha_)));
  RecordedNote stored;
  ASSERT_TRUE(Stored(alpha_, &stored));
  EXPECT_EQ(WideToAnsi(stored.title.ToStdString()), "Alpha &lt;2&gt;");
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Alpha &lt;2&gt;", "Gamma", "Beta"}));

  // Cancel redraws too and changes nothing.
  driver_->AnswerModal([this](TForm& f) {
    auto* d = dynamic_cast<TFormChangeMessage*>(&f);
    ASSERT_NE(d, nullptr);
    driver_->Click(d->SpeedButton2);
  });
  const size_t loads = LoadsOfPage();
  Follow(dir_ + "temp/@r0");
  EXPECT_EQ(LoadsOfPage(), loads + 1);
}

TEST_F(NotePagesTest, OpeningANoteWritesItsPageAndPicturesIntoAnEmptiedTempAndRecordsIt) {
  ClickTab(home_);
  // Left-overs of earlier pages, also in a sub-folder.
  fs::create_directories(dir_ + "temp/sub");
  WriteAll(dir_ + "temp/stale.gif", "old");
  WriteAll(dir_ + "temp/sub/old.gif", "old");

  Follow(dir_ + "temp/0");
  EXPECT_FALSE(fs::exists(dir_ + "temp/stale.gif"));
  EXPECT_FALSE(fs::exists(dir_ + "temp/sub/old.gif"));
  EXPECT_TRUE(fs::is_directory(dir_ + "temp/sub"));

  // The page as stored, UTF-16LE after its byte-order mark.
  const std::string html = PageOf("H&lt;1", "<p>home</p><img src=\"a.gif\"><img src=\"b.png\">");
  std::string expected = "\xFF\xFE";
  for (char c : html) {
    expected += c;
    expected += '\0';
  }
  EXPECT_EQ(ReadAll(PagePath()), expected);
  // The pictures raw beside it; names that are not plain file names are not written.
  EXPECT_EQ(ReadAll(dir_ + "temp/a.gif"), "GIF-A");
  EXPECT_EQ(ReadAll(dir_ + "temp/b.png"), std::string("P\0N\xFFG", 5));
  EXPECT_FALSE(fs::exists(dir_ + "evil.txt"));
  EXPECT_FALSE(fs::exists(dir_ + "temp/sub/x.gif"));
  EXPECT_FALSE(fs::exists(dir_ + "temp/c:d.gif"));
  std::vector<std::string> inTemp;
  for (const auto& e : fs::directory_iterator(dir_ + "temp")) inTemp.push_back(e.path().filename().string());
  std::sort(inTemp.begin(), inTemp.end());
  EXPECT_EQ(inTemp, (std::vector<std::string>{"a.gif", "b.png", "sub", "temp.htm"}));

  // Shown: the navigation passed, the header and the commands of a note.
  EXPECT_EQ(driver_->Loads(browser_).back(), PagePath());
  EXPECT_EQ(second_->ContentState, 2);
  EXPECT_EQ(second_->ShownNoteIndex, 0);
  EXPECT_EQ(second_->Label1->Caption(), "H<1");
  EXPECT_EQ(second_->Label2->Caption(), "Home");
  EXPECT_EQ(second_->Label3->Caption(), " (");
  EXPECT_EQ(second_->Label4->Caption(), ")");
  for (TControl* c : {static_cast<TControl*>(second_->Label1), static_cast<TControl*>(second_->Label2),
                      static_cast<TControl*>(second_->Label3), static_cast<TControl*>(second_->Label4),
                      static_cast<TControl*>(second_->Image6), static_cast<TControl*>(second_->Panel5)})
    EXPECT_TRUE(c->Visible()) << c->Name();
  EXPECT_EQ(second_->Label2->Left(), second_->Label3->Left() + second_->Label3->Width());
  EXPECT_TRUE(main_->EditRecord1->Enabled());
  EXPECT_FALSE(main_->NSort->Enabled());
  for (TMenuItem* m : {main_->PageSetup1, main_->Print1, main_->Prewu1, main_->SenttoMail1, main_->MessageToHtml1,
                       main_->Copy1, main_->SelectAll1})
    EXPECT_TRUE(m->Enabled()) << m->Name();

  // One history entry, its title as stored.
  ASSERT_EQ(NavigationHistory.Count(), 1u);
  const JustObject* entry = dynamic_cast<const JustObject*>(NavigationHistory.At(0));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kind, HistoryKindNote);
  EXPECT_EQ(entry->noteId, h1_);
  EXPECT_EQ(entry->categoryId, home_);
  EXPECT_EQ(entry->bookFolder, book_);
  EXPECT_EQ(entry->title.ToStdString(), PassageToMessageStr + " H&lt;1");
  EXPECT_FALSE(main_->Back1->Enabled());
  EXPECT_EQ(main_->ToolButtonBack->Hint(), PassageNotStr);

  // A second note: a second entry, Back enabled with the first one's title.
  ClickTab(work_);
  Follow(dir_ + "temp/" + std::to_string(IndexOf(beta_)));
  EXPECT_EQ(NavigationHistory.Count(), 2u);
  EXPECT_TRUE(main_->Back1->Enabled());
  EXPECT_EQ(main_->ToolButtonBack->Hint(), PassageToMessageStr + " H&lt;1");
  EXPECT_FALSE(fs::exists(dir_ + "temp/a.gif"));
  EXPECT_EQ(second_->Label1->Caption(), "Beta");
  EXPECT_EQ(second_->Label2->Caption(), "Work");
  EXPECT_EQ(second_->Label2->Hint(), "Daily work");
}

TEST_F(NotePagesTest, NoteViewHintOnceAndNeverWhileTheHistoryIsNotRecorded) {
  main_->teaching->SetChecked(true);
  main_->NoteHintPending = 1;
  ClickTab(work_);
  // A step of Back or Next: no hint, no entry.
  RecordHistory = 0;
  second_->ShowNote(0);
  driver_->Pump();
  RecordHistory = 1;
  EXPECT_EQ(NavigationHistory.Count(), 0u);
  EXPECT_EQ(main_->NoteHintPending, 1);

  std::vector<std::string> hints;
  driver_->AnswerModal([&hints](TForm& f) {
    auto* hint = dynamic_cast<TFormPrompting*>(&f);
    ASSERT_NE(hint, nullptr);
    hints.push_back(hint->RichEditHelp->Text());
    f.Close();
  });
  Follow(dir_ + "temp/1");
  Follow(dir_ + "temp/2");
  EXPECT_EQ(hints, std::vector<std::string>{DViewMessageStr});
  EXPECT_EQ(NavigationHistory.Count(), 2u);
}

TEST_F(NotePagesTest, APictureThatCannotBeWrittenIsLoggedAndStopsTheView) {
  ClickTab(home_);
  fs::create_directories(dir_ + "temp/a.gif");  // a folder where the picture must go
  const size_t entries = NavigationHistory.Count();
  Follow(dir_ + "temp/0");
  const std::vector<std::string> shown = driver_->TakeExceptions();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("File input-output error occurred"), std::string::npos);
  const std::string log = ReadAll(dir_ + "errorlog.txt");
  EXPECT_NE(log.find("secondary/VectorXP/VectorXP line 456: " + dir_ + "temp/a.gif"), std::string::npos) << log;
  EXPECT_NE(log.find("secondary/VectorXP/VectorXP line 458: File input-output error occurred"), std::string::npos);
  // The header and the history are as they were.
  EXPECT_EQ(NavigationHistory.Count(), entries);
  EXPECT_EQ(second_->ContentState, 1);
  EXPECT_EQ(second_->Label1->Caption(), "Home");
}

// ---- the navigation filter -----------------------------------------------------------------------

TEST_F(NotePagesTest, LinksThatAreNoCommandDoNothingOrGoToTheDesktopWhole) {
  ClickTab(work_);
  const size_t loads = driver_->Loads(browser_).size();
  const size_t boxes = driver_->Boxes().size();
  // Broken or out-of-range commands: cancelled, nothing happens.
  for (const std::string link : {"@d", "@dx", "@d3", "@d99999999999999999999", "@d1@r", "@r-1", "@m1.5", "@r",
                                 "3"}) {
    Follow(dir_ + "temp/" + link);
    EXPECT_EQ(driver_->Boxes().size(), boxes) << link;
    EXPECT_EQ(driver_->Loads(browser_).size(), loads) << link;
    EXPECT_EQ(second_->ContentState, 1) << link;
  }
  EXPECT_TRUE(driver_->ShellOpens().empty());
  EXPECT_TRUE(driver_->TakeExceptions().empty());

  // A web link goes to the desktop; the page stays.
  Follow("https://example.com/page.html");
  EXPECT_EQ(driver_->ShellOpens(), std::vector<std::string>{"https://example.com/page.html"});
  EXPECT_EQ(driver_->Loads(browser_).size(), loads);
  // Another site's page of the same name is not the scratch page.
  Follow("http://example.com/temp/temp.htm");
  EXPECT_EQ(driver_->Loads(browser_).size(), loads);
  EXPECT_EQ(driver_->ShellOpens().size(), 2u);
  // The scratch page with an anchor passes (the browser moves within the page).
  Follow(dir_ + "temp/temp.htm#top");
  EXPECT_EQ(driver_->Loads(browser_).size(), loads + 1);
  EXPECT_EQ(driver_->Loads(browser_).back(), dir_ + "temp/temp.htm#top");

  // The prefix may stand anywhere: "1@d" deletes index 1 (after its question).
  driver_->AnswerBox(IDCANCEL, DDelMessageStr + "Gamma");
  Follow(dir_ + "temp/1@d");

  // An address with any scheme but file is no command, whatever its last segment holds: it
  // reaches the desktop whole and the list stays.
  const size_t opens = driver_->ShellOpens().size();
  const std::vector<std::string> web = {"https://example.org/issues/3", "HTTP://example.org/notes/1",
                                        "https://example.org/a/1@d", "https://example.org/a/@r0",
                                        "https://example.org/a/@m2", "mailto:me@example.org/2"};
  for (const std::string& link : web) {
    Follow(link);
    EXPECT_EQ(driver_->ShellOpens().back(), link);
    EXPECT_EQ(second_->ContentState, 1) << link;
  }
  EXPECT_EQ(driver_->ShellOpens().size(), opens + web.size());
  EXPECT_EQ(driver_->Boxes().size(), boxes + 1);  // only the delete question above
  EXPECT_EQ(driver_->Loads(browser_).size(), loads + 1);

  // A relative link of a note (a file path, also as a file address) ending in a number opens
  // that note of the list.
  Follow("file://" + dir_ + "temp/notes/1");
  EXPECT_EQ(second_->ContentState, 2);
  EXPECT_EQ(second_->ShownNoteIndex, 1);
  Follow(dir_ + "temp/notes/2");
  EXPECT_EQ(second_->ShownNoteIndex, 2);
  EXPECT_EQ(second_->Label1->Caption(), "Alpha");
  EXPECT_EQ(driver_->ShellOpens().size(), opens + web.size());
}

TEST_F(NotePagesTest, OnlyTheFirstNavigationOfAListPagePassesByItself) {
  ClickTab(work_);
  // The list page's own navigation has passed; a link now is a command.
  const size_t loads = driver_->Loads(browser_).size();
  Follow(dir_ + "temp/other.htm");
  EXPECT_EQ(driver_->Loads(browser_).size(), loads);
  // A new list page written: its navigation passes (one), the next link does not.
  Refresh();
  EXPECT_EQ(driver_->Loads(browser_).size(), loads + 1);
  Follow(dir_ + "temp/other.htm");
  EXPECT_EQ(driver_->Loads(browser_).size(), loads + 1);
}

TEST_F(NotePagesTest, AListPageReportedWhileADialogIsOpenLeavesTheDialogActive) {
  ClickTab(work_);
  DialogSupport::RefreshNoteList();  // its navigation is still to be reported
  bool isMove = false;
  bool stillActive = false;
  const size_t loads = LoadsOfPage();
  driver_->AnswerModal([&](TForm& f) {
    isMove = dynamic_cast<TFormMove*>(&f) != nullptr;
    driver_->Pump();
    stillActive = GetActiveWindow() == &f;
    f.Close();
  });
  OpenMoveDialog(0);
  EXPECT_TRUE(isMove);
  EXPECT_TRUE(stillActive);
  EXPECT_GT(LoadsOfPage(), loads);  // the page was shown all the same
}

// ---- header: edit-mode icon and category link -----------------------------------------------------

TEST_F(NotePagesTest, EditIconEntersAndLeavesEditMode) {
  ClickTab(home_);
  Follow(dir_ + "temp/0");
  driver_->Click(second_->Image6);
  driver_->Pump();
  EXPECT_TRUE(main_->EditRecord1->Checked());
  EXPECT_EQ(second_->Image6->Tag(), 1);
  EXPECT_EQ(second_->Image6->Hint(), InEditMessageStr);
  EXPECT_TRUE(second_->DHTMLEdit1->Visible());
  EXPECT_FALSE(second_->CppWebBrowser->Visible());
  EXPECT_TRUE(main_->Save1->Enabled());
  // The editor finds the pictures in temp/.
  EXPECT_NE(WideToAnsi(second_->DHTMLEdit1->DocumentHTML()).find(dir_ + "temp/a.gif"), std::string::npos);

  // Out again with changes: Cancel keeps edit mode, No drops them.
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>more</p>");
  driver_->AnswerBox(IDCANCEL, DFileChangedlStr);
  driver_->Click(second_->Image6);
  EXPECT_TRUE(main_->EditRecord1->Checked());
  EXPECT_EQ(second_->Image6->Tag(), 1);
  driver_->AnswerBox(IDNO, DFileChangedlStr);
  driver_->Click(second_->Image6);
  driver_->Pump();
  EXPECT_FALSE(main_->EditRecord1->Checked());
  EXPECT_EQ(second_->Image6->Tag(), 0);
  EXPECT_EQ(second_->Image6->Hint(), OutEditMessageStr);
  EXPECT_TRUE(second_->CppWebBrowser->Visible());
  EXPECT_FALSE(second_->DHTMLEdit1->Visible());
  EXPECT_FALSE(main_->Save1->Enabled());
}

TEST_F(NotePagesTest, EditIconOnAMissingPageLeavesTheIconInViewMode) {
  ClickTab(home_);
  Follow(dir_ + "temp/0");
  fs::remove(PagePath());
  driver_->Click(second_->Image6);
  EXPECT_EQ(driver_->TakeExceptions().size(), 1u);
  EXPECT_FALSE(main_->EditRecord1->Checked());
  EXPECT_EQ(second_->Image6->Tag(), 0);
  EXPECT_FALSE(second_->DHTMLEdit1->Visible());
}

TEST_F(NotePagesTest, CategoryLinkOfANoteFromSearchResultsShowsTheResultsAgain) {
  SearchNote criteria;
  criteria.titlePhrase = StringXP<char16_t>(u"a");
  CurrentDB->FindNotes(criteria);  // Beta, Gamma, Alpha
  CurrentDB->SetCurrentCategory(0);
  second_->ListShowsCategories = 1;
  Refresh();
  ASSERT_EQ(RecordList->Count(), 3u);
  Follow(dir_ + "temp/1");
  EXPECT_EQ(second_->Label2->Caption(), ReturnResulStr);
  EXPECT_EQ(second_->Label2->Hint(), "");
  driver_->Click(second_->Label2);
  driver_->Pump();
  EXPECT_EQ(second_->ContentState, 1);
  EXPECT_EQ(second_->Label1->Caption(), TextSearchResulStr);
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Alpha", "Gamma", "Beta"}));
  EXPECT_NE(Page().find("(<b>Work</b>)"), std::string::npos);
}

// ---- damaged notes -------------------------------------------------------------------------------

class DamagedNotePagesTest : public NotePagesTest {
 protected:
  void BeforeStart() override {
    // Gamma (note 2, the second cluster of the notes store): its title length runs past the
    // record.
    std::fstream f(book_ + "/notes/fs", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    f.seekp(682 + 16 + 20);
    const char length[4] = {static_cast<char>(0xF0), static_cast<char>(0xFF), static_cast<char>(0xFF), 0x7F};
    f.write(length, 4);
  }
};

TEST_F(DamagedNotePagesTest, ChoosingACategoryWithADamagedNoteTellsTheUser) {
  driver_->AnswerBox(IDOK, "Note 2 can't be read");
  ClickTab(work_);
  ASSERT_FALSE(driver_->Boxes().empty());
  EXPECT_EQ(driver_->Boxes().back().Flags & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Alpha", "Beta"}));
  // A redraw does not tell it again.
  Refresh();
  ClickTab(home_);
  EXPECT_EQ(driver_->Boxes().size(), 1u);
}

// ---- key and mouse filters ------------------------------------------------------------------------

TEST_F(NotePagesTest, BrowserLetsOnlyItsFewShortcutsThrough) {
  ClickTab(work_);
  TCppWebBrowser* b = browser_;
  EXPECT_FALSE(main_->Print1->Enabled());
  EXPECT_FALSE(driver_->PressKey(b, 'P', ssCtrl));
  Follow(dir_ + "temp/0");
  ASSERT_TRUE(main_->Print1->Enabled());
  // These pass the filter; the main window's Print, Copy and Select All take them.
  const size_t commands = driver_->ExecWBs(b).size();
  EXPECT_FALSE(driver_->PressKey(b, 'P', ssCtrl));
  EXPECT_FALSE(driver_->PressKey(b, 'C', ssCtrl));
  EXPECT_FALSE(driver_->PressKey(b, 'A', ssCtrl));
  driver_->Pump();
  const std::vector<int> ran = driver_->ExecWBs(b);
  EXPECT_EQ(std::vector<int>(ran.begin() + static_cast<long>(commands), ran.end()),
            (std::vector<int>{OLECMDID_PRINT, OLECMDID_COPY, OLECMDID_SELECTALL}));
  EXPECT_TRUE(driver_->PressKey(b, VK_F1, ssCtrl));
  for (unsigned short key : {static_cast<unsigned short>('O'), static_cast<unsigned short>('F'),
                             static_cast<unsigned short>('V'), static_cast<unsigned short>(VK_F5)})
    EXPECT_FALSE(driver_->PressKey(b, key, ssCtrl)) << key;
  const size_t clears = driver_->Log("clearkeys").size();
  EXPECT_FALSE(driver_->PressKey(b, VK_F5));
  EXPECT_FALSE(driver_->PressKey(b, VK_BACK));
  EXPECT_FALSE(driver_->PressKey(b, VK_LEFT, ssAlt));
  EXPECT_EQ(driver_->Log("clearkeys").size(), clears + 3);
  // Moving within the page still works.
  for (int key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END, VK_SPACE, VK_TAB, VK_RETURN})
    EXPECT_TRUE(driver_->PressKey(b, static_cast<unsigned short>(key))) << key;

  // The right Ctrl key does not count.
  driver_->SetKeyDown(VK_RCONTROL, true);
  driver_->SetKeyDown('C', true);
  EXPECT_FALSE(b->UserKeyDown('C', ssCtrl));
  driver_->SetKeyDown('C', false);
  driver_->SetKeyDown(VK_RCONTROL, false);
  EXPECT_EQ(driver_->Log("clearkeys").size(), clears + 4);
  driver_->Pump();
  EXPECT_TRUE(driver_->TakeExceptions().empty());
}

TEST_F(NotePagesTest, CtrlNInTheBrowserMakesANewNoteOnlyWhileNewRecordIsEnabled) {
  // The title page: New Record is disabled.
  ASSERT_FALSE(main_->NewRecord->Enabled());
  EXPECT_FALSE(driver_->PressKey(browser_, 'N', ssCtrl));
  driver_->Pump();  // no dialog (an unanswered one would fail the test)

  ClickTab(work_);
  ASSERT_TRUE(main_->NewRecord->Enabled());
  bool opened = false;
  driver_->AnswerModal([&opened](TForm& f) {
    opened = dynamic_cast<TFormNewRecord*>(&f) != nullptr;
    f.Close();
  });
  EXPECT_FALSE(driver_->PressKey(browser_, 'N', ssCtrl));
  driver_->Pump();
  EXPECT_TRUE(opened);
}

// The main window's menu takes its short-cuts from the content window too: Ctrl+S in the editor
// saves (once: the editor's own key filter leaves it to the menu), Ctrl+X cuts through the
// menu's Cut, and the right Ctrl key counts for the menu as the left one does.
TEST_F(NotePagesTest, CtrlSInTheEditorSavesThroughTheMainMenu) {
  ClickTab(work_);
  Follow(dir_ + "temp/" + std::to_string(IndexOf(beta_)));
  driver_->Click(second_->Image6);
  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>saved by key</p>");
  int editorKeys = 0;
  second_->DHTMLEdit1->OnKeyDown = [&editorKeys](TObject*, unsigned short&, TShiftState) { ++editorKeys; };
  EXPECT_FALSE(driver_->PressKey(second_->DHTMLEdit1, 'S', ssCtrl));
  driver_->Pump();
  EXPECT_EQ(editorKeys, 0);
  RecordedNote stored;
  ASSERT_TRUE(Stored(beta_, &stored));
  EXPECT_NE(WideToAnsi(stored.text.ToStdString()).find("saved by key"), std::string::npos);
  EXPECT_FALSE(second_->DHTMLEdit1->IsDirty());

  driver_->TypeInEditor(second_->DHTMLEdit1, u"<p>later</p>");
  const size_t commands = driver_->ExecCommands(second_->DHTMLEdit1).size();
  EXPECT_FALSE(driver_->PressKey(second_->DHTMLEdit1, 'X', ssCtrl));
  ASSERT_EQ(driver_->ExecCommands(second_->DHTMLEdit1).size(), commands + 1);
  EXPECT_EQ(driver_->ExecCommands(second_->DHTMLEdit1).back(), DECMD_CUT);
  EXPECT_TRUE(driver_->PressKey(second_->DHTMLEdit1, 'Q', ssCtrl)) << "no short-cut: the editor's own key";
  EXPECT_EQ(editorKeys, 1);
  driver_->SetKeyDown(VK_RCONTROL, true);
  EXPECT_FALSE(second_->DHTMLEdit1->UserKeyDown('S', ssCtrl));
  driver_->SetKeyDown(VK_RCONTROL, false);
  driver_->Pump();
  EXPECT_FALSE(second_->DHTMLEdit1->IsDirty());
}

// F1 and Global Find work from the content window's title page, as from the main window.
TEST_F(NotePagesTest, MainMenuShortCutsWorkFromTheContentWindow) {
  EXPECT_FALSE(driver_->PressKey(second_, VK_F1));
  ASSERT_NE(FormHelpBig, nullptr);
  EXPECT_TRUE(FormHelpBig->Visible());
  bool found = false;
  driver_->AnswerModal([&found](TForm& f) {
    found = dynamic_cast<TFormFindText*>(&f) != nullptr;
    f.Close();
  });
  EXPECT_FALSE(driver_->PressKey(second_, 'F', ssCtrl | ssAlt));
  driver_->Pump();
  EXPECT_TRUE(found);
}

TEST_F(NotePagesTest, ArrowHeldHalfASecondInTheEditorSendsTwoTabs) {
  TDHTMLEdit* e = second_->DHTMLEdit1;
  const std::vector<platform::KeyInput> none;
  // A short tap: nothing.
  driver_->SetKeyDown(VK_DOWN, true);
  e->UserEditorKeyDown();
  EXPECT_EQ(second_->ArrowKeyHeld, 1);
  driver_->Advance(300);
  driver_->SetKeyDown(VK_DOWN, false);
  e->UserEditorKeyUp();
  EXPECT_EQ(second_->ArrowKeyHeld, 0);
  driver_->Advance(1000);
  EXPECT_TRUE(driver_->SentKeys().empty());

  // Held (its key-down repeating): 500 ms after the first press, Tab twice.
  driver_->SetKeyDown(VK_UP, true);
  e->UserEditorKeyDown();
  driver_->Advance(300);
  e->UserEditorKeyDown();
  driver_->Advance(199);
  EXPECT_TRUE(driver_->SentKeys().empty());
  driver_->Advance(1);
  const std::vector<platform::KeyInput>& keys = driver_->SentKeys();
  ASSERT_EQ(keys.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(keys[i].Key, VK_TAB);
    EXPECT_EQ(keys[i].Up, i % 2 == 1);
  }
  EXPECT_EQ(second_->ArrowKeyHeld, 0);
  EXPECT_FALSE(second_->Timer3->Enabled());
  driver_->Advance(2000);  // once
  EXPECT_EQ(driver_->SentKeys().size(), 4u);
  driver_->SetKeyDown(VK_UP, false);
}

TEST_F(NotePagesTest, CtrlVInTheEditorRewritesTheClipboardFirst) {
  platform::CurrentClipboardStore().Set(
      {{"text/html", "<html><body><!--StartFragment--><img src=\"img/cat.png\"><!--EndFragment--></body></html>"},
       {platform::kSourceUrlMimeType, "https://example.com/pets/cats.html"}});
  driver_->SetKeyDown(VK_LCONTROL, true);
  driver_->SetKeyDown('V', true);
  second_->DHTMLEdit1->UserEditorKeyDown();
  driver_->SetKeyDown('V', false);
  driver_->SetKeyDown(VK_LCONTROL, false);
  std::string html;
  ASSERT_TRUE(platform::CurrentClipboardStore().Get("text/html", html));
  EXPECT_NE(html.find("https://example.com/pets/img/cat.png"), std::string::npos) << html;

  // Plain text alone stays as it is.
  platform::CurrentClipboardStore().Set({{"text/plain", "just text"}});
  driver_->SetKeyDown(VK_LCONTROL, true);
  driver_->SetKeyDown('V', true);
  second_->DHTMLEdit1->UserEditorKeyDown();
  driver_->SetKeyDown('V', false);
  driver_->SetKeyDown(VK_LCONTROL, false);
  std::string text;
  ASSERT_TRUE(platform::CurrentClipboardStore().Get("text/plain", text));
  EXPECT_EQ(text, "just text");
}

TEST_F(NotePagesTest, RightClickInTheEditorPopsUpItsMenuWhereTheButtonWasReleased) {
  TDHTMLEdit* e = second_->DHTMLEdit1;
  driver_->SetKeyDown(VK_LBUTTON, true);
  e->UserEditorMouseDown();
  driver_->SetKeyDown(VK_LBUTTON, false);
  e->UserEditorMouseUp();
  EXPECT_TRUE(driver_->Log("popup").empty());

  driver_->SetKeyDown(VK_RBUTTON, true);
  e->UserEditorMouseDown();
  EXPECT_EQ(second_->RightButtonPressed, 1);
  driver_->SetKeyDown(VK_RBUTTON, false);
  driver_->SetCursor(TPoint(320, 210));
  e->UserEditorMouseUp();
  EXPECT_EQ(second_->RightButtonPressed, 0);
  const auto popups = driver_->Log("popup");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].Source, second_->PopupMenu1);
  EXPECT_NE(popups[0].Text.find("320,210"), std::string::npos);
}

}  // namespace
