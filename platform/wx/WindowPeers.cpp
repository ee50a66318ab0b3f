// The peers' common part, the canvas that paints graphic controls, and the form peer.
#include <gtk/gtk.h>

#include <map>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/wx/WxPeers.h"
#include "platform/wx/WxUtil.h"

namespace platform {
namespace wxn {

namespace {

// Windows of freed peers wait here, hidden, until the loop is idle: a window may be freed by
// a handler that one of its own events runs.
wxFrame* Graveyard() {
  static wxWeakRef<wxFrame> yard;
  if (!yard) yard = new wxFrame(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(1, 1),
                                wxFRAME_NO_TASKBAR | wxBORDER_NONE);
  return yard.get();
}

wxStockCursor StockCursor(TCursor c) {
  switch (c) {
    case crHandPoint: return wxCURSOR_HAND;
    case crArrow: return wxCURSOR_ARROW;
    case -11: return wxCURSOR_WAIT;  // crHourGlass
    case -4: return wxCURSOR_IBEAM;
    default: return wxCURSOR_ARROW;
  }
}

TMouseButton ButtonOf(const wxMouseEvent& e) {
  if (e.GetButton() == wxMOUSE_BTN_RIGHT) return mbRight;
  if (e.GetButton() == wxMOUSE_BTN_MIDDLE) return mbMiddle;
  return mbLeft;
}

// The text colour of a windowed control: its font's, or the system's grey while it is disabled
// (a colour of its own would otherwise hide the disabled look: a disabled button would look
// as if it could be pressed).
wxColour TextColourOf(TControl& control) {
  return control.Enabled() ? ToWxColour(control.Font()->Color())
                           : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
}

}  // namespace

// ---- ControlPeer ----

ControlPeer::ControlPeer(TControl& control) : control_(control) {}

ControlPeer::~ControlPeer() {
  alive_.reset();
  wxWindow* w = window_.get();
  if (!w) return;
  if (w->IsTopLevel()) {
    w->Hide();
    w->Destroy();
    return;
  }
  if (wxWindow::GetCapture() == w) w->ReleaseMouse();
  w->Hide();
  w->Reparent(Graveyard());
  if (!wxPendingDelete.Member(w)) wxPendingDelete.Append(w);
  wxWakeUpIdle();
}

std::function<void()> ControlPeer::Guard(std::function<void()> fn) const {
  std::weak_ptr<int> alive = alive_;
  return [alive, fn] {
    if (!alive.expired()) fn();
  };
}

wxWindow* ControlPeer::ParentWindow() const {
  TWinControl* parent = control_.Parent();
  if (!parent) return nullptr;
  ControlPeer* p = dynamic_cast<ControlPeer*>(parent->Peer());
  return p ? p->ChildHost() : nullptr;
}

void ControlPeer::Attach(wxWindow* w, bool mouseInput, bool keyInput) {
  window_ = w;
  std::weak_ptr<int> alive = alive_;
  TControl* c = &control_;
  if (mouseInput) {
    auto mouse = [this, alive, c, w](wxMouseEvent& e) {
      e.Skip();
      if (alive.expired()) return;
      TShiftState shift = ShiftFromMouse(e);
      wxPoint p = e.GetPosition();
      if (e.Moving() || e.Dragging()) {
        MouseOver(c, w->ClientToScreen(p));
        c->UserMouseMove(shift, p.x, p.y);
      } else if (e.ButtonDClick()) {
        c->UserDblClick();
      } else if (e.ButtonDown()) {
        ReportMouseDown(ButtonOf(e), shift, p.x, p.y);
      } else if (e.ButtonUp()) {
        ReportMouseUp(ButtonOf(e), shift, p.x, p.y);
      } else if (e.Leaving()) {
        MouseLeft(c);
      }
      Poke();
    };
    for (wxEventType t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                          wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_LEFT_DCLICK, wxEVT_MOTION,
                          wxEVT_LEAVE_WINDOW})
      w->Bind(wxEventTypeTag<wxMouseEvent>(t), mouse);
  }
  w->Bind(wxEVT_MOUSEWHEEL, [alive, c, w](wxMouseEvent& e) {
    e.Skip();
    if (alive.expired()) return;
    TForm* form = c->ParentForm();
    if (!form) return;
    int delta = e.GetWheelRotation();
    wxPoint s = w->ClientToScreen(e.GetPosition());
    form->UserMouseWheel(ShiftFromMouse(e), delta, TPoint(s.x, s.y));
    Poke();
  });
  if (keyInput) {
    TWinControl* wc = dynamic_cast<TWinControl*>(c);
    if (wc) {
      w->Bind(wxEVT_KEY_DOWN, [alive, wc](wxKeyEvent& e) {
        if (alive.expired()) {
          e.Skip();
          return;
        }
        int vk = VirtualKeyFromWx(e.GetKeyCode());
        bool pass = vk == 0 || wc->UserKeyDown(static_cast<unsigned short>(vk), ShiftFromWx(e));
        if (pass) e.Skip();
        Poke();
      });
      w->Bind(wxEVT_KEY_UP, [alive, wc](wxKeyEvent& e) {
        e.Skip();
        if (alive.expired()) return;
        int vk = VirtualKeyFromWx(e.GetKeyCode());
        if (vk) wc->UserKeyUp(static_cast<unsigned short>(vk), ShiftFromWx(e));
        Poke();
      });
      w->Bind(wxEVT_CHAR, [alive, wc](wxKeyEvent& e) {
        e.Skip();
        if (alive.expired()) return;
        int ch = e.GetUnicodeKey();
        if (ch > 0 && ch < 128) wc->UserKeyPress(static_cast<char>(ch));
        Poke();
      });
      w->Bind(wxEVT_SET_FOCUS, [alive, wc](wxFocusEvent& e) {
        e.Skip();
        if (alive.expired()) return;
        wc->UserFocused();
        Poke();
      });
    }
  }
  // The whole model state.
  for (Prop p : {Prop::Font, Prop::Color, Prop::Hint, Prop::Enabled, Prop::Cursor, Prop::Bounds,
                 Prop::Visible, Prop::Region})
    Changed(p);
}

void ControlPeer::ReportMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  control_.UserMouseDown(button, shift, x, y);
}

void ControlPeer::ReportMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  control_.UserMouseUp(button, shift, x, y);
}

void ControlPeer::ApplyBounds() {
  wxWindow* w = Window();
  if (!w) return;
  applying_ = true;
  w->SetSize(control_.Left(), control_.Top(), control_.Width(), control_.Height(),
             wxSIZE_ALLOW_MINUS_ONE);
  applying_ = false;
}

void ControlPeer::Changed(Prop what) {
  wxWindow* w = Window();
  if (!w) {
    // A graphic control: its parent paints it.
    TWinControl* parent = control_.Parent();
    if (!parent) return;
    ControlPeer* pp = dynamic_cast<ControlPeer*>(parent->Peer());
    if (!pp) return;
    HostCanvas* host = dynamic_cast<HostCanvas*>(pp->ChildHost());
    if (!host) return;
    if (what == Prop::Bounds || what == Prop::Visible || what == Prop::ZOrder || what == Prop::Parent)
      host->Refresh();
    else
      host->RefreshChild(control_);
    if (what == Prop::Picture || what == Prop::Bounds || what == Prop::Visible) {
      if (FormPeer* fp = PeerOfForm(control_.ParentForm())) fp->ScheduleShape();
    }
    return;
  }
  applying_ = true;
  switch (what) {
    case Prop::Bounds:
      applying_ = false;
      ApplyBounds();
      break;
    case Prop::Visible:
      w->Show(control_.Visible());
      break;
    case Prop::Enabled:
      w->Enable(control_.Enabled());
      w->SetForegroundColour(TextColourOf(control_));
      w->Refresh();
      break;
    case Prop::Hint:
      if (control_.Hint().empty())
        w->UnsetToolTip();
      else
        w->SetToolTip(ToWx(control_.Hint()));
      break;
    case Prop::Color: {
      // Check boxes, radio buttons and buttons in the default face colour show their parent.
      Kind k = control_.Kind();
      bool inherits = control_.Color() == clBtnFace &&
                      (k == Kind::CheckBox || k == Kind::RadioButton || k == Kind::Button ||
                       k == Kind::SpeedButton || k == Kind::BitBtn);
      if (control_.Color() != clNone && !inherits) w->SetBackgroundColour(ToWxColour(control_.Color()));
      w->Refresh();
      break;
    }
    case Prop::Font:
      w->SetFont(ToWxFont(*control_.Font()));
      w->SetForegroundColour(TextColourOf(control_));
      w->Refresh();
      break;
    case Prop::Cursor:
      w->SetCursor(wxCursor(StockCursor(control_.Cursor())));
      break;
    case Prop::ZOrder: {
      // Brought to the front or sent to the back among its siblings (graphic siblings follow
      // the model's order when painted).
      TWinControl* parent = control_.Parent();
      if (parent && parent->ControlCount() > 1 && parent->Controls(0) == &control_)
        w->Lower();
      else
        w->Raise();
      break;
    }
    case Prop::Focus:
      w->SetFocus();
      break;
    case Prop::Repaint:
      w->Refresh();
      break;
    case Prop::Region: {
      GtkWidget* widget = static_cast<GtkWidget*>(w->GetHandle());
      if (widget && gtk_widget_get_has_window(widget)) {
        if (control_.HasRegion()) {
          cairo_region_t* region = cairo_region_create();
          for (const TRect& r : control_.Region().Rects()) {
            cairo_rectangle_int_t rect = {r.Left, r.Top, r.Width(), r.Height()};
            cairo_region_union_rectangle(region, &rect);
          }
          gtk_widget_shape_combine_region(widget, region);
          cairo_region_destroy(region);
        } else {
          gtk_widget_shape_combine_region(widget, nullptr);
        }
      }
      break;
    }
    default:
      break;
  }
  applying_ = false;
}

// ---- HostCanvas ----

bool IsGraphicKind(Kind kind) {
  // Speed buttons are drawn by their parent as well: flat ones on a skin show only their
  // caption (and a frame under the mouse).
  return kind == Kind::Label || kind == Kind::Image || kind == Kind::ToolButton ||
         kind == Kind::SpeedButton;
}

HostCanvas::HostCanvas(wxWindow* parent, TWinControl* model, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              style | wxFULL_REPAINT_ON_RESIZE | wxTAB_TRAVERSAL),
      model_(model) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &HostCanvas::OnPaint, this);
  for (wxEventType t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                        wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_LEFT_DCLICK, wxEVT_MOTION,
                        wxEVT_LEAVE_WINDOW})
    Bind(wxEventTypeTag<wxMouseEvent>(t), &HostCanvas::OnMouse, this);
}

void HostCanvas::RefreshChild(const TControl& child) {
  wxRect r(child.Left(), child.Top(), child.Width(), child.Height());
  RefreshRect(r.Inflate(1), false);
}

void HostCanvas::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  if (!model_) {
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    return;
  }
  TColor color = model_->Color();
  TWinControl* parent = model_->Parent();
  if (model_->HasRegion() && parent) {
    // Outside its region the control shows what stands behind it: the parent's colour and
    // the parent's graphic controls.
    dc.SetBackground(wxBrush(ToWxColour(parent->Color() == clNone ? clBtnFace : parent->Color())));
    dc.Clear();
    TRect self = model_->BoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (!c || c == model_ || !c->Visible() || !IsGraphicKind(c->Kind())) continue;
      TRect r = c->BoundsRect();
      if (r.Right <= self.Left || r.Left >= self.Right || r.Bottom <= self.Top || r.Top >= self.Bottom)
        continue;
      dc.SetDeviceOrigin(r.Left - self.Left, r.Top - self.Top);
      PaintGraphicControl(dc, *c, false, false);
      dc.SetDeviceOrigin(0, 0);
    }
    dc.SetDeviceClippingRegion(ToWxRegion(model_->Region()));
  }
  wxBrush back(color == clNone ? GetParent()->GetBackgroundColour() : ToWxColour(color));
  dc.SetBrush(back);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(GetClientRect());
  if (PaintBackground) PaintBackground(dc);
  TControl* hovered = hoveredAlive_.expired() ? nullptr : hovered_;
  TControl* pressed = pressedAlive_.expired() ? nullptr : pressed_;
  for (int i = 0; i < model_->ControlCount(); ++i) {
    TControl* c = model_->Controls(i);
    if (!c || !c->Visible() || !IsGraphicKind(c->Kind())) continue;
    wxDCClipper clip(dc, wxRect(c->Left(), c->Top(), c->Width(), c->Height()));
    dc.SetDeviceOrigin(c->Left(), c->Top());
    PaintGraphicControl(dc, *c, c == hovered, c == pressed);
    dc.SetDeviceOrigin(0, 0);
  }
}

TControl* HostCanvas::Target(const wxPoint& p, TPoint& local) const {
  if (!model_) return nullptr;
  // The top-most visible graphic child under the point, else the canvas's own control.
  for (int i = model_->ControlCount() - 1; i >= 0; --i) {
    TControl* c = model_->Controls(i);
    if (!c || !c->Visible() || !IsGraphicKind(c->Kind())) continue;
    if (c->BoundsRect().Contains(TPoint(p.x, p.y))) {
      local = TPoint(p.x - c->Left(), p.y - c->Top());
      return c;
    }
  }
  local = TPoint(p.x, p.y);
  return model_;
}

void HostCanvas::OnMouse(wxMouseEvent& e) {
  e.Skip();
  if (!model_) return;
  TPoint local;
  TControl* target = Target(e.GetPosition(), local);
  TShiftState shift = ShiftFromMouse(e);
  bool pressedLive = pressed_ && !pressedAlive_.expired();
  if (e.Leaving()) {
    if (hovered_) RefreshChild(*hovered_);
    hovered_ = nullptr;
    MouseLeft(hoveredAlive_.expired() ? nullptr : target);
    MouseOver(nullptr, wxPoint());
    return;
  }
  if (e.Moving() || e.Dragging()) {
    TControl* over = target;
    if (e.Dragging() && pressedLive) {
      over = pressed_;
      local = TPoint(e.GetX() - (over == model_ ? 0 : over->Left()),
                     e.GetY() - (over == model_ ? 0 : over->Top()));
    }
    if (target != hovered_ || hoveredAlive_.expired()) {
      if (hovered_ && !hoveredAlive_.expired() && hovered_ != model_) RefreshChild(*hovered_);
      hovered_ = target;
      hoveredAlive_ = target ? target->Liveness() : std::weak_ptr<int>();
      if (target && target != model_) RefreshChild(*target);
      SetCursor(wxCursor(target && target->Cursor() == crHandPoint ? wxCURSOR_HAND : wxCURSOR_ARROW));
    }
    MouseOver(target, ClientToScreen(e.GetPosition()));
    if (over) over->UserMouseMove(shift, local.x, local.y);
    Poke();
    return;
  }
  if (e.ButtonDClick()) {
    if (target) target->UserDblClick();
    Poke();
    return;
  }
  if (e.ButtonDown()) {
    if (!HasCapture()) CaptureMouse();
    pressed_ = target;
    pressedAlive_ = target ? target->Liveness() : std::weak_ptr<int>();
    if (target && target != model_) RefreshChild(*target);
    if (target) target->UserMouseDown(ButtonOf(e), shift, local.x, local.y);
    Poke();
    return;
  }
  if (e.ButtonUp()) {
    if (HasCapture()) ReleaseMouse();
    TControl* down = pressedLive ? pressed_ : nullptr;
    pressed_ = nullptr;
    pressedAlive_.reset();
    if (down) {
      TPoint dl(e.GetX() - (down == model_ ? 0 : down->Left()),
                e.GetY() - (down == model_ ? 0 : down->Top()));
      std::weak_ptr<int> alive = down->Liveness();
      down->UserMouseUp(ButtonOf(e), shift, dl.x, dl.y);
      if (down != model_) RefreshChild(*down);
      // A click: the button came up over the control it went down on.
      if (e.GetButton() == wxMOUSE_BTN_LEFT && target == down && !alive.expired())
        down->UserClick();
    }
    Poke();
  }
}

// ---- graphic controls ----

namespace {
// A stretched picture as last drawn, per image control: the skin's pictures are stretched over
// large areas and drawn again on every repaint around them, while they rarely change.
struct Stretched {
  std::weak_ptr<int> alive;
  std::vector<TColor> pixels;
  int pictureWidth = 0, pictureHeight = 0, width = 0, height = 0;
  wxBitmap bitmap;
};

wxBitmap StretchedPicture(TImage& image, const TBitmap& picture, int w, int h) {
  static std::map<const TControl*, Stretched> drawn;
  Stretched& s = drawn[&image];
  if (s.alive.expired() || s.pictureWidth != picture.Width() || s.pictureHeight != picture.Height() ||
      s.width != w || s.height != h || s.pixels != picture.Pixels() || !s.bitmap.IsOk()) {
    // A control gone and another made at its address is not taken for the old one; the
    // entries of controls that are gone are dropped.
    for (auto it = drawn.begin(); it != drawn.end();)
      it = it->second.alive.expired() && it->first != &image ? drawn.erase(it) : std::next(it);
    wxImage img = ToWxImage(picture);
    if (w > 0 && h > 0 && (w != img.GetWidth() || h != img.GetHeight())) img.Rescale(w, h, wxIMAGE_QUALITY_NORMAL);
    s.alive = image.Liveness();
    s.pixels = picture.Pixels();
    s.pictureWidth = picture.Width();
    s.pictureHeight = picture.Height();
    s.width = w;
    s.height = h;
    s.bitmap = wxBitmap(img);
  }
  return s.bitmap;
}
}  // namespace

void PaintGraphicControl(wxDC& dc, TControl& control, bool hovered, bool pressed) {
  int w = control.Width();
  int h = control.Height();
  switch (control.Kind()) {
    case Kind::Image: {
      TImage& image = static_cast<TImage&>(control);
      const TBitmap* bmp = image.Picture()->Bitmap();
      if (bmp->Empty()) return;
      if (image.Stretch()) {
        dc.DrawBitmap(StretchedPicture(image, *bmp, w, h), 0, 0, false);
        return;
      }
      wxImage img = ToWxImage(*bmp);
      if (image.Center()) {
        dc.DrawBitmap(wxBitmap(img), (w - img.GetWidth()) / 2, (h - img.GetHeight()) / 2, false);
      } else {
        dc.DrawBitmap(wxBitmap(img), 0, 0, false);
      }
      return;
    }
    case Kind::Label: {
      TLabel& label = static_cast<TLabel&>(control);
      if (!label.Transparent() && label.Color() != clNone) {
        dc.SetBrush(wxBrush(ToWxColour(label.Color())));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, w, h);
      }
      dc.SetFont(ToWxFont(*label.Font()));
      dc.SetTextForeground(label.Enabled() ? ToWxColour(label.Font()->Color()) : wxColour(128, 128, 128));
      dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      wxString text = ToWx(label.ShownCaption());
      if (label.Font()->Escapement() != 0) {
        dc.DrawRotatedText(text, 0, label.Font()->Escapement() < 0 ? 0 : h,
                           label.Font()->Escapement() / 10.0);
        return;
      }
      // Lines: explicit breaks, and word wrapping when asked for.
      std::vector<wxString> lines;
      wxStringTokenizer tok(text, "\n", wxTOKEN_RET_EMPTY_ALL);
      while (tok.HasMoreTokens()) {
        wxString line = tok.GetNextToken();
        line.Replace("\r", "");
        if (!label.WordWrap() || w <= 0) {
          lines.push_back(line);
          continue;
        }
        wxString current;
        wxStringTokenizer words(line, " ", wxTOKEN_RET_EMPTY_ALL);
        while (words.HasMoreTokens()) {
          wxString word = words.GetNextToken();
          wxString tryLine = current.empty() ? word : current + " " + word;
          if (!current.empty() && dc.GetTextExtent(tryLine).x > w) {
            lines.push_back(current);
            current = word;
          } else {
            current = tryLine;
          }
        }
        lines.push_back(current);
      }
      int y = 0;
      int lh = dc.GetCharHeight();
      for (const wxString& line : lines) {
        int tw = dc.GetTextExtent(line).x;
        int x = label.Alignment() == taCenter ? (w - tw) / 2
                : label.Alignment() == taRightJustify ? w - tw : 0;
        dc.DrawText(line, x, y);
        y += lh;
      }
      return;
    }
    case Kind::SpeedButton: {
      TButton& button = static_cast<TButton&>(control);
      bool down = pressed && button.Enabled();
      auto bevel = [&](bool sunken) {
        dc.SetPen(wxPen(sunken ? wxColour(96, 96, 96) : wxColour(255, 255, 255)));
        dc.DrawLine(0, 0, w - 1, 0);
        dc.DrawLine(0, 0, 0, h - 1);
        dc.SetPen(wxPen(sunken ? wxColour(255, 255, 255) : wxColour(96, 96, 96)));
        dc.DrawLine(w - 1, 0, w - 1, h);
        dc.DrawLine(0, h - 1, w, h - 1);
      };
      if (!button.Flat()) {
        dc.SetBrush(wxBrush(ToWxColour(button.Color() == clNone ? clBtnFace : button.Color())));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, w, h);
        bevel(down);
      } else if ((hovered && button.Enabled()) || down) {
        bevel(down);
      }
      dc.SetFont(ToWxFont(*button.Font()));
      dc.SetTextForeground(button.Enabled() ? ToWxColour(button.Font()->Color()) : wxColour(128, 128, 128));
      dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      wxString text = ToWx(StripHotkey(button.Caption()));
      wxSize ext = dc.GetTextExtent(text);
      int off = down ? 1 : 0;
      dc.DrawText(text, (w - ext.x) / 2 + off, (h - ext.y) / 2 + off);
      return;
    }
    case Kind::ToolButton: {
      TToolButton& button = static_cast<TToolButton&>(control);
      if (button.Style() == tbsSeparator || button.Style() == tbsDivider) {
        if (button.Style() == tbsDivider) {
          dc.SetPen(wxPen(wxColour(160, 160, 160)));
          dc.DrawLine(w / 2, 2, w / 2, h - 2);
        }
        return;
      }
      bool down = button.Down() || (pressed && button.Enabled());
      if ((hovered && button.Enabled()) || down) {
        dc.SetBrush(wxBrush(down ? wxColour(200, 210, 225) : wxColour(225, 232, 242)));
        dc.SetPen(wxPen(wxColour(130, 150, 180)));
        dc.DrawRectangle(0, 0, w, h);
      }
      TToolBar* bar = button.ToolBar();
      if (!bar || button.ImageIndex() < 0) return;
      TImageList* list = button.Enabled() ? bar->Images()
                         : (bar->DisabledImages() ? bar->DisabledImages() : bar->Images());
      if (!list) return;
      const TBitmap* bmp = list->Image(button.ImageIndex());
      if (!bmp || bmp->Empty()) return;
      wxBitmap b = ToWxBitmapKeyed(*bmp, list->TransparentKey());
      if (!button.Enabled() && !bar->DisabledImages()) b = b.ConvertToDisabled();
      int off = down ? 1 : 0;
      dc.DrawBitmap(b, (w - b.GetWidth()) / 2 + off, (h - b.GetHeight()) / 2 + off, true);
      return;
    }
    default:
      return;
  }
}

// ---- FormPeer ----

namespace {

// The form the program activated last, until the window manager reports it active.
struct PendingActivation {
  TForm* form = nullptr;
  std::weak_ptr<int> alive;
  std::int64_t since = 0;
};

PendingActivation& Pending() {
  static PendingActivation pending;
  return pending;
}

}  // namespace

FormPeer::FormPeer(TForm& form) : ControlPeer(form) {
  // Every frame may be given a shape later (a region, a colour key).
  long style = wxDEFAULT_FRAME_STYLE | wxFRAME_SHAPED;
  if (!(form.BorderIcons() & biMaximize)) style &= ~wxMAXIMIZE_BOX;
  if (!(form.BorderIcons() & biMinimize)) style &= ~wxMINIMIZE_BOX;
  if (form.BorderStyle() == bsNone) style = wxBORDER_NONE | wxFRAME_SHAPED;
  if (form.FormStyle() == fsStayOnTop || form.Topmost()) style |= wxSTAY_ON_TOP;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, ToWx(form.Caption()),
                               wxPoint(form.Left(), form.Top()),
                               wxSize(std::max(1, form.Width()), std::max(1, form.Height())), style);
  canvas_ = new HostCanvas(frame, &form);
  TForm* f = &form;
  Attach(frame, false, false);
  // The canvas takes the form's own mouse and key input.
  std::weak_ptr<int> alive = Alive();
  canvas_->Bind(wxEVT_KEY_DOWN, [alive, f](wxKeyEvent& e) {
    if (alive.expired()) {
      e.Skip();
      return;
    }
    int vk = VirtualKeyFromWx(e.GetKeyCode());
    bool pass = vk == 0 || f->UserKeyDown(static_cast<unsigned short>(vk), ShiftFromWx(e));
    if (pass) e.Skip();
    Poke();
  });
  canvas_->Bind(wxEVT_KEY_UP, [alive, f](wxKeyEvent& e) {
    e.Skip();
    if (alive.expired()) return;
    int vk = VirtualKeyFromWx(e.GetKeyCode());
    if (vk) f->UserKeyUp(static_cast<unsigned short>(vk), ShiftFromWx(e));
    Poke();
  });
  canvas_->Bind(wxEVT_CHAR, [alive, f](wxKeyEvent& e) {
    e.Skip();
    if (alive.expired()) return;
    int ch = e.GetUnicodeKey();
    if (ch > 0 && ch < 128) f->UserKeyPress(static_cast<char>(ch));
    Poke();
  });
  canvas_->Bind(wxEVT_MOUSEWHEEL, [alive, f, this](wxMouseEvent& e) {
    e.Skip();
    if (alive.expired()) return;
    wxPoint s = canvas_->ClientToScreen(e.GetPosition());
    f->UserMouseWheel(ShiftFromMouse(e), e.GetWheelRotation(), TPoint(s.x, s.y));
    Poke();
  });
  frame->Bind(wxEVT_CLOSE_WINDOW, [alive, f](wxCloseEvent& e) {
    if (alive.expired() || !e.CanVeto()) {
      e.Skip();
      return;
    }
    e.Veto();
    f->UserClose();
    Poke();
  });
  frame->Bind(wxEVT_ACTIVATE, [this, alive, f, frame](wxActivateEvent& e) {
    e.Skip();
    if (alive.expired() || applying_) return;
    if (!e.GetActive()) {
      f->UserDeactivated();
      Poke();
      return;
    }
    PendingActivation& pending = Pending();
    const bool waiting = !pending.alive.expired() && MonotonicMs() - pending.since < 1000;
    if (pending.form == f || !waiting) pending = PendingActivation();
    // The window manager reports the activations the program asked for in turn: a report of
    // another form than the one activated last is old news.
    if (waiting && pending.form != f) return;
    // A window that a modal run has disabled is no activation: the modal form comes back.
    if (!frame->IsEnabled()) {
      if (TForm* active = Application ? Application->ActiveForm() : nullptr) {
        std::weak_ptr<int> activeAlive = active->Liveness();
        frame->CallAfter([active, activeAlive] {
          if (!activeAlive.expired() && active->Visible()) active->Changed(Prop::Active);
        });
      }
      return;
    }
    f->UserActivated();
    Poke();
  });
  auto bounds = [this, alive, f, frame](wxEvent& e) {
    e.Skip();
    // Until the window manager has framed the window, the toolkit's bounds leave the frame out.
    if (alive.expired() || applying_ || !frame->IsShown() || !mapped_) return;
    if (RefusingMaximize()) return;
    wxRect r = frame->GetRect();
    // After the model placed the window, the toolkit may still report where it stood before
    // (on a busy machine for seconds), and while the window manager takes a window in, places
    // on the way: for five seconds reports made of the old and new place and size, and for a
    // second any others, are old news.
    if (requestedAt_ != 0) {
      const std::int64_t waited = MonotonicMs() - requestedAt_;
      // (The place and the size may arrive apart: an old one of either is old news.)
      const bool old = (r.GetPosition() == requested_.GetPosition() || r.GetPosition() == superseded_.GetPosition()) &&
                       (r.GetSize() == requested_.GetSize() || r.GetSize() == superseded_.GetSize());
      // (A report of the new place itself says nothing more: the toolkit may report it from
      // its own bookkeeping before the old place comes in.)
      if ((old && waited < 5000) || waited < 1000) return;
      requestedAt_ = 0;
    }
    if (r.x == f->Left() && r.y == f->Top() && r.width == f->Width() && r.height == f->Height())
      return;
    f->UserSetBounds(r.x, r.y, r.width, r.height);
    Poke();
  };
  frame->Bind(wxEVT_SIZE, [bounds, alive, this](wxSizeEvent& e) {
    if (!alive.expired() && canvas_) canvas_->SetSize(Frame()->GetClientSize());
    bounds(e);
    // The window manager's frame is known only once the window is on the screen.
    if (!alive.expired() && !applying_) ReportInsets();
  });
  frame->Bind(wxEVT_MOVE, [bounds](wxMoveEvent& e) { bounds(e); });
  // Without a maximise button the window is not maximised (a window manager that keeps the
  // button or its double click regardless finds the window back in its size).
  frame->Bind(wxEVT_MAXIMIZE, [this, alive, f](wxMaximizeEvent& e) {
    e.Skip();
    if (alive.expired() || (f->BorderIcons() & biMaximize)) return;
    refusingMaximize_ = true;
    Frame()->CallAfter(Guard([this] {
      if (Frame() && Frame()->IsMaximized()) Frame()->Maximize(false);
    }));
  });
  struct MapLink {
    FormPeer* peer;
    std::weak_ptr<int> alive;
  };
  auto onMap = +[](GtkWidget*, GdkEvent* e, gpointer data) -> gboolean {
    MapLink* link = static_cast<MapLink*>(data);
    if (!link->alive.expired()) link->peer->Mapped(e->type == GDK_MAP);
    return FALSE;
  };
  MapLink* link = new MapLink{this, alive};
  GtkWidget* top = GTK_WIDGET(frame->GetHandle());
  g_signal_connect_data(top, "map-event", G_CALLBACK(onMap), link,
                        [](gpointer data, GClosure*) { delete static_cast<MapLink*>(data); }, GConnectFlags(0));
  g_signal_connect(top, "unmap-event", G_CALLBACK(onMap), link);
  frame->Bind(wxEVT_MENU, [](wxCommandEvent& e) {
    TMenuItem* item = MenuItemById(e.GetId());
    if (!item) {
      e.Skip();
      return;
    }
    item->UserClick();
    Poke();
  });
  frame->Bind(wxEVT_MENU_OPEN, [alive, f](wxMenuEvent& e) {
    e.Skip();
    if (alive.expired()) return;
    if (TMenuItem* item = MenuItemOfWxMenu(e.GetMenu())) f->UserMenuOpen(item);
    Poke();
  });
  frame->Bind(wxEVT_MENU_CLOSE, [alive, f](wxMenuEvent& e) {
    e.Skip();
    if (alive.expired()) return;
    if (TMenuItem* item = MenuItemOfWxMenu(e.GetMenu())) f->UserMenuClose(item);
    Poke();
  });
  moveTimer_ = new wxTimer();
  moveTimer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    // The system move: follow the pointer while the left button is held.
    wxMouseState ms = wxGetMouseState();
    wxFrame* fr = Frame();
    if (!fr || !ms.LeftIsDown()) {
      moving_ = false;
      moveTimer_->Stop();
      return;
    }
    wxPoint pos = ms.GetPosition() - moveGrab_;
    if (pos != fr->GetPosition()) fr->Move(pos);
  });
  ApplyStyle();
  // wx holds back the first showing of a window it has not realised until the window manager
  // has told the size of its frame, and then maps it from the loop: a dialog shown by another
  // one's OnActivate would reach the screen before it. A window without a border has no
  // frame to wait for: it is realised now and maps when it is shown.
  if (form.BorderStyle() == bsNone) gtk_widget_realize(GTK_WIDGET(frame->GetHandle()));
  if (form.Menu()) RebuildMenuBar();
  canvas_->SetSize(frame->GetClientSize());
  ScheduleShape();
}

FormPeer::~FormPeer() {
  if (moveTimer_) {
    moveTimer_->Stop();
    delete moveTimer_;
  }
  if (canvas_) canvas_->Detach();
}

wxFrame* FormPeer::Frame() const { return static_cast<wxFrame*>(Window()); }

wxWindow* FormPeer::ChildHost() const { return Window() ? canvas_ : nullptr; }

FormPeer* PeerOfForm(TForm* form) {
  if (!form) return nullptr;
  return dynamic_cast<FormPeer*>(form->Peer());
}

wxWindow* FrameOf(TControl* control) {
  TForm* form = control ? control->ParentForm() : nullptr;
  FormPeer* p = PeerOfForm(form);
  return p ? p->Frame() : nullptr;
}

void FormPeer::ApplyStyle() {
  wxFrame* frame = Frame();
  if (!frame) return;
  GtkWindow* gw = GTK_WINDOW(frame->GetHandle());
  if (gw) {
    gtk_window_set_decorated(gw, Form().BorderStyle() != bsNone);
    const bool resizable = Form().BorderStyle() == bsSizeable || Form().BorderStyle() == bsSizeToolWin ||
                           Form().BorderStyle() == bsNone;
    if (resizable && !gtk_window_get_resizable(gw)) {
      // A window made without a resize border holds its size as its smallest; sized by the
      // program it may be smaller: the same size, no longer a floor.
      int w = -1, h = -1;
      gtk_widget_get_size_request(GTK_WIDGET(gw), &w, &h);
      gtk_window_set_resizable(gw, TRUE);
      gtk_widget_set_size_request(GTK_WIDGET(gw), -1, -1);
      if (w > 0 && h > 0) gtk_window_resize(gw, w, h);
    } else {
      gtk_window_set_resizable(gw, resizable);
    }
    ApplyOwner();
  }
}

void FormPeer::ApplyOwner() {
  wxFrame* frame = Frame();
  GtkWindow* gw = frame ? GTK_WINDOW(frame->GetHandle()) : nullptr;
  if (!gw) return;
  // Owned by the window it was opened from (the window manager keeps it above that one), and
  // in the topmost band when the model says so.
  FormPeer* owner = PeerOfForm(Form().PopupParent());
  wxFrame* ownerFrame = owner && owner != this ? owner->Frame() : nullptr;
  GtkWindow* ownerWindow = ownerFrame ? GTK_WINDOW(ownerFrame->GetHandle()) : nullptr;
  if (gtk_window_get_transient_for(gw) != ownerWindow) gtk_window_set_transient_for(gw, ownerWindow);
  gtk_window_set_keep_above(gw, Form().InTopmostBand());
}

void FormPeer::ApplyBounds() {
  wxFrame* frame = Frame();
  if (!frame) return;
  TForm& f = Form();
  applying_ = true;
  const wxRect wanted(f.Left(), f.Top(), std::max(1, f.Width()), std::max(1, f.Height()));
  // A place the window does not have yet is to be reported back (the model taking over a place
  // the user gave the window is not).
  if (frame->GetRect() != wanted && frame->IsShown()) {
    superseded_ = frame->GetRect();
    requested_ = wanted;
    requestedAt_ = MonotonicMs();
  }
  if (insetsKnown_) {
    // The frame known from the screen is taken off: while the window is off the screen the
    // toolkit counts its frame as nothing, and the whole size would go to the client area
    // (the window would grow by its frame each time it is shown again).
    const TRect in = f.FrameInsets();
    frame->Move(wanted.x, wanted.y);
    frame->SetClientSize(std::max(1, wanted.width - in.Left - in.Right),
                         std::max(1, wanted.height - in.Top - in.Bottom));
  } else {
    frame->SetSize(wanted);
  }
  if (canvas_) canvas_->SetSize(frame->GetClientSize());
  applying_ = false;
  ReportInsets();
  ScheduleShape();
}

bool FormPeer::RefusingMaximize() {
  wxFrame* frame = Frame();
  if (!refusingMaximize_ && !(frame->IsMaximized() && !(Form().BorderIcons() & biMaximize))) return false;
  if (frame->IsMaximized()) return true;
  // Back from the maximised state the model never heard of: its own bounds again, and what
  // the toolkit reports from then on.
  if (!restoreQueued_) {
    restoreQueued_ = true;
    frame->CallAfter(Guard([this] {
      restoreQueued_ = false;
      refusingMaximize_ = false;
      ApplyBounds();
    }));
  }
  return true;
}

void FormPeer::Mapped(bool mapped) {
  if (!mapped) {
    mapped_ = false;
    return;
  }
  // Once the toolkit has taken in the frame, its bounds hold it. What it reported meanwhile
  // (the frame still counted as nothing, or added to a size given without it) was not the
  // user's: the window gets the model's bounds, now with the frame known.
  Frame()->CallAfter(Guard([this] {
    wxFrame* frame = Frame();
    if (!frame || !frame->IsShown()) return;
    mapped_ = true;
    ReportInsets();
    const wxRect r = frame->GetRect();
    const TForm& f = Form();
    if (r.x != f.Left() || r.y != f.Top() || r.width != f.Width() || r.height != f.Height()) ApplyBounds();
  }));
}

void FormPeer::ReportInsets() {
  wxFrame* frame = Frame();
  if (!frame || !frame->IsShown() || !mapped_ || RefusingMaximize()) return;
  wxRect outer = frame->GetRect();
  wxPoint origin = frame->ClientToScreen(wxPoint(0, 0));
  wxSize client = frame->GetClientSize();
  TRect insets(origin.x - outer.x, origin.y - outer.y,
               outer.x + outer.width - origin.x - client.x,
               outer.y + outer.height - origin.y - client.y);
  if (insets.Left < 0 || insets.Top < 0 || insets.Right < 0 || insets.Bottom < 0) return;
  insetsKnown_ = true;
  if (insets != Form().FrameInsets()) Form().SetFrameInsets(insets);
}

void FormPeer::Changed(Prop what) {
  wxFrame* frame = Frame();
  if (!frame) return;
  TForm& f = Form();
  switch (what) {
    case Prop::Visible:
      applying_ = true;
      if (f.Visible()) {
        ApplyOwner();
        ApplyBounds();
        applying_ = true;
        frame->ShowWithoutActivating();
        // While the window manager takes the window in, the toolkit may report other places.
        requested_ = frame->GetRect();
        superseded_ = wxRect();
        requestedAt_ = MonotonicMs();
        canvas_->SetSize(frame->GetClientSize());
        UpdateShape();
      } else {
        mapped_ = false;
        frame->Hide();
      }
      applying_ = false;
      ReportInsets();
      return;
    case Prop::Active:
      // A form is presented once it shows (a form activated from its own OnShow waits).
      if (f.Visible() && frame->IsShown() && Application && Application->ActiveForm() == &f) {
        applying_ = true;
        Pending() = PendingActivation{&f, f.Liveness(), MonotonicMs()};
        frame->Raise();
        gtk_window_present(GTK_WINDOW(frame->GetHandle()));
        // The focus goes to the form's control that has it in the model, else to the form.
        TWinControl* focused = FocusedControl();
        if (focused && focused != &f && focused->ParentForm() == &f && focused->Peer())
          focused->Peer()->Changed(Prop::Focus);
        else
          canvas_->SetFocus();
        applying_ = false;
      }
      return;
    case Prop::Caption:
      frame->SetTitle(ToWx(f.Caption()));
      return;
    case Prop::Style:
    case Prop::Topmost:
      ApplyStyle();
      return;
    case Prop::Menu:
      RebuildMenuBar();
      return;
    case Prop::Color:
    case Prop::Repaint:
      canvas_->Refresh();
      ScheduleShape();
      return;
    case Prop::Region:
    case Prop::TransparentColor:
    case Prop::Picture:
      ScheduleShape();
      canvas_->Refresh();
      return;
    case Prop::Constraints: {
      TConstraints* c = f.Constraints();
      frame->SetMinSize(wxSize(c->MinWidth > 0 ? c->MinWidth : -1, c->MinHeight > 0 ? c->MinHeight : -1));
      frame->SetMaxSize(wxSize(c->MaxWidth > 0 ? c->MaxWidth : -1, c->MaxHeight > 0 ? c->MaxHeight : -1));
      return;
    }
    case Prop::Focus:
      canvas_->SetFocus();
      return;
    case Prop::Enabled:
      frame->Enable(f.Enabled());
      return;
    case Prop::Font:
      canvas_->SetFont(ToWxFont(*f.Font()));
      canvas_->Refresh();
      return;
    case Prop::ModalResult:
      Poke();
      return;
    default:
      ControlPeer::Changed(what);
      return;
  }
}

void FormPeer::ScheduleShape() {
  if (shapeQueued_ || !Frame()) return;
  shapeQueued_ = true;
  Frame()->CallAfter(Guard([this] {
    shapeQueued_ = false;
    UpdateShape();
  }));
}

void FormPeer::UpdateShape() {
  wxFrame* frame = Frame();
  if (!frame || !frame->HasFlag(wxFRAME_SHAPED)) return;
  TForm& f = Form();
  TRegion region;
  bool shaped = false;
  if (f.HasRegion()) {
    region = f.Region();
    shaped = true;
  } else if (f.TransparentColor()) {
    // The colour key: every pixel of the painted form image in that colour is see-through;
    // windowed controls other than panels are never cut away.
    region = TRegion::FromBitmapRuns(f.GetFormImage(), f.TransparentColorValue());
    std::function<void(TWinControl&, int, int)> addWindows = [&](TWinControl& parent, int ox, int oy) {
      for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (!c || !c->Visible() || IsGraphicKind(c->Kind())) continue;
        if (c->Kind() == Kind::Panel || c->Kind() == Kind::ScrollBox || c->Kind() == Kind::ToolBar) {
          addWindows(static_cast<TWinControl&>(*c), ox + c->Left(), oy + c->Top());
          continue;
        }
        region.Add(TRect(ox + c->Left(), oy + c->Top(), ox + c->Left() + c->Width(),
                         oy + c->Top() + c->Height()));
      }
    };
    addWindows(f, 0, 0);
    shaped = true;
  }
  if (shaped) {
    wxRegion r = ToWxRegion(region);
    if (r.IsEmpty()) r = wxRegion(0, 0, 1, 1);  // an empty shape would show the whole window
    frame->SetShape(r);
  } else {
    frame->SetShape(wxRegion());
  }
  // What a wider shape uncovers is not exposed by itself: paint it.
  frame->Refresh();
}

void FormPeer::RebuildMenuBar() {
  wxFrame* frame = Frame();
  if (!frame) return;
  TMainMenu* menu = Form().Menu();
  wxMenuBar* old = frame->GetMenuBar();
  if (!menu) {
    if (old) {
      frame->SetMenuBar(nullptr);
      delete old;
    }
  } else {
    frame->SetMenuBar(BuildMenuBar(*menu));
    delete old;
  }
  if (canvas_) canvas_->SetSize(frame->GetClientSize());
  ReportInsets();
}

void FormPeer::StartMove() {
  wxFrame* frame = Frame();
  if (!frame) return;
  if (wxWindow* cap = wxWindow::GetCapture()) cap->ReleaseMouse();
  moveGrab_ = wxGetMousePosition() - frame->GetPosition();
  moving_ = true;
  requestedAt_ = 0;  // the user places it now
  moveTimer_->Start(15);
}

}  // namespace wxn
}  // namespace platform
