// TForm: a top-level window of the model: bounds with Constraints and OnCanResize, border and
// stay-on-top styles, transparent colour key, main menu, Show/Hide/ShowModal/Close with the
// class library's event order, activation, the form's painted image; and TConstraints.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/Controls.h"

class TMainMenu;
class TMenuItem;

class TConstraints {
 public:
  int MinWidth = 0;   // 0: no limit
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

// Event order the form raises:
//  Show (becoming visible): OnShow, then (when it takes the activation) OnActivate.
//  Hide: OnHide; the active form loses the activation (OnDeactivate).
//  SetBounds (code or user): the size is limited by Constraints, then OnCanResize may veto it
//    (the position still changes); OnResize after a size change.
//  Close: modal form: ModalResult := mrCancel. Otherwise OnCloseQuery (CanClose), then OnClose
//    with caHide (caNone keeps the form; the main form's close ends Run; caFree releases it).
//  ShowModal: OnShow, OnActivate, the modal loop until ModalResult is set; then OnCloseQuery and
//    OnClose (caNone resets ModalResult and goes on), the form hides and the form that was active
//    gets the activation back silently (no OnActivate). Returns ModalResult.
//
// Stacking: a form shown modally, and a form with PopupMode pmAuto, stands on the form it was
// opened from (the program's active form when it is shown, else the main form): it is owned by
// that window, so the window manager keeps it above it, and while any other form of the program
// stays on top it is in the topmost band too. So a dialog or hint opened from a stay-on-top
// window never opens behind it, and the stay-on-top window keeps its place over other programs.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  platform::Kind Kind() const override { return platform::Kind::Form; }

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  // The caption's buttons; set before the form is first shown (a window keeps the ones it
  // was made with).
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TConstraints* Constraints() { return &constraints_; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  bool TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(bool v);
  TColor TransparentColorValue() const { return transparentColorValue_; }
  void SetTransparentColorValue(TColor v);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }

  // Frame thickness (left, top = caption and menu, right, bottom). The model assumes 4-pixel
  // borders and a 22-pixel caption (none without border) and a 20-pixel menu bar when a menu
  // is set; a native backend reports the real values.
  TRect FrameInsets() const;
  void SetFrameInsets(const TRect& insets);
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  TPoint ClientOrigin() const override;

  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool v) override;
  // Visible without taking the activation.
  void ShowNoActivate();
  // Activates the form (OnActivate when another form was active). A form that showed when a
  // modal run began is disabled until it ends: it takes no activation (and none of its
  // controls the focus) meanwhile.
  void Activate();
  bool Active() const;
  bool DisabledByModalRun() const { return modalDisabled_ > 0; }

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v);
  bool Modal() const { return modal_; }
  TModalResult ShowModal();
  void Close();
  bool CloseQuery();
  // Frees the form from the loop, after the running handler has returned.
  void Release();

  // Stay-on-top band (FormStyle fsStayOnTop sets it as well). Never activates.
  bool Topmost() const { return topmost_; }
  void SetTopmost(bool v);
  // The form this one stands on while it shows (see Stacking above); null when none.
  TPopupMode PopupMode() const { return popupMode_; }
  void SetPopupMode(TPopupMode v) { popupMode_ = v; }
  TForm* PopupParent() const { return popupParent_; }
  // Whether the form is in the topmost band: its own stay-on-top, or standing on a form while
  // another form of the program that shows stays on top.
  bool InTopmostBand() const;

  // The client area as painted now. The model composes it from the form colour and, in child
  // order, panel colours and image pictures (stretched or not), clipped to each parent.
  TBitmap GetFormImage() const;

  // A measuring canvas in the form's font.
  TCanvas* Canvas();

  // The control of this form that had the focus last (null when none, or when it is gone).
  TWinControl* ActiveControl() const;
  void NoteFocused(TWinControl* control);

  // Short-cuts of the main menu: runs the matching item; true when one ran.
  bool HandleShortCut(unsigned short key, TShiftState shift);

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnResize;
  TNotifyEvent OnDestroy;
  TCanResizeEvent OnCanResize;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TMouseWheelEvent OnMouseWheel;
  // A menu (or sub-menu) of this form opened or closed.
  std::function<void(TObject* Sender, TMenuItem* Item)> OnMenuOpen;
  std::function<void(TObject* Sender, TMenuItem* Item)> OnMenuClose;

  // Backend entry points.
  void UserClose();
  void UserSetBounds(int left, int top, int width, int height);
  void UserActivated();
  void UserDeactivated();
  void UserMouseWheel(TShiftState shift, int wheelDelta, TPoint screen);
  void UserMenuOpen(TMenuItem* item);
  void UserMenuClose(TMenuItem* item);

  void Realize() override;
  // With AutoSize the client area takes the extent of the visible children (a dialog sized
  // by its background picture).
  void SetAutoSize(bool v) override;

 protected:
  void Resized(int oldWidth, int oldHeight) override;
  void DoKeyDown(unsigned short& key, TShiftState shift) override;
  void ChildChanged() override;

 private:
  void DoShowChange(bool visible, bool activate);
  void ComposeInto(TBitmap& image, const TWinControl& parent, int ox, int oy,
                   const TRect& clip) const;

  TBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TFormStyle formStyle_ = fsNormal;
  TPosition position_ = poDesigned;
  TConstraints constraints_;
  TMainMenu* menu_ = nullptr;
  bool transparentColor_ = false;
  TColor transparentColorValue_ = clGreen;
  bool keyPreview_ = false;
  bool hasFrameInsets_ = false;
  TRect frameInsets_;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool topmost_ = false;
  TPopupMode popupMode_ = pmNone;
  TForm* popupParent_ = nullptr;
  bool onScreen_ = false;  // shown to the backend (a form whose OnShow runs is not yet)
  int modalDisabled_ = 0;  // modal runs that began while the form showed
  class ModalRunDisabler;
  TWinControl* activeControl_ = nullptr;
  std::weak_ptr<int> activeControlAlive_;
  friend class TApplication;  // forgets a freed popup parent
  bool inShowChange_ = false;
  bool fitting_ = false;
  TCanvas canvas_;
  void FitToChildren();
};
