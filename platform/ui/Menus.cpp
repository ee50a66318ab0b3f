// Menu items, main menus and pop-up menus.
#include "platform/ui/Menus.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/Backend.h"
#include "platform/ui/EventLoop.h"

// Keeps menu trees in memory and reports their changes to the platform side, and turns captions
// and short-cuts into text. Items form a tree under a root item held inside the menu; only that
// root knows its menu, so lookups climb to it and list changes pass through it. Property setters
// store the value and then call Changed, doing nothing when the value is the same. Realizing runs
// from the menu down to its items, unrealizing the other way. User choices arrive through
// DispatchUser and end in the same Click that code can call.
std::string StripHotkey(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    out.push_back(caption[i]);
  }
  return out;
}

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Each child is popped and its parent_ cleared before the delete, so its own destructor does not
// reach back into items_. An item deleted on its own takes the second path: it erases itself from
// its parent's list, and the parent reports the change unless it is being destroyed too.
TMenuItem::~TMenuItem() {
  MarkDestroying();
  while (!items_.empty()) {
    TMenuItem* child = items_.back();
    items_.pop_back();
    child->parent_ = nullptr;
    delete child;
  }
  if (parent_) {
    TMenuItem* p = parent_;
    parent_ = nullptr;
    p->items_.erase(std::remove(p->items_.begin(), p->items_.end(), this), p->items_.end());
    if (!p->Destroying()) p->ItemsChanged();
  }
}

// The root item is never realized itself, so its state is that of its menu.
bool TMenuItem::Live() const { return menu_ ? menu_->Realized() : Realized(); }

void TMenuItem::ItemsChanged() {
  if (Destroying()) return;
  if (menu_)
    menu_->ItemsChanged();
  else
    Changed(platform::Prop::Items);
}

// The root item skips the base call because the menu stands for it. The loop runs over a copy of
// the list, so a change to items_ meanwhile cannot invalidate the iteration.
void TMenuItem::Realize() {
  if (!menu_) TComponent::Realize();
  for (TMenuItem* item : std::vector<TMenuItem*>(items_)) item->Realize();
}

void TMenuItem::Unrealize() {
  for (TMenuItem* item : items_) item->Unrealize();
  if (!menu_) TComponent::Unrealize();
}

void TMenuItem::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed(platform::Prop::Caption);
}

void TMenuItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed(platform::Prop::Enabled);
}

void TMenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(platform::Prop::Visible);
}

void TMenuItem::SetChecked(bool v) {
  // Siblings are cleared by writing checked_ directly, and before the equality test below, so
  // checking an already checked radio item still clears the others in its group.
  if (v && radioItem_ && parent_) {
    for (TMenuItem* sibling : parent_->items_) {
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_ && sibling->checked_) {
        sibling->checked_ = false;
        sibling->Changed(platform::Prop::Checked);
      }
    }
  }
  if (v == checked_) return;
  checked_ = v;
  Changed(platform::Prop::Checked);
}

void TMenuItem::SetRadioItem(bool v) {
  if (v == radioItem_) return;
  radioItem_ = v;
  Changed(platform::Prop::Style);
}

void TMenuItem::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  Changed(platform::Prop::ShortCut);
}

void TMenuItem::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Changed(platform::Prop::ImageIndex);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("Menu index out of range");
  return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// Moves an item that already has a parent, since Remove takes it out there first. The index is
// checked after that because the count may have shrunk: moving item 0 of three to index 3 leaves
// Count() at 2, so the item goes to the end. Ownership does not change.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) throw std::invalid_argument("Bad menu item");
  if (item->parent_) item->parent_->Remove(item);
  if (index < 0 || index > Count()) index = Count();
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  if (Live()) item->Realize();
  ItemsChanged();
}

// An item that is not a direct child is ignored. Unrealize runs while the item is still linked to
// this parent.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  item->Unrealize();
  items_.erase(it);
  item->parent_ = nullptr;
  ItemsChanged();
}

// A bad index throws std::out_of_range from Items.
void TMenuItem::Delete(int index) { Remove(Items(index)); }

// The loop ends because each item's destructor erases it from items_.
void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)] == item) return i;
  return -1;
}

// An item in a detached tree yields null, as the topmost item there has no menu_.
TMenu* TMenuItem::Menu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

// Looks at direct sub-items only and compares the raw caption, "&" included.
TMenuItem* TMenuItem::Find(const std::string& caption) const {
  for (TMenuItem* item : items_)
    if (item->caption_ == caption) return item;
  return nullptr;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // Checked changes first, so the OnClick handler reads the new state.
  if (autoCheck_) SetChecked(radioItem_ ? true : !checked_);
  if (OnClick) OnClick(this);
}

// The liveness token is tested before the item is used, so an item freed before the callback runs
// is left alone.
void TMenuItem::UserClick() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (!alive.expired()) Click();
  });
}

std::string ShortCutToText(TShortCut shortCut) {
  // The low byte is the key and the modifiers are flags above it: scCtrl with 'N' gives "Ctrl+N",
  // and VK_F1 + 4 gives "F5". A key without a name yields "" even when modifiers are set.
  const int key = shortCut & 0xFF;
  std::string name;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    name = std::string(1, static_cast<char>(key));
  } else if (key >= VK_F1 && key < VK_F1 + 24) {
    name = "F" + std::to_string(key - VK_F1 + 1);
  } else {
    switch (key) {
      case VK_BACK: name = "Backspace"; break;
      case VK_TAB: name = "Tab"; break;
      case VK_RETURN: name = "Enter"; break;
      case VK_ESCAPE: name = "Esc"; break;
      case VK_SPACE: name = "Space"; break;
      case VK_PRIOR: name = "PgUp"; break;
      case VK_NEXT: name = "PgDn"; break;
      case VK_END: name = "End"; break;
      case VK_HOME: name = "Home"; break;
      case VK_LEFT: name = "Left"; break;
      case VK_UP: name = "Up"; break;
      case VK_RIGHT: name = "Right"; break;
      case VK_DOWN: name = "Down"; break;
      case VK_INSERT: name = "Ins"; break;
      case VK_DELETE: name = "Del"; break;
      default: return "";
    }
  }
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + name;
}

// ---- TMenu ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(nullptr) { items_.menu_ = this; }

TMenu::~TMenu() {
  MarkDestroying();
  // Deleting the items makes the root call menu_->ItemsChanged(), so this happens while the menu
  // object still exists.
  items_.Clear();
}

namespace {
TMenuItem* FindShortCutIn(const TMenuItem* parent, TShortCut shortCut) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    // A hidden or disabled item hides its whole subtree from the search. An item with sub-items is
    // never a match itself, but is searched inside.
    if (!item->Visible() || !item->Enabled()) continue;
    if (item->ShortCut() == shortCut && item->Count() == 0) return item;
    if (TMenuItem* inner = FindShortCutIn(item, shortCut)) return inner;
  }
  return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindShortCut(TShortCut shortCut) const {
  // Zero means no short-cut; without this test, the first item lacking one would match.
  if (shortCut == 0) return nullptr;
  return FindShortCutIn(&items_, shortCut);
}

void TMenu::Realize() {
  if (Realized()) return;
  TComponent::Realize();
  items_.Realize();
}

void TMenu::Unrealize() {
  items_.Unrealize();
  TComponent::Unrealize();
}

// ---- TPopupMenu ----

void TPopupMenu::Popup(int x, int y) {
  popupPoint_ = TPoint(x, y);
  // Realizing before OnPopup lets the handler's changes reach existing peers, and the handler runs
  // before the menu is shown, so it can still adjust the items.
  Realize();
  if (OnPopup) OnPopup(this);
  platform::CurrentBackend().PopupMenu(*this, popupPoint_);
}
