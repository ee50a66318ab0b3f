// Native tests of the category manager, the new-category dialog and the find dialog on a real X
// display (run under Xvfb): a category is added through the real dialogs and stored, and the
// dialogs are drawn (screenshots kept in the build folder).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/wx/NativeBackend.h"
#include "primary/Application/Dialogs/FormAbout.h"
#include "primary/Application/Dialogs/FormAddBook.h"
#include "primary/Application/Dialogs/FormChangeMessage.h"
#include "primary/Application/Dialogs/FormFindText.h"
#include "primary/Application/Dialogs/FormMove.h"
#include "primary/Application/Dialogs/FormNewCategory.h"
#include "primary/Application/Dialogs/FormNewRecord.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"
#include "tests/primary/Application/BookContent.h"
#include "tests/primary/Application/NativeSupport.h"

namespace fs = std::filesystem;

namespace {

using scrivtest::Shot;

// Drives the dialogs on a live display with a robot: each test hands Robot a lambda that receives
// the active form, then fills fields, takes screenshots and clicks. The lambda runs repeatedly
// while a dialog is open, so captured flags and the form's own contents tell it which step comes
// next. The Open calls are expected to return once the robot has closed the dialog; the test then
// switches the robot off and checks flags and lists. SetUp writes the book and settings before the
// backend and program start.
class DialogsNative : public scrivtest::NativeFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("/tmp/scriv-dialogs-native-XXXXXX"));
    const std::string book = MakeBookFolder("book1", "Dialogs", "A book for the dialogs");
    {
      // The inner block destroys this DBScriv before the program starts, so the category is
      // written and the book released before the program opens it.
      DBScriv db(StringXP<char>(book.c_str()));
      scrivtest::AddCategory(db, "Travel", "Trips and plans", 0x5080F0);
    }
    WriteSettings("book1");
    ASSERT_NO_FATAL_FAILURE(StartBackend());
    ASSERT_NO_FATAL_FAILURE(StartWithBook());
  }
};

TEST_F(DialogsNative, CategoryIsAddedThroughTheRealDialogs) {
  bool managerShot = false, newShot = false, done = false;
  Robot([&](TForm* active) {
    if (auto* d = dynamic_cast<TFormNewCategory*>(active)) {
      // The robot may call before the form is shown or after a button has already answered it;
      // without this check a button could be clicked twice.
      if (!d->Visible() || d->ModalResult() != mrNone) return;
      // The empty caption marks the first step. Returning after typing leaves the screenshot and
      // the OK click to a later call.
      if (d->EditCaption->Text().empty()) {
        d->EditCaption->UserSetText("Garden");
        d->Memo1->UserSetText("Roses, tomatoes and the plans for the pond behind the house");
        return;
      }
      if (!newShot) newShot = Shot(*d, "native_new_category.png");
      d->SpeedButton1->UserClick();
    } else if (auto* m = dynamic_cast<TFormAddBook*>(active)) {
      if (!m->Visible() || m->ModalResult() != mrNone) return;
      // The row count is the step: 1 means only the "Travel" category from SetUp is listed, 2
      // means "Garden" has come back from the new-category dialog.
      if (m->ListViewCategores->Count() == 1) {
        managerShot = Shot(*m, "native_category_manager.png");
        m->ButtonAdd->UserClick();
      } else if (m->ListViewCategores->Count() == 2) {
        Shot(*m, "native_category_manager_two.png");
        done = true;
        m->SpeedButton1->UserClick();
      }
    }
  });
  OpenCategoryManager();
  // The lambda holds references to this test's locals, so the robot is switched off before they go
  // out of scope.
  robot_->SetEnabled(false);
  EXPECT_TRUE(managerShot);
  EXPECT_TRUE(newShot);
  EXPECT_TRUE(done);
  ASSERT_EQ(CategoryList->Count(), 2u);
  EXPECT_EQ(WideToAnsi(CategoryList->At(1).caption.ToStdString()), "Garden");
  // The typed description is 59 characters without a line break, so a break in the stored text can
  // only come from the dialog's wrapping.
  EXPECT_NE(WideToAnsi(CategoryList->At(1).description.ToStdString()).find("\r\n"), std::string::npos);
}

TEST_F(DialogsNative, FindDialogIsDrawnCollapsedAndExpanded) {
  bool smallShot = false, bigShot = false;
  Robot([&](TForm* active) {
    // The cast gives null for any other active form, which is then left alone.
    auto* d = dynamic_cast<TFormFindText*>(active);
    if (!d || !d->Visible() || d->ModalResult() != mrNone) return;
    if (!smallShot) {
      smallShot = Shot(*d, "native_find_collapsed.png");
      // The expanded shot waits for the next call, when smallShot sends the robot into the other
      // branch.
      d->ButtonMore->UserClick();
    } else if (!bigShot) {
      bigShot = Shot(*d, "native_find_expanded.png");
      d->SpeedButton2->UserClick();
    }
  });
  OpenFindDialog();
  robot_->SetEnabled(false);
  EXPECT_TRUE(smallShot);
  EXPECT_TRUE(bigShot);
  EXPECT_EQ(FormScrivalon->FindDialogSmall, 0);
}

TEST_F(DialogsNative, NoteDialogsAreDrawnAndTheNewNoteIsStored) {
  // A new note goes into the current category, so one has to be selected before the dialog opens.
  CurrentDB->SelectCategory(CategoryList->At(0).id);
  bool newShot = false, renameShot = false, moveShot = false;
  Robot([&](TForm* active) {
    if (auto* d = dynamic_cast<TFormNewRecord*>(active)) {
      if (!d->Visible() || d->ModalResult() != mrNone) return;
      if (!newShot) {
        d->EditCaption->UserSetText("A walk to the <old> mill with a name far too long for the label");
        newShot = Shot(*d, "native_new_note.png");
        return;
      }
      d->SpeedButton1->UserClick();
    } else if (auto* r = dynamic_cast<TFormChangeMessage*>(active)) {
      if (!r->Visible() || r->ModalResult() != mrNone) return;
      renameShot = Shot(*r, "native_rename_note.png");
      r->SpeedButton2->UserClick();
    } else if (auto* m = dynamic_cast<TFormMove*>(active)) {
      if (!m->Visible() || m->ModalResult() != mrNone) return;
      moveShot = Shot(*m, "native_move_note.png");
      m->SpeedButton2->UserClick();
    }
  });
  OpenNewRecordDialog();
  ASSERT_EQ(RecordList->Count(), 1u);
  // The angle brackets typed in the name are stored as HTML entities, and the long name is stored
  // uncut although the dialogs' labels are too narrow for it.
  EXPECT_EQ(WideToAnsi(RecordList->At(0).title.ToStdString()),
            "A walk to the &lt;old&gt; mill with a name far too long for the label");
  OpenRenameDialog(0);
  OpenMoveDialog(0);
  robot_->SetEnabled(false);
  EXPECT_TRUE(newShot);
  EXPECT_TRUE(renameShot);
  EXPECT_TRUE(moveShot);
}

// The lines a label draws its text in, its words wrapped at its width when it wraps (as the
// label is painted).
int LinesOf(TLabel* label) {
  const std::string text = label->ShownCaption();
  // Without wrapping the text stays on one line however wide it is; the caller then compares its
  // width.
  if (!label->WordWrap()) return 1;
  TCanvas* canvas = label->Canvas();
  int lines = 1;
  std::string line;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const std::string tried = line.empty() ? word : line + " " + word;
    // A word that is too wide by itself still starts no extra line, because an empty line accepts
    // any word. With a width of 100, blanks of 5 and words of 40, 50 and 30, the first two take 95
    // and the third would make 130, so the result is 2.
    if (!line.empty() && canvas->TextWidth(tried) > label->Width()) {
      ++lines;
      line = word;
    } else {
      line = tried;
    }
  }
  return lines;
}

// Every text of the About box and of the move dialog shows whole in the fonts the screen uses:
// no line wider than its label, no more lines than its label is high.
TEST_F(DialogsNative, AboutAndMoveShowTheirTextsWhole) {
  CurrentDB->SelectCategory(CategoryList->At(0).id);
  RecordedNote n;
  n.categoryId = CategoryList->At(0).id;
  n.title = StringXP<char16_t>(u"Short");
  n.text = StringXP<char16_t>(u"<p>x</p>");
  // The move dialog is opened on row 0 below, so the list needs a note.
  CurrentDB->AddNote(&n);
  std::vector<std::string> cut;
  auto check = [&](TForm* form, std::initializer_list<TLabel*> labels) {
    for (TLabel* l : labels) {
      TCanvas* canvas = l->Canvas();
      const int lines = LinesOf(l);
      if (lines == 1 && canvas->TextWidth(l->ShownCaption()) > l->Width())
        cut.push_back(form->Name() + ": " + l->ShownCaption() + " (too wide)");
      // "Wg" has both a tall and a hanging letter, so it gives a full line height: two lines of 16
      // pixels need a label at least 32 high.
      if (lines * canvas->TextHeight("Wg") > l->Height())
        cut.push_back(form->Name() + ": " + l->ShownCaption() + " (too many lines)");
    }
  };
  bool about = false, move = false;
  Robot([&](TForm* active) {
    if (auto* a = dynamic_cast<TFormAbout*>(active)) {
      if (!a->Visible() || a->ModalResult() != mrNone) return;
      check(a, {a->Label1, a->Label10, a->Label11, a->Label18, a->Label12});
      about = Shot(*a, "native_about.png");
      a->SpeedButtonOK->UserClick();
    } else if (auto* m = dynamic_cast<TFormMove*>(active)) {
      if (!m->Visible() || m->ModalResult() != mrNone) return;
      check(m, {m->LabelNameMessage, m->LabelName, m->LabelDataCreate, m->LabelCreate, m->LabelDataChange,
                m->LabelChange, m->LabelCategory, m->LabelCategoryName, m->LabelMove});
      move = Shot(*m, "native_move_dialog.png");
      m->SpeedButton2->UserClick();
    }
  });
  FormScrivalon->About1->UserClick();
  // Unlike the Open calls, the menu click is followed by an explicit wait until the robot has seen
  // the About box.
  ASSERT_TRUE(platform::native::PumpUntil([&] { return about; }, 10000));
  OpenMoveDialog(0);
  robot_->SetEnabled(false);
  EXPECT_TRUE(move);
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(cut.empty()) << cut.front();
}

}  // namespace
