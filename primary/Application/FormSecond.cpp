// The content window TFormSecond: its frame, the parts the main window docks and sizes, and
// the title page of the open book.
#include "primary/Application/FormSecond.h"

#include "platform/ui/Application.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/FormScrivalon.h"

// Builds the content window's controls and keeps the page area, browser and editor fitted to its
// size. Title label, browser and editor share PanelHTML as parent, and their visibility decides
// which one is seen; construction and FormShow both leave browser, editor and note header hidden.
// The window leans on the main window for its timers, edit mode and dragging, reaching it through
// FormScrivalon, which may be null and is tested first.
TFormSecond* FormSecond = nullptr;

namespace {

constexpr TColor kFrameColour = 0x6B3A1E;  // the skin's dark blue frame

TPanel* NewPanel(TComponent* owner, TWinControl* parent, TColor colour) {
  TPanel* p = new TPanel(owner);
  p->SetParent(parent);
  p->SetBevelOuter(bvNone);
  p->SetColor(colour);
  return p;
}

TImage* NewImage(TComponent* owner, TWinControl* parent) {
  TImage* i = new TImage(owner);
  i->SetParent(parent);
  return i;
}

}  // namespace

TFormSecond::TFormSecond(TComponent* AOwner) : TForm(AOwner) {
  FormSecond = this;
  SetName("FormSecond");
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetColor(kFrameColour);
  SetClientWidth(657);
  SetClientHeight(540);

  Image1 = NewImage(this, this);
  Image1->SetAlign(alClient);
  Image1->SetStretch(true);
  Image1->Picture()->Bitmap()->Assign(TBitmap(8, 8, kFrameColour));
  Image1->PictureChanged();
  Image1->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);

  XScrollBox = new TScrollBox(this);
  XScrollBox->SetParent(this);
  // The scroll box starts with no width at x = 637, so the page area gets the full room until a
  // layout widens it.
  XScrollBox->SetBounds(657 - 20, 20, 0, 500);
  XScrollBox->SetAnchors(akTop | akRight | akBottom);
  PanelCon = NewPanel(this, XScrollBox, kFrameColour);
  PanelCon->SetBounds(0, 0, 0, 500);
  Panel1 = NewPanel(this, PanelCon, kFrameColour);
  Panel1->SetBounds(0, 0, 0, 0);
  Panel4 = NewPanel(this, XScrollBox, kFrameColour);
  Panel4->SetBounds(0, 0, 23, 500);
  Panel4->SetVisible(false);
  XScrollLine = NewImage(this, Panel4);
  XScrollTravelerBox = NewImage(this, Panel4);
  Panel2 = NewPanel(this, Panel4, kFrameColour);
  XScrollTop = NewImage(this, Panel2);
  Panel3 = NewPanel(this, Panel4, kFrameColour);

  PanelHTML = NewPanel(this, this, clWhite);
  PanelHTML->SetBounds(53, 20, 657 - 75, 540 - 40);
  PanelHTML->SetAnchors(akLeft | akTop | akRight | akBottom);
  PanelHTML->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);

  LabelNameBook = new TLabel(this);
  LabelNameBook->SetParent(PanelHTML);
  LabelNameBook->SetAlign(alClient);
  LabelNameBook->SetAlignment(taCenter);
  LabelNameBook->SetWordWrap(true);
  LabelNameBook->Font()->SetName("Book Antiqua");
  LabelNameBook->Font()->SetHeight(-48);
  LabelNameBook->SetShowHint(true);
  LabelNameBook->OnMouseDown = BindEvent(this, &TFormSecond::Image1MouseDown);

  Panel5 = NewPanel(this, PanelHTML, clWhite);
  Panel5->SetAlign(alTop);
  Panel5->SetHeight(37);
  Panel5->SetVisible(false);
  Image6 = NewImage(this, Panel5);
  Image6->SetBounds(PanelHTML->Width() - 24, 10, 16, 16);

  CppWebBrowser = new TCppWebBrowser(this);
  CppWebBrowser->SetParent(PanelHTML);
  CppWebBrowser->SetVisible(false);
  DHTMLEdit1 = new TDHTMLEdit(this);
  DHTMLEdit1->SetParent(PanelHTML);
  DHTMLEdit1->SetVisible(false);

  OnShow = BindEvent(this, &TFormSecond::FormShow);
  OnActivate = BindEvent(this, &TFormSecond::FormActivate);
  OnResize = BindEvent(this, &TFormSecond::FormResize);

  if (FormScrivalon && !FormScrivalon->CurrentBook.caption.empty()) {
    LabelNameBook->SetCaption(FormScrivalon->CurrentBook.caption);
    LabelNameBook->SetHint(FormScrivalon->CurrentBook.description);
  }
}

TFormSecond::~TFormSecond() {
  // Cleared only while it still points here: a window built later has already put its own address
  // in the global.
  if (FormSecond == this) FormSecond = nullptr;
}

void TFormSecond::FormShow(TObject*) {
  DHTMLEdit1->SetVisible(false);
  CppWebBrowser->SetVisible(false);
  Panel5->SetVisible(false);
  // Called directly with a null sender, so the main window's timer work runs at once and not at
  // the next tick.
  if (FormScrivalon) FormScrivalon->Timer1Timer(nullptr);
}

void TFormSecond::FormActivate(TObject*) {
  if (FormScrivalon && FormScrivalon->Visible()) {
    SetWindowTopmost(this, HWND_TOPMOST);
    // In edit mode the editor is the page on show, so activation must leave it visible.
    if (!FormScrivalon->EditRecord1->Checked()) DHTMLEdit1->SetVisible(false);
  }
  WasActivated = 1;
  if (FormScrivalon) FormScrivalon->TimerMove->SetEnabled(true);
}

void TFormSecond::FormResize(TObject*) {
  // The constructor's layout in general form: 657 wide with an empty scroll box gives 657 - 0 - 75
  // = 582, and 540 high gives 500. Very small windows are held at 0, not a negative size.
  int w = Width() - XScrollBox->Width() - 75;
  int h = Height() - 40;
  PanelHTML->SetBounds(53, 20, w < 0 ? 0 : w, h < 0 ? 0 : h);
  // Browser and editor reach 2 pixels past the panel on the left, right and bottom, where the
  // panel clips them, and 2 pixels under the header. With a 582 x 500 panel and a 37 high header
  // they get top 35, width 586 and height 467, ending at 502.
  CppWebBrowser->SetBounds(-2, Panel5->Height() - 2, PanelHTML->Width() + 4,
                           PanelHTML->Height() - Panel5->Height() + 4);
  DHTMLEdit1->SetBounds(-2, Panel5->Height() - 2, PanelHTML->Width() + 4,
                        PanelHTML->Height() - Panel5->Height() + 4);
}

void TFormSecond::InvalidateSkin() {
  Image1->Invalidate();
  for (TPanel* p : TabPanels) p->Invalidate();
}

void TFormSecond::Image1MouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft || !FormScrivalon) return;
  // The pressed button has captured the mouse; the capture must be given up before the system can
  // run its move loop. The main window is the one moved, not this one.
  ReleaseCapture();
  BeginSystemMove(FormScrivalon);
  SetFocus();
}
