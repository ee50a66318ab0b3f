// The first start as a user meets it, end to end (on the test process's own desktop: an X
// server with a window manager): the real scrivalon from a copy of the program folder with the
// sys.cini it ships with (teaching hints on, no book), driven by mouse and keyboard through the
// X server only: first-run hint, the "No books" notice, books manager with its hint, new book,
// new category, new note, typing, bold, a picture, save, leaving edit mode, exit, and a second
// start that shows the note with its picture. Every window the user has to answer is checked
// to be what the screen shows where it stands (the X stacking order) and to have the focus.
// Screenshots of every step are kept in the build folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "primary/Application/Dialogs/FormAddBook.h"
#include "primary/Application/Books/FormManagerBook.h"
#include "primary/Application/Books/FormNewBook.h"
#include "primary/Application/Dialogs/FormNewCategory.h"
#include "primary/Application/Dialogs/FormNewRecord.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/platform/wx/DesktopSupport.h"
#include "tests/primary/Application/MainWindow/RealProgram.h"
#include "tests/primary/Application/TestFiles.h"

namespace fs = std::filesystem;

namespace {

using Window = scrivtest::PrivateDesktop::WindowInfo;

const std::string kShots = SCRIV_TEST_BINARY_DIR;

// A 16 x 16 picture in one colour (PNG).
const char kPictureBase64[] =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAFklEQVR4nGM4YGBAEmIY1TCqYfhqAACs5yAQdgOnkgAAAABJRU5ErkJggg==";

std::string Base64(const std::string& text) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0;
  unsigned value = 0;
  for (char c : text) {
    size_t d = digits.find(c);
    if (d == std::string::npos) continue;
    value = ((value << 6) | static_cast<unsigned>(d)) & 0xFFFFu;  // the bits not yet taken
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Real input through the X server.
void Xdo(const std::string& arguments) { std::system(("xdotool " + arguments + " 2>/dev/null").c_str()); }
// A click as a hand makes it: the pointer comes to the point, and the button is held a moment
// (the program reads the held buttons).
void ClickAt(int x, int y, int button = 1) {
  static int lastX = -1, lastY = -1;
  // (Waiting for the pointer to arrive where it already is would wait for nothing.)
  if (x != lastX || y != lastY) Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
  lastX = x;
  lastY = y;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  Xdo("mousedown " + std::to_string(button));
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  Xdo("mouseup " + std::to_string(button));
}
void Keys(const std::string& keys) { Xdo("key --delay 80 " + keys); }
// A key pressed while Ctrl is held down (the program reads the held keys as a user's).
void CtrlKey(const std::string& key) {
  Xdo("keydown ctrl");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  Xdo("key " + key);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  Xdo("keyup ctrl");
}
void Type(const std::string& text) { Xdo("type --delay 60 '" + text + "'"); }

// Where a control stands in a dialog of its kind: the middle of its bounds.
TPoint Middle(const TControl* control) {
  const TRect r = control->BoundsRect();
  return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// The places of the buttons and boxes the test clicks, read from the dialogs themselves.
struct Layout {
  TPoint hintClose, managerNew, managerOk, newBookName, newBookAdd, categoriesAdd, categoriesOk,
      newCategoryName, newCategoryAdd;
  Layout() {
    TFormPrompting hint(nullptr);
    hintClose = Middle(hint.SpeedButton1);
    TFormManagerBook manager(nullptr);
    managerNew = Middle(manager.BitBtnNew);
    managerOk = Middle(manager.SpeedButton1);
    TFormNew newBook(nullptr);
    newBookName = Middle(newBook.EditNameBook);
    newBookAdd = Middle(newBook.SpeedButton1);
    TFormAddBook categories(nullptr);
    categoriesAdd = Middle(categories.ButtonAdd);
    categoriesOk = Middle(categories.SpeedButton1);
    TFormNewCategory newCategory(nullptr);
    newCategoryName = Middle(newCategory.EditCaption);
    newCategoryAdd = Middle(newCategory.SpeedButton1);
  }
};

class FirstStart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(scrivtest::EnsureDesktop(&error)) << error;
    char templ[] = "/tmp/scriv-firststart-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = std::string(templ) + "/";
    // The program folder as the build lays it out, with the sys.cini it ships with.
    for (const auto& entry : fs::directory_iterator(SCRIV_PROGRAM_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name == "data" || name == "temp" || name == "sys.cini") continue;
      fs::copy(entry.path(), dir_ + name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    fs::copy_file(fs::path(SCRIV_SOURCE_DIR) / "shipped" / "sys.cini", dir_ + "sys.cini");
    fs::create_directories(dir_ + "data");
    fs::create_directories(dir_ + "run");
    fs::permissions(dir_ + "run", fs::perms::owner_all);
    picture_ = Base64(kPictureBase64);
    scrivtest::WriteAll(dir_ + "picture.png", picture_);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    Application->Reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  void Launch() {
    pid_ = scrivtest::Spawn({dir_ + "scrivalon"}, dir_ + "run");
    ASSERT_GT(pid_, 0);
  }

  // Ends with the program's exit status (-1 when it still runs after timeoutMs).
  int WaitEnd(int timeoutMs) {
    int status = scrivtest::WaitExit(pid_, timeoutMs);
    if (status != -1) pid_ = -1;
    return status;
  }

  void Shot(const std::string& step) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", ++shots_);
    scrivtest::Screenshot("root", kShots + "/first_start_" + number + "_" + step + ".png");
  }

  // The window the user must answer now: a window of the program of width x height (or with
  // the title) that is what the screen shows at its middle and has the focus. Its place, or
  // id 0 (with a failure) when none turns up within the time.
  Window Answer(const std::function<bool(const Window&)>& match, const std::string& step) {
    Window found;
    const bool ok = WaitFor([&] {
      for (const Window& w : scrivtest::Desktop().ClientsTopDown()) {
        if (!match(w)) continue;
        found = w;
        return scrivtest::Desktop().TopWindowAt(w.x + w.width / 2, w.y + w.height / 2).id == w.id &&
               scrivtest::Desktop().ActiveWindow() == w.id;
      }
      return false;
    }, 20000);
    Shot(step);
    if (!ok) {
      const Window top = found.id ? scrivtest::Desktop().TopWindowAt(found.x + found.width / 2, found.y + found.height / 2)
                                  : Window();
      ADD_FAILURE() << step << ": " << (found.id ? "the window is not on top with the focus (on top: '" + top.name +
                                                       "' " + std::to_string(top.id) + ", active: " +
                                                       std::to_string(scrivtest::Desktop().ActiveWindow()) + ")"
                                                 : std::string("no such window"));
      return Window();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn before it is clicked
    return found;
  }
  Window Answer(int width, int height, const std::string& step) {
    return Answer([=](const Window& w) { return w.width == width && w.height == height; }, step);
  }
  Window AnswerTitled(const std::string& title, const std::string& step) {
    return Answer([=](const Window& w) { return w.name == title; }, step);
  }

  static void ClickIn(const Window& w, TPoint at) { ClickAt(w.x + at.x, w.y + at.y); }

  // The teaching hint on top, answered with its Close button.
  void CloseHint(const std::string& step) {
    Window hint = Answer(TFormPrompting::kWidth, TFormPrompting::kHeight, step);
    ASSERT_NE(hint.id, 0u);
    ClickIn(hint, layout_.hintClose);
    ASSERT_TRUE(WaitFor([&] { return scrivtest::Desktop().Info(hint.id).id == 0 ||
                                     !IsShown(hint.id); }, 10000)) << step << ": the hint stays";
  }

  static bool IsShown(unsigned long id) {
    for (const Window& w : scrivtest::Desktop().ClientsTopDown())
      if (w.id == id) return true;
    return false;
  }

  Window MainWindow() {
    Window main;
    WaitFor([&] {
      std::vector<Window> found = scrivtest::Desktop().FindClients("Scrivalon");
      if (found.empty()) return false;
      main = found[0];
      return true;
    }, 30000);
    return main;
  }

  // The content window: the program's stay-on-top window under the main window's tool bars,
  // as wide as the main window's client area.
  Window ContentWindow() {
    Window content;
    WaitFor([&] {
      Window main = MainWindow();
      for (const Window& w : scrivtest::Desktop().ClientsTopDown())
        if (w.id != main.id && w.above && w.width == main.width && w.y > main.y) {
          content = w;
          return true;
        }
      return false;
    }, 20000);
    return content;
  }

  // The main menu through the keyboard: the main window's title bar is clicked (as a user
  // does to reach its menu), F10 opens the first menu, keys walk it.
  void MainMenu(const std::string& keys) {
    Window main = MainWindow();
    ClickAt(main.outerX + main.outerWidth / 2, main.outerY + (main.y - main.outerY) / 2);
    WaitFor([&] { return scrivtest::Desktop().ActiveWindow() == main.id; }, 5000);
    Keys("F10");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Keys(keys);
  }

  // The screen point of a pixel of colour #rrggbb inside the rectangle (the first found from
  // its right edge), or (-1, -1).
  static TPoint FindColour(int x, int y, int width, int height, const std::string& colour) {
    const std::string text = scrivtest::Capture("import -window root -crop " + std::to_string(width) + "x" +
                                                std::to_string(height) + "+" + std::to_string(x) + "+" +
                                                std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
    std::istringstream in(text);
    std::string line;
    TPoint best(-1, -1);
    while (std::getline(in, line)) {
      if (line.find(colour) == std::string::npos) continue;
      int px = 0, py = 0;
      if (std::sscanf(line.c_str(), "%d,%d:", &px, &py) == 2 && x + px > best.x) best = TPoint(x + px, y + py);
    }
    return best;
  }

  std::string dir_;
  std::string picture_;
  pid_t pid_ = -1;
  int shots_ = 0;
  Layout layout_;
};

TEST_F(FirstStart, AsTheProgramShipsByMouseAndKeyboard) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  // The first-run hint, then the notice that there is no book.
  ASSERT_NO_FATAL_FAILURE(CloseHint("first_run_hint"));
  Window notice = AnswerTitled("No Books", "no_books_notice");
  ASSERT_NE(notice.id, 0u);
  Keys("Return");
  // The books manager with its hint; a new book.
  ASSERT_NO_FATAL_FAILURE(CloseHint("books_manager_hint"));
  Window manager = Answer(TFormManagerBook::kWidth, TFormManagerBook::kHeight, "books_manager");
  ASSERT_NE(manager.id, 0u);
  ClickIn(manager, layout_.managerNew);
  Window newBook = Answer(TFormNew::kWidth, TFormNew::kHeight, "new_book");
  ASSERT_NE(newBook.id, 0u);
  ClickIn(newBook, layout_.newBookName);
  Type("First Book");
  ClickIn(newBook, layout_.newBookAdd);
  manager = Answer(TFormManagerBook::kWidth, TFormManagerBook::kHeight, "books_manager_with_the_book");
  ASSERT_NE(manager.id, 0u);
  ClickIn(manager, layout_.managerOk);
  // The book's title page, and the hint of a book without categories.
  ASSERT_NO_FATAL_FAILURE(CloseHint("no_categories_hint"));
  Window main = MainWindow();
  EXPECT_NE(main.name.find("First Book"), std::string::npos) << main.name;

  // A category through File > Category Manager.
  MainMenu("Down Down Return");
  ASSERT_NO_FATAL_FAILURE(CloseHint("category_manager_hint"));
  Window categories = Answer(TFormAddBook::kWidth, TFormAddBook::kHeight, "category_manager");
  ASSERT_NE(categories.id, 0u);
  ClickIn(categories, layout_.categoriesAdd);
  Window newCategory = Answer(TFormNewCategory::kWidth, TFormNewCategory::kHeight, "new_category");
  ASSERT_NE(newCategory.id, 0u);
  ClickIn(newCategory, layout_.newCategoryName);
  Type("Travel");
  ClickIn(newCategory, layout_.newCategoryAdd);
  categories = Answer(TFormAddBook::kWidth, TFormAddBook::kHeight, "category_manager_with_travel");
  ASSERT_NE(categories.id, 0u);
  ClickIn(categories, layout_.categoriesOk);

  // Its tab (red, the colour a new category has) on the right of the content window.
  Window content = ContentWindow();
  ASSERT_NE(content.id, 0u);
  TPoint tab(-1, -1);
  ASSERT_TRUE(WaitFor([&] {
    tab = FindColour(content.x + content.width - 90, content.y, 90, content.height / 2, "#FF0000");
    return tab.x >= 0;
  }, 10000)) << "no tab";
  Shot("travel_tab");
  ClickAt(tab.x - 3, tab.y);
  ASSERT_NO_FATAL_FAILURE(CloseHint("first_list_hint"));

  // A new note (Ctrl+N), opened for editing.
  CtrlKey("n");
  Window newNote = Answer(TFormNewRecord::kWidth, TFormNewRecord::kHeight, "new_note");
  ASSERT_NE(newNote.id, 0u);
  Type("Greetings");
  Keys("Return");
  // The hints of a new note (a note was added, the first note, edit mode), as they come.
  int hints = 0;
  while (WaitFor([&] {
    for (const Window& w : scrivtest::Desktop().ClientsTopDown())
      if (w.width == TFormPrompting::kWidth && w.height == TFormPrompting::kHeight) return true;
    return false;
  }, 3000)) {
    ASSERT_NO_FATAL_FAILURE(CloseHint("new_note_hint_" + std::to_string(++hints)));
    ASSERT_LT(hints, 6);
  }
  EXPECT_GE(hints, 1);

  // Typing in the editor, bold from its pop-up menu, a picture through the picture dialog.
  content = ContentWindow();
  const TPoint text(content.x + content.width / 3, content.y + 110);
  ClickAt(text.x, text.y);
  WaitFor([&] { return scrivtest::Desktop().ActiveWindow() == content.id; }, 5000);
  Type("Hello from the first start. ");
  ClickAt(text.x, text.y, 3);  // the editor's pop-up menu: Cut, Copy, Paste, Select All, Bold, ...
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Shot("editor_menu");
  Keys("Down Down Down Down Down Return");
  Type("Bold words");
  ClickAt(text.x, text.y + 60, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Keys("Up Up Return");  // Paste Image... (the last item but one)
  Window pictureDialog = AnswerTitled("Picture", "picture_dialog");
  ASSERT_NE(pictureDialog.id, 0u);
  CtrlKey("l");
  Type(dir_ + "picture.png");
  Keys("Return");
  ASSERT_TRUE(WaitFor([&] { return !IsShown(pictureDialog.id); }, 10000)) << "the picture dialog stays";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Shot("edited_note");
  // Save (Ctrl+S: the main window's Save), then out of edit mode (View > Edit Record).
  ClickAt(text.x, text.y + 120);
  CtrlKey("s");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  MainMenu("Right Right Down Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  Shot("saved_note");
  // Nothing was left unsaved: leaving edit mode asked nothing (only the two windows show).
  EXPECT_EQ(scrivtest::Desktop().ClientsTopDown().size(), 2u);
  // File > Exit.
  MainMenu("Up Return");
  ASSERT_EQ(WaitEnd(20000), 0) << "the program did not end";

  // ---- the second start: the note is there with its picture ----
  ASSERT_NO_FATAL_FAILURE(Launch());
  content = ContentWindow();
  ASSERT_NE(content.id, 0u);
  ASSERT_TRUE(WaitFor([&] {
    tab = FindColour(content.x + content.width - 90, content.y, 90, content.height / 2, "#FF0000");
    return tab.x >= 0;
  }, 20000)) << "no tab after the second start";
  ClickAt(tab.x - 3, tab.y);
  ASSERT_NO_FATAL_FAILURE(CloseHint("second_start_list_hint"));
  // The note's title link on the list page (in the colour the page gives its links).
  TPoint link(-1, -1);
  ASSERT_TRUE(WaitFor([&] {
    link = FindColour(content.x + 53, content.y + 60, 500, 120, "#1F3F7A");
    return link.x >= 0;
  }, 10000)) << "no link on the list page";
  ClickAt(link.x - 2, link.y);
  std::string page;
  ASSERT_TRUE(WaitFor([&] {
    // The program may be writing the page at this moment (or not have written it yet): a
    // failed read is "not yet".
    try {
      page = WideToAnsi(ReadWideFile(dir_ + "temp/temp.htm"));
    } catch (...) {
      return false;
    }
    return page.find("Hello from the first start") != std::string::npos;
  }, 10000)) << page;
  EXPECT_NE(page.find("<b>Bold words</b>"), std::string::npos) << page;
  // Its picture, stored with it and written beside the page.
  size_t img = page.find("<img src=\"");
  ASSERT_NE(img, std::string::npos) << page;
  const std::string name = page.substr(img + 10, page.find('"', img + 10) - img - 10);
  EXPECT_EQ(scrivtest::ReadAll(dir_ + "temp/" + name), picture_) << name;
  ASSERT_NO_FATAL_FAILURE(CloseHint("first_note_hint"));
  Shot("note_after_the_second_start");
  MainMenu("Up Return");
  EXPECT_EQ(WaitEnd(20000), 0);
}

}  // namespace
