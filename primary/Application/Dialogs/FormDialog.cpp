// The frame of the skinned dialogs.
#include "primary/Application/Dialogs/FormDialog.h"

#include "platform/ui/Windowing.h"

// Builds the borderless window that the skinned dialogs derive from, and supplies the label and
// button factories they fill it with. The constructor puts the stretched background in first, and
// derived constructors add their controls afterwards. Since there is no caption bar, DragMouseDown
// stands in for it wherever a dialog binds it. Created controls are owned by the dialog and go
// away with it.
TFormDialog::TFormDialog(TComponent* AOwner, int clientWidth, int clientHeight) : TForm(AOwner) {
  SetBorderStyle(bsNone);
  SetPosition(poMainFormCenter);
  SetTransparentColor(true);
  SetTransparentColorValue(clGreen);
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
  // With key preview off, keys go to the focused control and not to the form, so Esc works only in
  // controls whose OnKeyDown is bound.
  SetKeyPreview(false);

  Background = new TImage(this);
  Background->SetParent(this);
  Background->SetAlign(alClient);
  Background->SetStretch(true);
  Background->OnMouseDown = BindEvent(this, &TFormDialog::DragMouseDown);
}

void TFormDialog::CopyBackground(const TImage* source) {
  if (!source) return;
  Background->Picture()->Assign(source->Picture());
  Background->PictureChanged();
}

void TFormDialog::SetBackground(const TBitmap& picture) {
  Background->Picture()->Bitmap()->Assign(picture);
  Background->PictureChanged();
}

void TFormDialog::DragMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  // The pressed control holds the mouse capture; it must be let go before the window manager can
  // take over the move.
  ReleaseCapture();
  BeginSystemMove(this);
  if (FocusAfterDrag) SetFocus();
}

void TFormDialog::EscapeKeyDown(TObject*, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE) Close();
}

TLabel* TFormDialog::NewTitleLabel(const std::string& caption, int left, int top) {
  TLabel* l = new TLabel(this);
  l->SetParent(this);
  l->SetTransparent(true);
  l->SetLeft(left);
  l->SetTop(top);
  l->Font()->SetName("MS Sans Serif");
  l->Font()->SetSize(10);
  l->Font()->SetStyle(fsBold);
  l->Font()->SetColor(clWhite);
  l->SetCaption(caption);
  l->OnMouseDown = BindEvent(this, &TFormDialog::DragMouseDown);
  return l;
}

TLabel* TFormDialog::NewFieldLabel(const std::string& caption, int left, int top) {
  TLabel* l = new TLabel(this);
  l->SetParent(this);
  l->SetTransparent(true);
  l->SetLeft(left);
  l->SetTop(top);
  l->Font()->SetSize(8);
  l->Font()->SetStyle(fsBold);
  l->Font()->SetColor(clWhite);
  l->SetCaption(caption);
  return l;
}

TSpeedButton* TFormDialog::NewSpeedButton(const std::string& caption, int left, int top, int width,
                                          int height) {
  TSpeedButton* b = new TSpeedButton(this);
  b->SetParent(this);
  b->SetFlat(true);
  b->SetBounds(left, top, width, height);
  b->Font()->SetSize(10);
  b->Font()->SetStyle(fsBold);
  b->Font()->SetColor(clWhite);
  b->SetCaption(caption);
  return b;
}

TSpeedButton* TFormDialog::NewCloseButton() {
  // Six pixels are left free on the right: a client width of 369 puts the button at 341.
  TSpeedButton* b = NewSpeedButton("X", ClientWidth() - 22 - 6, 6, 22, 22);
  b->Font()->SetSize(12);
  // Anchoring to the right edge keeps that gap if the width changes later.
  b->SetAnchors(akTop | akRight);
  // Default handler; a dialog may bind OnClick again to its own Cancel.
  b->OnClick = BindEvent(this, &TFormDialog::CloseClick);
  return b;
}

void TFormDialog::CloseClick(TObject*) { Close(); }
