// The new-category dialog.
#include "primary/Application/FormNewCategory.h"

#include <ctime>

#include "platform/os/MessageBox.h"
#include "primary/Application/DialogSupport.h"
#include "primary/Application/FormScrivalon.h"
#include "primary/Application/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/XFunc.h"

// Builds the new-category dialog in code and turns its input into a NoteCategory. The constructor
// ties the controls to a few shared handlers. Button1Click puts the chosen colour on Panel1, and
// Button2Click reads caption, colour and description back from the controls, which hold the input
// until then. A blank caption keeps the dialog open; otherwise the category goes to CurrentDB and
// the dialog closes. Cancel and the close button close it without storing anything.
TFormNewCategory::TFormNewCategory(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormNewCategory");
  Background->OnMouseDown = BindEvent(this, &TFormNewCategory::Image1MouseDown);
  OnShow = BindEvent(this, &TFormNewCategory::FormShow);
  // One Esc handler serves the caption, the colour button and the memo, since a key press goes to
  // whichever of them has the focus.
  auto esc = BindEvent(this, &TFormNewCategory::EditCaptionKeyDown);
  auto drag = BindEvent(this, &TFormNewCategory::Image1MouseDown);

  Label4 = NewTitleLabel("New category", 16, 10);
  Label2 = NewFieldLabel("Caption:", 24, 48);
  Label2->OnMouseDown = drag;
  EditCaption = new TEdit(this);
  EditCaption->SetParent(this);
  EditCaption->SetBounds(24, 64, 305, 21);
  EditCaption->OnKeyDown = esc;

  Label1 = NewFieldLabel("Color:", 24, 96);
  Label1->OnMouseDown = drag;
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetBounds(24, 112, 200, 25);
  Panel1->SetBevelOuter(bvNone);
  // Keep this equal to the colour given to ColorDialog1 below, so that panel and colour dialog
  // start from the same value.
  Panel1->SetColor(clRed);
  Panel1->OnDblClick = BindEvent(this, &TFormNewCategory::Button1Click);
  Button1 = new TButton(this);
  Button1->SetParent(this);
  Button1->SetBounds(236, 112, 93, 25);
  Button1->SetCaption("Edit...");
  Button1->OnClick = BindEvent(this, &TFormNewCategory::Button1Click);
  Button1->OnKeyDown = esc;

  Label3 = NewFieldLabel("Description:", 24, 148);
  Label3->OnMouseDown = drag;
  Memo1 = new TMemo(this);
  Memo1->SetParent(this);
  Memo1->SetBounds(24, 164, 305, 89);
  Memo1->SetScrollBars(ssVertical);
  Memo1->OnKeyDown = esc;

  ColorDialog1 = new TColorDialog(this);
  ColorDialog1->SetName("ColorDialog1");
  ColorDialog1->SetColor(clRed);

  SpeedButton1 = NewSpeedButton("Add", 120, 266, 100, 25);
  SpeedButton1->OnClick = BindEvent(this, &TFormNewCategory::Button2Click);
  SpeedButton2 = NewSpeedButton("Cancel", 229, 266, 100, 25);
  SpeedButton2->OnClick = BindEvent(this, &TFormNewCategory::Button3Click);
  SpeedButton3 = NewCloseButton();
  SpeedButton3->OnClick = BindEvent(this, &TFormNewCategory::Button3Click);
}

void TFormNewCategory::Button1Click(TObject*) {
  DialogSupport::ChooseCategoryColour(ColorDialog1, Panel1);
}

void TFormNewCategory::Button2Click(TObject*) {
  NoteCategory category;
  category.created = category.modified = static_cast<uint32_t>(time(nullptr));
  category.colour = Panel1->Color();
  const std::string caption = DialogSupport::TrimInput(EditCaption->Text());
  // The trimmed text goes back into the memo before the caption is checked, so a refused Add still
  // leaves the description trimmed on screen.
  Memo1->SetText(DialogSupport::TrimInput(Memo1->Text()));
  if (caption.empty()) {
    MessageBox(nullptr, DEmptyCaptionStr, NEmptyCaptionStr, MB_OK | MB_ICONERROR);
    return;
  }
  category.caption = StringXP<char16_t>(AnsiToWide(caption));
  // The wrapped text passes through the memo and is read from there again, so the stored
  // description is what the memo holds.
  Memo1->SetText(WrapText(StringXP<char>(Memo1->Text()), 50).ToStdString());
  category.description = StringXP<char16_t>(AnsiToWide(Memo1->Text()));
  // With no open book nothing is stored, yet the dialog still closes.
  if (CurrentDB) CurrentDB->AddCategory(&category);
  Close();
}

void TFormNewCategory::Button3Click(TObject*) { Close(); }

void TFormNewCategory::FormShow(TObject*) {
  if (FormScrivalon) CopyBackground(FormScrivalon->ImageTemp);
}

void TFormNewCategory::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int X, int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

void TFormNewCategory::EditCaptionKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift) {
  EscapeKeyDown(Sender, Key, Shift);
}
