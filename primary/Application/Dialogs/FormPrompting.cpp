// The teaching hint window and ShowPrompting.
#include "primary/Application/Dialogs/FormPrompting.h"

#include <memory>

#include "platform/ui/Application.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "secondary/XFunc/ProgramFolder.h"

// Builds a small modal window with a read-only text, a title and a check box that drives the main
// window's teaching switch. ShowPrompting creates one for each hint, fills it, waits for it to
// close and then refreshes the content window. The background is a skin picture, or one drawn in
// code when that cannot be loaded. This title stays on the label unless the caller passes another.
const char TFormPrompting::DesignedTitle[] = "Больше не обучать";

namespace {

constexpr TColor kCard = 0x6B3A1E;     // dark blue
constexpr TColor kLamp = 0x30C8F0;     // warm yellow

// The picture drawn when skin/prompting.bmp is missing: a dark card with rounded corners on
// the see-through key colour, a lamp at the top left and a white page for the text.
TBitmap DrawnBackground() {
  const int w = TFormPrompting::kWidth, h = TFormPrompting::kHeight;
  TBitmap b(w, h, clGreen);
  TCanvas* c = b.Canvas();
  c->Pen()->Color = kCard;
  c->Brush()->Color = kCard;
  c->RoundRect(0, 0, w, h, 30, 30);
  c->Pen()->Color = kLamp;
  c->Brush()->Color = kLamp;
  // The box is 22 by 22 and so is the corner ellipse, which makes the shape a full circle.
  c->RoundRect(14, 12, 36, 34, 22, 22);
  c->Pen()->Color = clWhite;
  c->Brush()->Color = clWhite;
  // The white page leaves a margin of 6 around RichEditHelp, which covers 46 to 331 across and 76
  // to 229 down. Move the two together.
  c->RoundRect(40, 70, 337, 235, 10, 10);
  return b;
}

}  // namespace

TFormPrompting::TFormPrompting(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormPrompting");
  Image1 = Background;
  Image1->OnMouseDown = BindEvent(this, &TFormPrompting::Image1MouseDown);
  // A failed load must not stop the hint, so whatever is thrown here leads to the drawn picture.
  try {
    Image1->Picture()->LoadFromFile(ProgramFolder + "skin/prompting.bmp");
    Image1->PictureChanged();
  } catch (...) {
    SetBackground(DrawnBackground());
  }

  LabelLamp = NewTitleLabel(DesignedTitle, 46, 16);
  LabelLamp->OnMouseDown = BindEvent(this, &TFormPrompting::Image1MouseDown);

  RichEditHelp = new TRichEdit(this);
  RichEditHelp->SetParent(this);
  RichEditHelp->SetBounds(46, 76, 285, 153);
  RichEditHelp->SetReadOnly(true);
  RichEditHelp->SetScrollBars(ssVertical);
  RichEditHelp->SetColor(clWhite);
  RichEditHelp->OnKeyDown = BindEvent(this, &TFormPrompting::RichEditHelpKeyDown);

  CheckBox1 = new TCheckBox(this);
  CheckBox1->SetParent(this);
  CheckBox1->SetBounds(46, 244, 16, 16);
  CheckBox1->SetChecked(false);
  CheckBox1->OnClick = BindEvent(this, &TFormPrompting::CheckBox1Click);
  // Shares the text box's handler, so Esc closes the window whichever of the two has the focus.
  CheckBox1->OnKeyDown = BindEvent(this, &TFormPrompting::RichEditHelpKeyDown);
  Label1 = NewFieldLabel(FormHelpStr, 66, 245);

  SpeedButton1 = NewSpeedButton(FormHelpExitStr, 250, 262, 90, 24);
  SpeedButton1->OnClick = BindEvent(this, &TFormPrompting::SpeedButton1Click);
  SpeedButton2 = NewCloseButton();
  SpeedButton2->OnClick = BindEvent(this, &TFormPrompting::SpeedButton2Click);
}

void TFormPrompting::SpeedButton1Click(TObject*) { Close(); }
void TFormPrompting::SpeedButton2Click(TObject*) { Close(); }

void TFormPrompting::RichEditHelpKeyDown(TObject*, unsigned short& Key, TShiftState) {
  if (Key == VK_ESCAPE) Close();
}

void TFormPrompting::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                     int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

void TFormPrompting::CheckBox1Click(TObject*) {
  // The box means the opposite of the switch: ticking it turns teaching off, and unticking it
  // before closing turns it on again. The change takes effect at the click, without any
  // confirmation.
  if (FormScrivalon) FormScrivalon->teaching->SetChecked(!CheckBox1->Checked());
}

void ShowPrompting(const char* text, const char* title) {
  {
    // The inner block destroys the hint before the content window is repainted and focused below.
    std::unique_ptr<TFormPrompting> hint(new TFormPrompting(Application));
    hint->RichEditHelp->SetText(text ? text : "");
    if (title) hint->LabelLamp->SetCaption(title);
    hint->Label1->SetCaption(FormHelpStr);
    hint->SpeedButton1->SetCaption(FormHelpExitStr);
    hint->ShowModal();
  }
  if (FormSecond) {
    FormSecond->InvalidateSkin();
    if (FormSecond->Visible()) FormSecond->SetFocus();
  }
}
