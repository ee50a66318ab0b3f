// Labels, buttons, edits, memos, combo boxes, check boxes, radio buttons and list boxes.
#include "platform/ui/StdCtrls.h"

#include <stdexcept>

#include "platform/ui/EventLoop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
  // The base version is called by name to skip the fitting that TLabel::SetAutoSize does. The
  // label starts with zero width and one font height.
  TControl::SetAutoSize(true);
  SetBoundsRaw(0, 0, 0, Font()->PixelHeight());
}

// Bounds stay as they are without AutoSize or with word wrap. The size comes from the text as
// shown, so "&File" is measured as "File" while accelerators are shown.
void TLabel::FitToText() {
  if (!AutoSize() || wordWrap_) return;
  TCanvas* canvas = Canvas();
  const std::string shown = ShownCaption();
  SetBounds(Left(), Top(), canvas->TextWidth(shown), canvas->TextHeight(shown));
}

void TLabel::SetShowAccelChar(bool v) {
  if (v == showAccelChar_) return;
  showAccelChar_ = v;
  // Taking "&" marks out or leaving them in changes the text width, so the label is fitted again.
  FitToText();
  Changed(platform::Prop::Style);
}

std::string TLabel::ShownCaption() const { return showAccelChar_ ? StripHotkey(Caption()) : Caption(); }

void TLabel::SetCaption(const std::string& text) {
  TControl::SetCaption(text);
  FitToText();
}

void TLabel::SetAutoSize(bool v) {
  TControl::SetAutoSize(v);
  FitToText();
}

void TLabel::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  Changed(platform::Prop::Style);
}

void TLabel::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  Changed(platform::Prop::Style);
}

// The label's font is copied in on every call, so measuring follows later font changes; a font set
// on the canvas by a caller lasts only until the next call.
TCanvas* TLabel::Canvas() {
  canvas_.SetFont(*Font());
  return &canvas_;
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetBoundsRaw(0, 0, 75, 25); }

void TButton::SetFlat(bool v) {
  if (v == flat_) return;
  flat_ = v;
  Changed(platform::Prop::Style);
}

void TButton::Click() {
  // The form's modal result is set before the base Click, so code run from there finds it set and
  // can still change it.
  if (modalResult_ != mrNone) {
    if (TForm* form = ParentForm()) form->SetModalResult(modalResult_);
  }
  TWinControl::Click();
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clWindow);
  SetBoundsRaw(0, 0, 121, 21);
}

void TEdit::SetCaption(const std::string& text) {
  // Setting the same text again does not fire OnChange, which also stops a handler that writes
  // back the same text from looping.
  if (text == Caption()) return;
  TWinControl::SetCaption(text);
  if (OnChange) OnChange(this);
}

void TEdit::SetReadOnly(bool v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  Changed(platform::Prop::ReadOnly);
}

void TEdit::UserSetText(const std::string& text) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, text] {
    if (!alive.expired()) SetCaption(text);
  });
}

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner) : TEdit(AOwner) {
  SetBoundsRaw(0, 0, 185, 89);
  // Carries line edits into the caption, with syncing_ stopping the two sides from updating each
  // other endlessly. Lines "a" and "b" give six characters with two-character line ends, and four
  // are kept.
  lines_.OnChange = [this] {
    if (syncing_) return;
    syncing_ = true;
    std::string text = lines_.Text();
    if (text.size() >= 2) text.resize(text.size() - 2);  // no line end after the last line
    TEdit::SetCaption(text);
    syncing_ = false;
  };
}

// The lines are filled under the guard so their OnChange does not write the caption back. The
// guard is released before TEdit::SetCaption, so an OnChange handler sees matching lines and text
// and may change either.
void TMemo::SetCaption(const std::string& text) {
  if (syncing_) return;
  syncing_ = true;
  lines_.SetText(text);
  syncing_ = false;
  TEdit::SetCaption(text);
}

// ---- TComboBox ----

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clWindow);
  SetBoundsRaw(0, 0, 145, 21);
  items_.OnChange = [this] {
    // An index past the end after a removal becomes -1; one still in range is kept, even if
    // another item now stands there.
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
    Changed(platform::Prop::Items);
  };
}

// An index out of range means no selection and empties the text. There is no early return for the
// same index, so selecting it again restores the item's text. OnChange is not fired here;
// UserSelect does that, even when the index is unchanged.
void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) index = -1;
  itemIndex_ = index;
  TWinControl::SetCaption(index >= 0 ? items_.Strings(index) : std::string());
  Changed(platform::Prop::ItemIndex);
}

void TComboBox::UserSelect(int index) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, index] {
    if (alive.expired()) return;
    SetItemIndex(index);
    if (OnChange) OnChange(this);
  });
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) { SetBoundsRaw(0, 0, 97, 17); }

// Changes made by code also end in Click, after checked_ is stored, so a handler reads the new
// state.
void TCheckBox::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Changed(platform::Prop::Checked);
  Click();
}

void TCheckBox::UserToggle() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    // The state is read when the callback runs, not when it was requested: two pending toggles on
    // an unchecked box check it and then uncheck it.
    if (!alive.expired() && Enabled()) SetChecked(!checked_);
  });
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) { SetBoundsRaw(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Changed(platform::Prop::Checked);
  // Unchecking is reported to the peer but causes no click.
  if (!v) return;
  if (TWinControl* p = Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i) {
      TControl* c = p->Controls(i);
      // The group is every radio button directly under the same parent. The Kind test is what
      // makes the cast valid. Others are cleared by writing checked_ directly, and Click comes
      // last, when the group is already settled.
      if (c != this && c->Kind() == platform::Kind::RadioButton) {
        TRadioButton* other = static_cast<TRadioButton*>(c);
        if (other->checked_) {
          other->checked_ = false;
          other->Changed(platform::Prop::Checked);
        }
      }
    }
  }
  Click();
}

void TRadioButton::UserSelect() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (!alive.expired() && Enabled()) SetChecked(true);
  });
}

// ---- TListBox ----

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clWindow);
  SetBoundsRaw(0, 0, 121, 97);
  items_.OnChange = [this] {
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
    Changed(platform::Prop::Items);
  };
}

// Unlike the combo box, selecting the current index again does nothing here, and no click is
// raised.
void TListBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed(platform::Prop::ItemIndex);
}

int TListBox::ItemAtPos(const TPoint& p, bool existing) const {
  // Points outside the client area hit nothing, and the height test prevents a division by zero.
  if (p.x < 0 || p.y < 0 || p.x >= ClientWidth() || p.y >= ClientHeight() || itemHeight_ <= 0)
    return -1;
  // With topIndex_ 10, itemHeight_ 16 and y 40 the index is 10 + 2 = 12. If the list has only 12
  // items, the result is -1 with existing set, otherwise 12, the place after the last item.
  int index = topIndex_ + p.y / itemHeight_;
  if (index >= items_.Count()) return existing ? -1 : items_.Count();
  return index;
}

TCanvas* TListBox::Canvas() {
  canvas_.SetFont(*Font());
  return &canvas_;
}

// Click runs even when the chosen index was already selected.
void TListBox::UserSelect(int index) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, index] {
    if (alive.expired()) return;
    SetItemIndex(index);
    Click();
  });
}
