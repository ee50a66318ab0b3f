// The native backend: toolkit start-up, the loop (nested for modal forms), the timers, input
// state through X11, windowing, standard dialogs, text metrics and picture decoding.
#include "platform/wx/NativeBackend.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Menus.h"
#include "platform/wx/WxPeers.h"
#include "platform/wx/WxUtil.h"
#include "platform/wx/X11Input.h"

namespace platform {
namespace wxn {

namespace {

class ScrivApp : public wxApp {
 public:
  bool OnInit() override { return true; }
  // Exceptions are caught where the model dispatches handlers; anything that still escapes
  // a wx handler is shown and the loop goes on.
  bool OnExceptionInMainLoop() override { return true; }
  void OnUnhandledException() override {}
};

struct LoopFrame {
  wxGUIEventLoop* loop = nullptr;
  const std::function<bool()>* done = nullptr;
  bool exiting = false;
};

class WxBackend : public Backend {
 public:
  WxBackend() {
    // Due model timers run from the idle handler, never inside the toolkit's timer tick (a
    // handler may wait for a web view's script, which runs the toolkit's loop).
    timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxWakeUpIdle(); });
    wxTheApp->Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
      e.Skip();
      if (Check()) e.RequestMore();
    });
  }
  ~WxBackend() override { timer_.Stop(); }

  const char* Name() const override { return "native"; }
  bool IsHeadless() const override { return false; }

  std::unique_ptr<Peer> CreatePeer(TComponent& component) override {
    switch (component.Kind()) {
      case Kind::MainMenu:
      case Kind::PopupMenu:
      case Kind::MenuItem:
        return CreateMenuPeer(component);
      case Kind::WebBrowser:
      case Kind::HtmlEditor:
        return CreateWebPeer(component);
      case Kind::Component:
      case Kind::Timer:
      case Kind::ImageList:
      case Kind::ColorDialog:
        return nullptr;
      default:
        return CreateControlPeer(component);
    }
  }

  void RunLoop(const std::function<bool()>& done) override {
    if (done()) return;
    wxGUIEventLoop loop;
    LoopFrame frame;
    frame.loop = &loop;
    frame.done = &done;
    frames_.push_back(&frame);
    {
      wxEventLoopActivator activate(&loop);
      wxWakeUpIdle();
      loop.Run();
    }
    frames_.pop_back();
    wxWakeUpIdle();
  }

  void RunModal(TForm& form, const std::function<bool()>& done) override {
    // A window that holds the mouse (a form opened from a button press) would keep every click
    // from the modal form: it lets go, as it does for the toolkit's own dialogs.
    if (wxWindow* captured = wxWindow::GetCapture()) captured->ReleaseMouse();
    wxWindow* skip = FrameOf(&form);
    wxWindowDisabler disabler(skip);
    RunLoop(done);
  }

  void Wake() override {
    if (wxTheApp) wxWakeUpIdle();
  }

  std::int64_t NowMs() override { return MonotonicMs(); }

  // Looks at the model: leaves the innermost loop when it is done, delivers what waits and
  // sets the timer for the next due model timer. True when anything ran.
  bool Check() {
    bool ran = false;
    // A web view waiting for its script, or a loop that is not ours (a native dialog, a menu):
    // the model's events wait until it ends.
    if (ScriptWait::Depth() > 0 ||
        (!frames_.empty() && wxEventLoopBase::GetActive() != frames_.back()->loop)) {
      if (!timer_.IsRunning()) timer_.StartOnce(20);
      return false;
    }
    if (!frames_.empty()) {
      LoopFrame* top = frames_.back();
      if (!top->exiting && (*top->done)()) {
        top->exiting = true;
        top->loop->Exit();
        return false;
      }
      ran = ProcessPending();
      // A handler may have run a nested loop meanwhile; look at the innermost one again.
      if (frames_.empty()) return ran;
      top = frames_.back();
      if (!top->exiting && wxEventLoopBase::GetActive() == top->loop && (*top->done)()) {
        top->exiting = true;
        top->loop->Exit();
      }
    }
    std::int64_t next = MillisecondsToNextTimer();
    if (next >= 0) {
      // Inside a handler (a native dialog's own loop) due timers wait; look again later.
      if (HandlerDepth() > 0 && next < 20) next = 20;
      if (next < 1) next = 1;
      if (next > 0x3FFFFFFF) next = 0x3FFFFFFF;
      if (!timer_.IsRunning() || timerDue_ > NowMs() + next || timerDue_ < NowMs()) {
        timerDue_ = NowMs() + next;
        timer_.StartOnce(static_cast<int>(next));
      }
    }
    return ran || HasPending();
  }

  TPoint CursorPos() override {
    wxPoint p = wxGetMousePosition();
    return TPoint(p.x, p.y);
  }

  bool KeyDown(int vk) override { return XKeyDown(vk, released_); }

  void ClearKeyboardState() override { XKeysHeld(released_); }

  void SendKeys(const std::vector<KeyInput>& keys) override {
    wxUIActionSimulator sim;
    for (const KeyInput& k : keys) {
      int key = WxKeyFromVirtual(k.Key);
      if (key == 0) continue;
      if (k.Up)
        sim.KeyUp(key);
      else
        sim.KeyDown(key);
    }
  }

  bool AppIsForeground() override { return wxTheApp && wxTheApp->IsActive(); }

  TRect ScreenRect() override {
    wxRect r = wxGetClientDisplayRect();
    return TRect(r.x, r.y, r.x + r.width, r.y + r.height);
  }

  void ReleaseCapture() override {
    wxWindow* w = wxWindow::GetCapture();
    if (w) w->ReleaseMouse();
  }

  void BeginSystemMove(TForm& form) override {
    if (FormPeer* p = PeerOfForm(&form)) p->StartMove();
  }

  bool ExecuteColorDialog(TColorDialog& dialog) override {
    wxColourData data;
    data.SetColour(ToWxColour(dialog.Color()));
    data.SetChooseFull(true);
    wxColourDialog box(ActiveTopWindow(), &data);
    if (box.ShowModal() != wxID_OK) return false;
    dialog.SetColor(FromWxColour(box.GetColourData().GetColour()));
    return true;
  }

  bool SelectDirectory(const std::string& caption, const std::string& root,
                       std::string& folder) override {
    std::string start = folder.empty() ? root : folder;
    wxDirDialog box(ActiveTopWindow(), ToWx(caption), ToWx(start),
                    wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (box.ShowModal() != wxID_OK) return false;
    std::string chosen = FromWx(box.GetPath());
    // The picker cannot be kept inside root: a choice outside it counts as no choice.
    if (!root.empty()) {
      std::string r = root;
      if (r.size() > 1 && r.back() == '/') r.pop_back();
      if (chosen != r && chosen.compare(0, r.size() + 1, r + "/") != 0) return false;
    }
    folder = chosen;
    return true;
  }

  bool PromptForFileName(std::string& fileName, const std::string& filter, const std::string& title,
                         const std::string& initialDir, bool saveDialog) override {
    const size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? initialDir : fileName.substr(0, slash);
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    wxFileDialog box(ActiveTopWindow(), ToWx(title), ToWx(folder), ToWx(name),
                     ToWx(filter.empty() ? std::string("All files|*") : filter),
                     saveDialog ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (box.ShowModal() != wxID_OK) return false;
    fileName = FromWx(box.GetPath());
    return true;
  }

  void PopupMenu(TPopupMenu& menu, TPoint screen) override {
    wxWindow* host = ActiveTopWindow();
    if (!host) return;
    std::unique_ptr<wxMenu> popup(BuildPopupMenu(menu));
    if (!popup) return;
    host->PopupMenu(popup.get(), host->ScreenToClient(wxPoint(screen.x, screen.y)));
  }

  void ShowException(const std::string& title, const std::string& message) override {
    ShowExceptionBox(title, message);
  }

  void ShowHint(const THintInfo& info) override {
    CancelHint();
    if (info.HintStr.empty()) return;
    wxWindow* parent = ActiveTopWindow();
    if (!parent) return;
    hint_ = new wxPopupWindow(parent, wxBORDER_SIMPLE);
    hint_->SetBackgroundColour(wxColour(255, 255, 225));
    // A hint has no mnemonics: every "&" of its text shows (it may name a note or a book).
    wxStaticText* text =
        new wxStaticText(hint_, wxID_ANY, wxControl::EscapeMnemonics(ToWx(info.HintStr)), wxPoint(4, 2));
    text->SetForegroundColour(*wxBLACK);
    if (info.HintMaxWidth > 0) text->Wrap(info.HintMaxWidth);
    wxSize sz = text->GetBestSize();
    hint_->SetSize(sz.x + 8, sz.y + 4);
    hint_->Position(wxPoint(info.HintPos.x, info.HintPos.y), wxSize(0, 0));
    hint_->Show();
  }

  void CancelHint() override {
    if (wxPopupWindow* hint = hint_.get()) {
      hint_ = nullptr;
      hint->Destroy();
    }
  }

  int TextWidth(const TFont& font, const std::string& text) override {
    wxCoord w = 0, h = 0;
    MeasureDC().SetFont(ToWxFont(font));
    MeasureDC().GetTextExtent(ToWx(text), &w, &h);
    return w;
  }

  int TextHeight(const TFont& font, const std::string& text) override {
    wxCoord w = 0, h = 0;
    MeasureDC().SetFont(ToWxFont(font));
    MeasureDC().GetTextExtent(ToWx(text.empty() ? std::string("Wg") : text), &w, &h);
    return h;
  }

  void DrawText(TBitmap& bitmap, int x, int y, const std::string& text,
                const TFont& font) override {
    if (bitmap.Empty()) return;
    wxBitmap bmp = ToWxBitmap(bitmap);
    {
      wxMemoryDC dc(bmp);
      dc.SetFont(ToWxFont(font));
      dc.SetTextForeground(ToWxColour(font.Color()));
      dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      if (font.Escapement() != 0)
        dc.DrawRotatedText(ToWx(text), x, y, font.Escapement() / 10.0);
      else
        dc.DrawText(ToWx(text), x, y);
    }
    FromWxImage(bmp.ConvertToImage(), bitmap);
  }

  bool DecodePicture(const std::string& path, TBitmap& out) override {
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(ToWx(path), wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
    FromWxImage(image, out);
    return true;
  }

  static wxWindow* ActiveTopWindow() {
    TForm* f = Application ? Application->ActiveForm() : nullptr;
    if (wxWindow* w = FrameOf(f)) return w;
    if (Application && Application->MainForm())
      if (wxWindow* w = FrameOf(Application->MainForm())) return w;
    for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
      if (n->GetData()->IsShown()) return n->GetData();
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  }

 private:
  wxMemoryDC& MeasureDC() {
    if (!measure_) {
      measureBitmap_ = wxBitmap(8, 8);
      measure_.reset(new wxMemoryDC(measureBitmap_));
    }
    return *measure_;
  }

  std::vector<LoopFrame*> frames_;
  wxTimer timer_;
  std::int64_t timerDue_ = 0;
  std::set<int> released_;
  // The hint dies with its parent form; the reference notices.
  wxWeakRef<wxPopupWindow> hint_;
  wxBitmap measureBitmap_;
  std::unique_ptr<wxMemoryDC> measure_;
};

WxBackend* g_backend = nullptr;

// Hints: the control under the mouse, and the timer that shows its hint.
struct HintTracker {
  TControl* control = nullptr;
  std::weak_ptr<int> alive;
  wxPoint screen;
  wxTimer timer;
  bool shown = false;
};
HintTracker* g_hints = nullptr;

}  // namespace

void Poke() {
  if (wxTheApp) wxWakeUpIdle();
}

void MouseOver(TControl* control, const wxPoint& screen) {
  if (!g_hints || !Application) return;
  if (control == g_hints->control && !g_hints->alive.expired()) {
    g_hints->screen = screen;
    return;
  }
  if (g_hints->shown) Application->CancelHint();
  g_hints->shown = false;
  g_hints->control = control;
  g_hints->alive = control ? control->Liveness() : std::weak_ptr<int>();
  g_hints->screen = screen;
  g_hints->timer.Stop();
  if (control) g_hints->timer.StartOnce(600);
}

void MouseLeft(TControl* control) {
  if (!g_hints || g_hints->control != control) return;
  MouseOver(nullptr, wxPoint());
}

}  // namespace wxn

bool UseNativeBackend(std::string* error) {
  using namespace wxn;
  if (g_backend) return true;
  if (!std::getenv("GDK_BACKEND")) setenv("GDK_BACKEND", "x11", 1);
  // The pages are plain documents: WebKit's sharing of GPU buffers between its processes
  // buys them nothing, and setting it up (a GL display in this process) holds the first window
  // back by about 0.2 s. It is left on when the user's environment asks for it.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  const char* display = std::getenv("DISPLAY");
  std::string backendName = std::getenv("GDK_BACKEND");
  if ((backendName == "x11" || backendName.empty()) && (!display || !*display)) {
    if (error) *error = "No display: DISPLAY is not set, so no window can be shown (run under X11 or xvfb-run).";
    return false;
  }
  // The toolkit's own start-up opens the display and says when it cannot: a connection of
  // our own opened and closed before it would let a server whose only client it was reset
  // under the toolkit's.
  static char arg0[] = "scrivalon";
  static char* argv[] = {arg0, nullptr};
  int argc = 1;
  wxApp::SetInstance(new ScrivApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    if (error)
      *error = std::string("The window toolkit could not be started on the display \"") +
               (display ? display : "") + "\" (is the X server running, and may this user reach it?).";
    return false;
  }
  wxTheApp->SetExitOnFrameDelete(false);
  // A failed toolkit check is written to standard error, never shown as a dialog.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(stderr, "wx check failed at %s:%d in %s: %s %s\n",
                 static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
  });
  wxLog::SetLogLevel(wxLOG_Warning);
  wxInitAllImageHandlers();
#ifdef SCRIV_WX_WEB_EXTENSIONS_DIR
  // wx looks for its WebKit extension beside its build; the installed one is here. (wx's own
  // handler, when it finds one of its folders, sets the same extension.)
  g_signal_connect(webkit_web_context_get_default(), "initialize-web-extensions",
                   G_CALLBACK(+[](WebKitWebContext* context, gpointer) {
                     if (g_file_test(SCRIV_WX_WEB_EXTENSIONS_DIR, G_FILE_TEST_IS_DIR))
                       webkit_web_context_set_web_extensions_directory(context,
                                                                       SCRIV_WX_WEB_EXTENSIONS_DIR);
                   }),
                   nullptr);
#endif
  g_hints = new HintTracker;
  g_hints->timer.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
    if (!g_hints || g_hints->alive.expired() || !g_hints->control || !Application) return;
    TControl* c = g_hints->control;
    wxPoint s = g_hints->screen;
    DispatchUser([c, s] {
      if (g_hints && g_hints->control == c && !g_hints->alive.expired())
        g_hints->shown = Application->ActivateHint(c, TPoint(s.x, s.y));
    });
  });
  auto backend = std::make_unique<WxBackend>();
  g_backend = backend.get();
  UseBackend(std::move(backend));
  InstallNativeDialogs();
  InstallNativeClipboard();
  return true;
}

bool NativeBackendActive() { return wxn::g_backend != nullptr; }

void ShutdownNativeBackend() {
  using namespace wxn;
  if (!g_backend) return;
  delete g_hints;
  g_hints = nullptr;
  std::unique_ptr<Backend> b = ReleaseBackend();
  g_backend = nullptr;
  b.reset();
  wxEntryCleanup();
}

namespace native {

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs) {
  if (!wxn::g_backend) return cond();
  std::int64_t end = MonotonicMs() + timeoutMs;
  wxTimer beat;
  beat.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxWakeUpIdle(); });
  beat.Start(10);
  std::function<bool()> done = [&] { return cond() || MonotonicMs() >= end; };
  wxn::g_backend->RunLoop(done);
  beat.Stop();
  return cond();
}

void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

std::string MenuItemText(TMenuItem& item) { return wxn::NativeMenuItemText(item); }

unsigned long XWindowOf(TForm& form) {
  wxWindow* frame = wxn::FrameOf(&form);
  return frame && frame->IsShown() ? wxn::XWindowOfWidget(frame->GetHandle()) : 0;
}

TPoint NativeSize(TControl& control) {
  wxWindow* w = nullptr;
  if (auto* peer = dynamic_cast<wxn::ControlPeer*>(control.Peer()))
    w = peer->Window();
  else
    w = wxn::WebPeerWindow(control.Peer());
  GtkWidget* widget = w ? static_cast<GtkWidget*>(w->GetHandle()) : nullptr;
  if (!widget) return TPoint();
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  return TPoint(a.width, a.height);
}

bool SaveFormScreenshot(TForm& form, const std::string& pngPath) {
  wxWindow* frame = wxn::FrameOf(&form);
  if (!frame || !frame->IsShown()) return false;
  frame->Update();
  gdk_display_sync(gdk_display_get_default());
  wxRect r = frame->GetScreenRect();
  // What the X server shows there now (other windows included, as a user sees it).
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height);
  if (!shot) return false;
  GError* error = nullptr;
  bool ok = gdk_pixbuf_save(shot, pngPath.c_str(), "png", &error, nullptr);
  if (error) g_error_free(error);
  g_object_unref(shot);
  return ok;
}

void ClickAt(int screenX, int screenY) {
  wxUIActionSimulator sim;
  sim.MouseMove(screenX, screenY);
  PumpFor(50);
  sim.MouseClick(wxMOUSE_BTN_LEFT);
}

void DragFrom(int screenX, int screenY, int dx, int dy) {
  wxUIActionSimulator sim;
  sim.MouseMove(screenX, screenY);
  PumpFor(50);
  sim.MouseDown(wxMOUSE_BTN_LEFT);
  PumpFor(100);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    sim.MouseMove(screenX + dx * i / steps, screenY + dy * i / steps);
    PumpFor(40);
  }
  PumpFor(100);
  sim.MouseUp(wxMOUSE_BTN_LEFT);
  PumpFor(100);
}

void TypeText(const std::string& text) {
  wxUIActionSimulator sim;
  sim.Text(text.c_str());
}

}  // namespace native
}  // namespace platform
