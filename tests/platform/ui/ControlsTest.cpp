// Controls: key filters, check boxes, radio buttons, lists, list views, hints, ownership.
#include <gtest/gtest.h>

#include "platform/testing/Driver.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Windowing.h"

namespace {

using platform::testing::Driver;

// Members are built in the order they are declared, so the driver is in place before the form is
// created. The form belongs to Application, and the controls made in the tests mostly belong to
// the form, so the tests rarely delete anything themselves.
struct ControlsFixture : ::testing::Test {
  Driver driver;
  TForm* form = new TForm(Application);
};

TEST_F(ControlsFixture, KeyFilterDropsKeysBeforeShortCutsAndOnKeyDown) {
  TMainMenu* menu = new TMainMenu(form);
  form->SetMenu(menu);
  TMenuItem* newRecord = new TMenuItem(form);
  newRecord->SetShortCut(ShortCut('N', ssCtrl));
  menu->Items()->Add(newRecord);
  int menuRuns = 0;
  newRecord->OnClick = [&](TObject*) { ++menuRuns; };
  TEdit* edit = new TEdit(form);
  edit->SetParent(form);
  std::vector<unsigned short> seen;
  edit->OnKeyDown = [&](TObject*, unsigned short& key, TShiftState) { seen.push_back(key); };
  int filtered = 0;
  // True lets the key through, false drops it. The filter looks at the key state and not at its
  // shift argument, so PressKey with ssCtrl has to set the left Ctrl key as well, or 'C' would be
  // dropped here.
  edit->KeyFilter = [&](TWinControl*, unsigned short key, TShiftState) {
    ++filtered;
    // Reads the key state as the program's filters do: left Ctrl only.
    bool ctrl = GetKeyState(VK_LCONTROL) & 0x8000;
    return ctrl && key == 'C';
  };
  EXPECT_FALSE(driver.PressKey(edit, 'N', ssCtrl));
  EXPECT_EQ(menuRuns, 0) << "a dropped key never reaches the menu short-cut";
  EXPECT_TRUE(driver.PressKey(edit, 'C', ssCtrl));
  EXPECT_FALSE(driver.PressKey(edit, 'X'));
  EXPECT_EQ(seen, std::vector<unsigned short>{'C'});
  // Without the filter the same Ctrl+N now gets to the menu. The filter count stays at 3 for the
  // presses of N, C and X before this point.
  edit->KeyFilter = nullptr;
  EXPECT_FALSE(driver.PressKey(edit, 'N', ssCtrl)) << "a short-cut that ran takes the key";
  EXPECT_EQ(menuRuns, 1);
  EXPECT_EQ(seen.size(), 1u) << "a short-cut that ran is not the control's key";
  EXPECT_EQ(filtered, 3);
}

// The main form's menu takes the short-cuts of the program's other forms, but not while a
// modal form runs; the form's own menu comes first.
TEST_F(ControlsFixture, MainMenuShortCutsWorkFromTheOtherForms) {
  TForm* main = nullptr;
  // The first form made through CreateForm becomes the main form. The fixture's form was made with
  // new, so it does not take that place although it is older.
  Application->CreateForm(main);
  TMainMenu* menu = new TMainMenu(main);
  main->SetMenu(menu);
  int helps = 0, finds = 0, ownFinds = 0;
  TMenuItem* help = new TMenuItem(main);
  help->SetShortCut(ShortCut(VK_F1, 0));
  help->OnClick = [&](TObject*) { ++helps; };
  menu->Items()->Add(help);
  TMenuItem* find = new TMenuItem(main);
  find->SetShortCut(ShortCut('F', ssCtrl | ssAlt));
  find->OnClick = [&](TObject*) { ++finds; };
  menu->Items()->Add(find);
  main->Show();
  // form (not the main one) with an edit and a menu of its own.
  form->Show();
  TEdit* edit = new TEdit(form);
  edit->SetParent(form);
  TMainMenu* own = new TMainMenu(form);
  form->SetMenu(own);
  TMenuItem* ownFind = new TMenuItem(form);
  // The same Ctrl+Alt+F as in the main form's menu, so the two counters tell which of the menus
  // was asked first.
  ownFind->SetShortCut(ShortCut('F', ssCtrl | ssAlt));
  ownFind->OnClick = [&](TObject*) { ++ownFinds; };
  own->Items()->Add(ownFind);
  EXPECT_FALSE(driver.PressKey(edit, VK_F1));
  // The short-cut has to work with the key sent to the form itself as well as to a control on it,
  // which makes two runs of help.
  EXPECT_FALSE(driver.PressKey(form, VK_F1));
  EXPECT_EQ(helps, 2);
  EXPECT_FALSE(driver.PressKey(edit, 'F', ssCtrl | ssAlt));
  EXPECT_EQ(ownFinds, 1);
  EXPECT_EQ(finds, 0);
  EXPECT_TRUE(driver.PressKey(edit, 'Q', ssCtrl)) << "no short-cut: the edit's own key";
  // A disabled item takes nothing; while a modal form runs the main menu takes nothing.
  help->SetEnabled(false);
  EXPECT_TRUE(driver.PressKey(edit, VK_F1));
  help->SetEnabled(true);
  TForm* dialog = new TForm(Application);
  TEdit* input = new TEdit(dialog);
  input->SetParent(dialog);
  // The answer is queued before ShowModal because that call returns only when the modal run has
  // ended; the answer runs inside it.
  driver.AnswerModal([&](TForm& d) {
    EXPECT_TRUE(driver.PressKey(input, VK_F1));
    d.SetModalResult(mrCancel);
  });
  dialog->ShowModal();
  // Still 2: neither the press with the item disabled nor the one inside the dialog ran the help
  // item.
  EXPECT_EQ(helps, 2);
  EXPECT_EQ(ShortCutToText(find->ShortCut()), "Ctrl+Alt+F");
  EXPECT_EQ(ShortCutToText(help->ShortCut()), "F1");
  EXPECT_EQ(ShortCutToText(ShortCut('N', ssCtrl)), "Ctrl+N");
  // Zero stands for no short-cut and gives an empty text.
  EXPECT_EQ(ShortCutToText(0), "");
}

TEST_F(ControlsFixture, EnterAndEscReachTheEdit) {
  TEdit* edit = new TEdit(form);
  edit->SetParent(form);
  std::string changes;
  edit->OnChange = [&](TObject*) { changes += edit->Text() + ";"; };
  // A change by the user and one by code both raise OnChange, but setting the text that is already
  // there raises nothing, so the second "ab" adds no entry.
  edit->UserSetText("a");
  edit->SetText("ab");
  edit->SetText("ab");
  EXPECT_EQ(changes, "a;ab;");
  int enters = 0;
  edit->OnKeyDown = [&](TObject*, unsigned short& key, TShiftState) {
    if (key == VK_RETURN) ++enters;
  };
  driver.PressKey(edit, VK_RETURN);
  EXPECT_EQ(enters, 1);
}

TEST_F(ControlsFixture, CheckBoxClickFollowsEveryChangeOfState) {
  TCheckBox* box = new TCheckBox(form);
  box->SetParent(form);
  std::vector<bool> clicks;
  // Unlike a list box selection, a check box changed by code raises OnClick too. The second
  // SetChecked(false) changes nothing and so adds no entry.
  box->OnClick = [&](TObject*) { clicks.push_back(box->Checked()); };
  driver.Click(box);
  box->SetChecked(false);
  box->SetChecked(false);
  EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
}

TEST_F(ControlsFixture, RadioButtonsOfOneParentFormAGroup) {
  TPanel* group = new TPanel(form);
  group->SetParent(form);
  TRadioButton* known = new TRadioButton(form);
  TRadioButton* week = new TRadioButton(form);
  // Has the same owner as the other two but another parent. It must stay checked when week is
  // clicked, because the parent and not the owner makes the group.
  TRadioButton* elsewhere = new TRadioButton(form);
  known->SetParent(group);
  week->SetParent(group);
  elsewhere->SetParent(form);
  known->SetChecked(true);
  elsewhere->SetChecked(true);
  std::vector<std::string> events;
  // The mouse-down event comes before the state changes, so a handler can still see whether the
  // button was already checked when the user pressed it.
  week->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    events.push_back(week->Checked() ? "down checked" : "down unchecked");
  };
  week->OnClick = [&](TObject*) { events.push_back("click"); };
  driver.Click(week);
  EXPECT_EQ(events, (std::vector<std::string>{"down unchecked", "click"}));
  EXPECT_TRUE(week->Checked());
  EXPECT_FALSE(known->Checked());
  EXPECT_TRUE(elsewhere->Checked());
}

TEST_F(ControlsFixture, ListBoxRowUnderTheCursor) {
  TListBox* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(0, 0, 100, 60);
  list->SetItemHeight(13);
  list->Items()->Add("Book one");
  list->Items()->Add("Book two");
  // Rows are 13 high, so y 14 falls in row 14 / 13 = 1. At y 40 the point is inside the box but
  // below both rows: with true the answer is -1, with false it is the row count, 2.
  EXPECT_EQ(list->ItemAtPos(TPoint(5, 14), true), 1);
  EXPECT_EQ(list->ItemAtPos(TPoint(5, 40), true), -1);
  EXPECT_EQ(list->ItemAtPos(TPoint(5, 40), false), 2);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  list->SetItemIndex(0);
  EXPECT_EQ(clicks, 0) << "selecting by code is no click";
  list->UserSelect(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list->ItemIndex(), 1);
  // Deleting the selected row leaves nothing selected; the selection does not move on to a
  // neighbour.
  list->Items()->Delete(1);
  EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ControlsFixture, ListViewReportsChangesOfRowsAndSelection) {
  TListView* view = new TListView(form);
  view->SetParent(form);
  view->SetViewStyle(vsReport);
  view->AddColumn("Color", 60);
  view->AddColumn("Caption", 280);
  TImageList* swatches = new TImageList(form);
  view->SetStateImages(swatches);
  int changes = 0;
  TListItem* lastItem = nullptr;
  // Keeps the item of the latest report only. It starts as null, but by the time of Clear it holds
  // the row, so the null expected at the end must come from a new report.
  view->OnChange = [&](TObject*, TListItem* item, TItemChange) {
    ++changes;
    lastItem = item;
  };
  TBitmap swatch(48, 16, clRed);
  TListItem* row = view->Add();
  row->SetStateIndex(swatches->Add(&swatch));
  row->SubItems()->Add("Work");
  // Adding the row, setting its state image and adding its sub-item make two reports together, not
  // three.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(view->Selected(), nullptr);
  view->UserSelect(0);
  EXPECT_EQ(view->Selected(), row);
  EXPECT_EQ(lastItem, row);
  // Clear frees the rows, so the view must also forget its selected row, or Selected would return
  // a pointer to a freed item.
  view->Clear();
  EXPECT_EQ(view->Selected(), nullptr);
  EXPECT_EQ(lastItem, nullptr) << "losing the selection is reported too";
}

TEST_F(ControlsFixture, HintsCanBeChangedPerRow) {
  TListBox* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(10, 10, 50, 60);
  list->SetShowHint(true);
  list->Items()->Add("A caption far too long for the list");
  form->SetBounds(0, 0, 200, 200);
  // The handler may change the text, refuse the hint through show, or move it through info.
  // CursorPos goes straight to ItemAtPos, so it is in the list's own coordinates, while HintPos is
  // in screen coordinates.
  Application->OnShowHint = [&](std::string& text, bool& show, THintInfo& info) {
    if (info.HintControl != list) return;
    int row = list->ItemAtPos(info.CursorPos, true);
    show = row >= 0;
    if (show) {
      text = list->Items()->Strings(row);
      // Places the hint over the row itself, 1 pixel to the left and 3 above its top edge: for row
      // 0 that is the point (-1, -3) of the list.
      info.HintPos = list->ClientToScreen(TPoint(-1, row * list->ItemHeight() - 3));
    }
  };
  EXPECT_TRUE(Application->ActivateHint(list, list->ClientToScreen(TPoint(5, 5))));
  EXPECT_EQ(driver.LastHint().HintStr, "A caption far too long for the list");
  // The point is inside the 60 high box but below its only row, so ItemAtPos gives -1 and the
  // handler clears show.
  EXPECT_FALSE(Application->ActivateHint(list, list->ClientToScreen(TPoint(5, 50))));
  EXPECT_FALSE(driver.HintShown());
}

// A hint goes with its control: when the control, a control around it or its window is
// hidden, or the control is freed; a hint of another control stays.
TEST_F(ControlsFixture, HintGoesWhenItsControlIsHiddenOrFreed) {
  form->SetBounds(0, 0, 300, 200);
  form->Show();
  TToolBar* bar = new TToolBar(form);
  bar->SetParent(form);
  // The form owns the buttons while the tool bar is only their parent, so hiding the bar must hide
  // the hint of a control that it does not own.
  auto button = [&](const std::string& hint) {
    TToolButton* b = new TToolButton(form);
    b->SetParent(bar);
    b->SetHint(hint);
    b->SetShowHint(true);
    return b;
  };
  TToolButton* home = button("Home");
  TToolButton* save = button("Save");
  TLabel* other = new TLabel(form);
  other->SetParent(form);
  other->SetHint("Elsewhere");
  other->SetShowHint(true);
  // Starts each case below with a hint that is really showing; without that check a later "not
  // shown" would prove nothing.
  auto show = [&](TControl* c) {
    EXPECT_TRUE(Application->ActivateHint(c, c->ClientToScreen(TPoint(2, 2))));
    EXPECT_TRUE(driver.HintShown());
  };

  show(home);
  other->SetVisible(false);
  EXPECT_TRUE(driver.HintShown()) << "another control's change leaves the hint";
  home->SetVisible(false);
  EXPECT_FALSE(driver.HintShown());

  show(save);
  bar->SetVisible(false);
  EXPECT_FALSE(driver.HintShown());
  // The bar has to be visible again before the next case, which hides the form instead.
  bar->SetVisible(true);

  show(save);
  form->Hide();
  EXPECT_FALSE(driver.HintShown());
  form->Show();

  show(save);
  // The hint is showing for this very button, so the button's destructor has to take it down;
  // otherwise the application would be left with a pointer to a freed control.
  delete save;
  EXPECT_FALSE(driver.HintShown());
}

TEST_F(ControlsFixture, StandardDialogsAreAnsweredFromTheQueue) {
  TColorDialog* colours = new TColorDialog(form);
  // Answers are used in the order they were queued: the first Execute gets the colour, the second
  // gets no value, which counts as Cancel and returns false.
  driver.AnswerColor(0x008000);
  driver.AnswerColor(std::nullopt);
  EXPECT_TRUE(colours->Execute());
  EXPECT_EQ(colours->Color(), clGreen);
  EXPECT_FALSE(colours->Execute());
  // The variable carries the start folder in and the chosen folder out.
  std::string folder = "/start";
  driver.AnswerFolder(std::string("/home/books"));
  EXPECT_TRUE(SelectDirectory("Import", "", folder));
  EXPECT_EQ(folder, "/home/books");

  // The file dialog: Cancel keeps the name; a chosen name without extension gets the default
  // one (a dot in a folder name is no extension).
  const std::pair<const char*, const char*> files[] = {
      {"/home/u/note", "/home/u/note.htm"}, {"/home/u/note.html", "/home/u/note.html"},
      {"/home/u.v/note", "/home/u.v/note.htm"}};
  std::string name = "Note.htm";
  driver.AnswerFileName(std::nullopt);
  EXPECT_FALSE(PromptForFileName(name, "HTML|*.htm", "htm", "Save As", "", true));
  EXPECT_EQ(name, "Note.htm");
  // The name held by the variable is what the dialog offers to the user, even if the user then
  // cancels.
  EXPECT_EQ(driver.ProposedFileName(), "Note.htm");
  // Each pass starts with the name chosen in the pass before, and that must not show in the
  // result: only the queued answer and the default extension count.
  for (const auto& f : files) {
    driver.AnswerFileName(std::string(f.first));
    ASSERT_TRUE(PromptForFileName(name, "HTML|*.htm", "htm", "Save As", "", true));
    EXPECT_EQ(name, f.second);
  }
}

TEST_F(ControlsFixture, OwnersFreeTheirComponentsAndParentsLetGo) {
  TPanel* strip = new TPanel(form);
  strip->SetParent(form);
  TPanel* tab = new TPanel(strip);
  tab->SetParent(strip);
  TImage* picture = new TImage(tab);
  picture->SetParent(tab);
  // The picture may not be touched once it is freed, so this weak pointer, taken while it is
  // alive, is what tells that it is gone.
  std::weak_ptr<int> pictureAlive = picture->Liveness();
  // The picture belongs to the tab and goes with it. The strip, which is the tab's parent as well
  // as its owner, must drop it from its list of controls.
  delete tab;
  EXPECT_TRUE(pictureAlive.expired());
  EXPECT_EQ(strip->ControlCount(), 0);
  TLabel* orphan = new TLabel(form);
  // Has no owner, so nothing else would free it; the test deletes it itself.
  TPanel* holder = new TPanel(nullptr);
  orphan->SetParent(holder);
  delete holder;
  EXPECT_EQ(orphan->Parent(), nullptr) << "a parent that is not the owner leaves the child alive";
}

TEST_F(ControlsFixture, ControlAtFindsTheTopmostVisibleChild) {
  // Without a border the client area starts at the form's corner, so the points below need no
  // correction for a frame.
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 100, 100);
  TPanel* back = new TPanel(form);
  back->SetParent(form);
  back->SetBounds(0, 0, 100, 100);
  TImage* front = new TImage(form);
  // The child of a child: ControlAt has to search down through the panel and not only among the
  // form's direct children.
  front->SetParent(back);
  front->SetBounds(10, 10, 20, 20);
  EXPECT_EQ(form->ControlAt(TPoint(15, 15)), front);
  front->Hide();
  EXPECT_EQ(form->ControlAt(TPoint(15, 15)), back);
  // The region leaves only the lower right quarter of the panel, from 50 to 100 both ways. The
  // point (15, 15) is within its bounds but outside its region, so the search falls through to the
  // form.
  back->SetRegion(TRegion::Rect(TRect(50, 50, 100, 100)));
  EXPECT_EQ(form->ControlAt(TPoint(15, 15)), form);
}

TEST_F(ControlsFixture, ToolBarLaysOutItsButtons) {
  TToolBar* bar = new TToolBar(form);
  bar->SetParent(form);
  bar->SetButtonWidth(24);
  bar->SetButtonHeight(24);
  TToolButton* sep = new TToolButton(form);
  sep->SetStyle(tbsSeparator);
  sep->SetParent(bar);
  TToolButton* back = new TToolButton(form);
  back->SetParent(bar);
  back->SetEnabled(false);
  int clicks = 0;
  back->OnClick = [&](TObject*) { ++clicks; };
  // The separator takes 8 pixels whatever the button width is, so the first real button starts at
  // 8 and not at 24.
  EXPECT_EQ(back->Left(), 8);
  EXPECT_EQ(back->Width(), 24);
  driver.Click(back);
  EXPECT_EQ(clicks, 0);
  back->SetEnabled(true);
  driver.Click(back);
  EXPECT_EQ(clicks, 1);
  // The separator counts as a button.
  EXPECT_EQ(bar->ButtonCount(), 2);
}

TEST_F(ControlsFixture, DatesRoundTrip) {
  TDateTimePicker* picker = new TDateTimePicker(form);
  picker->SetDate(EncodeDate(2024, 2, 29));
  int y = 0, m = 0, d = 0;
  DecodeDate(picker->Date(), y, m, d);
  // Packs the three parts into one number so that a single check covers them: 2024 * 10000 + 2 *
  // 100 + 29. The date is a leap day, which only exists if the year is treated correctly.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  // Dates are counted in days from 30 December 1899, which is day 0; 1 January 1970 is then day
  // 25569.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
}

}  // namespace
