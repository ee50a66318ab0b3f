// Native tests of the books (a real X display, run under Xvfb): the first start without a
// book makes one through the real books manager and new-book dialog and opens it with its
// title page; the title page and the tabs drawn (screenshots kept in the build folder); two
// books switched through the Books menu.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/wx/NativeBackend.h"
#include "primary/Application/Books/BookFolders.h"
#include "primary/Application/Books/FormManagerBook.h"
#include "primary/Application/Books/FormNewBook.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/platform/wx/StackingCheck.h"
#include "tests/primary/Application/NativeSupport.h"

namespace fs = std::filesystem;

namespace {

using scrivtest::Shot;

class BooksNative : public scrivtest::NativeFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("/tmp/scriv-books-native-XXXXXX"));
    fs::create_directories(dir_ + "data");
    WriteSettings("", 760, 620);
    ASSERT_NO_FATAL_FAILURE(StartBackend());
  }

  std::string GetKey(const char* key) { return SIniFileClass(dir_ + "sys.cini").GetString(key); }

  std::string MakeBook(const std::string& caption, const std::vector<std::u16string>& categories) {
    std::string folder;
    EXPECT_TRUE(BookFolders::CreateBook(caption, 0, "A book made by the tests", folder));
    DBScriv db(StringXP<char>(folder.c_str()));
    uint32_t colours[] = {0x5080F0, 0x60C060, 0xE0A040, 0xC070C0, 0x40C0E0};
    int k = 0;
    for (const std::u16string& c : categories) {
      NoteCategory category;
      category.caption = StringXP<char16_t>(c);
      category.colour = colours[k++ % 5];
      db.AddCategory(&category);
    }
    return BookFolders::LastComponent(folder);
  }
};

// The first start as the program ships (teaching hints on, no book): the first-run hint, the
// notice, the books manager with its hint and the new-book dialog each stand on top of the
// windows where they show and have the focus (the content window stays on top of other
// programs, but never of these).
TEST_F(BooksNative, FirstStartMakesABookThroughTheRealBooksManager) {
  {
    SIniFileClass ini(dir_ + "sys.cini");
    ini.SetInt("INTENSE_TRAINING", 1);
    ini.SetInt("START", 1);
    ini.Save();
  }
  std::vector<std::string> faults;
  // The notices are answered as they show.
  std::vector<std::string> boxes;
  platform::native::SetDialogShownHook([&]() {
    boxes.push_back(platform::native::ShownDialogText());
    std::string why = scrivtest::BoxStackingFault();
    if (!why.empty()) faults.push_back("notice: " + why);
    platform::native::PressDialogButton(IDOK);
  });
  auto onTop = [&](TForm& f, const std::string& what) {
    std::string why = scrivtest::StackingFault(f);
    if (!why.empty()) faults.push_back(what + ": " + why);
  };
  std::vector<std::string> hints;
  bool managerShot = false, dialogShot = false;
  Robot([&](TForm* active) {
    if (auto* h = dynamic_cast<TFormPrompting*>(active)) {
      if (!h->Visible() || h->ModalResult() != mrNone) return;
      onTop(*h, "hint " + h->LabelLamp->Caption());
      hints.push_back(h->LabelLamp->Caption());
      h->SpeedButton1->UserClick();
    } else if (auto* d = dynamic_cast<TFormNew*>(active)) {
      if (!d->Visible() || d->ModalResult() != mrNone) return;
      if (d->EditNameBook->Text().empty()) {
        onTop(*d, "new book");
        d->EditNameBook->UserSetText("Native Book");
        d->MemoDescription->UserSetText("Made under Xvfb\r\nsecond line");
        return;
      }
      if (!dialogShot) dialogShot = Shot(*d, "native_new_book.png");
      d->SpeedButton1->UserClick();
    } else if (auto* m = dynamic_cast<TFormManagerBook*>(active)) {
      if (!m->Visible() || m->ModalResult() != mrNone) return;
      if (m->ListBox1->Items()->Count() == 0) {
        onTop(*m, "books manager");
        managerShot = Shot(*m, "native_books_manager_empty.png");
        m->BitBtnNew->UserClick();
      } else {
        Shot(*m, "native_books_manager.png");
        m->SpeedButton1->UserClick();
      }
    }
  });
  Start();
  ASSERT_TRUE(platform::native::PumpUntil([] { return CurrentDB != nullptr || Application->Terminated(); }, 30000));
  ASSERT_FALSE(Application->Terminated());
  // The new book has no category yet: its hint follows on the title page.
  EXPECT_TRUE(platform::native::PumpUntil([&] { return hints.size() >= 3; }, 20000));
  robot_->SetEnabled(false);
  platform::native::PumpFor(500);
  EXPECT_TRUE(managerShot);
  EXPECT_TRUE(dialogShot);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  // The first-run hint, the books manager's own and the one of the book without categories.
  EXPECT_EQ(hints.size(), 3u) << ::testing::PrintToString(hints);
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("book"), std::string::npos) << boxes[0];
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), "Native Book");
  EXPECT_TRUE(FormSecond->Visible());
  ASSERT_EQ(FormScrivalon->Books1->Count(), 1);
  EXPECT_TRUE(FormScrivalon->Books1->Items(0)->Checked());
  EXPECT_EQ(GetKey("CURRENT_BOOK"), BookFolders::LastComponent(FormScrivalon->Books[0].folder));
  EXPECT_TRUE(Shot(*FormSecond, "native_title_page.png"));
}

TEST_F(BooksNative, TabsAreDrawnAndTheBooksMenuSwitchesBooks) {
  std::string a = MakeBook("Travel Notes", {u"Europe", u"Asia", u"Recipes from home", u"Ideas"});
  std::string b = MakeBook("Garden", {u"Roses", u"Vegetables"});
  {
    SIniFileClass ini(dir_ + "sys.cini");
    ini.SetString("CURRENT_BOOK", a);
    ini.Save();
  }
  Start();
  ASSERT_TRUE(platform::native::PumpUntil([] { return FormSecond && FormSecond->Visible(); }, 20000));
  platform::native::PumpFor(1500);
  ASSERT_EQ(FormSecond->TabPanels.size(), 4u);
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), "Travel Notes");
  EXPECT_TRUE(Shot(*FormSecond, "native_tabs_travel.png"));
  // The tab pictures hold the category colour and the drawn caption.
  const TBitmap* tab = FormSecond->TabImages[0]->Picture()->Bitmap();
  int other = 0;
  for (int y = 8; y < tab->Height() - 8; ++y)
    for (int x = 20; x < 45; ++x)
      if (tab->Pixel(x, y) != 0x5080F0u) ++other;
  EXPECT_GT(other, 10) << "no caption drawn on the tab";

  const int ib = a < b ? 1 : 0;
  FormScrivalon->Books1->Items(ib)->UserClick();
  platform::native::PumpFor(1000);
  EXPECT_EQ(GetKey("CURRENT_BOOK"), b);
  EXPECT_EQ(FormSecond->TabPanels.size(), 2u);
  EXPECT_EQ(FormSecond->LabelNameBook->Caption(), "Garden");
  EXPECT_EQ(FormScrivalon->Caption(), "Scrivalon - Garden");
  EXPECT_TRUE(Shot(*FormSecond, "native_tabs_garden.png"));

  FormScrivalon->Books1->Items(1 - ib)->UserClick();
  platform::native::PumpFor(500);
  EXPECT_EQ(GetKey("CURRENT_BOOK"), a);
  EXPECT_EQ(FormSecond->TabPanels.size(), 4u);
}

}  // namespace
