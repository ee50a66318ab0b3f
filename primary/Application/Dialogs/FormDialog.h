// TFormDialog: the frame every skinned dialog of Scrivalon shares: no border and no caption
// bar, placed at the centre of the main window, the colour 0x008000 see-through, a background
// picture covering the client area (copied from one of the main window's hidden pictures, or
// a picture of the dialog's own), moved by a left-button press on the background or the
// labels bound to it, white bold title and button captions, and the "X" close button.
#pragma once

#include <string>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TFormDialog : public TForm {
 public:
  // The dialog sizes itself to clientWidth x clientHeight (its background's size).
  TFormDialog(TComponent* AOwner, int clientWidth, int clientHeight);

  // The background picture (stretched over the client area).
  TImage* Background;

  // Copies a picture (the main window's ImageTemp or ImageTemp2) into the background.
  void CopyBackground(const TImage* source);
  // Puts a picture of the dialog's own into the background.
  void SetBackground(const TBitmap& picture);

  // Left button: releases the capture and lets the window manager move the dialog; then the
  // dialog takes the focus unless FocusAfterDrag is off. Other buttons do nothing.
  void DragMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  bool FocusAfterDrag = true;

  // Esc in a control runs the dialog's Cancel (Close).
  void EscapeKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);

  // Controls in the dialogs' look.
  TLabel* NewTitleLabel(const std::string& caption, int left, int top);
  TLabel* NewFieldLabel(const std::string& caption, int left, int top);
  TSpeedButton* NewSpeedButton(const std::string& caption, int left, int top, int width, int height);
  // The 22 x 22 "X" at the top right; it closes the dialog as Cancel does.
  TSpeedButton* NewCloseButton();
  void CloseClick(TObject* Sender);
};
