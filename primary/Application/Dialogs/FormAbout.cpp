// The About box of Scrivalon.
#include "primary/Application/Dialogs/FormAbout.h"

#include "platform/os/Shell.h"
#include "platform/ui/Windowing.h"
#include "secondary/XFunc/ProgramFolder.h"

// Builds the About box in its constructor, as fixed labels laid over a background picture, and
// answers the mouse on them. Pressing the picture or most of the text lines starts a drag of the
// window through DragMouseDown. The two address lines are pairs of labels, where the underscore
// label on top takes the click and hands the address to the system's opener. The OK button closes
// the box.
const char TFormAbout::kMailAddress[] = "info@scrivalon.example";
const char TFormAbout::kMailLink[] = "mailto:info@scrivalon.example";
const char TFormAbout::kSiteAddress[] = "http://www.scrivalon.example/";

namespace {

constexpr int kWidth = 332;
constexpr int kHeight = 408;

// The picture drawn when skin/about.bmp is missing: a dark blue card with rounded corners on
// the see-through key colour.
TBitmap DrawnBackground() {
  TBitmap b(kWidth, kHeight, clGreen);
  TCanvas* c = b.Canvas();
  // Colours are written blue, green, red: 0x6B of blue, 0x3A of green and 0x1E of red.
  c->Pen()->Color = 0x6B3A1E;
  c->Brush()->Color = 0x6B3A1E;
  c->RoundRect(0, 0, kWidth, kHeight, 24, 24);
  return b;
}

TLabel* NewLabel(TFormAbout* form, const std::string& caption, int left, int top, int width) {
  TLabel* l = new TLabel(form);
  l->SetParent(form);
  l->SetTransparent(true);
  // With automatic sizing off, the given bounds hold whatever the caption's length; labels that
  // need more than 16 pixels of height set it afterwards.
  l->SetAutoSize(false);
  l->SetBounds(left, top, width, 16);
  l->Font()->SetName("Arial");
  l->Font()->SetColor(clWhite);
  l->SetCaption(caption);
  return l;
}

}  // namespace

TFormAbout::TFormAbout(TComponent* AOwner) : TFormDialog(AOwner, kWidth, kHeight) {
  SetName("FormAbout");
  FocusAfterDrag = false;
  Background->OnMouseDown = BindEvent(this, &TFormAbout::Image1MouseDown);
  // A skin picture that is missing or cannot be read throws, and the drawn card of the same size
  // takes its place, so the box opens either way.
  try {
    Background->Picture()->LoadFromFile(ProgramFolder + "skin/about.bmp");
    Background->PictureChanged();
  } catch (...) {
    SetBackground(DrawnBackground());
  }

  Label1 = NewLabel(this, "Scrivalon 1.2", 40, 40, 252);
  Label1->Font()->SetHeight(-16);
  Label1->Font()->SetStyle(fsBold);
  Label1->SetHeight(22);
  Label1->OnMouseDown = BindEvent(this, &TFormAbout::Image1MouseDown);

  Label15 = NewLabel(this, "________________________________________", 40, 64, 252);

  Label10 = NewLabel(this, kMailAddress, 40, 110, 252);
  Label10->SetCursor(crHandPoint);
  // Made after Label10 and lying over it from 112 to 126, so a click on the address lands here;
  // that is why this label carries the OnClick. Being transparent, it lets the address show
  // through. Label14 covers Label11 in the same way.
  Label13 = NewLabel(this, "__________________________________________", 40, 112, 252);
  Label13->SetCursor(crHandPoint);
  Label13->OnClick = BindEvent(this, &TFormAbout::Label13Click);

  Label11 = NewLabel(this, kSiteAddress, 40, 140, 252);
  Label11->SetCursor(crHandPoint);
  Label11->OnMouseDown = BindEvent(this, &TFormAbout::Image1MouseDown);
  Label14 = NewLabel(this, "__________________________________________", 40, 142, 252);
  Label14->SetCursor(crHandPoint);
  Label14->OnClick = BindEvent(this, &TFormAbout::Label14Click);

  // The maker's line: wrapped within the card's text column, with room for two lines.
  Label18 = NewLabel(this, "Copyright (c) Scrivalon authors. All rights reserved.", 40, 190, 252);
  Label18->SetWordWrap(true);
  // NewLabel gives a height of 16, which would cut off the second wrapped line.
  Label18->SetHeight(34);
  Label18->OnMouseDown = BindEvent(this, &TFormAbout::Image1MouseDown);

  Label12 = NewLabel(this,
                     "This program is protected by copyright law. Copying or passing it on "
                     "without leave of its authors is not allowed.",
                     20, 330, 211);
  Label12->Font()->SetHeight(-10);
  Label12->SetWordWrap(true);
  Label12->SetHeight(61);
  Label12->OnMouseDown = BindEvent(this, &TFormAbout::Image1MouseDown);

  SpeedButtonOK = NewSpeedButton("OK", 240, 360, 72, 26);
  SpeedButtonOK->OnClick = BindEvent(this, &TFormAbout::SpeedButtonOKClick);
}

void TFormAbout::SpeedButtonOKClick(TObject*) { Close(); }

void TFormAbout::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) {
  DragMouseDown(Sender, Button, Shift, X, Y);
}

void TFormAbout::Label13Click(TObject*) { ShellExecute(this, "open", kMailLink, "", "", SW_SHOW); }

void TFormAbout::Label14Click(TObject*) { ShellExecute(this, "open", kSiteAddress, "", "", SW_SHOW); }
