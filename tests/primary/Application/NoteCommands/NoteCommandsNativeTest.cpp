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
#include "tests/primary/Application/NativeSupport.h"

namespace fs = std::filesystem;

namespace {

using scrivtest::ReadAll;

class NoteCommandsNative : public scrivtest::NativeFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("/tmp/scriv-notecmds-native-XXXXXX"));
    const std::string book = MakeBookFolder("book1", "Notes", "A book to edit");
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
  ShowTheNote();
  const std::u16string loaded = EnterEditMode(u"first line");
  EXPECT_NE(loaded.find(AnsiToWide(dir_ + "temp/pic.gif")), std::u16string::npos) << WideToAnsi(loaded);
  ASSERT_TRUE(FormSecond->DHTMLEdit1->Visible());
  ASSERT_TRUE(FormScrivalon->Save1->Enabled());
  EXPECT_FALSE(FormSecond->DHTMLEdit1->IsDirty());

  // Typed into the first line of the real editor.
  TDHTMLEdit* editor = FormSecond->DHTMLEdit1;
  const TPoint origin = editor->ClientToScreen(TPoint(0, 0));
  // The editor may still be taking its document and the focus on a busy machine: click and
  // type again until a change is reported.
  for (int attempt = 1; attempt <= 3 && !editor->IsDirty(); ++attempt) {
    platform::native::ClickAt(origin.x + 40, origin.y + 16);
    platform::native::PumpFor(300 * attempt);
    platform::native::TypeText("xyz");
    platform::native::PumpUntil([&] { return editor->IsDirty(); }, 5000);
  }
  ASSERT_TRUE(editor->IsDirty());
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
