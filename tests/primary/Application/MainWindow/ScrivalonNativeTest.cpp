// Native tests (on the test process's own desktop: an X server with a window manager): the real
// scrivalon and lanternview executables on a temporary copy of the program folder, started as
// a user would, with screenshots kept in the build folder; and the main window driven through
// its real menus in this process on the native backend: language switch, help topic 0, closing.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/wx/NativeBackend.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/BaseHtmlHelp/FormHelpBig.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/platform/wx/StackingCheck.h"
#include "tests/primary/Application/MainWindow/RealProgram.h"
#include "tests/primary/Application/NativeSupport.h"

namespace fs = std::filesystem;

namespace {

using scrivtest::Capture;
using scrivtest::Screenshot;
using scrivtest::Spawn;
using scrivtest::WaitExit;
using scrivtest::WaitWindow;

const std::string kShots = SCRIV_TEST_BINARY_DIR;

void WriteBook(const std::string& folder, const std::string& caption) {
  fs::create_directories(folder + "/cat");
  fs::create_directories(folder + "/notes");
  std::ofstream(folder + "/book.cini", std::ios::binary)
      << "CAPTION\r\n" << caption << "\r\nINDEX\r\n0\r\nDESCRIPTION\r\nA book made by the tests\r\n";
  // The book's stores, made through the note database.
  DBScriv db(StringXP<char>(folder.c_str()));
  NoteCategory category;
  category.caption = StringXP<char16_t>(u"Ideas");
  category.colour = 0x3070C0;
  db.AddCategory(&category);
}

class ProgramFolderCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(scrivtest::EnsureDesktop(&error)) << error;
    char templ[] = "/tmp/scriv-native-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = std::string(templ) + "/";
    for (const auto& entry : fs::directory_iterator(SCRIV_PROGRAM_DIR)) {
      if (entry.path().filename() == "data" || entry.path().filename() == "temp") continue;
      fs::copy(entry.path(), dir_ + entry.path().filename().string(),
               fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    fs::create_directories(dir_ + "data");
    fs::create_directories(dir_ + "run");
    fs::permissions(dir_ + "run", fs::perms::owner_all);
    std::string savedFolder = ProgramFolder;
    ProgramFolder = dir_;
    WriteBook(dir_ + "data/book1", "Travel Notes");
    ProgramFolder = savedFolder;
    scrivtest::WriteSettings(dir_, "book1", 760, 620);
  }
  void TearDown() override {
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string GetKey(const char* key) { return SIniFileClass(dir_ + "sys.cini").GetString(key); }

  // The two windows of the program folder in this process on the native backend, shown.
  TFormScrivalon* StartInProcess() {
    std::string error;
    if (!platform::UseNativeBackend(&error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    ProgramFolder = dir_;
    Application->SetExeName(dir_ + "scrivalon");
    Application->SetTitle("Scrivalon");
    Application->CreateForm(FormScrivalon);
    Application->CreateForm(FormSecond);
    FormScrivalon->Show();
    if (!platform::native::PumpUntil([&] { return FormScrivalon->Visible(); }, 10000)) ADD_FAILURE();
    platform::native::PumpFor(1500);
    return FormScrivalon;
  }
  // Closes the main window through its menu, then frees everything.
  void CloseInProcess() {
    FormScrivalon->Exit1->UserClick();
    platform::native::PumpUntil([] { return Application->Terminated(); }, 5000);
    EXPECT_TRUE(Application->Terminated());
    Application->Reset();
    platform::ShutdownNativeBackend();
    ProgramFolder = "./";
  }

  std::string dir_;
  std::vector<pid_t> children_;
};

TEST_F(ProgramFolderCopy, RealScrivalonStartsOnceShowsItsWindowAndClosesFromItsMenu) {
  ASSERT_TRUE(fs::exists(dir_ + "scrivalon"));
  pid_t pid = Spawn({dir_ + "scrivalon"}, dir_ + "run");
  ASSERT_GT(pid, 0);
  children_.push_back(pid);
  std::string window = WaitWindow("^Scrivalon", 30000);
  ASSERT_FALSE(window.empty()) << "no main window appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::string rootShot = kShots + "/scrivalon_screen.png";
  EXPECT_TRUE(Screenshot("root", rootShot));
  EXPECT_TRUE(Screenshot(window, kShots + "/scrivalon_main_window.png"));

  // A second start ends at once and silently.
  pid_t second = Spawn({dir_ + "scrivalon"}, dir_ + "run");
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitExit(second, 5000), 0);

  // File > Exit through the keyboard: the menu bar, the last item of File.
  std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
  std::system(("xdotool key --window " + window + " F10 Up Return 2>/dev/null").c_str());
  int status = WaitExit(pid, 10000);
  if (status == -1) {
    // Fall back to the window manager's close request.
    std::system(("xdotool key --window " + window + " alt+F4 2>/dev/null").c_str());
    status = WaitExit(pid, 5000);
  }
  ASSERT_EQ(status, 0) << "the program did not close";
  children_.clear();
  EXPECT_TRUE(fs::is_directory(dir_ + "temp"));
  EXPECT_TRUE(fs::is_empty(dir_ + "temp") ||
              fs::recursive_directory_iterator(dir_ + "temp") == fs::recursive_directory_iterator());
}

// From the X server's connection log: how many connections a process opened, and how often
// it had none left open after having had one (the log lists connections and their ends in
// order, a connection with the process that made it).
struct Connections {
  int opened = 0;
  int allClosed = 0;
};

Connections ConnectionsOf(const std::string& logPath, long pid) {
  Connections c;
  std::map<int, long> owner;
  int open = 0;
  std::ifstream in(logPath);
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find(": client ");
    if (at == std::string::npos) continue;
    const int client = std::atoi(line.c_str() + at + 9);
    const size_t ownerAt = line.find("pid=");
    if (line.find(" connected ") != std::string::npos && ownerAt != std::string::npos) {
      owner[client] = std::atol(line.c_str() + ownerAt + 4);
      if (owner[client] == pid) {
        ++c.opened;
        ++open;
      }
    } else if (line.find(" disconnected") != std::string::npos && owner.count(client) &&
               owner[client] == pid) {
      if (--open == 0) ++c.allClosed;
      owner.erase(client);
    }
  }
  return c;
}

// A server without a window manager that resets whenever its last client goes (a plain Xvfb),
// with the program as its first and only client: once the program has connected it keeps a
// connection open (one opened and closed before the toolkit's own lets the server reset under
// the toolkit). Started again at once after it ended, it reaches the display again.
TEST_F(ProgramFolderCopy, RealScrivalonIsTheFirstClientOfAServerThatResets) {
  scrivtest::PrivateDesktop bare;
  const std::string log = dir_ + "xserver.log";
  bare.SetConnectionLog(log);
  std::string error;
  ASSERT_TRUE(bare.Start(false, &error, true)) << error;
  for (int round = 1; round <= 2; ++round) {
    fs::remove_all(dir_ + "temp");
    pid_t pid = Spawn({dir_ + "scrivalon"}, dir_ + "run");
    ASSERT_GT(pid, 0);
    children_.push_back(pid);
    int status = -1;
    for (int waited = 0; waited < 30000 && !fs::exists(dir_ + "temp"); waited += 50)
      if ((status = WaitExit(pid, 0)) != -1) break;
    ASSERT_EQ(status, -1) << "start " << round << " ended with " << status;
    ASSERT_TRUE(fs::exists(dir_ + "temp")) << "start " << round << " made no main window";
    Connections c = ConnectionsOf(log, pid);
    EXPECT_GE(c.opened, 1) << "start " << round;
    EXPECT_EQ(c.allClosed, 0) << "start " << round << ": the program let go of the display before it ran";
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    children_.pop_back();
  }
  bare.Stop();
  setenv("DISPLAY", scrivtest::Desktop().Display().c_str(), 1);
}

TEST_F(ProgramFolderCopy, RealProgramsWithoutADisplaySaySo) {
  std::string out = Capture("env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR='" + dir_ + "run' '" + dir_ +
                            "scrivalon' 2>&1; echo \"exit=$?\"");
  EXPECT_NE(out.find("display"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
  out = Capture("env -u DISPLAY -u WAYLAND_DISPLAY '" + dir_ +
                "lanternview' Help_English.htm NULL 0 600 700 2>&1; echo \"exit=$?\"");
  EXPECT_NE(out.find("display"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
}

TEST_F(ProgramFolderCopy, RealLanternviewShowsATopic) {
  ASSERT_TRUE(fs::exists(dir_ + "lanternview"));
  pid_t pid = Spawn({dir_ + "lanternview", "help/Help_English.htm", "NULL", "2", "600", "700"}, dir_ + "run");
  ASSERT_GT(pid, 0);
  children_.push_back(pid);
  std::string window = WaitWindow("^VornHelp: ", 30000);
  ASSERT_FALSE(window.empty()) << "no help window appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_TRUE(Screenshot(window, kShots + "/lanternview_topic2.png"));
  EXPECT_TRUE(fs::exists(dir_ + "help/vorntemphelp.htm"));
  // 700 wide with the window manager's frame, as the command line asked.
  EXPECT_EQ(scrivtest::Desktop().Info(std::stoul(window)).outerWidth, 700);
}

// The main window in this process on the native backend, driven through its menus.
TEST_F(ProgramFolderCopy, MenusSwitchLanguageOpenHelpAndCloseNatively) {
  TFormScrivalon* f = StartInProcess();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(platform::native::SaveFormScreenshot(*f, kShots + "/native_main_english.png"));
  EXPECT_EQ(f->File1->Caption(), "File");

  f->Lang->Items(1)->UserClick();  // Russian
  platform::native::PumpFor(800);
  EXPECT_EQ(CurrentLanguage, "Russian");
  Localization ru(dir_ + "localization/");
  ru.Load("Russian");
  EXPECT_EQ(f->NAddBook->Caption(), ru.Get(u"MainManadgerBooksStr"));
  Localization en(dir_ + "localization/");
  en.Load("English");
  EXPECT_NE(f->NAddBook->Caption(), en.Get(u"MainManadgerBooksStr"));
  EXPECT_EQ(GetKey("CURRENT LOCALIZATION"), "Russian");
  EXPECT_TRUE(platform::native::SaveFormScreenshot(*f, kShots + "/native_main_russian.png"));

  f->DovrelHelp1->UserClick();
  ASSERT_TRUE(platform::native::PumpUntil([&] { return FormHelpBig && FormHelpBig->Visible(); }, 10000));
  EXPECT_EQ(FormHelpBig->History(), (std::vector<int32_t>{0}));
  // The help window is on the screen, at the top-left corner, 700 x 600 with its frame (found
  // by the X server's window list: its caption is not Latin-1, which xdotool cannot search).
  std::vector<scrivtest::PrivateDesktop::WindowInfo> help;
  ASSERT_TRUE(platform::native::PumpUntil(
      [&] { return !(help = scrivtest::Desktop().FindClients("VornHelp")).empty(); }, 10000))
      << "no help window on the screen";
  EXPECT_EQ(help[0].outerX, 0);
  EXPECT_EQ(help[0].outerY, 0);
  EXPECT_EQ(help[0].outerWidth, 700);
  EXPECT_EQ(help[0].outerHeight, 600);
  // Over the windows it was opened from, with the focus.
  EXPECT_EQ(scrivtest::StackingFault(*FormHelpBig), "");
  platform::native::PumpFor(1500);  // the topic page is drawn for the screenshot
  const std::string helpWindow = std::to_string(help[0].id);
  EXPECT_TRUE(Screenshot(helpWindow, kShots + "/native_help_topic0.png"));
  EXPECT_TRUE(Screenshot("root", kShots + "/native_screen_with_help.png"));

  f->SetBounds(f->Left(), f->Top(), 700, 580);
  platform::native::PumpFor(300);
  const int width = f->Width();
  CloseInProcess();
  EXPECT_EQ(GetKey("WIDTH"), std::to_string(width));
  EXPECT_EQ(GetKey("AUTO_HIDE_PANEL"), "0");
}

// The main window as the window manager is told of it, and through rounds of hiding and
// showing as auto-hide does them: no maximise in its Motif hints, its size kept (also in
// sys.cini), the content window docked on its client area and as small as that area is.
TEST_F(ProgramFolderCopy, MainWindowKeepsItsSizeAndDockThroughHidingNatively) {
  TFormScrivalon* f = StartInProcess();
  ASSERT_NE(f, nullptr);
  std::istringstream ids(Capture("xdotool search --name '^Scrivalon - ' 2>/dev/null"));
  std::string window;
  ASSERT_TRUE(static_cast<bool>(ids >> window)) << "the main window is not on the screen";
  // _MOTIF_WM_HINTS: flags, functions, decorations (maximise: 0x10 and 0x40).
  const std::string hints = Capture("xprop -id " + window + " _MOTIF_WM_HINTS");
  unsigned flags = 0, functions = 0, decorations = 0;
  ASSERT_EQ(std::sscanf(hints.c_str() + std::min(hints.size(), hints.find('=') + 1), " %x, %x, %x", &flags,
                        &functions, &decorations), 3) << hints;
  EXPECT_TRUE(flags & 1) << hints;
  EXPECT_EQ(functions & 0x10, 0u) << hints;
  EXPECT_NE(functions & 0x08, 0u) << hints;  // minimise stays
  if (flags & 2) {
    EXPECT_EQ(decorations & 0x40, 0u) << hints;
  }

  // A main window lower than the content window was first made: the content window follows.
  f->SetBounds(f->Left(), f->Top(), 700, 500);
  f->Timer1Timer(nullptr);
  platform::native::PumpFor(800);
  const int width = f->Width();
  const int height = f->Height();
  for (int round = 0; round < 4; ++round) {
    f->Hide();
    platform::native::PumpFor(500);
    f->Show();
    platform::native::PumpFor(1000);
    EXPECT_EQ(f->Width(), width) << round;
    EXPECT_EQ(f->Height(), height) << round;
    EXPECT_EQ(FormSecond->BoundsRect(), f->ContentDockRect()) << round;
  }
  const std::string png = kShots + "/native_content_docked_small.png";
  ASSERT_TRUE(platform::native::SaveFormScreenshot(*FormSecond, png));
  TPicture shot;
  shot.LoadFromFile(png);
  EXPECT_EQ(shot.Width(), FormSecond->Width());
  EXPECT_EQ(shot.Height(), FormSecond->Height()) << "the content window kept a larger size";
  EXPECT_TRUE(Screenshot("root", kShots + "/native_main_after_hiding.png"));
  CloseInProcess();
  EXPECT_EQ(GetKey("WIDTH"), std::to_string(width));
  EXPECT_EQ(GetKey("HEIGHT"), std::to_string(height));
}

}  // namespace
