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
#include "primary/Application/BookFolders.h"
#include "primary/Application/FormManagerBook.h"
#include "primary/Application/FormNewBook.h"
#include "primary/Application/FormScrivalon.h"
#include "primary/Application/FormSecond.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"

namespace fs = std::filesystem;

namespace {

const std::string kShots = SCRIV_TEST_BINARY_DIR;

// What the screen shows where the form stands, read from the root window by ImageMagick's
// import (the X server's own pixels); the backend's own screenshot when import is missing.
bool Shot(TForm& form, const std::string& name) {
  const std::string png = kShots + "/" + name;
  fs::remove(png);
  platform::native::PumpFor(300);
  const std::string crop = std::to_string(form.Width()) + "x" + std::to_string(form.Height()) + "+" +
                           std::to_string(form.Left()) + "+" + std::to_string(form.Top());
  const std::string cmd = "import -window root -crop " + crop + " +repage '" + png + "' 2>/dev/null";
  if (std::system(cmd.c_str()) == 0 && fs::exists(png) && fs::file_size(png) > 1000) return true;
  return platform::native::SaveFormScreenshot(form, png);
}

class BooksNative : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    char templ[] = "/tmp/scriv-books-native-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = std::string(templ) + "/";
    const fs::path shipped = fs::path(SCRIV_SOURCE_DIR) / "shipped";
    for (const auto& entry : fs::directory_iterator(shipped))
      fs::copy(entry.path(), dir_ + entry.path().filename().string(), fs::copy_options::recursive);
    fs::create_directories(dir_ + "data");
    fs::create_directories(dir_ + "temp");
    ProgramFolder = dir_;
    SIniFileClass ini(dir_ + "sys.cini");
    ini.SetString("CURRENT_BOOK", "");
    ini.SetString("CURRENT LOCALIZATION", "English");
    ini.SetInt("AUTO_HIDE_PANEL", 0);
    ini.SetInt("INTENSE_TRAINING", 0);
    ini.SetInt("START", 0);
    ini.SetInt("WIDTH", 760);
    ini.SetInt("HEIGHT", 620);
    ini.Save();
    std::string error;
    ASSERT_TRUE(platform::UseNativeBackend(&error)) << error;
    native_ = true;
    Application->SetExeName(dir_ + "scrivalon");
    Application->SetTitle("Scrivalon");
  }

  void TearDown() override {
    if (native_) {
      platform::native::SetDialogShownHook(nullptr);
      delete robot_;
      robot_ = nullptr;
      Application->Reset();
      delete CurrentDB;
      CurrentDB = nullptr;
      platform::ShutdownNativeBackend();
    }
    ProgramFolder = "./";
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  std::string GetKey(const char* key) { return SIniFileClass(dir_ + "sys.cini").GetString(key); }

  // Starts the two windows as the program entry does and waits for the content window.
  void Start() {
    Application->CreateForm(FormScrivalon);
    Application->CreateForm(FormSecond);
    FormScrivalon->Show();
  }

  // A timer that acts on the dialog in front every 300 ms (from the loop, also inside the
  // modal loops of the dialogs).
  void Robot(std::function<void(TForm*)> act) {
    robot_ = new TTimer(nullptr);
    robot_->SetInterval(300);
    robot_->OnTimer = [act](TObject*) {
      TForm* active = Screen->ActiveForm();
      platform::Post([act, active]() { act(active); });
    };
    robot_->SetEnabled(true);
  }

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

  std::string dir_;
  bool native_ = false;
  TTimer* robot_ = nullptr;
};

TEST_F(BooksNative, FirstStartMakesABookThroughTheRealBooksManager) {
  // The notices are answered as they show.
  std::vector<std::string> boxes;
  platform::native::SetDialogShownHook([&boxes]() {
    boxes.push_back(platform::native::ShownDialogText());
    platform::native::PressDialogButton(IDOK);
  });
  bool managerShot = false, dialogShot = false;
  Robot([&](TForm* active) {
    if (auto* d = dynamic_cast<TFormNew*>(active)) {
      if (!d->Visible() || d->ModalResult() != mrNone) return;
      if (d->EditNameBook->Text().empty()) {
        d->EditNameBook->UserSetText("Native Book");
        d->MemoDescription->UserSetText("Made under Xvfb\r\nsecond line");
        return;
      }
      if (!dialogShot) dialogShot = Shot(*d, "native_new_book.png");
      d->SpeedButton1->UserClick();
    } else if (auto* m = dynamic_cast<TFormManagerBook*>(active)) {
      if (!m->Visible() || m->ModalResult() != mrNone) return;
      if (m->ListBox1->Items()->Count() == 0) {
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
  robot_->SetEnabled(false);
  platform::native::PumpFor(1500);
  EXPECT_TRUE(managerShot);
  EXPECT_TRUE(dialogShot);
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
