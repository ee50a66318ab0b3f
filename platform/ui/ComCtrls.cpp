// Image lists, tool bars, list views and date pickers; date helpers.
#include "platform/ui/ComCtrls.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

#include "platform/os/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"

// ---- TImageList ----

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

// A null image still takes a slot, as a new bitmap of the list's current width and height. A
// bitmap passed in keeps its own size.
int TImageList::Add(const TBitmap* image, const TBitmap*) {
  images_.push_back(std::make_unique<TBitmap>(image ? *image : TBitmap(width_, height_)));
  return Count() - 1;
}

void TImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("Image list index out of range");
  images_.erase(images_.begin() + index);
}

void TImageList::Clear() { images_.clear(); }

// Out of range gives null, where Delete throws; so -1, the default image index of a button, can be
// looked up without a test.
const TBitmap* TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return images_[static_cast<size_t>(index)].get();
}

// ---- TToolButton ----

TToolButton::TToolButton(TComponent* AOwner) : TControl(AOwner) { SetBoundsRaw(0, 0, 23, 22); }

void TToolButton::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Changed(platform::Prop::ImageIndex);
}

void TToolButton::SetStyle(TToolButtonStyle v) {
  if (v == style_) return;
  style_ = v;
  Changed(platform::Prop::Style);
  if (TToolBar* bar = ToolBar()) bar->LayoutButtons();
}

void TToolButton::SetDown(bool v) {
  if (v == down_) return;
  down_ = v;
  Changed(platform::Prop::Checked);
}

TToolBar* TToolButton::ToolBar() const {
  TWinControl* p = Parent();
  return p && p->Kind() == platform::Kind::ToolBar ? static_cast<TToolBar*>(p) : nullptr;
}

void TToolButton::Click() {
  if (!Enabled()) return;
  // Toggles before the inherited Click, so an OnClick handler already reads the new Down state.
  if (style_ == tbsCheck) SetDown(!down_);
  TControl::Click();
}

void TToolButton::UserClicked() {
  TForm* own = ParentForm();
  if (!own || Application->ActiveForm() != own) return;  // the command went on elsewhere
  TWinControl* focused = FocusedControl();
  // When a control of this form other than the form itself or a tool bar has the focus, the user
  // is working here and the activation stays.
  if (focused && focused != own && focused->ParentForm() == own && focused->Kind() != platform::Kind::ToolBar)
    return;
  TForm* back = Application->PreviousActiveForm();
  if (!back || back == own || !back->Visible()) return;
  TWinControl* control = back->ActiveControl();
  // Focusing the control also activates its form, through TWinControl::SetFocus. The form itself
  // is the fallback when it has no active control or that one is hidden or disabled.
  if (control && control->CanFocus())
    control->SetFocus();
  else
    back->SetFocus();
}

// ---- TToolBar ----

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBoundsRaw(0, 0, 150, 29);
  SetAlign(alTop);
}

void TToolBar::SetImages(TImageList* v) {
  images_ = v;
  Changed(platform::Prop::Images);
}

void TToolBar::SetDisabledImages(TImageList* v) {
  disabledImages_ = v;
  Changed(platform::Prop::Images);
}

void TToolBar::SetButtonWidth(int v) {
  buttonWidth_ = v;
  LayoutButtons();
}

void TToolBar::SetButtonHeight(int v) {
  buttonHeight_ = v;
  LayoutButtons();
}

int TToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Kind() == platform::Kind::ToolButton) ++n;
  return n;
}

// Counts tool buttons only, hidden ones included: with children button, label, button, Buttons(1)
// is the third child. A negative or too large index gives null.
TToolButton* TToolBar::Buttons(int index) const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Kind() != platform::Kind::ToolButton) continue;
    if (n++ == index) return static_cast<TToolButton*>(c);
  }
  return nullptr;
}

// Each SetBounds on a child reports to ChildChanged, which comes back here; laying_ cuts that
// recursion off. At the default width 23, a button, a separator and a button land at x 0, 23 and
// 31. Hidden buttons take no room, and children of other kinds are left where they are.
void TToolBar::LayoutButtons() {
  if (laying_) return;
  laying_ = true;
  int x = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Kind() != platform::Kind::ToolButton || !c->Visible()) continue;
    TToolButton* b = static_cast<TToolButton*>(c);
    bool separator = b->Style() == tbsSeparator || b->Style() == tbsDivider;
    int w = separator ? 8 : buttonWidth_;
    b->SetBounds(x, 0, w, buttonHeight_);
    x += w;
  }
  if (AutoSize()) SetBounds(Left(), Top(), Width(), buttonHeight_);
  laying_ = false;
}

void TToolBar::ChildChanged() { LayoutButtons(); }

// ---- TListItem ----

void TListItem::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  owner_->ItemChanged(this, ctText);
}

void TListItem::SetStateIndex(int v) {
  if (v == stateIndex_) return;
  stateIndex_ = v;
  owner_->ItemChanged(this, ctImage);
}

void TListItem::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  owner_->ItemChanged(this, ctImage);
}

bool TListItem::Selected() const { return owner_->Selected() == this; }

void TListItem::SetSelected(bool v) {
  if (v)
    owner_->SetSelected(this);
  else if (Selected())
    owner_->SetSelected(nullptr);
}

int TListItem::Index() const {
  for (int i = 0; i < owner_->Count(); ++i)
    if (owner_->Items(i) == this) return i;
  return -1;
}

// ---- TListView ----

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clWindow);
  SetBoundsRaw(0, 0, 250, 150);
}

TListView::~TListView() {
  // From here on ItemChanged returns at once and Changed reaches no peer, while the rows and the
  // base classes are torn down.
  MarkDestroying();
  OnChange = nullptr;
}

void TListView::SetStateImages(TImageList* v) {
  stateImages_ = v;
  Changed(platform::Prop::Images);
}

TListColumn& TListView::AddColumn(const std::string& caption, int width) {
  columns_.push_back(TListColumn{caption, width});
  Changed(platform::Prop::Items);
  return columns_.back();
}

TListItem* TListView::Items(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("List view index out of range");
  return items_[static_cast<size_t>(index)].get();
}

TListItem* TListView::Add() {
  // Rows are allocated singly, so a TListItem pointer stays valid while the vector grows, until
  // that row is deleted or the view cleared.
  items_.push_back(std::make_unique<TListItem>(this));
  TListItem* item = items_.back().get();
  item->SubItems()->OnChange = [this, item] { ItemChanged(item, ctText); };
  Changed(platform::Prop::Items);
  return item;
}

void TListView::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List view index out of range");
  bool wasSelected = index == selected_;
  items_.erase(items_.begin() + index);
  // Keeps the same row selected when one above it goes: with selected_ 3, deleting row 1 makes it
  // 2.
  if (selected_ > index) --selected_;
  if (wasSelected) selected_ = -1;
  Changed(platform::Prop::Items);
  // The row is already freed, so the handler gets null for the item.
  if (wasSelected && OnChange) OnChange(this, nullptr, ctState);
}

void TListView::Clear() {
  bool hadSelection = selected_ >= 0;
  items_.clear();
  selected_ = -1;
  Changed(platform::Prop::Items);
  if (hadSelection && OnChange) OnChange(this, nullptr, ctState);
}

TListItem* TListView::Selected() const {
  return selected_ >= 0 && selected_ < Count() ? items_[static_cast<size_t>(selected_)].get() : nullptr;
}

void TListView::SetSelected(TListItem* item) { SetItemIndex(item ? item->Index() : -1); }

// An index out of range clears the selection and does not throw: with 5 rows, 7 becomes -1.
// Setting the current index again returns early, without OnChange.
void TListView::SetItemIndex(int index) {
  if (index < -1 || index >= Count()) index = -1;
  if (index == selected_) return;
  selected_ = index;
  Changed(platform::Prop::ItemIndex);
  if (OnChange) OnChange(this, Selected(), ctState);
}

// The call may run later from the loop, when the view could be gone, so the token is tested first.
// SetItemIndex then checks the index against the rows of that moment.
void TListView::UserSelect(int index) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, index] {
    if (!alive.expired()) SetItemIndex(index);
  });
}

void TListView::ItemChanged(TListItem* item, TItemChange change) {
  if (Destroying()) return;
  Changed(platform::Prop::Items);
  if (OnChange) OnChange(this, item, change);
}

// ---- TDateTimePicker ----

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner) {
  SetBoundsRaw(0, 0, 186, 21);
  date_ = std::floor(Now());
}

// Does not run OnChange; UserSetDate does that, so an OnChange handler may call SetDate without
// starting itself again.
void TDateTimePicker::SetDate(TDateTime v) {
  date_ = v;
  Changed(platform::Prop::Date);
}

void TDateTimePicker::UserSetDate(TDateTime v) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, v] {
    if (alive.expired()) return;
    SetDate(v);
    if (OnChange) OnChange(this);
  });
}

// ---- dates ----

namespace {
// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end of a year: January and
  // February belong to the year before.
  y -= m <= 2;
  // Integer division truncates toward zero; taking 399 off a negative year makes it round down, so
  // yoe stays within 0 to 399.
  long long era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. Day 1460, the leap day that closes the fourth
  // year, gives (1460 - 1) / 365 = 3, where 1460 / 365 would already give 4.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long yy = static_cast<long long>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr long long kEpochOffset = 25569;
}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  return static_cast<TDateTime>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                kEpochOffset);
}

// Uses floor because a cast alone would round negative values up: -0.25 belongs to day -1, not to
// day 0.
void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  CivilFromDays(static_cast<long long>(std::floor(date)) - kEpochOffset, year, month, day);
}

TDateTime Now() {
  std::time_t t = static_cast<std::time_t>(platform::Now32());
  std::tm local{};
  localtime_r(&t, &local);
  TDateTime days = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // At 18:00 this adds 64800 / 86400.0 = 0.75; an integer divisor would lose the fraction.
  return days + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}
