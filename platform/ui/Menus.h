// Menus: TMenuItem (Caption, Tag, Enabled, Visible, Checked, AutoCheck, RadioItem/GroupIndex,
// ShortCut, Hint, ImageIndex, OnClick, items made at run time), TMainMenu and TPopupMenu, and
// StripHotkey.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Component.h"

class TImageList;
class TMenu;

// A caption as it is shown: every "&" that marks a mnemonic taken out, "&&" shown as one "&".
std::string StripHotkey(const std::string& caption);

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  platform::Kind Kind() const override { return platform::Kind::MenuItem; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  bool IsSeparator() const { return caption_ == "-"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the radio items of its GroupIndex under the same parent.
  void SetChecked(bool v);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v) { autoCheck_ = v; }
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v) { hint_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);

  // Sub-items.
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out (it is not freed).
  void Remove(TMenuItem* item);
  // Takes the item at index out (not freed: its owner frees it; a freed item leaves its menu).
  void Delete(int index);
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Parent() const { return parent_; }
  // The menu (main or pop-up) the item belongs to; null while it is not in one.
  TMenu* Menu() const;
  TMenuItem* Find(const std::string& caption) const;

  // A click: nothing when disabled; AutoCheck toggles Checked (a radio item becomes checked),
  // then OnClick runs.
  void Click();
  // Backend entry point: the user chose this item.
  void UserClick();

  TNotifyEvent OnClick;

  void Realize() override;
  void Unrealize() override;

 private:
  friend class TMenu;
  void ItemsChanged();
  bool Live() const;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool autoCheck_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  TShortCut shortCut_ = 0;
  std::string hint_;
  int imageIndex_ = -1;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on the root item only
};

// The text of a short-cut as menus show it: "Ctrl+N", "Ctrl+Alt+F", "F1" ("" for none).
std::string ShortCutToText(TShortCut shortCut);

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The root item; its sub-items are the menu's items.
  TMenuItem* Items() { return &items_; }
  const TMenuItem* Items() const { return &items_; }
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* v) { images_ = v; }
  // The enabled, visible item whose short-cut this is, searched depth first; null if none.
  TMenuItem* FindShortCut(TShortCut shortCut) const;
  // Tells the peer that the top-level items changed.
  void ItemsChanged() { Changed(platform::Prop::Items); }
  void Realize() override;
  void Unrealize() override;

 private:
  TMenuItem items_;
  TImageList* images_ = nullptr;
};

class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  platform::Kind Kind() const override { return platform::Kind::MainMenu; }
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
  platform::Kind Kind() const override { return platform::Kind::PopupMenu; }
  // Shows the menu at a screen point; a chosen item's click arrives through the loop.
  void Popup(int x, int y);
  TNotifyEvent OnPopup;
  TPoint PopupPoint() const { return popupPoint_; }

 private:
  TPoint popupPoint_;
};
