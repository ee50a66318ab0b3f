// Headless tests of Lanternview's start-up and of the help window it shows: the command line,
// the help paths, the window's size and place, its topic history, links and keys.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "help_viewer/LanternviewStart.h"
#include "platform/testing/Driver.h"
#include "platform/ui/Windowing.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/XFunc/XFunc.h"

namespace fs = std::filesystem;
using platform::testing::Driver;

namespace {

class LanternviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/scriv-lantern-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = std::string(templ) + "/";
    fs::copy(fs::path(SCRIV_SOURCE_DIR) / "shipped/help/Help_English.htm", dir_ + "Help_English.htm");
    ProgramFolder = dir_;
    driver_ = std::make_unique<Driver>();
    Application->SetExeName(dir_ + "lanternview");
  }
  void TearDown() override {
    driver_.reset();
    ProgramFolder = "./";
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  TFormHelpBig* Start(const std::string& commandLine) {
    LanternviewStart(commandLine.c_str());
    driver_->Pump();
    return FormHelpBig;
  }

  std::string dir_;
  std::unique_ptr<Driver> driver_;
};

TEST(LanternviewPaths, FolderAndFileFromTheFirstTwoWords) {
  struct Case {
    const char* file;
    const char* folder;
    const char* expectFolder;
    const char* expectFile;
  } cases[] = {
      {"help.htm", "NULL", "/tools/", "help.htm"},
      {"Help_German.htm", "/docs/", "/docs/", "Help_German.htm"},
      // A folder without its trailing "/" is joined without a separator.
      {"help.htm", "/docs", "/", "docshelp.htm"},
      // A folder part of the file word moves into the folder.
      {"sub/help.htm", "NULL", "/tools/sub/", "help.htm"},
      // Neither word has a folder: the whole joined text, relative to the current folder.
      {"help.htm", "x", "", "xhelp.htm"},
  };
  for (const Case& c : cases) {
    std::string folder, file;
    LanternviewHelpPaths(c.file, c.folder, "/tools/", folder, file);
    EXPECT_EQ(folder, c.expectFolder) << c.file << " " << c.folder;
    EXPECT_EQ(file, c.expectFile) << c.file << " " << c.folder;
  }
}

TEST_F(LanternviewTest, ShortOrMissingCommandLinesEndSilently) {
  EXPECT_EQ(LanternviewStart(nullptr), 0);
  EXPECT_EQ(LanternviewStart("Help_English.htm NULL 0 600"), 0);
  EXPECT_EQ(LanternviewStart("   "), 0);
  EXPECT_EQ(FormHelpBig, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_TRUE(driver_->Boxes().empty());
  EXPECT_FALSE(fs::exists(dir_ + "errorlog.txt"));
}

TEST_F(LanternviewTest, ShowsTheTopicInAWindowOfTheGivenSizeAtTheTopLeft) {
  TFormHelpBig* h = Start("Help_English.htm  NULL 3 600 750 ignored words");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Application->MainForm(), h);
  EXPECT_EQ(Application->Title(), "Lanternview");
  EXPECT_TRUE(h->Visible());
  EXPECT_EQ(h->Width(), 750);
  EXPECT_EQ(h->Height(), 600);
  EXPECT_EQ(h->Left(), 0);
  EXPECT_EQ(h->Top(), 0);
  EXPECT_EQ(h->Caption(), "VornHelp: Scrivalon Help");
  EXPECT_EQ(h->History(), (std::vector<int32_t>{3}));
  EXPECT_EQ(h->BackgroundColour(), "");
  ASSERT_EQ(driver_->Loads(h->HelpBrouser), (std::vector<std::string>{dir_ + "vorntemphelp.htm"}));
  std::ifstream page(dir_ + "vorntemphelp.htm");
  std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Index3&"), std::string::npos);
  // A fresh start shows with Back and Next off.
  EXPECT_FALSE(h->ToolButton1->Enabled());
  EXPECT_FALSE(h->ToolButton2->Enabled());
  // Closing the window ends the program.
  h->ExitClick(nullptr);
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(LanternviewTest, AMissingLanguageFallsBackToEnglishAndWidthZeroGivesTheMinimum) {
  TFormHelpBig* h = Start("Help_German.htm " + dir_ + " 0 600 0");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->Visible());
  EXPECT_EQ(h->Width(), 400);
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0}));
}

// The support strip's links stand at its right edge and move with it: at the designed width
// and at the smallest one every label of the strip lies whole inside it, none over another.
TEST_F(LanternviewTest, SupportStripLinksStayWholeAtTheRightEdge) {
  TFormHelpBig* h = Start("Help_English.htm NULL 0 600 760");
  ASSERT_NE(h, nullptr);
  for (int width : {760, 400, 560}) {
    SCOPED_TRACE(width);
    h->ShowHelp(0, 600, width);
    driver_->Pump();
    ASSERT_EQ(h->Width(), width);
    const int strip = h->Panel1->Width();
    EXPECT_GE(strip, width - 16);
    std::vector<TLabel*> labels = {h->Label1, h->Label9, h->Label6, h->Label3, h->Label7,
                                   h->Label2, h->Label8, h->Label5};
    for (TLabel* l : labels) {
      EXPECT_GE(l->Left(), 0) << l->Caption();
      EXPECT_LE(l->Left() + l->Width(), strip) << l->Caption();
      EXPECT_LE(l->Top() + l->Height(), h->Panel2->Top()) << l->Caption();
      EXPECT_LE(l->Canvas()->TextWidth(l->Caption()), l->Width()) << l->Caption();
      for (TLabel* other : labels) {
        if (other == l) continue;
        const TRect a = l->BoundsRect(), b = other->BoundsRect();
        const bool apart = a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
        EXPECT_TRUE(apart) << l->Caption() << " / " << other->Caption();
      }
    }
    for (TLabel* link : {h->Label3, h->Label2, h->Label5})
      EXPECT_EQ(strip - (link->Left() + link->Width()), TFormHelpBig::kStripMargin) << link->Caption();
    EXPECT_EQ(h->PanelHTML->Top(), h->Panel1->Height() + h->ToolBar1->Height() - 2);
  }
}

TEST_F(LanternviewTest, AHelpFileThatCannotBeReadIsNamedInTheExceptionBoxAndTheEndIsZero) {
  // The file named where it is not (the shipped file lies in help/), and a help file without
  // its body's end: the box says which file and why.
  fs::create_directories(dir_ + "help");
  fs::rename(dir_ + "Help_English.htm", dir_ + "help/Help_English.htm");
  std::ofstream(dir_ + "help/Help_Broken.htm") << "<html><body>no end";
  const struct {
    const char* commandLine;
    std::string file;
    const char* why;
  } cases[] = {
      {"Help_English.htm NULL 0 600 700", dir_ + "Help_English.htm", "not found"},
      {"help/Help_Broken.htm NULL 0 600 700", dir_ + "help/Help_Broken.htm", "</BODY>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanternviewStart(c.commandLine), 0);
    const std::vector<std::string> boxes = driver_->TakeExceptions();
    ASSERT_EQ(boxes.size(), 1u) << c.commandLine;
    EXPECT_NE(boxes[0].find(c.file), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(c.why), std::string::npos) << boxes[0];
    Application->Reset();
    Application->SetExeName(dir_ + "lanternview");
  }
  // As the README shows it, the file in help/ opens.
  TFormHelpBig* h = Start("help/Help_English.htm NULL 0 600 700");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->Visible());
  EXPECT_TRUE(driver_->TakeExceptions().empty());
}

TEST_F(LanternviewTest, TopicBeyondTheFileOpensTheWindowWithoutAPage) {
  TFormHelpBig* h = Start("Help_English.htm NULL 999 600 700");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->Visible());  // the loop shows the main window
  EXPECT_TRUE(driver_->Loads(h->HelpBrouser).empty());
  std::ifstream log(dir_ + "errorlog.txt");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Error Help: Not Found Index-999"), std::string::npos);
}

TEST_F(LanternviewTest, HistoryFollowsLinksBackNextAndContent) {
  TFormHelpBig* h = Start("Help_English.htm NULL 0 600 700");
  // Each command's page arrives through the loop before the user's next action.
  auto back = [&] { h->Button1Click(nullptr); driver_->Pump(); };
  auto next = [&] { h->Button2Click(nullptr); driver_->Pump(); };
  auto follow = [&](int topic) {
    char url[32];
    std::snprintf(url, sizeof url, "topic%04d", topic);
    driver_->FollowLink(h->HelpBrouser, dir_ + url);
    driver_->Pump();
  };
  follow(12);
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0, 12}));
  EXPECT_EQ(h->Position(), 1);
  EXPECT_TRUE(h->ToolButton1->Enabled());
  EXPECT_FALSE(h->ToolButton2->Enabled());
  follow(3);
  follow(5);
  back();
  back();
  EXPECT_EQ(h->Position(), 1);
  EXPECT_TRUE(h->ToolButton2->Enabled());
  // Following a link drops the topics after the current one.
  follow(7);
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0, 12, 7}));
  back();
  back();
  EXPECT_EQ(h->Position(), 0);
  EXPECT_FALSE(h->ToolButton1->Enabled());
  back();  // nothing before the first topic
  EXPECT_EQ(h->Position(), 0);
  next();
  EXPECT_EQ(h->Position(), 1);
  // Content drops what lies after the current topic and appends topic 0.
  h->ContentClick(nullptr);
  driver_->Pump();
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0, 12, 0}));
  EXPECT_FALSE(h->ToolButton2->Enabled());
  back();
  EXPECT_EQ(h->History()[static_cast<size_t>(h->Position())], 12);
  // Every page change went through the browser.
  EXPECT_GE(driver_->Loads(h->HelpBrouser).size(), 8u);
}

TEST_F(LanternviewTest, HeightZeroKeepsTheDesignedWindowAndAnEmptyHistoryStaysInBounds) {
  TFormHelpBig* h = Start("Help_English.htm NULL 1 0 0");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Width(), 760);
  EXPECT_EQ(h->Height(), 758);
  EXPECT_TRUE(h->History().empty());
  h->Button1Click(nullptr);
  h->Button2Click(nullptr);
  EXPECT_TRUE(h->History().empty());
  driver_->FollowLink(h->HelpBrouser, dir_ + "topic0004");
  driver_->Pump();
  EXPECT_EQ(h->History(), (std::vector<int32_t>{4}));
  EXPECT_FALSE(h->ToolButton1->Enabled());
  h->ContentClick(nullptr);
  EXPECT_EQ(h->History(), (std::vector<int32_t>{4, 0}));
  h->Button1Click(nullptr);
  EXPECT_EQ(h->Position(), 0);
}

TEST_F(LanternviewTest, WebAndMailLinksGoToTheOpenerAndThePageStays) {
  TFormHelpBig* h = Start("Help_English.htm NULL 0 600 700");
  size_t loads = driver_->Loads(h->HelpBrouser).size();
  driver_->FollowLink(h->HelpBrouser, "http://www.example.org/x");
  driver_->FollowLink(h->HelpBrouser, "mailto:someone@example.org");
  driver_->Pump();
  EXPECT_EQ(driver_->ShellOpens(),
            (std::vector<std::string>{"http://www.example.org/x", "mailto:someone@example.org"}));
  EXPECT_EQ(driver_->Loads(h->HelpBrouser).size(), loads);
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0}));
  // An https address holds no "http://": it is read as a topic link by its last four characters.
  driver_->FollowLink(h->HelpBrouser, "https://www.example.org/0002");
  driver_->Pump();
  EXPECT_EQ(h->History(), (std::vector<int32_t>{0, 2}));
  // The support strip.
  h->Label3->UserClick();
  h->Label2->UserClick();
  EXPECT_EQ(driver_->ShellOpens().back(), TFormHelpBig::kSupportMail);
}

TEST_F(LanternviewTest, OnlyLeftCtrlCopyAndPrintPassTheBrowserKeys) {
  TFormHelpBig* h = Start("Help_English.htm NULL 0 600 700");
  EXPECT_FALSE(driver_->PressKey(h->HelpBrouser, 'A'));
  EXPECT_FALSE(driver_->Log("clearkeys").empty());
  EXPECT_FALSE(driver_->PressKey(h->HelpBrouser, VK_DOWN));
  EXPECT_FALSE(driver_->PressKey(h->HelpBrouser, 'C', ssCtrl));
  EXPECT_EQ(driver_->ExecWBs(h->HelpBrouser), (std::vector<int>{OLECMDID_COPY}));
  // Ctrl+P passes on and prints (the window's Print short-cut, which takes the key).
  EXPECT_FALSE(driver_->PressKey(h->HelpBrouser, 'P', ssCtrl));
  EXPECT_EQ(driver_->ExecWBs(h->HelpBrouser), (std::vector<int>{OLECMDID_COPY, OLECMDID_PRINT}));
  EXPECT_FALSE(driver_->PressKey(h->HelpBrouser, 'X', ssCtrl));
  EXPECT_EQ(driver_->ExecWBs(h->HelpBrouser).size(), 2u);
}

TEST_F(LanternviewTest, AboutBoxOpensModallyAndLinksToTheSite) {
  TFormHelpBig* h = Start("Help_English.htm NULL 0 600 700");
  driver_->AnswerModal([](TForm& form) {
    auto& about = dynamic_cast<TFormHelpAbout&>(form);
    about.StaticText1->UserClick();
    about.OK->UserClick();
  });
  h->About1->Click();
  EXPECT_EQ(driver_->ShellOpens(), (std::vector<std::string>{TFormHelpBig::kSiteUrl}));
}

}  // namespace
