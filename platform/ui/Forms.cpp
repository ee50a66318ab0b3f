// TForm: bounds with constraints and veto, showing, activation, modal runs, closing, the
// composed form image.
#include "platform/ui/Forms.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

// Forms start hidden at 320 by 240. The raw setters store these values without passing through the
// form's own SetVisible and SetBounds, so no show or resize handling runs yet; Application is told
// last, when the start values stand.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisibleRaw(false);
  SetBoundsRaw(0, 0, 320, 240);
  Application->RegisterForm(this);
}

// OnDestroy runs while the form's members still exist and before Application is told. Exceptions
// from it are swallowed, since one leaving a destructor would end the program.
TForm::~TForm() {
  MarkDestroying();
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
    }
  }
  Application->FormDestroyed(this);
}

void TForm::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  Changed(platform::Prop::Style);
}

void TForm::SetBorderIcons(TBorderIcons v) {
  if (v == borderIcons_) return;
  borderIcons_ = v;
  Changed(platform::Prop::Style);
}

void TForm::SetFormStyle(TFormStyle v) {
  if (v == formStyle_) return;
  formStyle_ = v;
  topmost_ = v == fsStayOnTop;
  Changed(platform::Prop::Style);
}

void TForm::SetMenu(TMainMenu* menu) {
  if (menu == menu_) return;
  menu_ = menu;
  if (menu_ && Realized()) menu_->Realize();
  Changed(platform::Prop::Menu);
}

void TForm::SetTransparentColor(bool v) {
  if (v == transparentColor_) return;
  transparentColor_ = v;
  Changed(platform::Prop::TransparentColor);
}

void TForm::SetTransparentColorValue(TColor v) {
  if (v == transparentColorValue_) return;
  transparentColorValue_ = v;
  Changed(platform::Prop::TransparentColor);
}

// Insets given to SetFrameInsets win; otherwise they are estimated. A bordered form without menu
// items gets 4, 26, 4, 4, and a menu with items raises the top to 46, so a 320 by 240 form has a
// client area of 312 by 210 without a menu and 312 by 190 with one.
TRect TForm::FrameInsets() const {
  if (hasFrameInsets_) return frameInsets_;
  if (borderStyle_ == bsNone) return TRect(0, 0, 0, 0);
  int top = 4 + 22;
  if (menu_ && menu_->Items()->Count() > 0) top += 20;
  return TRect(4, top, 4, 4);
}

void TForm::SetFrameInsets(const TRect& insets) {
  frameInsets_ = insets;
  hasFrameInsets_ = true;
}

int TForm::ClientWidth() const {
  TRect f = FrameInsets();
  return std::max(0, Width() - f.Left - f.Right);
}

int TForm::ClientHeight() const {
  TRect f = FrameInsets();
  return std::max(0, Height() - f.Top - f.Bottom);
}

void TForm::SetClientWidth(int v) {
  TRect f = FrameInsets();
  SetBounds(Left(), Top(), v + f.Left + f.Right, Height());
}

void TForm::SetClientHeight(int v) {
  TRect f = FrameInsets();
  SetBounds(Left(), Top(), Width(), v + f.Top + f.Bottom);
}

TPoint TForm::ClientOrigin() const {
  TRect f = FrameInsets();
  return TPoint(Left() + f.Left, Top() + f.Top);
}

// Order matters: the handler may veto or alter the size first, then the constraints apply, so
// OnCanResize can't get past them. A limit of 0 means none. With MinWidth 200 a handler's 150
// becomes 200; if a minimum exceeds its maximum, the maximum, checked last, wins.
void TForm::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  if (OnCanResize) {
    bool resize = true;
    int w = width;
    int h = height;
    OnCanResize(this, w, h, resize);
    if (resize) {
      width = w;
      height = h;
    } else {
      // A veto keeps the old size only; the new position still applies.
      width = Width();
      height = Height();
    }
  }
  const TConstraints& c = constraints_;
  if (c.MinWidth > 0 && width < c.MinWidth) width = c.MinWidth;
  if (c.MaxWidth > 0 && width > c.MaxWidth) width = c.MaxWidth;
  if (c.MinHeight > 0 && height < c.MinHeight) height = c.MinHeight;
  if (c.MaxHeight > 0 && height > c.MaxHeight) height = c.MaxHeight;
  TWinControl::SetBounds(left, top, width, height);
}

void TForm::Resized(int oldWidth, int oldHeight) {
  TWinControl::Resized(oldWidth, oldHeight);
  if (OnResize) OnResize(this);
}

void TForm::SetAutoSize(bool v) {
  TWinControl::SetAutoSize(v);
  if (v) FitToChildren();
}

void TForm::ChildChanged() {
  if (AutoSize()) FitToChildren();
}

void TForm::FitToChildren() {
  if (fitting_) return;
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Aligned children take their bounds from the client area, so counting them would make the
    // form's size depend on itself.
    if (!c->Visible() || c->Align() != alNone) continue;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  if (right == 0 && bottom == 0) return;
  fitting_ = true;
  TRect f = FrameInsets();
  // The extent of the children is a client size, so the frame is added: 110 by 60 with insets 4,
  // 26, 4, 4 gives 118 by 90.
  SetBounds(Left(), Top(), right + f.Left + f.Right, bottom + f.Top + f.Bottom);
  fitting_ = false;
}

void TForm::DoKeyDown(unsigned short& key, TShiftState shift) { TWinControl::DoKeyDown(key, shift); }

bool TForm::HandleShortCut(unsigned short key, TShiftState shift) {
  if (!menu_) return false;
  TMenuItem* item = menu_->FindShortCut(ShortCut(key, shift));
  if (!item) return false;
  item->Click();
  return true;
}

void TForm::Realize() {
  if (Realized()) return;
  TWinControl::Realize();
  if (menu_) menu_->Realize();
}

// Showing realizes the form, picks its opener, places it and runs OnShow before the peer hears of
// the visibility, so what that handler changes is in place when the window appears. Hiding runs
// OnHide while the form is still marked visible.
void TForm::DoShowChange(bool visible, bool activate) {
  if (visible) {
    Realize();
    // The window it was opened from: the program's active form, else the main form (a form
    // whose OnShow still runs is not on the screen yet).
    popupParent_ = nullptr;
    if (modal_ || popupMode_ == pmAuto) {
      auto onScreen = [this](TForm* f) { return f && f != this && f->Visible() && f->onScreen_; };
      TForm* opener = Application->ActiveForm();
      if (!onScreen(opener)) opener = Application->MainForm();
      if (onScreen(opener)) popupParent_ = opener;
    }
    if (position_ == poScreenCenter || position_ == poMainFormCenter) {
      TRect area = platform::CurrentBackend().ScreenRect();
      TForm* main = Application->MainForm();
      if (position_ == poMainFormCenter && main && main != this)
        area = main->BoundsRect();
      // Centres the form: 320 by 240 on a 1920 by 1080 area at the origin lands at 800, 420.
      // TForm::SetBounds is bypassed, so OnCanResize isn't asked about a mere move.
      TWinControl::SetBounds(area.Left + (area.Width() - Width()) / 2,
                             area.Top + (area.Height() - Height()) / 2, Width(), Height());
    }
    SetVisibleRaw(true);
    if (OnShow) OnShow(this);
    if (!Visible()) return;  // OnShow may hide it again
    onScreen_ = true;
    Changed(platform::Prop::Visible);
    if (activate) Activate();
  } else {
    if (OnHide) OnHide(this);
    SetVisibleRaw(false);
    onScreen_ = false;
    Changed(platform::Prop::Visible);
    popupParent_ = nullptr;
    Application->HintOwnerGone(this);
    if (Active()) Application->SetActiveForm(nullptr, true);
  }
}

void TForm::SetVisible(bool v) {
  // While a change runs, further calls return without effect, so a handler called from
  // DoShowChange can't start a second one.
  if (v == Visible() || inShowChange_) return;
  inShowChange_ = true;
  try {
    DoShowChange(v, true);
  } catch (...) {
    inShowChange_ = false;
    throw;
  }
  inShowChange_ = false;
}

void TForm::ShowNoActivate() {
  if (Visible() || inShowChange_) return;
  inShowChange_ = true;
  try {
    DoShowChange(true, false);
  } catch (...) {
    inShowChange_ = false;
    throw;
  }
  inShowChange_ = false;
}

void TForm::Activate() {
  if (DisabledByModalRun()) return;
  Application->SetActiveForm(this, true);
  Changed(platform::Prop::Active);
}

// The forms that show when a modal run begins are disabled until it ends.
class TForm::ModalRunDisabler {
 public:
  explicit ModalRunDisabler(TForm* modal) {
    for (TForm* f : Application->Forms())
      if (f != modal && f->Visible()) {
        // Counted rather than flagged because modal runs nest: a form under two runs is at 2 and
        // still counts 1 when the inner one ends.
        ++f->modalDisabled_;
        forms_.push_back({f, f->Liveness()});
      }
  }
  ~ModalRunDisabler() {
    // A form may be freed during the run, so its pointer is used only while its liveness token
    // holds.
    for (auto& form : forms_)
      if (!form.second.expired()) --form.first->modalDisabled_;
  }
  ModalRunDisabler(const ModalRunDisabler&) = delete;
  ModalRunDisabler& operator=(const ModalRunDisabler&) = delete;

 private:
  std::vector<std::pair<TForm*, std::weak_ptr<int>>> forms_;
};

bool TForm::Active() const { return Application->ActiveForm() == this; }

void TForm::SetModalResult(TModalResult v) {
  modalResult_ = v;
  Changed(platform::Prop::ModalResult);
  if (modal_) platform::CurrentBackend().Wake();
}

// Shows the form, then lets the backend's loop run until modalResult_ is set or the application
// terminates. An answer must pass CloseQuery and OnClose; a refusal clears it and the loop goes
// on. The form is then hidden, the previously active form is made active again and the answer is
// returned. A form that is already visible or modal throws.
TModalResult TForm::ShowModal() {
  if (Visible() || modal_) throw Exception("Cannot make a visible window modal");
  TForm* previous = Application->ActiveForm();
  // Handlers run below may free the form; the token tells the catch block whether its members may
  // still be touched.
  std::weak_ptr<int> alive = Liveness();
  modal_ = true;
  modalResult_ = mrNone;
  TCloseAction action = caHide;
  try {
    // Built before the form shows and destroyed on leaving the try block, so the other forms are
    // released again before the previous one is made active.
    ModalRunDisabler disabled(this);
    SetVisible(true);
    platform::NestedLoop nested;
    for (;;) {
      if (modalResult_ == mrNone)
        platform::CurrentBackend().RunModal(*this, [this] {
          return modalResult_ != mrNone || Application->Terminated();
        });
      if (modalResult_ == mrNone) {
        // The loop ended without an answer (the application ends, or headless mode has no
        // answer): close as Cancel without asking.
        modalResult_ = mrCancel;
        break;
      }
      action = caHide;
      bool canClose = CloseQuery();
      if (canClose && OnClose) OnClose(this, action);
      if (!canClose || action == caNone) {
        // The refused answer is cleared, so the loop waits for a new one instead of asking again
        // at once.
        modalResult_ = mrNone;
        action = caHide;
        continue;
      }
      break;
    }
  } catch (...) {
    if (!alive.expired()) {
      modal_ = false;
      if (Visible()) {
        SetVisibleRaw(false);
        onScreen_ = false;
        Changed(platform::Prop::Visible);
      }
      popupParent_ = nullptr;
    }
    Application->SetActiveForm(previous, false);
    throw;
  }
  modal_ = false;
  // Hidden step by step rather than through SetVisible, which would first set the active form to
  // null; here the activation goes straight back to the previous form.
  if (OnHide) OnHide(this);
  SetVisibleRaw(false);
  onScreen_ = false;
  Changed(platform::Prop::Visible);
  popupParent_ = nullptr;
  Application->SetActiveForm(previous, false);
  if (previous) previous->Changed(platform::Prop::Active);
  TModalResult result = modalResult_;
  // Only posts the deletion, so the caller can still read the form's fields right after ShowModal
  // returns.
  if (action == caFree) Release();
  return result;
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// A modal form only gets a result here; ShowModal's loop then asks CloseQuery and OnClose.
// Otherwise these run at once, and a false answer or caNone keeps the form open.
void TForm::Close() {
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  // The main form is hidden whichever action other than caNone was chosen, so caFree does not free
  // it here.
  if (Application->MainForm() == this) {
    Application->MainFormClosed();
    Hide();
    return;
  }
  if (action == caFree)
    Release();
  else
    Hide();
}

void TForm::Release() {
  std::weak_ptr<int> alive = Liveness();
  // Deletion waits for the loop because a handler of this form may still be running; the token
  // turns a second Release, or one followed by a delete elsewhere, into a no-op.
  platform::Post([this, alive] {
    if (!alive.expired()) delete this;
  });
}

void TForm::SetTopmost(bool v) {
  if (v == topmost_) return;
  topmost_ = v;
  Changed(platform::Prop::Topmost);
  // The forms that stand on another one follow the band.
  for (TForm* f : Application->Forms())
    if (f != this && f->popupParent_ && f->Visible()) f->Changed(platform::Prop::Topmost);
}

// True by the form's own flag or, for a form with an opener, when another visible form is topmost;
// that one need not be the opener itself.
bool TForm::InTopmostBand() const {
  if (topmost_) return true;
  if (!popupParent_) return false;
  for (const TForm* f : Application->Forms())
    if (f != this && f->topmost_ && f->Visible()) return true;
  return false;
}

TWinControl* TForm::ActiveControl() const {
  return activeControlAlive_.expired() ? nullptr : activeControl_;
}

void TForm::NoteFocused(TWinControl* control) {
  activeControl_ = control;
  activeControlAlive_ = control ? control->Liveness() : std::weak_ptr<int>();
}

TCanvas* TForm::Canvas() {
  canvas_.SetFont(*Font());
  return &canvas_;
}

namespace {
TRect Intersect(const TRect& a, const TRect& b) {
  TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom));
  if (r.IsEmpty()) return TRect();
  return r;
}
}  // namespace

namespace {
// Calls fill(y, x1, x2) for every run of pixels of area (image coordinates) that lie inside
// the control at rect: the whole area without a region, else the region's rectangles.
template <typename Fill>
void ForEachInsideSpan(const TControl& c, const TRect& rect, const TRect& area, Fill fill) {
  if (!c.HasRegion()) {
    for (int y = area.Top; y < area.Bottom; ++y) fill(y, area.Left, area.Right);
    return;
  }
  for (const TRect& r : c.Region().Rects()) {
    // Region rectangles are relative to the control, so they are moved by its position: (0, 0, 10,
    // 10) on a control at (15, 25) covers (15, 25, 25, 35) before it is cut to area.
    TRect span = Intersect(TRect(r.Left + rect.Left, r.Top + rect.Top, r.Right + rect.Left,
                                 r.Bottom + rect.Top),
                           area);
    if (span.IsEmpty()) continue;
    for (int y = span.Top; y < span.Bottom; ++y) fill(y, span.Left, span.Right);
  }
}

void FillSpan(TBitmap& image, int y, int x1, int x2, TColor color) {
  if (y < 0 || y >= image.Height()) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, image.Width());
  if (x1 >= x2) return;
  TColor* row = image.Pixels().data() + static_cast<size_t>(y) * image.Width();
  std::fill(row + x1, row + x2, color & 0xFFFFFF);
}
}  // namespace

// Paints the visible children in index order, later ones over earlier ones; ox and oy are the
// parent's origin in the image. Containers recurse: a panel at (10, 20) puts its child at (5, 5)
// at (15, 25), cut to the visible part of the panel. clip must lie inside the image, since picture
// pixels are written without a bounds check.
void TForm::ComposeInto(TBitmap& image, const TWinControl& parent, int ox, int oy,
                        const TRect& clip) const {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    const TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    TRect rect(ox + c->Left(), oy + c->Top(), ox + c->Left() + c->Width(), oy + c->Top() + c->Height());
    TRect area = Intersect(rect, clip);
    if (area.IsEmpty()) continue;
    platform::Kind kind = c->Kind();
    if (kind == platform::Kind::Image) {
      const TImage* img = static_cast<const TImage*>(c);
      const TBitmap* pic = img->Picture()->Bitmap();
      if (pic->Empty()) continue;
      // The picture's column for every column of the control, and its row for every row.
      const bool stretch = img->Stretch();
      auto source = [stretch](int at, int size, int picSize) {
        // Stretched, column 99 of a control 100 wide maps to 99 * 50 / 100 = 49 in a picture 50
        // wide. Unstretched, column 60 lies past that picture and gives -1, which leaves what was
        // painted below. The product is formed in long long because it can exceed an int.
        int s = stretch ? static_cast<int>(static_cast<long long>(at) * picSize / std::max(1, size)) : at;
        return s < picSize ? s : -1;
      };
      std::vector<int> columns(static_cast<size_t>(rect.Width()));
      for (int i = 0; i < rect.Width(); ++i) columns[i] = source(i, rect.Width(), pic->Width());
      const TColor* picPixels = pic->Pixels().data();
      TColor* pixels = image.Pixels().data();
      ForEachInsideSpan(*c, rect, area, [&](int y, int x1, int x2) {
        const int sy = source(y - rect.Top, rect.Height(), pic->Height());
        if (sy < 0) return;
        const TColor* from = picPixels + static_cast<size_t>(sy) * pic->Width();
        TColor* to = pixels + static_cast<size_t>(y) * image.Width();
        for (int x = x1; x < x2; ++x) {
          const int sx = columns[x - rect.Left];
          if (sx >= 0) to[x] = from[sx] & 0xFFFFFF;
        }
      });
    } else if (kind == platform::Kind::Panel || kind == platform::Kind::ScrollBox ||
               kind == platform::Kind::ToolBar) {
      const TColor color = c->Color();
      ForEachInsideSpan(*c, rect, area, [&](int y, int x1, int x2) { FillSpan(image, y, x1, x2, color); });
      ComposeInto(image, *static_cast<const TWinControl*>(c), rect.Left, rect.Top, area);
    } else if (kind == platform::Kind::WebBrowser || kind == platform::Kind::HtmlEditor ||
               kind == platform::Kind::Edit || kind == platform::Kind::Memo ||
               kind == platform::Kind::RichEdit || kind == platform::Kind::ListBox ||
               kind == platform::Kind::ListView) {
      ForEachInsideSpan(*c, rect, area, [&](int y, int x1, int x2) { FillSpan(image, y, x1, x2, clWindow); });
    }
  }
}

TBitmap TForm::GetFormImage() const {
  TBitmap image(ClientWidth(), ClientHeight(), Color());
  ComposeInto(image, *this, 0, 0, TRect(0, 0, ClientWidth(), ClientHeight()));
  return image;
}

void TForm::UserClose() {
  // The action may be posted and delivered after the form is gone, hence the token here and in the
  // User... methods below.
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (!alive.expired()) Close();
  });
}

void TForm::UserSetBounds(int left, int top, int width, int height) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([=] {
    if (alive.expired()) return;
    // The old size reveals a request that came to nothing: at width 200 with MinWidth 200, a drag
    // to 150 ends at 200 again, so the model's size did not change although the peer's did.
    int oldW = Width();
    int oldH = Height();
    SetBounds(left, top, width, height);
    // A vetoed or limited size: the peer shows the model's bounds again.
    if ((Width() != width || Height() != height) && (Width() == oldW && Height() == oldH))
      Changed(platform::Prop::Bounds);
  });
}

void TForm::UserActivated() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (!alive.expired() && !DisabledByModalRun()) Application->SetActiveForm(this, true);
  });
}

void TForm::UserDeactivated() {
  // Another application took the activation: the program's active form stays (no events).
}

void TForm::UserMouseWheel(TShiftState shift, int wheelDelta, TPoint screen) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([=] {
    if (alive.expired() || !OnMouseWheel) return;
    bool handled = false;
    OnMouseWheel(this, shift, wheelDelta, screen, handled);
  });
}

void TForm::UserMenuOpen(TMenuItem* item) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, item] {
    if (!alive.expired() && OnMenuOpen) OnMenuOpen(this, item);
  });
}

void TForm::UserMenuClose(TMenuItem* item) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, item] {
    if (!alive.expired() && OnMenuClose) OnMenuClose(this, item);
  });
}
