// Common controls: TImageList, TToolBar and TToolButton, TListView (report view with state
// images) and TDateTimePicker.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

class TMenuItem;

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::ImageList; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int v) { width_ = v; }
  void SetHeight(int v) { height_ = v; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds a copy of the bitmap; returns its index. The mask is not used (pixels of
  // TransparentKey are see-through).
  int Add(const TBitmap* image, const TBitmap* mask = nullptr);
  void Delete(int index);
  void Clear();
  const TBitmap* Image(int index) const;
  TColor TransparentKey() const { return key_; }
  void SetTransparentKey(TColor v) { key_ = v; }

 private:
  int width_ = 16;
  int height_ = 16;
  TColor key_ = clNone;
  std::vector<std::unique_ptr<TBitmap>> images_;
};

class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TControl {
 public:
  explicit TToolButton(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::ToolButton; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  TToolBar* ToolBar() const;
  // A user click of a disabled button does nothing; otherwise OnClick runs.
  void Click() override;

 protected:
  // A tool button takes no focus: once the command of a user click has run, the user goes on
  // where they were. When the click left the activation with the tool bar's form (the window
  // manager activates the window clicked in) and no control of that form has the focus, the
  // form that was active before gets the activation back, with its control.
  void UserClicked() override;

 private:
  int imageIndex_ = -1;
  TToolButtonStyle style_ = tbsButton;
  bool down_ = false;
};

// Peers read the image lists when told Images (set, or changed: call Invalidate after changing
// a list that is in use).
class TToolBar : public TWinControl {
 public:
  explicit TToolBar(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::ToolBar; }
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* v);
  TImageList* DisabledImages() const { return disabledImages_; }
  void SetDisabledImages(TImageList* v);
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int v);
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { flat_ = v; Changed(platform::Prop::Style); }
  int ButtonCount() const;
  TToolButton* Buttons(int index) const;
  // Places the buttons left to right (separators 8 wide) and, with AutoSize, fits the height.
  void LayoutButtons();

 protected:
  void ChildChanged() override;

 private:
  bool laying_ = false;
  TImageList* images_ = nullptr;
  TImageList* disabledImages_ = nullptr;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  bool flat_ = false;
};

class TListView;

class TListItem {
 public:
  TListItem(TListView* owner) : owner_(owner) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  // Texts of the columns after the first.
  TStrings* SubItems() { return &subItems_; }
  int StateIndex() const { return stateIndex_; }
  void SetStateIndex(int v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  void* Data() const { return data_; }
  void SetData(void* v) { data_ = v; }
  bool Selected() const;
  void SetSelected(bool v);
  int Index() const;
  TListView* Owner() const { return owner_; }

 private:
  TListView* owner_;
  std::string caption_;
  TStrings subItems_;
  int stateIndex_ = -1;
  int imageIndex_ = -1;
  void* data_ = nullptr;
};

struct TListColumn {
  std::string Caption;
  int Width = 50;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemChange { ctText, ctImage, ctState };
using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;

class TListView : public TWinControl {
 public:
  explicit TListView(TComponent* AOwner);
  ~TListView() override;
  platform::Kind Kind() const override { return platform::Kind::ListView; }
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle v) { viewStyle_ = v; Changed(platform::Prop::Style); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool v) { rowSelect_ = v; Changed(platform::Prop::Style); }
  TImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TImageList* v);

  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TListColumn& AddColumn(const std::string& caption, int width);
  const TListColumn& Column(int index) const { return columns_.at(static_cast<size_t>(index)); }

  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Items(int index) const;
  TListItem* Add();
  void Delete(int index);
  void Clear();
  // The selected row (null when none); selecting by code runs OnChange as well.
  TListItem* Selected() const;
  void SetSelected(TListItem* item);
  int ItemIndex() const { return selected_; }
  void SetItemIndex(int index);

  // Runs after any change of the rows or the selection.
  TLVChangeEvent OnChange;
  // Backend entry point: the user selected a row (-1: none).
  void UserSelect(int index);

  // Internal: an item reports a change.
  void ItemChanged(TListItem* item, TItemChange change);

 private:
  TViewStyle viewStyle_ = vsIcon;
  bool readOnly_ = false;
  bool rowSelect_ = false;
  TImageList* stateImages_ = nullptr;
  std::vector<TListColumn> columns_;
  std::vector<std::unique_ptr<TListItem>> items_;
  int selected_ = -1;
};

class TDateTimePicker : public TWinControl {
 public:
  explicit TDateTimePicker(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::DateTimePicker; }
  // The date (whole days since 1899-12-30; the time part is kept as set).
  TDateTime Date() const { return date_; }
  void SetDate(TDateTime v);
  TNotifyEvent OnChange;
  void UserSetDate(TDateTime v);

 private:
  TDateTime date_ = 0;
};

// Date helpers: TDateTime <-> year, month, day; today from the backend's calendar (local time).
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime date, int& year, int& month, int& day);
TDateTime Now();
