// TStrings, TControl and TWinControl.
#include "platform/ui/Controls.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Forms.h"

namespace {
// The one focus of the whole program, held without ownership. ~TWinControl clears it when the
// focused control dies, and SetVisible when that control or one of its parents is hidden.
TWinControl* g_focused = nullptr;
const std::string kEmpty;
}  // namespace

TWinControl* FocusedControl() { return g_focused; }

// ---- TStrings ----

const std::string& TStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  return lines_[static_cast<size_t>(index)];
}

void TStrings::SetStrings(int index, const std::string& text) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  lines_[static_cast<size_t>(index)] = text;
  Notify();
}

void* TStrings::Objects(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  return objects_[static_cast<size_t>(index)];
}

// Unlike SetStrings, this does not call Notify.
void TStrings::SetObjects(int index, void* object) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  objects_[static_cast<size_t>(index)] = object;
}

int TStrings::Add(const std::string& text) { return AddObject(text, nullptr); }

int TStrings::AddObject(const std::string& text, void* object) {
  // lines_ and objects_ run in parallel, one entry each per index. Both must have grown before
  // Notify, since a listener may read either.
  lines_.push_back(text);
  objects_.push_back(object);
  Notify();
  return Count() - 1;
}

void TStrings::Insert(int index, const std::string& text) {
  // An index equal to Count() is allowed here and appends.
  if (index < 0 || index > Count()) throw std::out_of_range("List index out of bounds");
  lines_.insert(lines_.begin() + index, text);
  objects_.insert(objects_.begin() + index, nullptr);
  Notify();
}

void TStrings::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  lines_.erase(lines_.begin() + index);
  objects_.erase(objects_.begin() + index);
  Notify();
}

void TStrings::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  objects_.clear();
  Notify();
}

int TStrings::IndexOf(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (lines_[static_cast<size_t>(i)] == text) return i;
  return -1;
}

// Every line gets a break, the last one too; an empty list gives an empty string.
std::string TStrings::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// CR LF, a lone CR and a lone LF all end a line: "a\r\n\nb" gives a, an empty line and b. A break
// at the very end adds no empty line, so what Text() returns reads back as the same lines,
// provided none holds a break itself. The objects are all reset to null.
void TStrings::SetText(const std::string& text) {
  lines_.clear();
  objects_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines_.push_back(text.substr(start));
      break;
    }
    lines_.push_back(text.substr(start, end - start));
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  objects_.assign(lines_.size(), nullptr);
  Notify();
}

// Copies the object pointers, not what they point to, so both lists then refer to the same
// objects.
void TStrings::Assign(const TStrings& other) {
  lines_ = other.lines_;
  objects_ = other.objects_;
  Notify();
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  font_.OnChange = [this] { Changed(platform::Prop::Font); };
}

TControl::~TControl() {
  // Keeps Changed from calling the peer during the teardown below.
  MarkDestroying();
  if (Application) Application->HintOwnerGone(this);
  if (parent_) {
    TWinControl* p = parent_;
    parent_ = nullptr;
    p->RemoveControl(this);
  }
  // In a destructor this call no longer reaches TWinControl::Unrealize. That is enough, because
  // ~TWinControl has already run and unrealized the children.
  Unrealize();
}

// Leaves the old parent completely before joining the new one: the peer goes first, then the link,
// then the old parent closes the gap. A null parent just detaches the control, which then stays
// without a peer.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw std::invalid_argument("A control cannot be its own parent");
  if (parent_) {
    TWinControl* old = parent_;
    Unrealize();
    parent_ = nullptr;
    old->RemoveControl(this);
    // A parent in its destructor must not lay out its children again or get ChildChanged.
    if (!old->Destroying()) {
      if (align_ != alNone) old->AlignControls();
      old->ChildChanged();
    }
  }
  parent_ = parent;
  if (parent_) {
    parent_->InsertControl(this);
    // Under a parent that has not been realized the peer waits; TWinControl::Realize makes it
    // along with the parent's.
    if (parent_->Realized()) Realize();
    if (align_ != alNone) parent_->AlignControls();
    parent_->ChildChanged();
  }
}

// The search starts at the control itself, so a form returns itself; null when no form is up the
// chain.
TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c) {
    if (c->Kind() == platform::Kind::Form) return const_cast<TForm*>(static_cast<const TForm*>(c));
    c = c->parent_;
  }
  return nullptr;
}

// Stores the values and tells nobody, which suits constructors, where there is no peer or parent
// yet.
void TControl::SetBoundsRaw(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // Unchanged bounds stop here. Layout code calls SetBounds freely and relies on this to come to
  // rest.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  int oldWidth = width_;
  int oldHeight = height_;
  SetBoundsRaw(left, top, width, height);
  Changed(platform::Prop::Bounds);
  if (width != oldWidth || height != oldHeight) Resized(oldWidth, oldHeight);
  if (parent_) {
    // While the parent is aligning, this call comes from its own placement of the child, and a
    // second pass must not start inside the first.
    if (align_ != alNone && !parent_->aligning_) parent_->AlignControls();
    parent_->ChildChanged();
  }
}

// Adds up the offsets to the topmost parent, whose own position counts as a screen position. A
// form at (100, 50), a panel in it at (10, 20) and a button in that at (5, 5) give (115, 75).
TPoint TControl::ClientOrigin() const {
  if (!parent_) return TPoint(left_, top_);
  TPoint p = parent_->ClientOrigin();
  return TPoint(p.x + left_, p.y + top_);
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
  TPoint o = ClientOrigin();
  return TPoint(o.x + p.x, o.y + p.y);
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
  TPoint o = ClientOrigin();
  return TPoint(p.x - o.x, p.y - o.y);
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(platform::Prop::Visible);
  if (!v && Application) Application->HintOwnerGone(this);
  // Hiding a control also hides what is inside it, so the focus is dropped when it sits on this
  // control or anywhere below it. OnExit does not run for this.
  if (!v && g_focused) {
    for (const TControl* c = g_focused; c; c = c->parent_)
      if (c == this) {
        g_focused = nullptr;
        break;
      }
  }
  if (parent_) {
    // AlignControls passes over hidden controls, so the siblings take up the freed room, or give
    // it back on showing.
    if (align_ != alNone) parent_->AlignControls();
    parent_->ChildChanged();
  }
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed(platform::Prop::Enabled);
}

void TControl::SetCaption(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Changed(platform::Prop::Caption);
}

void TControl::SetHint(const std::string& v) {
  if (v == hint_) return;
  hint_ = v;
  Changed(platform::Prop::Hint);
}

void TControl::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  Changed(platform::Prop::Color);
}

// Going back to alNone leaves the control at its present bounds; only the remaining aligned
// siblings are placed again.
void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  align_ = v;
  if (parent_) parent_->AlignControls();
}

void TControl::SetCursor(TCursor v) {
  if (v == cursor_) return;
  cursor_ = v;
  Changed(platform::Prop::Cursor);
}

void TControl::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Changed(platform::Prop::Style);
}

void TControl::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  Changed(platform::Prop::Style);
}

void TControl::SetRegion(const TRegion& region) {
  if (hasRegion_ && region_ == region) return;  // the same shape: nothing to redo
  region_ = region;
  hasRegion_ = true;
  Changed(platform::Prop::Region);
}

void TControl::ClearRegion() {
  if (!hasRegion_) return;
  region_ = TRegion();
  hasRegion_ = false;
  Changed(platform::Prop::Region);
}

void TControl::Invalidate() { Changed(platform::Prop::Repaint); }

// The end of controls_ is the front: TWinControl::ControlAt searches from there. The same order
// decides who comes first among siblings with equal alignment, at the next AlignControls.
void TControl::BringToFront() {
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
  }
  Changed(platform::Prop::ZOrder);
}

void TControl::SendToBack() {
  if (parent_) {
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
  }
  Changed(platform::Prop::ZOrder);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

// The enabled state is tested when the call runs, not when the user clicked, since an earlier
// handler may have changed it. OnClick may free the control, hence the second test of the token
// before UserClicked.
void TControl::UserClick() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (alive.expired() || !enabled_) return;
    Click();
    if (!alive.expired()) UserClicked();
  });
}

void TControl::UserDblClick() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (!alive.expired() && enabled_ && OnDblClick) OnDblClick(this);
  });
}

void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::UserMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([=] {
    if (!alive.expired() && enabled_) DoMouseDown(button, shift, x, y);
  });
}

void TControl::UserMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([=] {
    if (!alive.expired() && enabled_ && OnMouseUp) OnMouseUp(this, button, shift, x, y);
  });
}

void TControl::UserMouseMove(TShiftState shift, int x, int y) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([=] {
    if (!alive.expired() && enabled_ && OnMouseMove) OnMouseMove(this, shift, x, y);
  });
}

// The point is relative to this control and the right and bottom edges are outside: at width 10, x
// 9 hits and x 10 misses. A region narrows the hit area further.
TControl* TControl::ControlAt(const TPoint& client) {
  if (client.x < 0 || client.y < 0 || client.x >= width_ || client.y >= height_) return nullptr;
  if (hasRegion_ && !region_.Contains(client)) return nullptr;
  return this;
}

void TControl::Resized(int, int) {}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  MarkDestroying();
  if (g_focused == this) g_focused = nullptr;
  // Children not owned by this control stay alive without a parent.
  while (!controls_.empty()) {
    // This runs before ~TComponent deletes the owned components. With parent_ already null, their
    // destructors do not call back into this control's list.
    TControl* child = controls_.back();
    child->Unrealize();
    child->parent_ = nullptr;
    controls_.pop_back();
  }
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) return nullptr;
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* c) { controls_.push_back(c); }

// Only edits the list; peers, alignment and ChildChanged are left to the caller, SetParent or the
// child's destructor.
void TWinControl::RemoveControl(TControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void TWinControl::Realize() {
  if (Realized()) return;
  TComponent::Realize();
  // The own peer exists by now, so children are realized under a realized parent. The loop walks a
  // copy, which stays valid if controls_ changes meanwhile.
  for (TControl* c : std::vector<TControl*>(controls_)) c->Realize();
}

void TWinControl::Unrealize() {
  // The reverse of Realize: the children's peers go before the one of their parent.
  for (TControl* c : controls_) c->Unrealize();
  TComponent::Unrealize();
}

void TWinControl::SetFocus() {
  // A hidden or disabled control cannot take the focus; the call is ignored.
  if (!CanFocus()) return;
  TForm* form = ParentForm();
  if (form && !form->Active()) form->Activate();
  // A form that a modal run disabled takes no focus.
  if (form && form->DisabledByModalRun()) return;
  // Comes before the early return below, so the form records this control even when it already has
  // the focus.
  if (form) form->NoteFocused(this);
  if (g_focused == this) return;
  TWinControl* old = g_focused;
  // Moved before the handlers run, so OnExit and OnEnter both see the new focus.
  g_focused = this;
  if (old && old->OnExit) old->OnExit(old);
  Changed(platform::Prop::Focus);
  if (OnEnter) OnEnter(this);
}

bool TWinControl::Focused() const { return g_focused == this; }

// Each parent must be visible as well, not just this control.
bool TWinControl::CanFocus() const { return Showing() && Enabled(); }

// The backend reports a focus it has already moved, so unlike SetFocus this sends no Prop::Focus
// back to the peer and does not activate the form. A report for the control that has the focus is
// ignored, so OnEnter does not run twice.
void TWinControl::UserFocused() {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive] {
    if (alive.expired() || g_focused == this) return;
    if (TForm* form = ParentForm()) form->NoteFocused(this);
    TWinControl* old = g_focused;
    g_focused = this;
    if (old && old->OnExit) old->OnExit(old);
    if (OnEnter) OnEnter(this);
  });
}

// Offers the key in a fixed order: short-cuts of the own form, short-cuts of the main form, the
// form's OnKeyDown when KeyPreview is on, then the control's own OnKeyDown. Setting key to 0 marks
// it as taken, which ends the chain and is what UserKeyDown looks at.
void TWinControl::DoKeyDown(unsigned short& key, TShiftState shift) {
  TForm* form = ParentForm();
  if (form && form->HandleShortCut(key, shift)) {
    key = 0;
    return;
  }
  // The main form's menu takes the short-cuts of every other form of the program while no
  // modal form runs.
  TForm* main = Application->MainForm();
  if (form && main && main != form && !Application->ModalForm() && main->HandleShortCut(key, shift)) {
    key = 0;
    return;
  }
  // When the form itself has the key, form equals this and the step is skipped; otherwise its
  // OnKeyDown would run twice.
  if (form && form != this && form->KeyPreview() && form->OnKeyDown) {
    form->OnKeyDown(form, key, shift);
    if (key == 0) return;
  }
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

// Returns true when nothing took the key, so the caller may go on with it, and false when it was
// taken, filtered out or put off. The answer is needed at once, which is why this uses Dispatch
// and not DispatchUser like the other input calls.
bool TWinControl::UserKeyDown(unsigned short key, TShiftState shift) {
  std::weak_ptr<int> alive = Liveness();
  if (platform::HandlerDepth() > 0) {
    // Inside a running handler the decision cannot wait: the key is dropped and handled later.
    platform::Post([this, alive, key, shift] {
      if (alive.expired()) return;
      if (KeyFilter && !KeyFilter(this, key, shift)) return;
      unsigned short k = key;
      DoKeyDown(k, shift);
    });
    return false;
  }
  bool pass = true;
  if (KeyFilter) {
    // Starts as false, so only a filter that ran and returned true lets the key through.
    pass = false;
    platform::Dispatch([&] { pass = KeyFilter(this, key, shift); });
  }
  if (!pass || alive.expired()) return false;
  // A short-cut that ran, or a handler that set the key to 0, took the key.
  bool taken = false;
  // taken is a local captured by reference, so the lambda has to finish before Dispatch returns.
  // Work put off to the loop must not capture it this way.
  platform::Dispatch([this, alive, key, shift, &taken] {
    if (alive.expired()) return;
    // DoKeyDown needs a variable it can set to 0, and the captured key is const inside the lambda.
    unsigned short k = key;
    DoKeyDown(k, shift);
    taken = k == 0;
  });
  return !taken;
}

void TWinControl::UserKeyUp(unsigned short key, TShiftState shift) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, key, shift] {
    if (alive.expired() || !OnKeyUp) return;
    // The handler gets a copy; a change it makes to the key has no effect afterwards.
    unsigned short k = key;
    OnKeyUp(this, k, shift);
  });
}

void TWinControl::UserKeyPress(char key) {
  std::weak_ptr<int> alive = Liveness();
  platform::DispatchUser([this, alive, key] {
    if (alive.expired() || !OnKeyPress) return;
    char k = key;
    OnKeyPress(this, k);
  });
}

// Searches the children from front to back and goes down into each, so the deepest visible control
// under the point wins. For a child at (25, 10), the point (30, 12) becomes (5, 2). Disabled
// controls are found too; when no child is hit, the answer is this control.
TControl* TWinControl::ControlAt(const TPoint& client) {
  if (!TControl::ControlAt(client)) return nullptr;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible()) continue;
    TPoint inner(client.x - c->Left(), client.y - c->Top());
    if (TControl* hit = c->ControlAt(inner)) return hit;
  }
  return this;
}

// Moves or stretches the unaligned children by their anchors. When the width grows from 100 to
// 140, a child anchored left and right gets 40 wider, one anchored right only moves by 40, one
// with neither moves by 20, and one anchored left only stays. Height works the same way with top
// and bottom.
void TWinControl::Resized(int oldWidth, int oldHeight) {
  int dw = Width() - oldWidth;
  int dh = Height() - oldHeight;
  aligning_ = true;
  for (TControl* c : std::vector<TControl*>(controls_)) {
    if (c->Align() != alNone) continue;
    TAnchors a = c->Anchors();
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    if ((a & akLeft) && (a & akRight)) w += dw;
    else if (a & akRight) l += dw;
    else if (!(a & akLeft)) l += dw / 2;
    if ((a & akTop) && (a & akBottom)) h += dh;
    else if (a & akBottom) t += dh;
    else if (!(a & akTop)) t += dh / 2;
    c->SetBounds(l, t, w, h);
  }
  aligning_ = false;
  // Must come after aligning_ is cleared, or it would return at once and the aligned children
  // would keep their old places.
  AlignControls();
}

// Hands out the client area edge by edge: top, bottom, left, right, and the rest to alClient. In a
// 200 by 100 area, a top child 20 high, a bottom one 10 high and a left one 50 wide leave (50, 20)
// with size 150 by 70. Within one kind, the order in controls_ decides who is nearer the edge.
void TWinControl::AlignControls() {
  if (aligning_) return;
  aligning_ = true;
  int left = 0, top = 0, right = ClientWidth(), bottom = ClientHeight();
  auto place = [](TControl* c, int l, int t, int w, int h) { c->SetBounds(l, t, w < 0 ? 0 : w, h < 0 ? 0 : h); };
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : std::vector<TControl*>(controls_)) {
      if (c->Align() != kind || !c->Visible()) continue;
      switch (kind) {
        case alTop:
          place(c, left, top, right - left, c->Height());
          // Read again after placing, so a child that changed its height during SetBounds takes
          // off what it really uses.
          top += c->Height();
          break;
        case alBottom:
          place(c, left, bottom - c->Height(), right - left, c->Height());
          bottom -= c->Height();
          break;
        case alLeft:
          place(c, left, top, c->Width(), bottom - top);
          left += c->Width();
          break;
        case alRight:
          place(c, right - c->Width(), top, c->Width(), bottom - top);
          right -= c->Width();
          break;
        case alClient:
          // The area is not reduced here, so several alClient children all get the same rectangle.
          place(c, left, top, right - left, bottom - top);
          break;
        default:
          break;
      }
    }
  }
  aligning_ = false;
}
