// The editor model: document round trip, dirty flag, SaveDocument, commands, events.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "platform/testing/Driver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Windowing.h"
#include "platform/web/DHTMLEdit.h"

namespace {

using platform::testing::Driver;

// Gives each test an empty editor on a shown form, so its window exists before the test starts. A
// test that needs the time before that uses plain TEST and builds its own form.
struct EditorFixture : ::testing::Test {
  Driver driver;
  TForm* form = new TForm(Application);
  TDHTMLEdit* editor = new TDHTMLEdit(form);
  void SetUp() override {
    editor->SetParent(form);
    form->Show();
  }
};

TEST_F(EditorFixture, DocumentRoundTripAndDirtyFlag) {
  std::u16string page = u"<html><body><p>Заметка ü</p></body></html>";
  editor->SetDocumentHTML(page);
  EXPECT_EQ(editor->DocumentHTML(), page);
  EXPECT_FALSE(editor->IsDirty());
  // Typed text goes to the end of the body: after the last paragraph, before the closing body tag.
  driver.TypeInEditor(editor, u"ж");
  EXPECT_TRUE(editor->IsDirty());
  EXPECT_EQ(editor->DocumentHTML(), u"<html><body><p>Заметка ü</p>ж</body></html>");
  editor->SaveDocument("");
  EXPECT_FALSE(editor->IsDirty()) << "saving to an empty path only clears the flag";
  editor->ExecCommand(DECMD_BOLD);
  EXPECT_TRUE(editor->IsDirty());
  editor->NewDocument();
  EXPECT_FALSE(editor->IsDirty());
  EXPECT_EQ(editor->DocumentHTML(), u"");
}

TEST(EditorModel, TheDocumentSurvivesRealisingAndReparenting) {
  Driver driver;
  TForm* form = new TForm(Application);
  TDHTMLEdit* editor = new TDHTMLEdit(form);
  // There is no peer yet, so the model itself has to hold the text and hand it over when the form
  // is shown.
  editor->SetDocumentHTML(u"<p>before the window exists</p>");
  editor->SetParent(form);
  form->Show();
  ASSERT_NE(editor->Peer(), nullptr);
  EXPECT_EQ(editor->DocumentHTML(), u"<p>before the window exists</p>");
  driver.TypeInEditor(editor, u"x");
  // Taking the parent away ends the peer. The text, with the typed x, and the dirty flag must be
  // fetched from it before it goes.
  editor->SetParent(nullptr);
  EXPECT_EQ(editor->Peer(), nullptr);
  EXPECT_EQ(editor->DocumentHTML(), u"<p>before the window exists</p>x");
  EXPECT_TRUE(editor->IsDirty());
  delete editor;
}

TEST_F(EditorFixture, SaveDocumentWritesUtf8) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/platformwebXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string path = std::string(pattern) + "/temp.htm";
  editor->SetDocumentHTML(u"<p>Книга</p>");
  driver.TypeInEditor(editor, u"!");
  editor->SaveDocument(path);
  EXPECT_FALSE(editor->IsDirty());
  // Binary, so that the bytes are compared just as they were written.
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  // This document has no body tag, so the typed character is simply appended.
  EXPECT_EQ(content.str(), "<p>Книга</p>!");
  // A folder that does not exist makes the write fail, and that has to reach the caller as an
  // exception.
  EXPECT_THROW(editor->SaveDocument("/nonexistent-folder/x.htm"), Exception);
}

TEST_F(EditorFixture, AnEditorThatCannotHandOverItsDocumentThrows) {
  // The failure is a switch: once it is off again, the same editor must hand over its document.
  driver.SetEditorFails(editor, true);
  EXPECT_THROW(editor->DocumentHTML(), Exception);
  driver.SetEditorFails(editor, false);
  EXPECT_NO_THROW(editor->DocumentHTML());
}

TEST_F(EditorFixture, CommandsAreRecordedInOrder) {
  for (int id : {DECMD_BOLD, DECMD_ITALIC, DECMD_UNDERLINE, DECMD_JUSTIFYLEFT, DECMD_JUSTIFYCENTER,
                 DECMD_JUSTIFYRIGHT, DECMD_UNORDERLIST, DECMD_ORDERLIST, DECMD_FONT, DECMD_HYPERLINK, DECMD_IMAGE,
                 DECMD_CUT, DECMD_COPY, DECMD_PASTE, DECMD_UNDO, DECMD_REDO, DECMD_SELECTALL, DECMD_FINDTEXT})
    editor->ExecCommand(id);
  // Pins the numeric values of the constants as well as the order: DECMD_BOLD is 5000,
  // DECMD_ITALIC 5023, and DECMD_FINDTEXT, sent last, 5008.
  EXPECT_EQ(driver.ExecCommands(editor),
            (std::vector<int>{5000, 5023, 5048, 5025, 5024, 5026, 5051, 5030, 5009, 5016, 5017, 5003, 5002, 5032,
                              5049, 5033, 5035, 5008}));
}

TEST_F(EditorFixture, KeyAndMouseEventsAndThePopupMenu) {
  TPopupMenu* popup = new TPopupMenu(form);
  editor->SetPopupMenu(popup);
  bool rightDown = false;
  // The button's state has to be read at the press. By the time onmouseup runs the button is up
  // again, so a check there would find nothing. Bit 0x8000 of GetKeyState means down.
  editor->onmousedown = [&](TObject*) { rightDown = (GetKeyState(VK_RBUTTON) & 0x8000) != 0; };
  editor->onmouseup = [&](TObject*) {
    if (rightDown) editor->PopupMenu()->Popup(7, 9);
  };
  driver.SetKeyDown(VK_RBUTTON, true);
  editor->UserEditorMouseDown();
  // Released before the mouse-up event, so the popup can come only from the value remembered at
  // the press.
  driver.SetKeyDown(VK_RBUTTON, false);
  editor->UserEditorMouseUp();
  EXPECT_EQ(driver.Log("popup", popup).size(), 1u);
  int downs = 0;
  editor->onkeydown = [&](TObject*) { ++downs; };
  editor->UserEditorKeyDown();
  EXPECT_EQ(downs, 1);
}

}  // namespace
