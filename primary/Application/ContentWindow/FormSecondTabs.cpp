// The content window's category tabs: building them from CategoryList, sliding them out under
// the mouse and back, and the strip's own scroll bar with its thumb, arrows and wheel; and the
// hint shown when the book has no category.
#include <algorithm>
#include <cmath>

#include "platform/os/Clock.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/Dialogs/FormPrompting.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "primary/Application/Languages/InterfaceTexts.h"
#include "primary/DBScriv/DBScriv.h"
#include "secondary/XFunc/XFunc.h"

// Shows the categories of the open book as a strip of vertical tabs, one panel and one image for
// each entry of CategoryList and in its order, so that one index means the same category in
// TabPanels, TabImages and the list. A tab slides out under the mouse, and Timer2 watches the
// cursor to slide it back. The scroll position is held in the thumb's Top: dragging, arrows and
// wheel end in SetThumbTop, which moves the strip to match. BuildTabs has to run again after the
// categories change, or the indexes no longer agree.
TImage* HoveredTab = nullptr;
long LastWheelClock = 0;

namespace {

// The vertical font of the tab captions.
void SetTabFont(TFont* font) {
  font->SetName("Arial");
  font->SetHeight(14);
  font->SetWidth(6);
  // In tenths of a degree: a quarter turn clockwise, so a caption reads downwards and its text
  // width decides the tab's height.
  font->SetEscapement(-900);
  font->SetOrientation(-450);
  font->SetWeight(5);
  font->SetStyle(0);
  font->SetCharset(204);
}

// The index in CategoryList of the current category; -1 when there is none.
int CurrentCategoryIndex() {
  if (!CurrentDB || !CategoryList) return -1;
  const uint32_t current = CurrentDB->CurrentCategory();
  if (current == 0) return -1;
  for (uint32_t i = 0; i < CategoryList->Count(); ++i)
    if (CategoryList->At(i).id == current) return static_cast<int>(i);
  return -1;
}

}  // namespace

void TFormSecond::BuildTabs() {
  // Each image is owned by its panel, so the images go first; deleting the panels first would
  // leave TabImages pointing at destroyed images.
  for (TImage* image : TabImages) delete image;
  for (TPanel* panel : TabPanels) delete panel;
  TabImages.clear();
  TabPanels.clear();

  const bool hasCategories = CurrentDB && CategoryList && CategoryList->Count() > 0;
  if (hasCategories) {
    int top = 0;
    int lastWidth = 50;
    for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
      const NoteCategory& category = CategoryList->At(i);
      TPanel* panel = new TPanel(Panel1);
      panel->SetParent(Panel1);
      TImage* image = new TImage(panel);
      image->SetParent(panel);
      TabPanels.push_back(panel);
      TabImages.push_back(image);

      image->OnMouseDown = BindEvent(this, &TFormSecond::MouseDown);
      image->OnMouseMove = BindEvent(this, &TFormSecond::MouseMove);
      image->SetTag(static_cast<int>(category.id));
      image->SetHint(WideToAnsi(std::u16string(category.description.c_str(), category.description.Length())));
      image->SetShowHint(true);
      image->SetTransparent(false);

      const std::string caption =
          WideToAnsi(std::u16string(category.caption.c_str(), category.caption.Length()));
      TFont font;
      SetTabFont(&font);
      TBitmap* bitmap = image->Picture()->Bitmap();
      bitmap->Canvas()->SetFont(font);
      const int cx = bitmap->Canvas()->TextWidth(caption);
      // The caption starts 6 pixels down and keeps 7 free below it: a text 60 wide gives a tab 73
      // high.
      const int height = cx + 13;
      bitmap->SetSize(50, height);
      lastWidth = 50;

      panel->SetBevelOuter(bvNone);
      panel->SetBevelWidth(0);
      panel->SetBounds(kTabIn, top, 50, height);
      image->SetBounds(0, 0, 50, height);
      panel->SetRegion(TRegion::RoundRect(0, 0, 50, height, 7, 7));

      TCanvas* canvas = bitmap->Canvas();
      // The strip's colour fills the whole bitmap first, so that it shows in the corners the
      // rounded rectangle leaves uncovered.
      canvas->Brush()->Color = kStripColour;
      canvas->FillRect(TRect(0, 0, 50, height));
      canvas->Pen()->Color = category.colour;
      canvas->Brush()->Color = category.colour;
      canvas->RoundRect(0, 0, 50, height, 7, 7);
      canvas->Font()->SetColor(clWindowText);
      canvas->TextOut(45, 6, caption);
      image->PictureChanged();
      panel->SetVisible(true);
      image->SetVisible(true);

      // Neighbouring tabs share one pixel row: with heights 73 and 53 the second tab starts at 72
      // and the strip ends at 125.
      top = panel->Top() + panel->Height() - 1;
    }
    TPanel* last = TabPanels.back();
    Panel1->SetBounds(0, 0, lastWidth - 18, last->Top() + last->Height());
  } else {
    Panel1->SetBounds(0, 0, 32, 0);
  }

  // Strip and scroll bar.
  XScrollTravelerBox->SetTop(0);
  XScrollTop->SetBounds(0, 0, XScrollTop->Width(), XScrollTop->Height());
  XScrollBottomImage->SetTop(0);
  PanelCon->SetWidth(Panel1->Width());
  Panel1->SetLeft(0);
  // Leaves 30 pixels free above and below the strip: a window 500 high gives a box of 440.
  XScrollBox->SetBounds(XScrollBox->Left(), 30, PanelCon->Width() + XScrollLine->Width(), Height() - 60);
  if (Panel1->Height() <= PanelCon->Height()) {
    XScrollTop->SetVisible(false);
    XScrollLine->SetVisible(false);
    Panel4->SetVisible(false);
    XScrollBox->SetWidth(XScrollBox->Width() - Panel4->Width());
  } else {
    XScrollTop->SetVisible(true);
    XScrollLine->SetVisible(true);
    Panel4->SetVisible(true);
  }
  // Placed only now because the width may just have shrunk by Panel4; this keeps the box 15 pixels
  // from the right edge either way.
  XScrollBox->SetLeft(Width() - XScrollBox->Width() - 15);
  Image8->SetTop(0);

  if (hasCategories) {
    for (TImage* picture : {Image8, Image3, ImageXScrollTop, XScrollBottomImage}) {
      picture->SetAutoSize(true);
      picture->SetWidth(picture->Picture()->Width());
    }
  } else {
    XScrollBox->SetWidth(0);
    for (TImage* picture : {Image8, Image3, ImageXScrollTop, XScrollBottomImage}) {
      picture->SetAutoSize(false);
      picture->SetWidth(0);
    }
    for (TPanel* panel : {Panel2, Panel1, PanelCon, Panel4, Panel3}) panel->SetWidth(0);
    // The hint comes from the timer, after this build has returned.
    TimerNoCategores->SetEnabled(true);
  }
}

void TFormSecond::ShapeThumb() {
  const TBitmap* picture = Image5->Picture()->Bitmap();
  // An empty picture has no pixel (0, 0) to take the key colour from; the thumb then keeps its
  // present shape and height.
  if (!picture->Empty()) {
    XScrollTravelerBox->SetRegion(TRegion::FromBitmapRuns(*picture, picture->Pixel(0, 0)));
    XScrollTravelerBox->SetHeight(picture->Height());
  }
  Panel4->SetWidth(Image2->Picture()->Width() + 2);
  XScrollLine->SetWidth(Image2->Picture()->Width() + 2);
}

int TFormSecond::ThumbTop() const { return XScrollTravelerBox->Top(); }

int TFormSecond::ThumbRange() const {
  return std::max(0, XScrollLine->Height() - XScrollTravelerBox->Height());
}

void TFormSecond::SetThumbTop(int top) {
  XScrollTravelerBox->SetTop(top);
  StripFollowsThumb();
}

// Maps the thumb's travel onto the hidden part of the strip. With a travel of 200, a strip of 800
// and a view of 400 the ratio is 2, so a thumb at 50 puts the strip at -100, and at 200 its lower
// end meets the view's. Without any travel the strip stays at 0, which also avoids dividing by
// zero.
void TFormSecond::StripFollowsThumb() {
  const double range = static_cast<double>(XScrollLine->Height() - XScrollTravelerBox->Height());
  int top = 0;
  if (range > 0) {
    const double ratio = static_cast<double>(Panel1->Height() - PanelCon->Height()) / range;
    top = static_cast<int>(std::trunc(-static_cast<double>(ThumbTop()) * ratio));
  }
  Panel1->SetTop(top);
  Image8->SetTop(-top);
}

void TFormSecond::RetractTabs() {
  // With no current category this is -1, which matches no tab, so all of them slide in; otherwise
  // the current one stays where it is.
  const int current = CurrentCategoryIndex();
  for (size_t i = 0; i < TabPanels.size(); ++i)
    if (static_cast<int>(i) != current) TabPanels[i]->SetLeft(kTabIn);
}

void TFormSecond::MouseMove(TObject* Sender, TShiftState, int, int) {
  TImage* sender = dynamic_cast<TImage*>(Sender);
  if (!sender) return;
  // Further moves over a tab that is already out need no work. The timer is part of the test
  // because HoveredTab keeps its value after the tabs retract, and entering the same tab again
  // must slide it out.
  if (sender == HoveredTab && Timer2->Enabled()) return;
  const int current = CurrentCategoryIndex();
  for (size_t i = 0; i < TabImages.size(); ++i) {
    if (current < 0 || (TabImages[i] != sender && static_cast<int>(i) != current))
      TabPanels[i]->SetLeft(kTabIn);
  }
  if (TPanel* panel = dynamic_cast<TPanel*>(sender->Parent())) panel->SetLeft(kTabOut);
  HoveredTab = sender;
  Timer2->SetEnabled(true);
}

void TFormSecond::Timer2Timer(TObject*) {
  const TPoint p = Panel1->ScreenToClient(GetCursorPos());
  // Both edges count as inside. While the cursor is there the timer keeps running and the tabs
  // stay as they are.
  if (p.x >= 0 && p.x <= Panel1->Width() && p.y >= 0 && p.y <= Panel1->Height()) return;
  Timer2->SetEnabled(false);
  RetractTabs();
}

void TFormSecond::Image5MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  const TPoint p = XScrollTravelerBox->ScreenToClient(GetCursorPos());
  // The grip point within the thumb; Timer1Timer subtracts it so that the thumb does not jump its
  // top edge to the cursor.
  ThumbGrabY = p.y;
  LastTrackY = p.y;
  Timer1->SetEnabled(true);
}

void TFormSecond::Image5MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Timer1->SetEnabled(false); }

void TFormSecond::Timer1Timer(TObject*) {
  const int y = XScrollLine->ScreenToClient(GetCursorPos()).y;
  if (y == LastTrackY) return;
  LastTrackY = y;
  // With a track of 300, a thumb of 40 and a grip at 10, a cursor at 120 gives top 110; at 290 it
  // gives 280, which would overrun the track, so the top becomes 260.
  const int v = y - ThumbGrabY;
  const int track = XScrollLine->Height();
  const int thumb = XScrollTravelerBox->Height();
  int top = 0;
  if (v > 0) top = (v + thumb < track) ? v : track - thumb;
  SetThumbTop(std::max(0, top));
}

void TFormSecond::XScrollBottomImageMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  // The arrow only starts the timer, whose ticks move the thumb until the button is released.
  if (Button == mbLeft) TimerMousDown->SetEnabled(true);
}

void TFormSecond::XScrollBottomImageMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  TimerMousDown->SetEnabled(false);
}

// The last step is cut short at the end of the track: 195 + 7 becomes 200 when the range is 200.
void TFormSecond::TimerMousDownTimer(TObject*) { SetThumbTop(std::min(ThumbTop() + 7, ThumbRange())); }

void TFormSecond::ImageXScrollTopMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbLeft) TimerMousUp->SetEnabled(true);
}

void TFormSecond::ImageXScrollTopMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  TimerMousUp->SetEnabled(false);
}

void TFormSecond::TimerMousUpTimer(TObject*) { SetThumbTop(std::max(ThumbTop() - 7, 0)); }

void TFormSecond::FormMouseWheel(TObject*, TShiftState, int WheelDelta, TPoint MousePos, bool&) {
  if (!Panel4->Visible()) return;
  const long now = platform::ClockTicks();
  // Events less than 20 ticks after the last accepted one are dropped. A dropped event does not
  // renew the clock, so a steady stream still scrolls.
  if (now - LastWheelClock < 20) return;
  LastWheelClock = now;
  const TPoint p = XScrollBox->ScreenToClient(MousePos);
  // At or beyond the left edge of the strip's box the wheel is not for the tabs while Panel5 is
  // showing.
  if (p.x <= 0 && Panel5->Visible()) return;
  if (WheelDelta < 0)
    SetThumbTop(std::min(ThumbTop() + 15, ThumbRange()));
  else
    SetThumbTop(std::max(ThumbTop() - 15, 0));
}

void TFormSecond::TimerNoCategoresTimer(TObject*) {
  // Stopped before the prompt, so that one build of the tabs gives one hint at most.
  TimerNoCategores->SetEnabled(false);
  // Asked again here, since a category may have been added or a book opened after the timer was
  // started.
  const bool empty = !CurrentDB || !CategoryList || CategoryList->Count() == 0;
  if (empty && FormScrivalon && FormScrivalon->teaching->Checked())
    ShowPrompting(DNoCategoresStr, NNoCategoresStr);
}
