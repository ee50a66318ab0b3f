// Headless tests of Scrivalon's start-up and main window: settings read and written, menus
// built, languages applied and switched, docking, auto-hide on the virtual clock, the Help
// menu, the About box and closing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/Version.h"
#include "platform/testing/Driver.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Dialogs/FormAbout.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/Application/ProgramEntry.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/primary/Application/ProgramFixture.h"

namespace fs = std::filesystem;
using platform::testing::Driver;

namespace {

using scrivtest::ReadAll;

// A book folder with its stores and one category, made through the note database.
void WriteBook(const std::string& folder, const std::string& caption) {
  // The folder has to exist before DBScriv is opened on it, so this call comes first. The category
  // is then added through the database object itself, which leaves the test with a book in the
  // program's own format.
  scrivtest::WriteBookFolder(folder, caption, "A book made by the tests\r\n");
  DBScriv db(StringXP<char>(folder.c_str()));
  NoteCategory category;
  category.caption = StringXP<char16_t>(u"Ideas");
  db.AddCategory(&category);
}

// Shared base of the tests below. A test puts its settings into sys.cini with SetKey and then
// calls Start, because start-up is when they are read; a key set after Start would not reach the
// running window.
class MainWindowTest : public scrivtest::ProgramFixture {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only returns from that helper. The wrapper also ends SetUp
    // here, so nothing below works on a program folder that was not made.
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(
        "/tmp/scriv-main-XXXXXX", {"sys.cini", "localization", "help", "Questionnaire.rtf", "brantmooreng.htm"}));
    fs::create_directories(dir_ + "data");
    StartDriver();
    // No first-run teaching hint unless a test asks for it.
    SetKey("START", "0");
    WriteBook(dir_ + "data/book1", "Travel Notes");
    // The value is the folder's name under data/, not the caption "Travel Notes" and not a full
    // path.
    SetKey("CURRENT_BOOK", "book1");
  }

  // The reported system version is state of the whole process. Without the reset, the test that
  // reports version 4 would leave it in place for the tests run after it in the same process, and
  // their start-up would be refused.
  void TearDown() override {
    ProgramFixture::TearDown();
    platform::ResetReportedVersion();
  }

  // Removes a key from sys.cini altogether.
  void DropKey(const std::string& key) {
    // In sys.cini a key stands on one line and its value on the next, both ended by CR LF. For
    // "WIDTH", "300" the needle is 7 characters long, valueEnd is at + 10, and 12 characters go:
    // the key, the value and both line ends. Only the first match is removed, so the key must not
    // also be the tail of an earlier line.
    std::string text = ReadAll(dir_ + "sys.cini");
    std::string needle = key + "\r\n";
    size_t at = text.find(needle);
    // A failed assertion leaves this helper only, not the test that called it, so the file then
    // stays as it was.
    ASSERT_NE(at, std::string::npos);
    size_t valueEnd = text.find("\r\n", at + needle.size());
    text.erase(at, valueEnd + 2 - at);
    std::ofstream(dir_ + "sys.cini", std::ios::binary) << text;
  }
};

// ---- start-up and settings ------------------------------------------------------------------

TEST_F(MainWindowTest, StartUpReadsEverySettingAndBuildsTheMenus) {
  // The list is split at the spaces and gives one AutoHide item per number. The current period 500
  // is the second of them, which is why the loop below expects the check mark at index 1.
  SetKey("HIDE_PERIODS", "0 500 1000");
  SetKey("CURRENT_HIDE_PERIOD", "500");
  SetKey("AUTO_HIDE_PANEL", "1");
  SetKey("INTENSE_TRAINING", "0");
  SetKey("START", "1");
  // Both numbers are below the form's minimum on purpose: 300 by 200 is read, and the window comes
  // out as 450 by 500.
  SetKey("WIDTH", "300");
  SetKey("HEIGHT", "200");
  fs::create_directories(dir_ + "temp/old");
  std::ofstream(dir_ + "temp/old/left.htm") << "x";

  Start();
  TFormScrivalon* f = FormScrivalon;
  EXPECT_EQ(Application->MainForm(), f);
  EXPECT_EQ(Application->Title(), "Scrivalon");
  EXPECT_EQ(f->TitleBase, "Scrivalon");
  EXPECT_EQ(f->HidePeriod, 500);
  EXPECT_TRUE(f->AutoHidePanel->Checked());
  EXPECT_FALSE(f->teaching->Checked());
  EXPECT_EQ(f->FirstRun, 1);
  EXPECT_EQ(f->FindDialogSmall, 1);
  EXPECT_EQ(f->ListHintPending, 1);
  EXPECT_EQ(f->NoteHintPending, 1);
  // The constraints raise a size below the smallest.
  EXPECT_EQ(f->Width(), 450);
  EXPECT_EQ(f->Height(), 500);
  // Whatever an earlier run left in temp/ is gone; the folder is there again.
  EXPECT_TRUE(fs::is_directory(dir_ + "temp"));
  // Start-up clears sub-folders too. Closing is milder: it deletes the files inside a sub-folder
  // but keeps the sub-folder, as the closing test shows.
  EXPECT_FALSE(fs::exists(dir_ + "temp/old"));

  // The count is asserted, not just expected, because the loop indexes three items and must not
  // run past a shorter menu.
  ASSERT_EQ(f->AutoHide->Count(), 3);
  const char* values[] = {"0", "500", "1000"};
  for (int i = 0; i < 3; ++i) {
    TMenuItem* m = f->AutoHide->Items(i);
    EXPECT_EQ(m->Caption(), std::string(values[i]) + millSecStr);
    // The tag carries the delay as a number, so the item's meaning does not depend on its caption,
    // which has the translated unit text added to it.
    EXPECT_EQ(m->Tag(), std::stoi(values[i]));
    EXPECT_TRUE(m->RadioItem());
    EXPECT_EQ(m->Checked(), i == 1);
  }

  // The list comes from the files in the localization folder, and the Lang menu follows its order.
  // Other tests click items by index, so another language file in that folder shifts the indexes
  // they use.
  ASSERT_EQ(LanguageNames, (std::vector<std::string>{"English", "Russian"}));
  ASSERT_EQ(f->Lang->Count(), 2);
  EXPECT_TRUE(f->Lang->Items(0)->Checked());
  EXPECT_FALSE(f->Lang->Items(1)->Checked());
  EXPECT_EQ(LanguageItems[1], f->Lang->Items(1));
  EXPECT_EQ(CurrentLanguage, "English");
  EXPECT_TRUE(f->LanguageApplied);

  // Editing commands start disabled; the others not.
  for (TMenuItem* m : {f->Undo1, f->Redo1, f->Cut1, f->Copy1, f->Paste1, f->SelectAll1, f->Find1,
                       f->Save1, f->Bold1, f->Font1})
    EXPECT_FALSE(m->Enabled()) << m->Caption();
  for (TToolButton* b : {f->ToolButton21, f->ToolButton24, f->ToolButton2, f->ToolButton14})
    EXPECT_FALSE(b->Enabled());
  EXPECT_TRUE(f->GlobalFind->Enabled());
  EXPECT_TRUE(f->DovrelHelp1->Enabled());
  // 112 is VK_F1, the key that the Help test sends through HandleShortCut.
  EXPECT_EQ(f->DovrelHelp1->ShortCut(), 112);
  EXPECT_EQ(f->GlobalFind->ShortCut(), 49222);

  // The help window exists, hidden and topmost, on the language's help file.
  ASSERT_NE(FormHelpBig, nullptr);
  EXPECT_FALSE(FormHelpBig->Visible());
  EXPECT_TRUE(FormHelpBig->Topmost());
  EXPECT_EQ(FormHelpBig->BackgroundColour(), "#FFFFFF");
  // rfind with position 0 can match only at the very start, so this is a "begins with" check; the
  // rest of the caption is left open.
  EXPECT_EQ(FormHelpBig->Caption().rfind("VornHelp: ", 0), 0u);

  // The constructor writes nothing.
  EXPECT_EQ(GetKey("WIDTH"), "300");
}

TEST_F(MainWindowTest, StartUpAppliesTheChosenLanguageToMenusAndHints) {
  SetKey("CURRENT LOCALIZATION", "Russian");
  Start();
  TFormScrivalon* f = FormScrivalon;
  // A second, independent load of the same language file supplies the expected texts, so the test
  // holds no translated strings and stays right when the translation is edited.
  Localization ru(dir_ + "localization/");
  ru.Load("Russian");
  EXPECT_EQ(f->File1->Caption(), ru.Get(u"MainFileStr"));
  EXPECT_EQ(f->Help1->Caption(), ru.Get(u"MainHelpStr"));
  EXPECT_EQ(f->Books1->Caption(), ru.Get(u"MainBooksStr"));
  // This hint is the caption of the matching menu item, so the captions have to be translated
  // before the hints are taken from them.
  EXPECT_EQ(f->ToolButton24->Hint(), f->Save1->Caption());
  EXPECT_EQ(f->ToolButtonBack->Hint(), f->Back1->Caption());
  EXPECT_EQ(f->ToolButton1->Hint(), MainHomeStr);
  // Loading a language also replaces global texts such as AboutOKStr, which is how dialogs that
  // are created later get the translated words.
  EXPECT_EQ(AboutOKStr, ru.Get(u"AboutOKStr"));
  EXPECT_TRUE(f->Lang->Items(1)->Checked());
  EXPECT_FALSE(f->Lang->Items(0)->Checked());
  // Items whose captions the language leaves alone.
  EXPECT_EQ(f->Brantmoor1->Caption(), "Brantmoor");
  EXPECT_EQ(f->Lang->Items(0)->Caption(), "English");
}

TEST_F(MainWindowTest, SwitchingLanguageRecaptionsRecreatesHelpAndKeepsTheChoice) {
  Start();
  TFormScrivalon* f = FormScrivalon;
  f->DovrelHelp1->Click();
  ASSERT_TRUE(FormHelpBig->Visible());
  // The old window is followed by its liveness token and not by its address, since the new help
  // window could be allocated at the same address and a pointer comparison would then prove
  // nothing.
  std::weak_ptr<int> oldHelp = FormHelpBig->Liveness();
  std::string millBefore = f->AutoHide->Items(0)->Caption();

  driver_->Click(f->Lang->Items(1));  // Russian
  Localization ru(dir_ + "localization/");
  ru.Load("Russian");
  EXPECT_EQ(CurrentLanguage, "Russian");
  EXPECT_EQ(f->File1->Caption(), ru.Get(u"MainFileStr"));
  EXPECT_EQ(f->ToolButton19->Hint(), ru.Get(u"MainPasteStr"));
  EXPECT_TRUE(f->Lang->Items(1)->Checked());
  EXPECT_FALSE(f->Lang->Items(0)->Checked());
  EXPECT_EQ(GetKey("CURRENT LOCALIZATION"), "Russian");
  // The help window that was on show is gone; a new hidden one reads the new help file.
  EXPECT_TRUE(oldHelp.expired());
  ASSERT_NE(FormHelpBig, nullptr);
  EXPECT_FALSE(FormHelpBig->Visible());
  // The hide-delay items keep the language of start-up.
  EXPECT_EQ(f->AutoHide->Items(0)->Caption(), millBefore);
  // Destroying the visible help window and making a new one must not be taken for the end of the
  // program.
  EXPECT_FALSE(Application->Terminated());

  // Back to English.
  driver_->Click(f->Lang->Items(0));
  EXPECT_EQ(f->File1->Caption(), "File");
  EXPECT_EQ(GetKey("CURRENT LOCALIZATION"), "English");
}

TEST_F(MainWindowTest, ABrokenLanguageEndsTheProgramButIsNotKeptForTheNextStart) {
  // A language file with one entry only, and a sub-folder, which becomes an item as well.
  {
    // Binary mode keeps the bytes exactly as given; a text stream may translate the line ends on
    // some platforms and so damage the 16-bit text.
    std::ofstream out(dir_ + "localization/Broken.loc", std::ios::binary);
    // The text starts with a byte order mark. The hex escape takes in every hex digit that follows
    // it and ends here only because "M" is not one; an entry name starting with A to F would be
    // swallowed into it.
    const char16_t text[] = u"\xFEFFMainFileStr\r\nDatei\r\n";
    // The two bytes taken off are the terminating null, a single char16_t, which must not end up
    // in the file.
    out.write(reinterpret_cast<const char*>(text), sizeof(text) - 2);
  }
  Start();
  TFormScrivalon* f = FormScrivalon;
  // "Broken" sorts before "English", so it is item 0 here and the item clicked below is the broken
  // one.
  ASSERT_EQ(LanguageNames, (std::vector<std::string>{"Broken", "English", "Russian"}));
  // The answer is queued before the click because the box opens and is answered while Click is
  // still running.
  driver_->AnswerBox(IDOK, "Error loading program files");
  driver_->Click(f->Lang->Items(0));
  ASSERT_FALSE(driver_->Boxes().empty());
  EXPECT_EQ(driver_->Boxes().back().Caption, "Quellstone Error");
  // 0x10 is MB_ICONERROR with the plain OK button.
  EXPECT_EQ(driver_->Boxes().back().Flags, 0x10u);
  EXPECT_TRUE(Application->Terminated());
  // The working language stays the one the next start uses.
  EXPECT_EQ(GetKey("CURRENT LOCALIZATION"), "English");
}

// No file exists for this language. Start still returns normally, so the test can look at the
// form: the failure shows in LanguageApplied, the terminated state and a Lang menu with no item
// checked.
TEST_F(MainWindowTest, AStartUpLanguageThatFailsShowsTheErrorBoxAndEnds) {
  SetKey("CURRENT LOCALIZATION", "Klingon");
  driver_->AnswerBox(IDOK, "Error loading program files");
  Start();
  EXPECT_FALSE(FormScrivalon->LanguageApplied);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(FormScrivalon->Lang->Items(0)->Checked());
  EXPECT_FALSE(FormScrivalon->Lang->Items(1)->Checked());
}

TEST_F(MainWindowTest, MissingSettingsFileEndsStartUpWithAnEmptyExceptionBox) {
  fs::remove(dir_ + "sys.cini");
  // The entry function is called directly, since the test wants to see start-up fail. One
  // exception with an empty text is recorded, and the run ends before the content window is
  // created.
  ScrivalonEntry(false);
  EXPECT_EQ(driver_->TakeExceptions(), (std::vector<std::string>{""}));
  EXPECT_EQ(FormSecond, nullptr);
}

TEST_F(MainWindowTest, OldWindowsVersionIsRefusedBeforeAnyWindow) {
  platform::OSVersion old;
  // Windows 2000 reports major version 5, so 4 is just below the limit.
  old.Major = 4;
  platform::SetReportedVersion(old);
  driver_->AnswerBox(IDOK, "Sorry, but this application works only under Windows 2000 and higher");
  ScrivalonEntry(false);
  ASSERT_EQ(driver_->Boxes().size(), 1u);
  EXPECT_EQ(driver_->Boxes()[0].Caption, "Invalid OS detected");
  EXPECT_EQ(driver_->Boxes()[0].Flags, 0u);
  EXPECT_EQ(FormScrivalon, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(MainWindowTest, ProgramFolderIsTheExecutablesFolder) {
  EXPECT_EQ(ProgramFolderOf("/opt/A B/scrivalon"), "/opt/A B/");
  // A path without a slash gives an empty folder, so names joined to it are relative to the
  // current directory.
  EXPECT_EQ(ProgramFolderOf("scrivalon"), "");
  Start();
  EXPECT_EQ(ProgramFolder, dir_);
}

// ---- docking, auto-hide, timers -------------------------------------------------------------

TEST_F(MainWindowTest, DockingKeepsTheContentWindowUnderTheToolBars) {
  Start();
  TFormScrivalon* f = FormScrivalon;
  TFormSecond* s = FormSecond;
  f->SetBounds(100, 50, 700, 640);
  f->Timer1Timer(nullptr);
  TPoint origin = f->ClientOrigin();
  // The side frame's width is worked out from the client origin, so the expected numbers hold for
  // whatever frame the platform draws.
  int border = origin.x - f->Left();
  int top = origin.y + f->ToolBarNav->Height() + f->ToolBar1->Height();
  EXPECT_EQ(s->Left(), origin.x);
  EXPECT_EQ(s->Top(), top);
  EXPECT_EQ(s->Width(), 700 - 2 * border);
  // The window's bottom edge is at 50 + 640 = 690. Taking off the top of the docked area and one
  // frame width leaves the height, provided the bottom frame is as thick as the sides; the next
  // test covers a frame where it is not.
  EXPECT_EQ(s->Height(), 50 + 640 - top - border);
  EXPECT_GT(f->ToolBarNav->Height(), 0);
  // The docking timer is off once its handler has run, so docking happens once per request and is
  // not repeated at every interval.
  EXPECT_FALSE(f->Timer1->Enabled());

  // More tabs than fit: the scroll-bar column shows beside them.
  s->PanelCon->SetWidth(40);
  s->Panel4->SetWidth(23);
  // The tab panel is now 100 higher than its container, so the scroll-bar column is needed: 40 for
  // the tabs plus 23 for the column gives the 63 expected below.
  s->Panel1->SetHeight(s->PanelCon->Height() + 100);
  f->Timer1Timer(nullptr);
  EXPECT_EQ(s->XScrollBox->Width(), 63);
  EXPECT_TRUE(s->Panel4->Visible());
  s->Panel1->SetHeight(0);
  f->Timer1Timer(nullptr);
  EXPECT_EQ(s->XScrollBox->Width(), 40);
  EXPECT_FALSE(s->Panel4->Visible());

  // A move is followed by the move timer.
  f->SetBounds(300, 200, 700, 640);
  driver_->Advance(100);
  EXPECT_EQ(s->Left(), f->ClientOrigin().x);
  EXPECT_EQ(s->Top(), f->ClientOrigin().y + f->ToolBarNav->Height() + f->ToolBar1->Height());
}

// The content window covers the client area under the tool bars, also where the window's
// bottom frame is thicker than its sides (a window manager's handle bar); the main window
// offers the system menu and minimise, not maximise.
TEST_F(MainWindowTest, DockingFillsTheClientAreaWhateverTheFrameAndNoMaximise) {
  Start();
  TFormScrivalon* f = FormScrivalon;
  TFormSecond* s = FormSecond;
  EXPECT_EQ(f->BorderIcons(), biSystemMenu | biMinimize);
  // The insets are left 1, top 45, right 1 and bottom 5. With bounds 400, 300, 800 by 600 the
  // client area runs from 401 to 1200 - 1 = 1199 across and from 345 to 900 - 5 = 895 down; the
  // tool bars are then taken off the top.
  f->SetFrameInsets(TRect(1, 45, 1, 5));
  f->SetBounds(400, 300, 800, 600);
  f->Timer1Timer(nullptr);
  const int bars = f->ToolBarNav->Height() + f->ToolBar1->Height();
  EXPECT_EQ(s->BoundsRect(), TRect(401, 345 + bars, 1199, 895));
  // The content window's own showing docks it the same way.
  s->SetBounds(0, 0, 300, 200);
  // The window was first moved to another place, so this check cannot pass on what the earlier
  // docking left behind.
  s->FormShow(nullptr);
  EXPECT_EQ(s->BoundsRect(), TRect(401, 345 + bars, 1199, 895));
}

// Hiding and showing the tool bars again and again leaves the window's size as it was: it is
// written unchanged at closing, and the content window stays docked.
TEST_F(MainWindowTest, AutoHideRoundsKeepTheSavedSizeAndTheDock) {
  SetKey("AUTO_HIDE_PANEL", "1");
  SetKey("CURRENT_HIDE_PERIOD", "0");
  Start();
  TFormScrivalon* f = FormScrivalon;
  f->SetBounds(100, 100, 800, 600);
  f->Timer1Timer(nullptr);
  const TRect dock = FormSecond->BoundsRect();
  // Five pixels below the client origin lies on the tool bars, the strip that shows the window.
  // The other point, (400, 500), is still inside the main window's bounds but over the content
  // window, and counts as away.
  const TPoint strip(300, f->ClientOrigin().y + 5);
  FormSecond->Activate();
  for (int round = 0; round < 5; ++round) {
    driver_->SetCursor(TPoint(400, 500));
    driver_->Advance(100);
    ASSERT_FALSE(f->Visible()) << round;
    EXPECT_EQ(FormSecond->BoundsRect(), dock) << round;
    // The hidden window comes back only while the content window is active, so each round
    // activates it again before the mouse goes to the strip.
    FormSecond->Activate();
    driver_->SetCursor(strip);
    driver_->Advance(100);
    ASSERT_TRUE(f->Visible()) << round;
    driver_->Advance(50);
    EXPECT_EQ(FormSecond->BoundsRect(), dock) << round;
  }
  // Closing writes the size, so an error of a pixel or two per hide and show would have added up
  // over five rounds and would appear in these keys.
  driver_->Click(f->Exit1);
  EXPECT_EQ(GetKey("WIDTH"), "800");
  EXPECT_EQ(GetKey("HEIGHT"), "600");
}

TEST_F(MainWindowTest, ResizingIsRefusedInEditModeAndDockedAfterTheButtonIsReleased) {
  Start();
  TFormScrivalon* f = FormScrivalon;
  f->SetBounds(100, 100, 600, 600);
  driver_->Advance(200);
  f->EditRecord1->SetChecked(true);
  f->SetBounds(120, 100, 800, 700);
  // Edit mode refuses the new size but not the new position: the width stays 600 while the left
  // edge moves to 120.
  EXPECT_EQ(f->Width(), 600);
  EXPECT_EQ(f->Height(), 600);
  EXPECT_EQ(f->Left(), 120);
  f->EditRecord1->SetChecked(false);

  // With the button held, a resize only starts TimerReSize. The timer keeps running until it finds
  // the button up, then docks the content window and stops, so the docking is not repeated during
  // a drag.
  driver_->SetKeyDown(VK_LBUTTON, true);
  f->SetBounds(120, 100, 800, 700);
  EXPECT_TRUE(f->TimerReSize->Enabled());
  int widthBefore = FormSecond->Width();
  driver_->Advance(200);
  EXPECT_TRUE(f->TimerReSize->Enabled());  // the button is still down
  EXPECT_EQ(FormSecond->Width(), widthBefore);
  driver_->SetKeyDown(VK_LBUTTON, false);
  driver_->Advance(50);
  EXPECT_FALSE(f->TimerReSize->Enabled());
  TPoint origin = f->ClientOrigin();
  EXPECT_EQ(FormSecond->Width(), 800 - 2 * (origin.x - f->Left()));
}

TEST_F(MainWindowTest, AutoHideHidesAfterTheDelayAndAReturnCancelsIt) {
  SetKey("AUTO_HIDE_PANEL", "1");
  SetKey("CURRENT_HIDE_PERIOD", "1000");
  Start();
  TFormScrivalon* f = FormScrivalon;
  f->SetBounds(100, 100, 600, 600);
  ASSERT_TRUE(f->Visible());
  TPoint away(400, 500);
  TPoint strip(300, f->ClientOrigin().y + 5);

  driver_->SetCursor(away);
  driver_->Advance(100);
  EXPECT_TRUE(f->TimerHide->Enabled());
  // About 600 ms have passed of the 1000 ms delay, so the return to the strip comes in time and
  // stops TimerHide. The 2000 ms after it prove that the delay was cancelled and not merely put
  // off.
  driver_->Advance(500);
  driver_->SetCursor(strip);  // back within the second
  driver_->Advance(100);
  EXPECT_FALSE(f->TimerHide->Enabled());
  driver_->Advance(2000);
  EXPECT_TRUE(f->Visible());

  driver_->SetCursor(away);
  // The extra 200 ms leave room for the probe to notice that the mouse has left before the full
  // 1000 ms delay starts.
  driver_->Advance(1200);
  EXPECT_FALSE(f->Visible());
  // The content window is topmost while the tool bars are shown and gives that up when they hide.
  EXPECT_FALSE(FormSecond->Topmost());
}

TEST_F(MainWindowTest, AutoHideWithDelayZeroHidesAtOnceAndTheStripBringsItBack) {
  SetKey("AUTO_HIDE_PANEL", "1");
  SetKey("CURRENT_HIDE_PERIOD", "0");
  Start();
  TFormScrivalon* f = FormScrivalon;
  f->SetBounds(100, 100, 600, 600);
  driver_->SetCursor(TPoint(400, 500));
  // A held left button keeps the state whatever the mouse does.
  driver_->SetKeyDown(VK_LBUTTON, true);
  // With delay zero the window would hide at the first probe, so 300 ms are enough to show that
  // the held button is what keeps it.
  driver_->Advance(300);
  EXPECT_TRUE(f->Visible());
  driver_->SetKeyDown(VK_LBUTTON, false);
  driver_->Advance(100);
  EXPECT_FALSE(f->Visible());

  // Over the strip of the hidden window: shown only while the content window is active and in
  // the foreground.
  TPoint strip(300, f->ClientOrigin().y + 5);
  FormSecond->Activate();
  // This takes away one of the two conditions. The mouse is on the strip, but the program is not
  // in the foreground, so the window must stay hidden.
  driver_->SetForeground(false);
  driver_->SetCursor(strip);
  driver_->Advance(300);
  EXPECT_FALSE(f->Visible());
  driver_->SetForeground(true);
  FormSecond->Activate();
  driver_->Advance(100);
  EXPECT_TRUE(f->Visible());
  EXPECT_TRUE(FormSecond->Topmost());
  // It comes back where it was, not at the screen centre of its first showing.
  EXPECT_EQ(f->Left(), 100);
  EXPECT_EQ(f->Top(), 100);
}

TEST_F(MainWindowTest, AnOpenMenuPausesTheProbeUntilTheLastOneCloses) {
  SetKey("AUTO_HIDE_PANEL", "1");
  SetKey("CURRENT_HIDE_PERIOD", "0");
  Start();
  TFormScrivalon* f = FormScrivalon;
  // Menus are counted because a submenu opens while its parent is still open. Timer2, the mouse
  // probe, stops at the first open and starts again when the count is back at 0, so every open
  // needs its matching close.
  f->UserMenuOpen(f->View1);
  f->UserMenuOpen(f->AutoHide);
  EXPECT_EQ(OpenMenuCount, 2);
  EXPECT_FALSE(f->Timer2->Enabled());
  // The mouse is far outside and the delay is zero, so a single probe would hide the window; it
  // stays visible because none runs.
  driver_->SetCursor(TPoint(5000, 5000));
  driver_->Advance(500);
  EXPECT_TRUE(f->Visible());
  f->UserMenuClose(f->AutoHide);
  EXPECT_FALSE(f->Timer2->Enabled());
  f->UserMenuClose(f->View1);
  EXPECT_EQ(OpenMenuCount, 0);
  EXPECT_TRUE(f->Timer2->Enabled());
  driver_->Advance(100);
  EXPECT_FALSE(f->Visible());
}

TEST_F(MainWindowTest, AroundADialogTheHiddenWindowShowsWithoutTakingTheActivation) {
  SetKey("AUTO_HIDE_PANEL", "1");
  SetKey("CURRENT_HIDE_PERIOD", "0");
  Start();
  TFormScrivalon* f = FormScrivalon;
  driver_->SetCursor(TPoint(5000, 5000));
  driver_->Advance(100);
  ASSERT_FALSE(f->Visible());
  FormSecond->Activate();
  f->ShowForDialog();
  EXPECT_TRUE(f->Visible());
  // The window is shown without becoming active, so the content window keeps the activation it had
  // before.
  EXPECT_EQ(Application->ActiveForm(), FormSecond);
  f->HideAfterDialog();
  EXPECT_FALSE(f->Visible());
  // With auto-hide off the window is left as it is.
  f->AutoHidePanel->SetChecked(false);
  // The window is shown by hand with auto-hide switched off, so HideAfterDialog has something it
  // could hide and must leave alone.
  f->Show();
  f->HideAfterDialog();
  EXPECT_TRUE(f->Visible());
}

TEST_F(MainWindowTest, ChoosingAHideDelayKeepsItInSettings) {
  SetKey("HIDE_PERIODS", "0 500 1000");
  Start();
  TFormScrivalon* f = FormScrivalon;
  driver_->Click(f->AutoHide->Items(2));
  EXPECT_EQ(f->HidePeriod, 1000);
  EXPECT_TRUE(f->AutoHide->Items(2)->Checked());
  EXPECT_FALSE(f->AutoHide->Items(1)->Checked());
  EXPECT_EQ(GetKey("CURRENT_HIDE_PERIOD"), "1000");
}

TEST_F(MainWindowTest, DraggingTheSkinMovesTheWindow) {
  Start();
  driver_->MouseDown(FormScrivalon->Image1, mbLeft, 10, 10);
  driver_->MouseUp(FormScrivalon->Image1, mbLeft, 10, 10);
  // A press on the skin starts one system move and the platform does the dragging; the form does
  // not follow the mouse itself.
  EXPECT_EQ(driver_->Log("systemmove").size(), 1u);
}

// ---- closing -----------------------------------------------------------------------------------

TEST_F(MainWindowTest, ClosingWritesSizeAndSwitchesAndEmptiesTemp) {
  SetKey("AUTO_HIDE_PANEL", "1");
  SetKey("INTENSE_TRAINING", "0");
  Start();
  TFormScrivalon* f = FormScrivalon;
  f->SetBounds(10, 10, 640, 560);
  // Click toggles the item, so the values set before Start are reversed at closing: "1" becomes
  // "0", and "0" becomes "1" for the next switch.
  f->AutoHidePanel->Click();  // off
  f->teaching->Click();       // on
  fs::create_directories(dir_ + "temp/sub");
  std::ofstream(dir_ + "temp/temp.htm") << "x";
  std::ofstream(dir_ + "temp/sub/pic.jpg") << "x";
  driver_->Click(f->Exit1);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(GetKey("WIDTH"), "640");
  EXPECT_EQ(GetKey("HEIGHT"), "560");
  EXPECT_EQ(GetKey("AUTO_HIDE_PANEL"), "0");
  EXPECT_EQ(GetKey("INTENSE_TRAINING"), "1");
  EXPECT_FALSE(fs::exists(dir_ + "temp/temp.htm"));
  EXPECT_FALSE(fs::exists(dir_ + "temp/sub/pic.jpg"));
  EXPECT_TRUE(fs::is_directory(dir_ + "temp/sub"));
}

TEST_F(MainWindowTest, ClosingGoesOnWhenSettingsLackAKeyAndLogsIt) {
  Start();
  // The key is dropped after Start, because start-up reads it. The failure then falls into
  // closing, where it is logged by name while the height is still written and temp/ still emptied.
  DropKey("WIDTH");
  FormScrivalon->SetBounds(10, 10, 640, 560);
  std::ofstream(dir_ + "temp/temp.htm") << "x";
  FormScrivalon->Close();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(GetKey("HEIGHT"), "560");
  EXPECT_FALSE(fs::exists(dir_ + "temp/temp.htm"));
  std::string log = ReadAll(dir_ + "errorlog.txt");
  EXPECT_NE(log.find("WIDTH"), std::string::npos);
}

TEST_F(MainWindowTest, ClosingWithoutSettingsFileStillCloses) {
  Start();
  fs::remove(dir_ + "sys.cini");
  FormScrivalon->Close();
  EXPECT_TRUE(Application->Terminated());
  // Closing must not make a new settings file, which would hold only the few keys written at the
  // end.
  EXPECT_FALSE(fs::exists(dir_ + "sys.cini"));
}

TEST_F(MainWindowTest, ClosingWithAChangedNoteAsksAndCancelKeepsItOpen) {
  Start();
  TDHTMLEdit* editor = FormSecond->DHTMLEdit1;
  // The editor is made visible before the typing, so that closing meets a note under edit; the
  // next test shows that visibility alone does not bring up the question.
  editor->SetVisible(true);
  driver_->TypeInEditor(editor, u"changed");
  driver_->AnswerBox(IDCANCEL, DFileChangedlStr);
  FormScrivalon->Close();
  ASSERT_EQ(driver_->Boxes().size(), 1u);
  EXPECT_EQ(driver_->Boxes()[0].Caption, NFileChangedlStr);
  // 0x40023 is MB_TOPMOST, MB_ICONQUESTION and MB_YESNOCANCEL together, which is why both IDCANCEL
  // and IDNO are possible answers.
  EXPECT_EQ(driver_->Boxes()[0].Flags, 0x40023u);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(FormScrivalon->EditRecord1->Checked());
  EXPECT_EQ(FormSecond->Image6->Tag(), 1);
  EXPECT_TRUE(editor->IsDirty());

  // "No" lets closing go on and drops the change: the editor is no longer dirty afterwards.
  driver_->AnswerBox(IDNO);
  FormScrivalon->Close();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(editor->IsDirty());
}

TEST_F(MainWindowTest, ClosingWithTheEditorVisibleButUnchangedAsksNothing) {
  Start();
  FormSecond->DHTMLEdit1->SetVisible(true);
  FormScrivalon->Close();
  EXPECT_TRUE(driver_->Boxes().empty());
  EXPECT_TRUE(Application->Terminated());
}

// ---- Help menu and About -------------------------------------------------------------------------

TEST_F(MainWindowTest, HelpOpensTopicZeroAtTheTopLeftAndStartsItsHistoryAgain) {
  Start();
  TFormScrivalon* f = FormScrivalon;
  f->DovrelHelp1->Click();
  TFormHelpBig* h = FormHelpBig;
  driver_->Pump();
  EXPECT_TRUE(h->Visible());
  EXPECT_EQ(h->Height(), 600);
  EXPECT_EQ(h->Width(), 700);
  EXPECT_EQ(h->Left(), 0);
  EXPECT_EQ(h->Top(), 0);
  EXPECT_TRUE(h->Topmost());
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0}));
  ASSERT_FALSE(driver_->Loads(h->HelpBrouser).empty());
  // The browser does not get the topic itself. The topic is written to this file in help/, and the
  // file is what the browser loads.
  EXPECT_EQ(driver_->Loads(h->HelpBrouser).back(), dir_ + "help/vorntemphelp.htm");
  EXPECT_TRUE(fs::exists(dir_ + "help/vorntemphelp.htm"));

  // The link's last part names the topic by number: topic0002 is topic 2, which is added to the
  // history after 0.
  driver_->FollowLink(h->HelpBrouser, dir_ + "help/topic0002");
  driver_->Pump();
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0, 2}));
  h->SetBounds(50, 50, 500, 500);
  // F1 again: history starts again at topic 0, size and place as before.
  EXPECT_TRUE(f->HandleShortCut(VK_F1, 0));
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0}));
  EXPECT_EQ(h->Left(), 0);
  EXPECT_EQ(h->Width(), 700);
  // With a single history entry both buttons are disabled.
  EXPECT_FALSE(h->ToolButton1->Enabled());
  EXPECT_FALSE(h->ToolButton2->Enabled());
}

TEST_F(MainWindowTest, DocumentsGoToTheOpenerAndAMissingOneSaysNothing) {
  Start();
  driver_->Click(FormScrivalon->OurProposition1);
  driver_->Click(FormScrivalon->Brantmoor1);
  driver_->Click(FormScrivalon->Marrowgate1);  // not in the program folder
  EXPECT_EQ(driver_->ShellOpens(),
            (std::vector<std::string>{dir_ + "Questionnaire.rtf", dir_ + "brantmooreng.htm"}));
  EXPECT_TRUE(driver_->Boxes().empty());
}

TEST_F(MainWindowTest, AboutBoxShowsTheLanguagesOkAndHandsLinksToTheOpener) {
  SetKey("CURRENT LOCALIZATION", "Russian");
  Start();
  std::string okCaption;
  int width = 0;
  bool transparent = false;
  // The lambda runs while the box is open, inside the Click below. It copies what the checks need
  // into locals, so that nothing reads the form after the box has closed.
  driver_->AnswerModal([&](TForm& form) {
    // The cast to a reference throws if another kind of form comes up, so the handler cannot go on
    // with the wrong dialog.
    auto& about = dynamic_cast<TFormAbout&>(form);
    okCaption = about.SpeedButtonOK->Caption();
    width = about.ClientWidth();
    transparent = about.TransparentColor() && about.TransparentColorValue() == 0x008000;
    about.Label13->UserClick();
    about.Label14->UserClick();
    EXPECT_TRUE(about.Visible());  // a link does not close the box
    // This click closes the box and lets the menu click return, so it has to come last.
    about.SpeedButtonOK->UserClick();
  });
  driver_->Click(FormScrivalon->About1);
  EXPECT_EQ(okCaption, AboutOKStr);
  EXPECT_EQ(width, 332);
  EXPECT_TRUE(transparent);
  EXPECT_EQ(driver_->ShellOpens(),
            (std::vector<std::string>{TFormAbout::kMailLink, TFormAbout::kSiteAddress}));
}

}  // namespace
