// The new-category dialog.
#include "primary/Application/Dialogs/FormNewCategory.h"

#include <ctime>

#include "platform/os/MessageBox.h"
#include "primary/Application/Dialogs/DialogSupport.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/XFunc.h"

// Collects a caption, a colour and a description and, on Add, hands them to CurrentDB as one
// NoteCategory. The constructor creates only the buttons and wires them and the background; the
// caption box, memo and colour panel read by Button2Click are inherited. A blank caption brings up
// an error box and leaves the dialog open for another try.
TFormNewCategory::TFormNewCategory(TComponent* AOwner)
    : TFormCategoryDialog(AOwner, kWidth, kHeight, "New category") {
  SetName("FormNewCategory");
  Background->OnMouseDown = BindEvent(this, &TFormNewCategory::Image1MouseDown);
  OnShow = BindEvent(this, &TFormNewCategory::FormShow);
  ColorDialog1->SetColor(clRed);
  ColorDialog1->SetColor(clRed);

  SpeedButton1 = NewSpeedButton("Add", 120, 266, 100, 25);
  SpeedButton1->OnClick = BindEvent(this, &TFormNewCategory::Button2Click);
  SpeedButton2 = NewSpeedButton("Cancel", 229, 266, 100, 25);
  SpeedButton2->OnClick = BindEvent(this, &TFormNewCategory::Button3Click);
  SpeedButton3 = NewCloseButton();
  SpeedButton3->OnClick = BindEvent(this, &TFormNewCategory::Button3Click);
}

void TFormNewCategory::Button2Click(TObject*) {
  NoteCategory category;
  // One clock reading fills both stamps, so a new category starts with equal created and modified
  // times.
  category.created = category.modified = static_cast<uint32_t>(time(nullptr));
  category.colour = Panel1->Color();
  const std::string caption = DialogSupport::TrimInput(EditCaption->Text());
  // Runs before the caption check, so the memo is left trimmed even when Add is refused.
  Memo1->SetText(DialogSupport::TrimInput(Memo1->Text()));
  if (caption.empty()) {
    MessageBox(nullptr, DEmptyCaptionStr, NEmptyCaptionStr, MB_OK | MB_ICONERROR);
    return;
  }
  category.caption = StringXP<char16_t>(AnsiToWide(caption));
  // The wrapped text goes back into the memo because the description is read from there next.
  Memo1->SetText(WrapText(StringXP<char>(Memo1->Text()), 50).ToStdString());
  category.description = StringXP<char16_t>(AnsiToWide(Memo1->Text()));
  // The pointer is to a local, valid only until this method returns.
  if (CurrentDB) CurrentDB->AddCategory(&category);
  Close();
}

void TFormNewCategory::Button3Click(TObject*) { Close(); }

void TFormNewCategory::FormShow(TObject*) {
  CopyBackground(BackgroundSource);
}

void TFormNewCategory::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int X, int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

void TFormNewCategory::EditCaptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift) {
  EscapeKeyDown(Sender, Key, Shift);
}
