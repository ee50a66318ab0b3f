// Shared support of the Application's native tests (on the test process's own desktop: a
// private X server with a window manager): a temporary program folder with the shipped files,
// its settings, the native backend started and stopped, screenshots of forms kept in the build
// folder, and a timer that acts on the dialog in front.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/wx/NativeBackend.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "tests/platform/wx/DesktopSupport.h"
#include "tests/primary/Application/TestFiles.h"

namespace scrivtest {

// What the screen shows where the form stands, read from the root window by ImageMagick's
// import (the X server's own pixels); the backend's own screenshot when import is missing.
// Kept in the build folder under name.
inline bool Shot(TForm& form, const std::string& name) {
  namespace fs = std::filesystem;
  const std::string png = std::string(SCRIV_TEST_BINARY_DIR) + "/" + name;
  fs::remove(png);
  platform::native::PumpFor(300);
  const std::string crop = std::to_string(form.Width()) + "x" + std::to_string(form.Height()) + "+" +
                           std::to_string(form.Left()) + "+" + std::to_string(form.Top());
  const std::string cmd = "import -window root -crop " + crop + " +repage '" + png + "' 2>/dev/null";
  if (std::system(cmd.c_str()) == 0 && fs::exists(png) && fs::file_size(png) > 1000) return true;
  return platform::native::SaveFormScreenshot(form, png);
}

// The sys.cini of the program folder dir: the current book, English, no panel hiding, no
// teaching hint, no start page; the window size when width is not 0.
inline void WriteSettings(const std::string& dir, const std::string& currentBook, int width = 0,
                          int height = 0) {
  SIniFileClass ini(dir + "sys.cini");
  ini.SetString("CURRENT_BOOK", currentBook);
  ini.SetString("CURRENT LOCALIZATION", "English");
  ini.SetInt("AUTO_HIDE_PANEL", 0);
  ini.SetInt("INTENSE_TRAINING", 0);
  ini.SetInt("START", 0);
  if (width != 0) {
    ini.SetInt("WIDTH", width);
    ini.SetInt("HEIGHT", height);
  }
  ini.Save();
}

// A test on the native backend with the program folder in a temporary folder (dir_). SetUp of
// the test calls the steps it needs; TearDown stops the backend and removes the folder.
class NativeFixture : public ::testing::Test {
 protected:
  // A temporary folder from templ (a mkdtemp template) holding the shipped files, and its
  // temp/ folder.
  void MakeProgramFolder(const char* templ) {
    std::string name = templ;
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name + "/";
    const std::filesystem::path shipped = std::filesystem::path(SCRIV_SOURCE_DIR) / "shipped";
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
      std::filesystem::copy(entry.path(), dir_ + entry.path().filename().string(),
                            std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir_ + "temp");
  }

  // data/<folder> with empty stores and a book.cini of the caption and description; its path.
  std::string MakeBookFolder(const std::string& folder, const std::string& caption,
                             const std::string& description) {
    const std::string book = dir_ + "data/" + folder;
    WriteBookFolder(book, caption, description);
    return book;
  }

  // ProgramFolder set to dir_ and its sys.cini written as WriteSettings below does.
  void WriteSettings(const std::string& currentBook, int width = 0, int height = 0) {
    ProgramFolder = dir_;
    scrivtest::WriteSettings(dir_, currentBook, width, height);
  }

  // The native backend started on the desktop of this process, the application named after
  // the program in dir_.
  void StartBackend() {
    std::string error;
    ASSERT_TRUE(EnsureDesktop(&error)) << error;
    ASSERT_TRUE(platform::UseNativeBackend(&error)) << error;
    native_ = true;
    Application->SetExeName(dir_ + "scrivalon");
    Application->SetTitle("Scrivalon");
  }

  // Starts the two windows as the program entry does.
  void Start() {
    Application->CreateForm(FormScrivalon);
    Application->CreateForm(FormSecond);
    FormScrivalon->Show();
  }

  // Starts the two windows and waits until the content window shows the current book.
  void StartWithBook() {
    Start();
    ASSERT_TRUE(platform::native::PumpUntil([] { return FormSecond && FormSecond->Visible(); }, 20000));
    ASSERT_NE(CurrentDB, nullptr);
  }

  // A timer that acts on the dialog in front every 300 ms (from the loop, also inside the
  // modal loops of the dialogs).
  void Robot(std::function<void(TForm*)> act) {
    robot_ = new TTimer(nullptr);
    robot_->SetInterval(300);
    robot_->OnTimer = [act](TObject*) {
      // The dialog in front is the innermost modal form that shows; under a busy X server the
      // activation may still sit with the window behind it.
      TForm* active = nullptr;
      for (int i = Screen->FormCount() - 1; i >= 0 && !active; --i) {
        TForm* form = Screen->Forms(i);
        if (form->Modal() && form->Visible()) active = form;
      }
      if (!active) active = Screen->ActiveForm();
      platform::Post([act, active]() { act(active); });
    };
    robot_->SetEnabled(true);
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
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  std::string dir_;
  bool native_ = false;
  TTimer* robot_ = nullptr;
};

}  // namespace scrivtest
