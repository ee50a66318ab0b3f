// Panels, scroll boxes, images and timers.
#include "platform/ui/ExtCtrls.h"

#include <algorithm>

#include "platform/ui/Backend.h"
#include "platform/ui/EventLoop.h"

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) { SetBoundsRaw(0, 0, 185, 41); }

void TPanel::SetAutoSize(bool v) {
  TWinControl::SetAutoSize(v);
  if (v) FitToChildren();
}

// Measures from the panel's origin to the farthest right and bottom edges of the visible children:
// a single one at (10, 10) sized 100 by 50 gives 110 by 60. With none visible the panel asks for 0
// by 0.
void TPanel::FitToChildren() {
  if (fitting_) return;
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  // Resizing can lay out children and come back through ChildChanged; the flag stops that
  // recursion.
  fitting_ = true;
  SetBounds(Left(), Top(), right, bottom);
  fitting_ = false;
}

void TPanel::ChildChanged() {
  if (AutoSize()) FitToChildren();
}

// ---- TScrollBox ----

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner) { SetBoundsRaw(0, 0, 185, 41); }

// ---- TImage ----

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
  SetBoundsRaw(0, 0, 105, 105);
  picture_.OnChange = [this] { PictureChanged(); };
}

void TImage::SetStretch(bool v) {
  if (v == stretch_) return;
  stretch_ = v;
  Changed(platform::Prop::Style);
}

void TImage::SetCenter(bool v) {
  if (v == center_) return;
  center_ = v;
  Changed(platform::Prop::Style);
}

void TImage::SetAutoSize(bool v) {
  TControl::SetAutoSize(v);
  // An empty picture leaves the current size alone.
  if (v && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

void TImage::PictureChanged() {
  if (AutoSize() && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Changed(platform::Prop::Picture);
}

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { Restart(); }

TTimer::~TTimer() { platform::UnregisterTimer(this); }

void TTimer::Restart() {
  // Registered even when disabled; the loop skips timers that are not Running.
  platform::RegisterTimer(this);
  dueAt_ = platform::CurrentBackend().NowMs() + interval_;
  if (Running()) platform::CurrentBackend().Wake();
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Restart();
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Restart();
}

void TTimer::Fire(std::int64_t now) {
  // Set before OnTimer, so a handler that changes the interval or frees the timer has the last
  // word. Missed periods are not made up: with 1000 ms, due at 5000 and fired at 8200, the next is
  // due at 9200.
  dueAt_ = now + interval_;
  if (OnTimer) OnTimer(this);
}
