// Menu items: AutoCheck before OnClick, radio groups, disabled items, short-cuts, run-time items;
// mnemonic marks in captions of menus and labels.
#include <gtest/gtest.h>

#include "platform/testing/Driver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Gives each menu test a new Driver, a form and a main menu, and a helper that adds items to them.
// Tests act through the driver or the User calls, then look at check marks, handler runs and the
// driver's log. A click passes the enabled check first, then changes the mark where AutoCheck is
// set, and then runs OnClick, so handlers see the new state. Label captions are tested here as
// well, because they treat the & mark as menus do.
struct MenuFixture : ::testing::Test {
  // Members are initialised in the order they are declared, so the driver must stay above the
  // form, and the form above the menu that it owns.
  platform::testing::Driver driver;
  TForm* form = new TForm(Application);
  TMainMenu* menu = new TMainMenu(form);

  // The form owns the item while the parent decides its place in the menu. Pass menu->Items() for
  // the top level or another item for a submenu; new items go to the end.
  TMenuItem* AddItem(TMenuItem* parent, const std::string& caption) {
    TMenuItem* item = new TMenuItem(form);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
  }
};

TEST_F(MenuFixture, AutoCheckTogglesBeforeOnClickRuns) {
  TMenuItem* item = AddItem(menu->Items(), "Edit Record");
  item->SetAutoCheck(true);
  std::vector<bool> seen;
  item->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, item);
    // The mark is read inside the handler, so the recorded values show the state at the time of
    // the call and not after it.
    seen.push_back(item->Checked());
  };
  driver.Click(item);
  driver.Click(item);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// Without AutoCheck the mark belongs to the program: a click runs the handler and leaves Checked()
// alone.
TEST_F(MenuFixture, ItemWithoutAutoCheckKeepsItsMark) {
  TMenuItem* item = AddItem(menu->Items(), "Plain");
  bool ran = false;
  item->OnClick = [&](TObject*) { ran = true; };
  driver.Click(item);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(item->Checked());
}

TEST_F(MenuFixture, RadioItemsOfOneGroupUncheckEachOther) {
  TMenuItem* sort = AddItem(menu->Items(), "Sort");
  TMenuItem* name = AddItem(sort, "Name");
  TMenuItem* created = AddItem(sort, "Time Create");
  TMenuItem* changed = AddItem(sort, "Time Change");
  TMenuItem* other = AddItem(sort, "Other group");
  // These three share group 1 and check themselves on a click. The fourth item is in group 2 under
  // the same parent, to show that the index separates them.
  for (TMenuItem* i : {name, created, changed}) {
    i->SetRadioItem(true);
    i->SetGroupIndex(1);
    i->SetAutoCheck(true);
  }
  other->SetRadioItem(true);
  other->SetGroupIndex(2);
  other->SetChecked(true);
  created->SetChecked(true);
  bool checkedInHandler = false;
  // Both halves of the change must be done before the handler runs: the new item checked and the
  // old one unchecked.
  name->OnClick = [&](TObject*) { checkedInHandler = name->Checked() && !created->Checked(); };
  driver.Click(name);
  EXPECT_TRUE(checkedInHandler);
  EXPECT_TRUE(name->Checked());
  EXPECT_FALSE(created->Checked());
  EXPECT_FALSE(changed->Checked());
  EXPECT_TRUE(other->Checked()) << "another group index is not touched";
  // A checked auto-check radio item stays checked when clicked again.
  driver.Click(name);
  // A plain AutoCheck item would be switched off by the second click; a radio item is not, so the
  // group keeps its choice.
  EXPECT_TRUE(name->Checked());
}

// Both items keep the default group index, so the parent alone separates them: a radio group
// covers the children of one item.
TEST_F(MenuFixture, RadioItemsUnderAnotherParentAreNotTouched) {
  TMenuItem* a = AddItem(menu->Items(), "A");
  TMenuItem* b = AddItem(menu->Items(), "B");
  TMenuItem* a1 = AddItem(a, "a1");
  TMenuItem* b1 = AddItem(b, "b1");
  a1->SetRadioItem(true);
  b1->SetRadioItem(true);
  a1->SetChecked(true);
  b1->SetChecked(true);
  EXPECT_TRUE(a1->Checked());
  EXPECT_TRUE(b1->Checked());
}

// Being disabled comes before AutoCheck, so a click neither changes the mark nor runs the handler.
TEST_F(MenuFixture, DisabledItemDoesNothing) {
  TMenuItem* item = AddItem(menu->Items(), "Save");
  item->SetAutoCheck(true);
  item->SetEnabled(false);
  bool ran = false;
  item->OnClick = [&](TObject*) { ran = true; };
  driver.Click(item);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(item->Checked());
}

TEST_F(MenuFixture, ShortCutOfTheFormsMenuRunsTheItem) {
  // The form looks for short-cuts in the menu assigned to it, so ownership of the menu is not
  // enough.
  form->SetMenu(menu);
  TMenuItem* file = AddItem(menu->Items(), "File");
  TMenuItem* save = AddItem(file, "Save");
  save->SetShortCut(ShortCut('S', ssCtrl));
  // 'S' is 83 and the Ctrl bit is 16384, which add up to 16467.
  EXPECT_EQ(save->ShortCut(), 16467);
  int runs = 0;
  save->OnClick = [&](TObject*) { ++runs; };
  form->Show();
  // Save sits one level below File, so the search for the key has to go down into submenus.
  driver.PressKey(form, 'S', ssCtrl);
  EXPECT_EQ(runs, 1);
  save->SetEnabled(false);
  driver.PressKey(form, 'S', ssCtrl);
  EXPECT_EQ(runs, 1) << "a disabled item's short-cut does nothing";
}

TEST_F(MenuFixture, ItemsMadeAtRunTimeCanBeRebuilt) {
  TMenuItem* books = AddItem(menu->Items(), "Books");
  for (int k = 0; k < 3; ++k) {
    TMenuItem* item = AddItem(books, "Book " + std::to_string(k));
    item->SetTag(k);
  }
  ASSERT_EQ(books->Count(), 3);
  // The tag shows that the items keep the order in which they were added.
  EXPECT_EQ(books->Items(2)->Tag(), 2);
  books->Clear();
  EXPECT_EQ(books->Count(), 0);
  TMenuItem* again = AddItem(books, "Only");
  // The item has to take itself out of its parent's list when destroyed, or the count would
  // include a dangling pointer.
  delete again;
  EXPECT_EQ(books->Count(), 0) << "a freed item leaves its menu";
}

TEST_F(MenuFixture, PopupIsRecordedAtThePoint) {
  TPopupMenu* popup = new TPopupMenu(form);
  // The name is set because the log entry is built from it, followed by the point.
  popup->SetName("PopupMenu1");
  bool prepared = false;
  popup->OnPopup = [&](TObject*) { prepared = true; };
  popup->Popup(30, 40);
  EXPECT_TRUE(prepared);
  auto popups = driver.Log("popup", popup);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].Text, "PopupMenu1 30,40");
}

TEST_F(MenuFixture, MenuOpenAndCloseReachTheForm) {
  TMenuItem* file = AddItem(menu->Items(), "File");
  int open = 0;
  form->OnMenuOpen = [&](TObject*, TMenuItem* item) {
    EXPECT_EQ(item, file);
    ++open;
  };
  form->OnMenuClose = [&](TObject*, TMenuItem*) { --open; };
  // Stands for the user opening the menu. The form's handlers receive the item itself, and the
  // counter returns to 0 when open and close are paired.
  form->UserMenuOpen(file);
  EXPECT_EQ(open, 1);
  form->UserMenuClose(file);
  EXPECT_EQ(open, 0);
}

// A doubled mark shows one &, a single mark disappears and a lone one at the end is dropped.
// "a&&&b" combines them: the first two give &, the third only marks b, so "a&b" remains.
TEST(MnemonicMarks, StripHotkeyShowsACaptionWithoutItsMarks) {
  const std::pair<const char*, const char*> cases[] = {
      {"&File", "File"}, {"Save &as...", "Save as..."}, {"R&&D", "R&D"}, {"a&&&b", "a&b"},
      {"end&", "end"},   {"&&", "&"},                   {"", ""},          {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripHotkey(c.first), c.second) << c.first;
}

TEST_F(MenuFixture, LabelsTakeMnemonicMarksUnlessTheyShowTheUsersText) {
  TLabel* own = new TLabel(form);
  own->SetCaption("&Books");
  EXPECT_TRUE(own->ShowAccelChar());
  EXPECT_EQ(own->ShownCaption(), "Books");
  TLabel* users = new TLabel(form);
  // Switched off before the caption is set, so the user's & is shown as typed and not taken as a
  // mark.
  users->SetShowAccelChar(false);
  users->SetCaption("R&D");
  EXPECT_EQ(users->ShownCaption(), "R&D");
  // A label sized to its text is as wide as what it shows.
  own->SetCaption("R&D");
  // The same caption gives two widths: this label shows "RD" and measures two characters, the
  // other shows "R&D" and measures three.
  EXPECT_EQ(own->Width(), own->Canvas()->TextWidth("RD"));
  EXPECT_EQ(users->Width(), users->Canvas()->TextWidth("R&D"));
}

}  // namespace
