// Standard controls: TLabel, TButton (and TSpeedButton, TBitBtn), TEdit, TMemo, TRichEdit,
// TComboBox, TCheckBox, TRadioButton and TListBox.
#pragma once

#include <string>

#include "platform/ui/Controls.h"

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::Label; }
  void SetCaption(const std::string& text) override;
  void SetAutoSize(bool v) override;
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  // While set (the default), "&" in the caption marks the next character as the mnemonic and
  // "&&" shows one "&"; cleared for labels that show the user's own text, which shows whole.
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  // The text the label shows: the caption, without its mnemonic marks while ShowAccelChar is set.
  std::string ShownCaption() const;
  // A measuring canvas in the label's font.
  TCanvas* Canvas();

 private:
  void FitToText();
  bool showAccelChar_ = true;
  bool wordWrap_ = false;
  TAlignment alignment_ = taLeftJustify;
  TCanvas canvas_;
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::Button; }
  // A click with a ModalResult sets the form's ModalResult, then OnClick runs.
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  void Click() override;

 private:
  TModalResult modalResult_ = mrNone;
  bool flat_ = false;
};

class TSpeedButton : public TButton {
 public:
  explicit TSpeedButton(TComponent* AOwner) : TButton(AOwner) {}
  platform::Kind Kind() const override { return platform::Kind::SpeedButton; }
};

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* AOwner) : TButton(AOwner) {}
  platform::Kind Kind() const override { return platform::Kind::BitBtn; }
};

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::Edit; }
  // Every change of the text (by code or by the user) runs OnChange.
  void SetCaption(const std::string& text) override;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }
  TNotifyEvent OnChange;
  // Backend entry point: the user changed the text.
  void UserSetText(const std::string& text);

 protected:
  bool readOnly_ = false;
  int maxLength_ = 0;
};

class TMemo : public TEdit {
 public:
  explicit TMemo(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::Memo; }
  // The lines; Text is the lines joined by CR LF.
  TStrings* Lines() { return &lines_; }
  void SetCaption(const std::string& text) override;
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v) { scrollBars_ = v; Changed(platform::Prop::Style); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; Changed(platform::Prop::Style); }

 private:
  TStrings lines_;
  bool syncing_ = false;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
};

class TRichEdit : public TMemo {
 public:
  explicit TRichEdit(TComponent* AOwner) : TMemo(AOwner) {}
  platform::Kind Kind() const override { return platform::Kind::RichEdit; }
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::ComboBox; }
  TStrings* Items() { return &items_; }
  int ItemIndex() const { return itemIndex_; }
  // Selecting by code does not run OnChange (as the class library does it).
  void SetItemIndex(int index);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v) { style_ = v; Changed(platform::Prop::Style); }
  TNotifyEvent OnChange;
  // Backend entry point: the user chose a row; OnChange runs.
  void UserSelect(int index);

 private:
  TStrings items_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
};

// Setting Checked (by code or a click) runs OnClick when the state changes.
class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::CheckBox; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  // Backend entry point: a user click toggles the box.
  void UserToggle();

 private:
  bool checked_ = false;
};

// Checking one unchecks the other radio buttons of the same parent; OnClick runs when a
// button becomes checked (by code or a click).
class TRadioButton : public TWinControl {
 public:
  explicit TRadioButton(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::RadioButton; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  // Backend entry point: a user click checks the button (after OnMouseDown).
  void UserSelect();

 private:
  bool checked_ = false;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::ListBox; }
  TStrings* Items() { return &items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v) { itemHeight_ = v; }
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int v) { topIndex_ = v; }
  // The row at a client point; -1 when none (existing: only rows that exist).
  int ItemAtPos(const TPoint& p, bool existing) const;
  TCanvas* Canvas();
  // Backend entry point: the user selected a row (click or keys): OnClick runs.
  void UserSelect(int index);

 private:
  TStrings items_;
  int itemIndex_ = -1;
  int itemHeight_ = 13;
  int topIndex_ = 0;
  TCanvas canvas_;
};
