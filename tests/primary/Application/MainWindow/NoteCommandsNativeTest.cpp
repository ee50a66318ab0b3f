// Native test of edit mode on a real X display (run under Xvfb): a note with a picture is shown,
// switched into the real editor, typed into, saved with Save, and opened again from the store:
// the typed text and the picture, renamed by its element, come back.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/wx/NativeBackend.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/platform/wx/StackingCheck.h"
#include "tests/primary/Application/BookContent.h"
#include "tests/primary/Application/NativeSupport.h"

namespace fs = std::filesystem;

namespace {

using scrivtest::ReadAll;

// The picture server of the tests (SlowPictureServer.py): pictures answered after a delay.
class SlowPictureServer {
 public:
  SlowPictureServer(double delaySeconds, const std::string& marker) : marker_(marker) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      const std::string script = std::string(SCRIV_SOURCE_DIR) + "/tests/primary/Application/MainWindow/SlowPictureServer.py";
      const std::string delay = std::to_string(delaySeconds);
      execlp("python3", "python3", script.c_str(), delay.c_str(), marker.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    port_ = std::atoi(line.c_str());
  }
  ~SlowPictureServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int Port() const { return port_; }
  // How many pictures it has sent.
  int Sent() const {
    std::ifstream in(marker_);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) ++n;
    return n;
  }

 private:
  std::string marker_;
  pid_t pid_ = -1;
  int port_ = 0;
};

class NoteCommandsNative : public scrivtest::NativeFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("/tmp/scriv-notecmds-native-XXXXXX"));
    const std::string book = MakeBookFolder("book1", "Notes", "A book to edit");
    picture_ = ReadAll(dir_ + "html/edit.gif");
    ASSERT_FALSE(picture_.empty());
    {
      DBScriv db(StringXP<char>(book.c_str()));
      category_ = scrivtest::AddCategory(db, "Work", "", 0x5080F0);
      note_ = scrivtest::AddNote(
          db, category_,
          {"Plan", scrivtest::PageOf("Plan", "<p id=\"first\">first line</p><img src=\"pic.gif\">"), {{"pic.gif", picture_}}});
    }
    CategoryList = nullptr;
    RecordList = nullptr;
    WriteSettings("book1");
    ASSERT_NO_FATAL_FAILURE(StartBackend());
    ASSERT_NO_FATAL_FAILURE(StartWithBook());
  }

  // Shows the note and waits until the browser shows its page.
  void ShowTheNote() {
    CurrentDB->SelectCategory(category_);
    FormSecond->ShowNote(static_cast<int32_t>(RecordList->FindIndex(note_)));
    ASSERT_TRUE(platform::native::PumpUntil(
        [this] { return FormSecond->CppWebBrowser->LocationURL() == dir_ + "temp/temp.htm"; }, 10000));
    platform::native::PumpFor(300);
  }

  // Edit Record from the menu; waits until the editor holds the page.
  std::u16string EnterEditMode(const std::u16string& expect) {
    FormScrivalon->EditRecord1->Click();
    std::u16string html;
    EXPECT_TRUE(platform::native::PumpUntil(
        [&] {
          try {
            html = FormSecond->DHTMLEdit1->DocumentHTML();
          } catch (...) {
            return false;
          }
          return html.find(expect) != std::u16string::npos;
        },
        10000))
        << WideToAnsi(html);
    return html;
  }

  std::string picture_;
  uint32_t category_ = 0;
  uint32_t note_ = 0;
};

TEST_F(NoteCommandsNative, EditedNoteIsSavedWithItsPictureAndReopens) {
  // The content window keeps the size it is docked at (the toolkit once gave back the size it
  // was made with on every docking tick, and the page area flipped between two heights).
  int pageHeights = 0;
  int lastPageHeight = FormSecond->PanelHTML->Height();
  FormSecond->OnResize = [&, resize = FormSecond->OnResize](TObject* sender) {
    resize(sender);
    if (FormSecond->PanelHTML->Height() != lastPageHeight) ++pageHeights;
    lastPageHeight = FormSecond->PanelHTML->Height();
  };
  ShowTheNote();
  // Once the window manager has framed the main window, the layout stays.
  platform::native::PumpFor(500);
  pageHeights = 0;
  platform::native::PumpFor(1000);
  EXPECT_EQ(pageHeights, 0);
  const TPoint docked = platform::native::NativeSize(*FormSecond);
  EXPECT_EQ(docked.x, FormSecond->Width());
  EXPECT_EQ(docked.y, FormSecond->Height());

  const std::u16string loaded = EnterEditMode(u"first line");
  EXPECT_NE(loaded.find(AnsiToWide(dir_ + "temp/pic.gif")), std::u16string::npos) << WideToAnsi(loaded);
  ASSERT_TRUE(FormSecond->DHTMLEdit1->Visible());
  ASSERT_TRUE(FormScrivalon->Save1->Enabled());
  EXPECT_FALSE(FormSecond->DHTMLEdit1->IsDirty());

  // The editor stands on the screen at its size (not at the toolkit's first 1 x 1, where clicks
  // land on the panel behind it and typing goes nowhere).
  TDHTMLEdit* editor = FormSecond->DHTMLEdit1;
  TPoint size;
  EXPECT_TRUE(platform::native::PumpUntil([&] {
    size = platform::native::NativeSize(*editor);
    return size.x == editor->Width() && size.y == editor->Height();
  }, 3000)) << size.x << " x " << size.y << " for " << editor->Width() << " x " << editor->Height();
  // Typed into the first line of the real editor.
  const TPoint origin = editor->ClientToScreen(TPoint(0, 0));
  platform::native::ClickAt(origin.x + 40, origin.y + 16);
  platform::native::PumpUntil([&] { return editor->Focused(); }, 3000);
  platform::native::TypeText("xyz");
  ASSERT_TRUE(platform::native::PumpUntil([&] { return editor->IsDirty(); }, 5000));
  ASSERT_TRUE(platform::native::PumpUntil(
      [&] { return editor->DocumentHTML().find(u"xyz") != std::u16string::npos; }, 5000));

  FormScrivalon->Save1->Click();
  platform::native::PumpFor(200);
  EXPECT_FALSE(editor->IsDirty());
  RecordedNote stored;
  ASSERT_TRUE(CurrentDB->NotesStore().GetById(note_, stored));
  const std::string text = WideToAnsi(stored.text.ToStdString());
  EXPECT_NE(text.find("xyz"), std::string::npos) << text;
  EXPECT_NE(text.find("src=\"0.gif\""), std::string::npos) << text;
  ASSERT_EQ(stored.files.size(), 1u);
  EXPECT_EQ(WideToAnsi(stored.files[0].first.ToStdString()), "0.gif");
  EXPECT_EQ(stored.files[0].second.Count(), picture_.size());

  // Out of edit mode without a question (nothing unsaved), then the note from the store again.
  FormScrivalon->EditRecord1->Click();
  platform::native::PumpFor(300);
  EXPECT_FALSE(FormScrivalon->EditRecord1->Checked());
  EXPECT_TRUE(FormSecond->CppWebBrowser->Visible());
  EXPECT_FALSE(editor->Visible());
  ShowTheNote();
  EXPECT_EQ(ReadAll(dir_ + "temp/0.gif"), picture_);
  const std::u16string again = EnterEditMode(u"xyz");
  EXPECT_NE(again.find(AnsiToWide(dir_ + "temp/0.gif")), std::u16string::npos) << WideToAnsi(again);
  EXPECT_FALSE(editor->IsDirty());
}

// A note whose picture comes from a slow network: the user types while the editor's picture is
// still on its way. That is a change: it stays one when the picture arrives, leaving edit mode
// asks the save question, and Yes stores what was typed.
TEST_F(NoteCommandsNative, TypingWhileAPictureLoadsIsAChangeThatIsSaved) {
  SlowPictureServer server(3.0, dir_ + "served.txt");
  ASSERT_GT(server.Port(), 0);
  CurrentDB->SelectCategory(category_);
  RecordedNote note;
  ASSERT_TRUE(CurrentDB->NotesStore().GetById(note_, note));
  const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/slow.png";
  note.text = StringXP<char16_t>(AnsiToWide(
      "<html><head><title>Plan</title></head><body><p id=\"first\">first line</p><img src=\"" + address +
      "\"></body></html>"));
  CurrentDB->UpdateNote(note);
  ShowTheNote();
  // The browser's own picture first.
  ASSERT_TRUE(platform::native::PumpUntil([&] { return server.Sent() == 1; }, 20000));

  std::vector<std::string> questions;
  platform::native::SetDialogShownHook([&] {
    questions.push_back(platform::native::ShownDialogText());
    platform::native::PressDialogButton(IDYES);
  });
  EnterEditMode(u"first line");
  TDHTMLEdit* editor = FormSecond->DHTMLEdit1;
  const TPoint origin = editor->ClientToScreen(TPoint(0, 0));
  platform::native::ClickAt(origin.x + 60, origin.y + 16);
  platform::native::PumpUntil([&] { return editor->Focused(); }, 3000);
  platform::native::TypeText("abc");
  EXPECT_TRUE(platform::native::PumpUntil([&] { return editor->IsDirty(); }, 3000));
  EXPECT_EQ(server.Sent(), 1) << "the editor's picture came before the typing was done";
  // The picture arrives and the page finishes loading: the typing is still a change.
  ASSERT_TRUE(platform::native::PumpUntil([&] { return server.Sent() == 2; }, 20000));
  platform::native::PumpFor(1000);
  EXPECT_TRUE(editor->IsDirty());
  EXPECT_NE(editor->DocumentHTML().find(u"abc"), std::u16string::npos);

  FormScrivalon->EditRecord1->Click();
  platform::native::PumpFor(300);
  ASSERT_EQ(questions.size(), 1u) << "leaving edit mode asked nothing";
  EXPECT_NE(questions[0].find(NFileChangedlStr), std::string::npos) << questions[0];
  RecordedNote stored;
  ASSERT_TRUE(CurrentDB->NotesStore().GetById(note_, stored));
  const std::string text = WideToAnsi(stored.text.ToStdString());
  EXPECT_NE(text.find("abc"), std::string::npos) << text;
  EXPECT_NE(text.find(address), std::string::npos) << text;
}

// Bold on the main window's tool bar, clicked in the middle of typing: the typing goes on in
// the editor (the click does not leave the keys in the main window), and in bold.
TEST_F(NoteCommandsNative, ToolBarCommandLeavesTheFocusInTheEditor) {
  ShowTheNote();
  EnterEditMode(u"first line");
  TDHTMLEdit* editor = FormSecond->DHTMLEdit1;
  ASSERT_TRUE(platform::native::PumpUntil([&] {
    TPoint size = platform::native::NativeSize(*editor);
    return size.x == editor->Width() && size.y == editor->Height();
  }, 3000));
  const TPoint origin = editor->ClientToScreen(TPoint(0, 0));
  platform::native::ClickAt(origin.x + 120, origin.y + 16);
  ASSERT_TRUE(platform::native::PumpUntil([&] { return editor->Focused(); }, 3000));
  platform::native::TypeText("a");
  ASSERT_TRUE(platform::native::PumpUntil([&] { return editor->IsDirty(); }, 3000));
  TToolButton* bold = FormScrivalon->ToolButton2;
  const TPoint at = bold->ClientToScreen(TPoint(bold->Width() / 2, bold->Height() / 2));
  platform::native::ClickAt(at.x, at.y);
  // The content window has the activation and the editor the focus again.
  EXPECT_EQ(scrivtest::StackingFault(platform::native::XWindowOf(*FormSecond), origin.x + 120, origin.y + 16), "");
  EXPECT_TRUE(platform::native::PumpUntil([&] { return editor->Focused(); }, 3000));
  platform::native::TypeText("bc");
  std::u16string html;
  EXPECT_TRUE(platform::native::PumpUntil([&] {
    html = editor->DocumentHTML();
    return html.find(u"<b>bc</b>") != std::u16string::npos;
  }, 5000)) << WideToAnsi(html);
}

}  // namespace
