// TControl and TWinControl: bounds, visibility, enabling, caption, hint, font, colour,
// Align/Anchors layout, regions, mouse and key events (with per-control key filters in place of
// replaced window procedures), focus; and TStrings, the list of texts the controls share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/Graphics.h"

class TWinControl;
class TForm;
class TPopupMenu;

// A list of texts with an object pointer per line; tells its owner about every change.
class TStrings {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Strings(int index) const;
  void SetStrings(int index, const std::string& text);
  const std::string& operator[](int index) const { return Strings(index); }
  void* Objects(int index) const;
  void SetObjects(int index, void* object);
  int Add(const std::string& text);
  int AddObject(const std::string& text, void* object);
  void Insert(int index, const std::string& text);
  void Delete(int index);
  void Clear();
  int IndexOf(const std::string& text) const;
  // Lines joined by CR LF (each line ended by it).
  std::string Text() const;
  // Splits at CR LF, LF or CR.
  void SetText(const std::string& text);
  void Assign(const TStrings& other);

  std::function<void()> OnChange;

 private:
  void Notify() { if (OnChange) OnChange(); }
  std::vector<std::string> lines_;
  std::vector<void*> objects_;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  // The form this control stands on (itself for a form); null when it has none.
  TForm* ParentForm() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }

  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  TRect ClientRect() const { return TRect(0, 0, ClientWidth(), ClientHeight()); }
  // Screen position of the client point (0, 0).
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& p) const;
  TPoint ScreenToClient(const TPoint& p) const;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all parents.
  bool Showing() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);

  // Caption and Text are one value.
  const std::string& Caption() const { return text_; }
  virtual void SetCaption(const std::string& text);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text) { SetCaption(text); }

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }

  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v) { anchors_ = v; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool AutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool v);

  // The window region (empty: the whole rectangle). The control keeps a copy.
  const TRegion& Region() const { return region_; }
  bool HasRegion() const { return hasRegion_; }
  void SetRegion(const TRegion& region);
  void ClearRegion();

  void Invalidate();
  void Repaint() { Invalidate(); }
  void Refresh() { Invalidate(); }
  void Update() {}
  void BringToFront();
  void SendToBack();

  // Runs OnClick (the program's own call; a user click goes through UserClick).
  virtual void Click();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // Backend entry points: a user action on this control (coordinates are client coordinates).
  void UserClick();
  void UserDblClick();
  void UserMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void UserMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void UserMouseMove(TShiftState shift, int x, int y);

  // The top-most visible control under a point of this control's client area (itself when no
  // child is there); null outside.
  virtual TControl* ControlAt(const TPoint& client);

 protected:
  // After a size change: layout of children and OnResize of forms.
  virtual void Resized(int oldWidth, int oldHeight);
  virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  // After a user click has run Click (the focus rules of the kind of control).
  virtual void UserClicked() {}
  void SetBoundsRaw(int left, int top, int width, int height);
  // Sets the flag alone (no events, no peer notice).
  void SetVisibleRaw(bool v) { visible_ = v; }

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  std::string text_;
  std::string hint_;
  bool showHint_ = false;
  TColor color_ = clBtnFace;
  TFont font_;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  TCursor cursor_ = crDefault;
  TPopupMenu* popupMenu_ = nullptr;
  bool transparent_ = false;
  bool autoSize_ = false;
  bool hasRegion_ = false;
  TRegion region_;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;

  void Realize() override;
  void Unrealize() override;

  // Focus (ignored while the control is hidden or disabled; activates its form).
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v) { tabStop_ = v; }

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  // Sees every key-down for this control first; false drops the key.
  TKeyFilter KeyFilter;

  // Backend entry points for keys. UserKeyDown returns false when the key filter dropped the key
  // or a short-cut (or a handler setting it to 0) took it (the backend then keeps it from the
  // control's own handling).
  bool UserKeyDown(unsigned short key, TShiftState shift);
  void UserKeyUp(unsigned short key, TShiftState shift);
  void UserKeyPress(char key);
  // The backend reports that this control received the focus.
  void UserFocused();

  TControl* ControlAt(const TPoint& client) override;

  // Lays out aligned children in the client area.
  void AlignControls();

 protected:
  void Resized(int oldWidth, int oldHeight) override;
  // After the key filter passed the key: the form's short-cuts, then (no modal form running)
  // those of the main form's menu, the form's OnKeyDown when it previews keys, then OnKeyDown.
  // A short-cut that ran sets key to 0.
  virtual void DoKeyDown(unsigned short& key, TShiftState shift);
  // A child's bounds or visibility changed.
  virtual void ChildChanged() {}

 private:
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  std::vector<TControl*> controls_;
  bool tabStop_ = true;
  bool aligning_ = false;
};

// The control that has the keyboard focus (null when none).
TWinControl* FocusedControl();
