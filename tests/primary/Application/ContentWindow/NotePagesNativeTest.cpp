// Native test of the note pages on a real X display (run under Xvfb): a click on a category tab
// shows the list page in the real browser, a click on a note's title link there is read as the
// command that opens the note, and the browser shows the note's page with its picture.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/wx/NativeBackend.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Dialogs/FormFindText.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/DBScriv/DBScriv.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/platform/wx/StackingCheck.h"
#include "tests/primary/Application/BookContent.h"
#include "tests/primary/Application/NativeSupport.h"
#include "tests/primary/Application/TestFiles.h"

namespace {

using scrivtest::ReadAll;
using scrivtest::Shot;

class NotePagesNative : public scrivtest::NativeFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("/tmp/scriv-notepages-native-XXXXXX"));
    const std::string book = MakeBookFolder("book1", "Notes", "A book of links");
    picture_ = ReadAll(dir_ + "html/edit.gif");
    ASSERT_FALSE(picture_.empty());
    {
      DBScriv db(StringXP<char>(book.c_str()));
      category_ = scrivtest::AddCategory(db, "Work", "", 0x5080F0);
      // A long title: its link spans most of the line.
      std::string title;
      for (int i = 0; i < 12; ++i) title += "Plan ";
      title += "end";
      note_ = scrivtest::AddNote(db, category_,
                                 {title, scrivtest::PageOf("Plan", "<p>the plan itself</p><img src=\"pic.gif\">"),
                                  {{"pic.gif", picture_}}});
    }
    CategoryList = nullptr;
    RecordList = nullptr;
    WriteSettings("book1");
    ASSERT_NO_FATAL_FAILURE(StartBackend());
    ASSERT_NO_FATAL_FAILURE(StartWithBook());
    FormScrivalon->teaching->SetChecked(false);
  }

  // The colour the screen shows at a point of a control of the content window.
  TColor ShownAt(TControl* control, TPoint at) {
    const std::string png = std::string(SCRIV_TEST_BINARY_DIR) + "/native_content_probe.png";
    if (!platform::native::SaveFormScreenshot(*FormSecond, png)) return clNone;
    TPicture shot;
    shot.LoadFromFile(png);
    const TPoint p = control->ClientToScreen(at);
    const TPoint o = FormSecond->ClientToScreen(TPoint(0, 0));
    return shot.Bitmap()->Pixel(p.x - o.x, p.y - o.y);
  }

  std::string picture_;
  uint32_t category_ = 0;
  uint32_t note_ = 0;
};

TEST_F(NotePagesNative, ClickOnANoteLinkInTheBrowserShowsTheNote) {
  TFormSecond* second = FormSecond;
  ASSERT_EQ(second->TabImages.size(), 1u);
  platform::native::PumpFor(300);

  // A real click on the part of the tab that stands out of the strip.
  TImage* tab = second->TabImages[0];
  const TPoint at = tab->ClientToScreen(TPoint(tab->Width() - 10, 12));
  platform::native::ClickAt(at.x, at.y);
  ASSERT_TRUE(platform::native::PumpUntil([&] { return second->ContentState == 1; }, 5000));
  ASSERT_TRUE(platform::native::PumpUntil(
      [&] { return second->CppWebBrowser->LocationURL() == dir_ + "temp/temp.htm"; }, 10000));
  platform::native::PumpFor(800);
  EXPECT_EQ(second->Label1->Caption(), "Work");
  // The list title stands on the header's white, right of its text as well.
  TLabel* title = second->Label1;
  EXPECT_EQ(ShownAt(title, TPoint(title->Width() - 20, title->Height() / 2)), clWhite);
  EXPECT_TRUE(Shot(*second, "native_list_title.png"));

  // A click on the title link of the only item, on the page's second line, right of its three
  // icons. Tried a little lower each time until the note is on show.
  TCppWebBrowser* browser = second->CppWebBrowser;
  const TPoint origin = browser->ClientToScreen(TPoint(0, 0));
  for (int y = 22; y <= 56 && second->ContentState != 2; y += 6) {
    platform::native::ClickAt(origin.x + 260, origin.y + y);
    platform::native::PumpUntil([&] { return second->ContentState == 2; }, 1500);
  }
  ASSERT_EQ(second->ContentState, 2);
  ASSERT_TRUE(platform::native::PumpUntil(
      [&] { return browser->LocationURL() == dir_ + "temp/temp.htm"; }, 10000));
  EXPECT_EQ(second->ShownNoteIndex, 0);
  EXPECT_NE(second->Label1->Caption().find("Plan"), std::string::npos);
  EXPECT_EQ(second->Label2->Caption(), "Work");
  EXPECT_NE(WideToAnsi(ReadWideFile(dir_ + "temp/temp.htm")).find("the plan itself"), std::string::npos);
  EXPECT_EQ(ReadAll(dir_ + "temp/pic.gif"), picture_);
  EXPECT_EQ(NavigationHistory.Count(), 1u);
  EXPECT_TRUE(FormScrivalon->EditRecord1->Enabled());

  // Home: the title page, with no note header left above it (also once docked again).
  FormScrivalon->Home1->UserClick();
  ASSERT_TRUE(platform::native::PumpUntil([&] { return second->LabelNameBook->Visible(); }, 5000));
  platform::native::PumpFor(800);
  EXPECT_FALSE(second->Panel5->Visible());
  EXPECT_EQ(ShownAt(second->PanelHTML, TPoint(100, second->Panel6->Top())), clWhite);
  EXPECT_EQ(ShownAt(second->PanelHTML, TPoint(second->Label1->Left() + 2, second->Label1->Top() + 8)), clWhite);
  EXPECT_TRUE(Shot(*second, "native_home_after_note.png"));
}

// The main window's menu shows its short-cuts, and they work while the user is in the content
// window: F1 opens the help, Ctrl+Alt+F the find dialog (real keys through the X server).
TEST_F(NotePagesNative, MainMenuShortCutsWorkInTheContentWindow) {
  EXPECT_EQ(platform::native::MenuItemText(*FormScrivalon->NewRecord), FormScrivalon->NewRecord->Caption() + "\tCtrl+N");
  EXPECT_EQ(platform::native::MenuItemText(*FormScrivalon->GlobalFind), FormScrivalon->GlobalFind->Caption() + "\tCtrl+Alt+F");
  EXPECT_EQ(platform::native::MenuItemText(*FormScrivalon->DovrelHelp1), FormScrivalon->DovrelHelp1->Caption() + "\tF1");
  TFormSecond* second = FormSecond;
  const TPoint title = second->PanelHTML->ClientToScreen(TPoint(30, second->PanelHTML->Height() - 30));
  platform::native::ClickAt(title.x, title.y);
  ASSERT_EQ(scrivtest::StackingFault(platform::native::XWindowOf(*second), title.x, title.y), "");
  SendKeyInput({{VK_F1, false}, {VK_F1, true}});
  ASSERT_TRUE(platform::native::PumpUntil([] { return FormHelpBig && FormHelpBig->Visible(); }, 5000));
  FormHelpBig->Hide();
  platform::native::ClickAt(title.x, title.y);
  ASSERT_EQ(scrivtest::StackingFault(platform::native::XWindowOf(*second), title.x, title.y), "");
  // One key press opens the dialog once: none comes back after the user closed it. (Each
  // opening is a new dialog; a seen one is marked in its Tag.)
  int opened = 0;
  Robot([&opened](TForm* active) {
    if (auto* find = dynamic_cast<TFormFindText*>(active)) {
      if (find->Tag() != 1) ++opened;
      find->SetTag(1);
      find->Close();
    }
  });
  SendKeyInput({{VK_LCONTROL, false}, {VK_LMENU, false}, {'F', false}, {'F', true}, {VK_LMENU, true}, {VK_LCONTROL, true}});
  EXPECT_TRUE(platform::native::PumpUntil([&opened] { return opened > 0; }, 5000));
  platform::native::PumpFor(1500);
  EXPECT_EQ(opened, 1);
}

}  // namespace
