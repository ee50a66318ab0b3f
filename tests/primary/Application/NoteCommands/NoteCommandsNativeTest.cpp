// Native test of edit mode on a real X display (run under Xvfb): a note with a picture is shown,
// switched into the real editor, typed into, saved with Save, and opened again from the store:
// the typed text and the picture, renamed by its element, come back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/Application.h"
#include "platform/wx/NativeBackend.h"
#include "primary/Application/FormScrivalon.h"
#include "primary/Application/FormSecond.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class NoteCommandsNative : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    char templ[] = "/tmp/scriv-notecmds-native-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = std::string(templ) + "/";
    const fs::path shipped = fs::path(SCRIV_SOURCE_DIR) / "shipped";
    for (const auto& entry : fs::directory_iterator(shipped))
      fs::copy(entry.path(), dir_ + entry.path().filename().string(), fs::copy_options::recursive);
    const std::string book = dir_ + "data/book1";
    fs::create_directories(book + "/cat");
    fs::create_directories(book + "/notes");
    fs::create_directories(dir_ + "temp");
    std::ofstream(book + "/book.cini", std::ios::binary)
        << "CAPTION\r\nNotes\r\nINDEX\r\n0\r\nDESCRIPTION\r\nA book to edit";
    picture_ = ReadAll(dir_ + "html/edit.gif");
    ASSERT_FALSE(picture_.empty());
    {
      DBScriv db(StringXP<char>(book.c_str()));
      NoteCategory c;
      c.caption = StringXP<char16_t>(u"Work");
      c.colour = 0x5080F0;
      category_ = db.AddCategory(&c);
      db.SelectCategory(category_);
      RecordedNote n;
      n.categoryId = category_;
      n.title = StringXP<char16_t>(u"Plan");
      n.text = StringXP<char16_t>(
          u"<html><head><title>Plan</title></head><body><p id=\"first\">first line</p>"
          u"<img src=\"pic.gif\"></body></html>");
      VectorXP<unsigned char> bytes;
      bytes.Resize(static_cast<uint32_t>(picture_.size()));
      std::copy(picture_.begin(), picture_.end(), bytes.Data());
      n.files.push_back(RecordedNote::File(StringXP<char16_t>(u"pic.gif"), bytes));
      note_ = db.AddNote(&n);
    }
    CategoryList = nullptr;
    RecordList = nullptr;
    ProgramFolder = dir_;
    SIniFileClass ini(dir_ + "sys.cini");
    ini.SetString("CURRENT_BOOK", "book1");
    ini.SetString("CURRENT LOCALIZATION", "English");
    ini.SetInt("AUTO_HIDE_PANEL", 0);
    ini.SetInt("INTENSE_TRAINING", 0);
    ini.SetInt("START", 0);
    ini.Save();
    std::string error;
    ASSERT_TRUE(platform::UseNativeBackend(&error)) << error;
    native_ = true;
    Application->SetExeName(dir_ + "scrivalon");
    Application->SetTitle("Scrivalon");
    Application->CreateForm(FormScrivalon);
    Application->CreateForm(FormSecond);
    FormScrivalon->Show();
    ASSERT_TRUE(platform::native::PumpUntil([] { return FormSecond && FormSecond->Visible(); }, 20000));
    ASSERT_NE(CurrentDB, nullptr);
  }

  void TearDown() override {
    if (native_) {
      Application->Reset();
      delete CurrentDB;
      CurrentDB = nullptr;
      platform::ShutdownNativeBackend();
    }
    ProgramFolder = "./";
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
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

  std::string dir_;
  std::string picture_;
  uint32_t category_ = 0;
  uint32_t note_ = 0;
  bool native_ = false;
};

TEST_F(NoteCommandsNative, EditedNoteIsSavedWithItsPictureAndReopens) {
  ShowTheNote();
  const std::u16string loaded = EnterEditMode(u"first line");
  EXPECT_NE(loaded.find(AnsiToWide(dir_ + "temp/pic.gif")), std::u16string::npos) << WideToAnsi(loaded);
  ASSERT_TRUE(FormSecond->DHTMLEdit1->Visible());
  ASSERT_TRUE(FormScrivalon->Save1->Enabled());
  EXPECT_FALSE(FormSecond->DHTMLEdit1->IsDirty());

  // Typed into the first line of the real editor.
  TDHTMLEdit* editor = FormSecond->DHTMLEdit1;
  const TPoint origin = editor->ClientToScreen(TPoint(0, 0));
  platform::native::ClickAt(origin.x + 40, origin.y + 16);
  platform::native::PumpFor(300);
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

}  // namespace
