// The change-category dialog.
#include "primary/Application/Dialogs/FormChangeCategory.h"

#include <ctime>

#include "platform/os/MessageBox.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/XFunc.h"

// Edits one category and stores it in the open book. Category holds the working record, while the
// inherited panel, edit box and memo hold what the user sees. Button2Click gathers these controls
// into Category and passes a copy to CurrentDB, while Button3Click closes without storing.
// Category must carry the record to be changed before Button2Click runs, because only its colour,
// caption and description are taken from the controls.
TFormChangeCategory::TFormChangeCategory(TComponent* AOwner)
    : TFormCategoryDialog(AOwner, kWidth, kHeight, "Change category") {
  SetName("FormChangeCategory");
  Category.created = Category.modified = static_cast<uint32_t>(time(nullptr));
  Background->OnMouseDown = BindEvent(this, &TFormChangeCategory::ImageFonMouseDown);
  OnShow = BindEvent(this, &TFormChangeCategory::FormShow);
  Panel1->OnDblClick = BindEvent(this, &TFormChangeCategory::Panel1DblClick);

  SpeedButton1 = NewSpeedButton("Change", 134, 266, 100, 25);
  SpeedButton1->OnClick = BindEvent(this, &TFormChangeCategory::Button2Click);
  SpeedButton2 = NewSpeedButton("Cancel", 243, 268, 100, 25);
  SpeedButton2->OnClick = BindEvent(this, &TFormChangeCategory::Button3Click);
  SpeedButton3 = NewCloseButton();
  SpeedButton3->OnClick = BindEvent(this, &TFormChangeCategory::Button3Click);
}

void TFormChangeCategory::Panel1DblClick(TObject* Sender) { Button1Click(Sender); }

void TFormChangeCategory::Button2Click(TObject*) {
  Category.colour = Panel1->Color();
  const std::string caption = DialogSupport::TrimInput(EditCaption->Text());
  // The trimmed text goes back into the memo before the caption is checked, so it stays trimmed
  // there even when the caption is refused.
  Memo1->SetText(DialogSupport::TrimInput(Memo1->Text()));
  if (caption.empty()) {
    // A caption that is empty after trimming keeps the dialog open and sends nothing to the book,
    // so the user can correct it.
    MessageBox(this, DEmptyCaptionStr, NEmptyCaptionStr, MB_OK | MB_ICONERROR);
    return;
  }
  Category.caption = StringXP<char16_t>(AnsiToWide(caption));
  // The box keeps the unbroken text; the stored description is wrapped at 50.
  Category.description = StringXP<char16_t>(
      AnsiToWide(WrapText(StringXP<char>(Memo1->Text()), 50).ToStdString()));
  // Without an open book nothing is stored, but the dialog still closes.
  if (CurrentDB) {
    NoteCategory copy;
    copy.CopyFrom(Category);
    CurrentDB->UpdateCategory(copy);
  }
  Close();
}

void TFormChangeCategory::Button3Click(TObject*) { Close(); }

void TFormChangeCategory::FormShow(TObject*) {
  CopyBackground(BackgroundSource);
}

void TFormChangeCategory::ImageFonMouseDown(TObject* Sender, TMouseButton Button,
                                            TShiftState Shift, int X, int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

void TFormChangeCategory::EditCaptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift) {
  EscapeKeyDown(Sender, Key, Shift);
}
