// The browser and editor peers: wxWebView (WebKitGTK). The browser shows only what the model
// lets through OnBeforeNavigate2 (every other navigation is vetoed and handed to the model);
// the editor is a web view in design mode whose document, dirty flag and events come from
// scripts. Printing, preview, page set-up, save-as and find for both.
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

#include "platform/os/Clock.h"
#include "platform/ui/EventLoop.h"
#include "platform/web/CppWebBrowser.h"
#include "platform/web/DHTMLEdit.h"
#include "platform/wx/NativeBackend.h"
#include "platform/wx/WxPeers.h"
#include "platform/wx/WxUtil.h"

namespace platform {
namespace wxn {

namespace {

// One page set-up and print settings for every print of the program.
GtkPageSetup* PageSetup() {
  static GtkPageSetup* setup = gtk_page_setup_new();
  return setup;
}
GtkPrintSettings* PrintSettings() {
  static GtkPrintSettings* settings = gtk_print_settings_new();
  return settings;
}

GtkWindow* GtkTop(wxWindow* w) {
  wxWindow* top = w ? wxGetTopLevelParent(w) : nullptr;
  return top ? GTK_WINDOW(top->GetHandle()) : nullptr;
}

WebKitWebView* WebKitOf(wxWebView* view) {
  void* native = view ? view->GetNativeBackend() : nullptr;
  return native ? WEBKIT_WEB_VIEW(native) : nullptr;
}

// Runs a script in the page without waiting for its result: nothing is left to receive a
// result that arrives after the view has gone (wx's own asynchronous run would be).
void RunScriptQuietly(wxWebView* view, const std::string& js) {
  if (WebKitWebView* wk = WebKitOf(view))
    webkit_web_view_evaluate_javascript(wk, js.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Hands every message a page script posts to window.webkit.messageHandlers.<name> to
// receive, as text. The handler is registered with the view's content manager straight away:
// unlike wx's own registration, which also runs a script in the page and waits for the page
// process to answer, this does not hold up the window that is being built.
void ListenToScripts(wxWebView* view, const char* name, std::function<void(const std::string&)> receive) {
  WebKitWebView* wk = WebKitOf(view);
  if (!wk) return;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(wk);
  using Receiver = std::function<void(const std::string&)>;
  g_signal_connect_data(
      manager, (std::string("script-message-received::") + name).c_str(),
      G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        char* text = value ? jsc_value_to_string(value) : nullptr;
        if (!text) return;
        std::string message(text);
        g_free(text);
        (*static_cast<Receiver*>(data))(message);
      }),
      new Receiver(std::move(receive)),
      +[](gpointer data, GClosure*) { delete static_cast<Receiver*>(data); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(manager, name);
}

std::string JsQuote(const wxString& text) {
  std::string out = "'";
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    std::uint32_t c = (*it).GetValue();
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '<': out += "\\x3C"; break;
      default:
        if (c < 0x20 || c == 0x2028 || c == 0x2029) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          out += buf;
        } else {
          out += FromWx(wxString(wxUniChar(c)));
        }
    }
  }
  out += "'";
  return out;
}

std::string& LastPreview() {
  static std::string path;
  return path;
}

// A window that shows the print preview (a PDF) in a web view.
void ShowPdfPreview(wxWindow* owner, const std::string& pdfPath) {
  wxFrame* frame = new wxFrame(wxGetTopLevelParent(owner), wxID_ANY, "Print preview",
                               wxDefaultPosition, wxSize(800, 900));
  wxWebView* view = wxWebView::New(frame, wxID_ANY, PathToUrl(pdfPath));
  (void)view;
  // The PDF goes with the window (also when its owner closes it).
  frame->Bind(wxEVT_DESTROY, [frame, pdfPath](wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetEventObject() == frame) std::remove(pdfPath.c_str());
  });
  LastPreview() = pdfPath;
  frame->Show();
}

void PrintDialog(wxWebView* view) {
  WebKitWebView* wk = WebKitOf(view);
  if (!wk) return;
  WebKitPrintOperation* op = webkit_print_operation_new(wk);
  webkit_print_operation_set_page_setup(op, PageSetup());
  webkit_print_operation_set_print_settings(op, PrintSettings());
  WebKitPrintOperationResponse r = webkit_print_operation_run_dialog(op, GtkTop(view));
  if (r == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    GtkPrintSettings* s = webkit_print_operation_get_print_settings(op);
    if (s) gtk_print_settings_foreach(s, [](const gchar* key, const gchar* value, gpointer) {
      gtk_print_settings_set(PrintSettings(), key, value);
    }, nullptr);
  }
  g_object_unref(op);
}

struct PreviewJob {
  wxWeakRef<wxWindow> owner;
  std::string path;
};

void PrintPreview(wxWebView* view) {
  WebKitWebView* wk = WebKitOf(view);
  if (!wk) return;
  char tmpl[] = "/tmp/scrivalon-preview-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return;
  close(fd);
  std::string path = std::string(tmpl) + ".pdf";
  std::rename(tmpl, path.c_str());
  GtkPrintSettings* settings = gtk_print_settings_copy(PrintSettings());
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  std::string uri = "file://" + path;
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
  WebKitPrintOperation* op = webkit_print_operation_new(wk);
  webkit_print_operation_set_page_setup(op, PageSetup());
  webkit_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);
  PreviewJob* job = new PreviewJob{view, path};
  g_signal_connect(op, "finished", G_CALLBACK(+[](WebKitPrintOperation* o, gpointer data) {
    PreviewJob* j = static_cast<PreviewJob*>(data);
    if (j->owner) ShowPdfPreview(j->owner.get(), j->path);
    delete j;
    g_object_unref(o);
  }), job);
  g_signal_connect(op, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer data) {
    PreviewJob* j = static_cast<PreviewJob*>(data);
    std::remove(j->path.c_str());
    // "finished" follows and frees the job.
    j->owner = nullptr;
  }), job);
  webkit_print_operation_print(op);
}

void PageSetupDialog(wxWebView* view) {
  GtkPageSetup* chosen = gtk_print_run_page_setup_dialog(GtkTop(view), PageSetup(), PrintSettings());
  if (chosen && chosen != PageSetup()) {
    GtkPageSetup* current = PageSetup();
    gtk_page_setup_set_paper_size(current, gtk_page_setup_get_paper_size(chosen));
    gtk_page_setup_set_orientation(current, gtk_page_setup_get_orientation(chosen));
    for (GtkUnit u : {GTK_UNIT_MM}) {
      gtk_page_setup_set_top_margin(current, gtk_page_setup_get_top_margin(chosen, u), u);
      gtk_page_setup_set_bottom_margin(current, gtk_page_setup_get_bottom_margin(chosen, u), u);
      gtk_page_setup_set_left_margin(current, gtk_page_setup_get_left_margin(chosen, u), u);
      gtk_page_setup_set_right_margin(current, gtk_page_setup_get_right_margin(chosen, u), u);
    }
    g_object_unref(chosen);
  }
}

// The find bar over a web view.
class FindBar : public wxPanel {
 public:
  FindBar(wxWindow* parent, wxWebView* view) : wxPanel(parent, wxID_ANY), view_(view) {
    SetBackgroundColour(wxColour(240, 240, 240));
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    text_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(180, -1), wxTE_PROCESS_ENTER);
    wxButton* next = new wxButton(this, wxID_ANY, "Find next", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    wxButton* close = new wxButton(this, wxID_ANY, "x", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    row->Add(text_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    row->Add(next, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    row->Add(close, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    SetSizerAndFit(row);
    text_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { FindNext(); });
    next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FindNext(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    text_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_ESCAPE)
        Close();
      else
        e.Skip();
    });
  }
  void Open() {
    wxRect r = view_ ? view_->GetRect() : wxRect();
    wxSize sz = GetBestSize();
    SetSize(r.x + std::max(0, r.width - sz.x - 16), r.y + 2, sz.x, sz.y);
    Show();
    Raise();
    text_->SetFocus();
    text_->SelectAll();
  }
  void Close() {
    if (view_) view_->Find(wxEmptyString);
    Hide();
    if (view_) view_->SetFocus();
  }

 private:
  void FindNext() {
    if (!view_ || text_->GetValue().empty()) return;
    view_->Find(text_->GetValue(), wxWEBVIEW_FIND_WRAP | wxWEBVIEW_FIND_HIGHLIGHT_RESULT);
  }
  wxWeakRef<wxWebView> view_;
  wxTextCtrl* text_;
};

int VirtualKeyFromGdk(guint keyval) {
  guint upper = gdk_keyval_to_upper(keyval);
  if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) return static_cast<int>('A' + (upper - GDK_KEY_A));
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>('0' + (keyval - GDK_KEY_0));
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return static_cast<int>(VK_F1 + (keyval - GDK_KEY_F1));
  switch (keyval) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space: return VK_SPACE;
    case GDK_KEY_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: return VK_NEXT;
    case GDK_KEY_End: return VK_END;
    case GDK_KEY_Home: return VK_HOME;
    case GDK_KEY_Left: return VK_LEFT;
    case GDK_KEY_Up: return VK_UP;
    case GDK_KEY_Right: return VK_RIGHT;
    case GDK_KEY_Down: return VK_DOWN;
    case GDK_KEY_Insert: return VK_INSERT;
    case GDK_KEY_Delete: return VK_DELETE;
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L: case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: return VK_MENU;
    default: return 0;
  }
}

TShiftState ShiftFromGdk(guint state) {
  TShiftState s = 0;
  if (state & GDK_SHIFT_MASK) s |= ssShift;
  if (state & GDK_CONTROL_MASK) s |= ssCtrl;
  if (state & GDK_MOD1_MASK) s |= ssAlt;
  return s;
}

// The generic window part of the web peers (bounds, visibility). Keys are taken from the
// WebKit widget before WebKit handles them: the control's key filter may drop them.
class WebWindow : public ControlPeer {
 public:
  // own: the view's own handling of a key the control's filter let through (the shortcuts a
  // Windows browser has and WebKit has not); true when it took the key.
  using OwnKeys = std::function<bool(int vk, TShiftState shift)>;
  WebWindow(TWinControl& c, wxWebView* view, OwnKeys own = nullptr) : ControlPeer(c) {
    Attach(view, false, false);
    // The web view itself (inside the scrolled window wx hands out as its handle).
    GtkWidget* widget = GTK_WIDGET(WebKitOf(view));
    if (!widget) return;
    KeyLink* link = new KeyLink{&c, keysAlive_, std::move(own)};
    g_signal_connect_data(widget, "key-press-event", G_CALLBACK(&WebWindow::OnKeyPress), link,
                          [](gpointer data, GClosure*) { delete static_cast<KeyLink*>(data); },
                          GConnectFlags(0));
    g_signal_connect(widget, "key-release-event", G_CALLBACK(&WebWindow::OnKeyRelease), link);
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(&WebWindow::OnFocusIn), link);
  }
  ~WebWindow() override { keysAlive_.reset(); }
  wxWebView* View() const { return static_cast<wxWebView*>(Window()); }

  void Changed(Prop what) override {
    if (what == Prop::Focus) {
      // The keys go to the page itself (wx would focus the window around it).
      if (WebKitWebView* wk = WebKitOf(View())) gtk_widget_grab_focus(GTK_WIDGET(wk));
      return;
    }
    ControlPeer::Changed(what);
    if (what == Prop::Visible && Control().Visible()) AllocateNow();
  }

 private:
  struct KeyLink {
    TWinControl* control;
    std::weak_ptr<int> alive;
    OwnKeys own;
  };
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* e, gpointer data) {
    KeyLink* link = static_cast<KeyLink*>(data);

    if (link->alive.expired()) return FALSE;
    int vk = VirtualKeyFromGdk(e->keyval);
    if (vk == 0) return FALSE;
    TShiftState shift = ShiftFromGdk(e->state);
    bool pass = link->control->UserKeyDown(static_cast<unsigned short>(vk), shift);
    Poke();
    if (!pass) return TRUE;
    if (link->own && !link->alive.expired() && link->own(vk, shift)) return TRUE;
    return FALSE;
  }
  static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* e, gpointer data) {
    KeyLink* link = static_cast<KeyLink*>(data);
    if (link->alive.expired()) return FALSE;
    int vk = VirtualKeyFromGdk(e->keyval);
    if (vk) link->control->UserKeyUp(static_cast<unsigned short>(vk), ShiftFromGdk(e->state));
    Poke();
    return FALSE;
  }
  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    KeyLink* link = static_cast<KeyLink*>(data);
    if (!link->alive.expired()) link->control->UserFocused();
    Poke();
    return FALSE;
  }
  // Showing the view queues no size allocation of its own: on a busy machine the toolkit's
  // layout may leave it at its first 1 x 1 (a blank page that takes no click or key) until
  // the next resize. It is given the model's bounds at once.
  void AllocateNow() {
    wxWindow* w = Window();
    GtkWidget* widget = w ? static_cast<GtkWidget*>(w->GetHandle()) : nullptr;
    if (!widget || !gtk_widget_get_visible(widget)) return;
    GtkRequisition minimum, natural;
    gtk_widget_get_preferred_size(widget, &minimum, &natural);
    GtkAllocation a = {Control().Left(), Control().Top(), std::max(1, Control().Width()),
                       std::max(1, Control().Height())};
    gtk_widget_size_allocate(widget, &a);
  }

  std::shared_ptr<int> keysAlive_ = std::make_shared<int>(0);
};

wxWebView* MakeView(TWinControl& c) {
  TWinControl* parent = c.Parent();
  ControlPeer* pp = parent ? dynamic_cast<ControlPeer*>(parent->Peer()) : nullptr;
  wxWindow* host = pp ? pp->ChildHost() : nullptr;
  if (!host) return nullptr;
  wxWebView* view = wxWebView::New(host, wxID_ANY, "about:blank", wxPoint(c.Left(), c.Top()),
                                   wxSize(std::max(1, c.Width()), std::max(1, c.Height())));
  // Pages that do not name their encoding are UTF-8 (the program's narrow text). A page runs
  // none of its own scripts (script elements, event attributes, javascript: links): a note
  // pasted from the web or brought in with a book is shown and edited, never run. The views'
  // own scripts (the editor's, and what the peers evaluate) are not page markup and still run.
  if (WebKitWebView* wk = view ? WebKitOf(view) : nullptr) {
    WebKitSettings* settings = webkit_web_view_get_settings(wk);
    webkit_settings_set_default_charset(settings, "utf-8");
    webkit_settings_set_enable_javascript_markup(settings, FALSE);
  }
  return view;
}

// Save as: a file dialog; a page from a file is copied as it is, else its source is written.
void SaveAs(wxWebView* view, const std::string& shownPath) {
  wxString name = shownPath.empty() ? wxString("page.htm") : wxFileName(ToWx(shownPath)).GetFullName();
  wxFileDialog box(wxGetTopLevelParent(view), "Save As", "", name,
                   "HTML files (*.htm;*.html)|*.htm;*.html|All files|*",
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (box.ShowModal() != wxID_OK) return;
  std::string target = FromWx(box.GetPath());
  if (!shownPath.empty() && shownPath[0] == '/' && wxFileExists(ToWx(shownPath))) {
    if (!wxCopyFile(ToWx(shownPath), ToWx(target), true))
      wxMessageBox("The page could not be saved as " + ToWx(target), "Save As", wxOK | wxICON_ERROR);
    return;
  }
  std::string html = FromWx(view->GetPageSource());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(html.data(), static_cast<std::streamsize>(html.size())))
    wxMessageBox("The page could not be saved as " + ToWx(target), "Save As", wxOK | wxICON_ERROR);
}

class WebBrowserPeer : public BrowserPeer {
 public:
  // showLocation: the view shows the address the model holds (else the caller loads one).
  WebBrowserPeer(TCppWebBrowser& browser, bool showLocation) : browser_(browser) {
    wxWebView* view = MakeView(browser);
    if (!view) return;
    view->EnableContextMenu(false);
    std::weak_ptr<int> alive = alive_;
    window_ = std::make_unique<WebWindow>(browser, view, [this, alive](int vk, TShiftState shift) {
      // Ctrl+P prints and Ctrl+F finds, as in a Windows browser (from the loop, never inside
      // the key's handling).
      if (alive.expired() || shift != ssCtrl || (vk != 'P' && vk != 'F')) return false;
      int command = vk == 'P' ? OLECMDID_PRINT : OLECMDID_SHOWFIND;
      Post([this, alive, command] {
        if (!alive.expired()) ExecWB(command, OLECMDEXECOPT_DODEFAULT);
      });
      return true;
    });
    view->Bind(wxEVT_WEBVIEW_NAVIGATING, [this, alive](wxWebViewEvent& e) {
      if (alive.expired()) return;
      std::string url = FromWx(e.GetURL());
      // Our own load (WebKit may ask more than once for it) goes through.
      if (url == "about:blank" || (loading_ && TCppWebBrowser::ToProgramUrl(url) ==
                                                   TCppWebBrowser::ToProgramUrl(loadingUrl_))) {
        return;
      }
      if (allowed_ > 0) {
        --allowed_;
        return;
      }
      // A link, a script or a form: the page stays; the model decides (from the loop, never
      // inside this handler).
      e.Veto();
      wxTheApp->CallAfter([this, alive, url] {
        if (alive.expired()) return;
        browser_.UserNavigate(url);
        Poke();
      });
    });
    view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [this, alive](wxWebViewEvent& e) {
      if (alive.expired()) return;
      std::string url = FromWx(e.GetURL());
      wxTheApp->CallAfter([this, alive, url] {
        if (alive.expired()) return;
        browser_.UserNavigate(url);
        Poke();
      });
    });
    auto loaded = [this, alive](wxWebViewEvent& e) {
      e.Skip();
      if (alive.expired()) return;
      // The view's first blank page may finish after our load began.
      if (e.GetURL() == "about:blank" && loadingUrl_ != "about:blank") return;
      loading_ = false;
      loadTimeout_.Stop();
      allowed_ = 0;
      wxTheApp->CallAfter([this, alive] {
        if (!alive.expired()) Flush();
      });
    };
    view->Bind(wxEVT_WEBVIEW_LOADED, loaded);
    view->Bind(wxEVT_WEBVIEW_ERROR, loaded);
    loadTimeout_.Bind(wxEVT_TIMER, [this, alive](wxTimerEvent&) {
      if (alive.expired()) return;
      loading_ = false;
      Flush();
    });
    if (showLocation && !browser.LocationURL().empty()) Load(browser.LocationURL());
  }

  ~WebBrowserPeer() override {
    alive_.reset();
    loadTimeout_.Stop();
    if (findBar_) findBar_->Destroy();
  }

  void Changed(Prop what) override {
    if (window_) window_->Changed(what);
  }

  void NavigationRequested(const std::string&) override { requested_ = true; }
  wxWindow* NativeWindow() const { return View(); }

  void Load(const std::string& url) override {
    requested_ = false;
    wxWebView* view = View();
    if (!view) return;
    shown_ = url;
    loading_ = true;
    allowed_ = 1;
    loadingUrl_ = PathToUrl(url);
    // A load that never reports its end (a part of the page already shown) holds no command
    // back for long.
    loadTimeout_.StartOnce(5000);
    // The tooltip of the page going away (a link's title) does not stay over the next one.
    if (GtkWidget* widget = GTK_WIDGET(WebKitOf(view))) {
      gtk_widget_set_has_tooltip(widget, FALSE);
      gtk_widget_trigger_tooltip_query(widget);
    }
    view->LoadURL(ToWx(loadingUrl_));
  }

  void ExecWB(int command, int option) override {
    (void)option;
    if (!View()) return;
    queue_.push_back(command);
    if (requested_) {
      // The program's navigation is still in the loop: behind it, the page it asked for is
      // loading (or it was cancelled).
      std::weak_ptr<int> alive = alive_;
      Post([this, alive] {
        if (alive.expired()) return;
        requested_ = false;
        Flush();
      });
      return;
    }
    Flush();
  }

 private:
  wxWebView* View() const { return window_ ? window_->View() : nullptr; }

  // Commands wait for a navigation the program asked for and for the page being loaded: the
  // print of a page just navigated to prints that page.
  void Flush() {
    if (queue_.empty() || loading_ || requested_) return;
    std::deque<int> commands;
    commands.swap(queue_);
    for (int command : commands) Run(command);
  }

  void Run(int command) {
    wxWebView* view = View();
    if (!view) return;
    switch (command) {
      case OLECMDID_SAVEAS: SaveAs(view, browser_.LocationURL()); break;
      case OLECMDID_PRINT: PrintDialog(view); break;
      case OLECMDID_PRINTPREVIEW: PrintPreview(view); break;
      case OLECMDID_PAGESETUP: PageSetupDialog(view); break;
      case OLECMDID_COPY: view->Copy(); break;
      case OLECMDID_SELECTALL: view->SelectAll(); break;
      case OLECMDID_SHOWFIND:
        if (!findBar_) findBar_ = new FindBar(view->GetParent(), view);
        findBar_->Open();
        break;
      default: break;
    }
  }

  TCppWebBrowser& browser_;
  std::unique_ptr<WebWindow> window_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  int allowed_ = 0;
  bool loading_ = false;
  bool requested_ = false;
  std::string shown_;
  std::string loadingUrl_;
  wxTimer loadTimeout_;
  std::deque<int> queue_;
  wxWeakRef<FindBar> findBar_;
};

// The editor's scripts, run when a document's page has been read (its pictures may still be
// loading): design mode, then the document's input, keys and mouse buttons posted to the peer,
// each message followed by a line with the address of the document it comes from, and "ready".
std::string EditorScript(bool designMode) {
  std::string s =
      "(function(){"
      "if (window.__scrivEditor) return; window.__scrivEditor = true;"
      "function post(m){ try { window.webkit.messageHandlers.scriv.postMessage(m + '\\n' + document.URL); }"
      " catch (e) {} }";
  s += designMode ? "document.designMode = 'on';" : "document.designMode = 'off';";
  s +=
      "document.addEventListener('input', function(){ post('input'); }, true);"
      "document.addEventListener('keydown', function(e){ post('keydown:' + e.keyCode); }, true);"
      "document.addEventListener('keyup', function(e){ post('keyup:' + e.keyCode); }, true);"
      "document.addEventListener('mousedown', function(e){ post('mousedown:' + e.button); }, true);"
      "document.addEventListener('mouseup', function(e){ post('mouseup:' + e.button); }, true);"
      "document.addEventListener('contextmenu', function(e){ e.preventDefault(); }, true);"
      "post('ready');"
      "})();";
  return s;
}

int ExecFontSize(int points) {
  // The seven HTML font sizes.
  if (points <= 8) return 1;
  if (points <= 10) return 2;
  if (points <= 12) return 3;
  if (points <= 14) return 4;
  if (points <= 18) return 5;
  if (points <= 24) return 6;
  return 7;
}

class HtmlEditorPeer : public EditorPeer {
 public:
  // html: the document the model holds.
  HtmlEditorPeer(TDHTMLEdit& edit, const std::u16string& html) : edit_(edit) {
    wxWebView* view = MakeView(edit);
    if (!view) return;
    view->EnableContextMenu(false);
    std::weak_ptr<int> keysAlive = alive_;
    window_ = std::make_unique<WebWindow>(edit, view, [this, keysAlive](int vk, TShiftState shift) {
      // Ctrl+U underlines, as in a Windows editor (WebKit binds only Ctrl+B and Ctrl+I).
      if (keysAlive.expired() || shift != ssCtrl || vk != 'U') return false;
      Exec("underline");
      return true;
    });
    view->AddUserScript(ToWx(EditorScript(!edit.BrowseMode())), wxWEBVIEW_INJECT_AT_DOCUMENT_END);
    std::weak_ptr<int> alive = alive_;
    view->Bind(wxEVT_WEBVIEW_NAVIGATING, [this, alive](wxWebViewEvent& e) {
      if (alive.expired()) return;
      std::string url = FromWx(e.GetURL());
      if (url == "about:blank" || url == loadingBase_) return;
      e.Veto();  // the editor edits one document; links do not lead away
    });
    view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent&) {});
    auto loaded = [this, alive](wxWebViewEvent& e) {
      e.Skip();
      if (alive.expired()) return;
      // Only the document asked for last counts (the view's first blank page, or a document
      // replaced while loading, may finish later). Its page was read before it finished, and
      // what the user typed meanwhile stays a change.
      if (FromWx(e.GetURL()) != loadingBase_) return;
      ready_ = true;
    };
    view->Bind(wxEVT_WEBVIEW_LOADED, loaded);
    view->Bind(wxEVT_WEBVIEW_ERROR, loaded);
    ListenToScripts(view, "scriv", [this, alive](const std::string& message) {
      if (alive.expired()) return;
      const size_t cut = message.find('\n');
      const std::string m = message.substr(0, cut);
      // A message of a document the editor no longer holds is old news.
      if (cut == std::string::npos || message.compare(cut + 1, std::string::npos, loadingBase_) != 0) return;
      if (m == "ready") {
        ready_ = true;
      } else if (m == "input") {
        // Every edit marks the document changed, also while its pictures are loading.
        dirty_ = true;
        edit_.UserInput();
      } else if (m.compare(0, 8, "keydown:") == 0) {
        edit_.UserEditorKeyDown();
      } else if (m.compare(0, 6, "keyup:") == 0) {
        edit_.UserEditorKeyUp();
      } else if (m.compare(0, 10, "mousedown:") == 0) {
        edit_.UserEditorMouseDown();
      } else if (m.compare(0, 8, "mouseup:") == 0) {
        edit_.UserEditorMouseUp();
      }
      Poke();
    });
    SetDocumentHTML(html);
  }

  ~HtmlEditorPeer() override {
    alive_.reset();
    if (findBar_) findBar_->Destroy();
  }

  void Changed(Prop what) override {
    if (what == Prop::ReadOnly) {
      ApplyMode();
      return;
    }
    if (window_) window_->Changed(what);
  }

  bool GetDocumentHTML(std::u16string& html) override {
    wxWebView* view = View();
    if (!view || inScript_) return false;
    WaitLoaded();
    inScript_ = true;
    ScriptWait wait;
    wxString result;
    bool ok = view->RunScript("document.documentElement.outerHTML", &result);
    inScript_ = false;
    if (!ok) return false;
    html = ToU16(result);
    return true;
  }

  void SetDocumentHTML(const std::u16string& html) override {
    wxWebView* view = View();
    if (!view) return;
    ready_ = false;
    dirty_ = false;
    // Absolute picture paths ("/.../temp/a.jpg") resolve against the file system root; the
    // query tells this document from earlier ones.
    loadingBase_ = "file:///?document=" + std::to_string(++loads_);
    view->SetPage(FromU16(html), ToWx(loadingBase_));
  }

  bool IsDirty() override { return dirty_; }
  wxWindow* NativeWindow() const { return View(); }
  void ClearDirty() override { dirty_ = false; }

  static constexpr const char16_t* kNewDocument = u"<html><head></head><body></body></html>";
  void NewDocument() override { SetDocumentHTML(kNewDocument); }

  void ExecCommand(int command, int option) override {
    (void)option;
    wxWebView* view = View();
    if (!view) return;
    WaitLoaded();
    switch (command) {
      case DECMD_BOLD: Exec("bold"); break;
      case DECMD_ITALIC: Exec("italic"); break;
      case DECMD_UNDERLINE: Exec("underline"); break;
      case DECMD_JUSTIFYLEFT: Exec("justifyLeft"); break;
      case DECMD_JUSTIFYCENTER: Exec("justifyCenter"); break;
      case DECMD_JUSTIFYRIGHT: Exec("justifyRight"); break;
      case DECMD_ORDERLIST: Exec("insertOrderedList"); break;
      case DECMD_UNORDERLIST: Exec("insertUnorderedList"); break;
      case 5018: Exec("indent"); break;   // DECMD_INDENT
      case 5031: Exec("outdent"); break;  // DECMD_OUTDENT
      case DECMD_CUT: view->Cut(); break;
      case DECMD_COPY: view->Copy(); break;
      case DECMD_PASTE: view->Paste(); break;
      case DECMD_UNDO: view->Undo(); break;
      case DECMD_REDO: view->Redo(); break;
      case DECMD_SELECTALL: view->SelectAll(); break;
      case DECMD_FINDTEXT:
        if (!findBar_) findBar_ = new FindBar(view->GetParent(), view);
        findBar_->Open();
        break;
      case DECMD_FONT: FontDialog(); break;
      case DECMD_HYPERLINK: LinkDialog(); break;
      case DECMD_IMAGE: ImageDialog(); break;
      default: break;
    }
  }

 private:
  wxWebView* View() const { return window_ ? window_->View() : nullptr; }

  void Exec(const std::string& name, const wxString& value = wxString(), bool withValue = false) {
    wxWebView* view = View();
    std::string js = "document.execCommand('" + name + "', false, " +
                     (withValue ? JsQuote(value) : std::string("null")) + ");";
    RunScriptQuietly(view, js);
  }

  // Waits (running the toolkit's events) until the page of a document being set has been read
  // (not for its pictures: a picture from a slow network may take long).
  void WaitLoaded() {
    std::int64_t end = MonotonicMs() + 10000;
    if (ready_) return;
    ScriptWait wait;
    // Outside a loop (a caller that waits right after start-up) wx delivers nothing: lend one.
    std::unique_ptr<wxGUIEventLoop> lent;
    std::unique_ptr<wxEventLoopActivator> activate;
    if (!wxEventLoopBase::GetActive()) {
      lent.reset(new wxGUIEventLoop);
      activate.reset(new wxEventLoopActivator(lent.get()));
    }
    // The loop sleeps until an event comes; a tick looks at the time now and then.
    guint tick = g_timeout_add(100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!ready_ && MonotonicMs() < end) {
      g_main_context_iteration(nullptr, TRUE);
      if (wxTheApp) wxTheApp->ProcessPendingEvents();
    }
    g_source_remove(tick);
  }

  void ApplyMode() {
    wxWebView* view = View();
    if (!view) return;
    bool design = !edit_.BrowseMode();
    view->RemoveAllUserScripts();
    view->AddUserScript(ToWx(EditorScript(design)), wxWEBVIEW_INJECT_AT_DOCUMENT_END);
    RunScriptQuietly(view, design ? "document.designMode = 'on';" : "document.designMode = 'off';");
  }

  void FontDialog() {
    wxFontData data;
    data.EnableEffects(true);
    data.SetInitialFont(wxFont(wxFontInfo(12).FaceName("DejaVu Serif")));
    wxFontDialog box(wxGetTopLevelParent(View()), data);
    box.SetTitle("Font");
    if (box.ShowModal() != wxID_OK) return;
    wxFont font = box.GetFontData().GetChosenFont();
    wxColour colour = box.GetFontData().GetColour();
    Exec("styleWithCSS", "false", true);
    Exec("fontName", font.GetFaceName(), true);
    Exec("fontSize", wxString::Format("%d", ExecFontSize(font.GetPointSize())), true);
    if (colour.IsOk()) Exec("foreColor", colour.GetAsString(wxC2S_HTML_SYNTAX), true);
  }

  void LinkDialog() {
    wxTextEntryDialog box(wxGetTopLevelParent(View()), "Address:", "Hyperlink", "http://");
    if (box.ShowModal() != wxID_OK) return;
    wxString url = box.GetValue().Strip(wxString::both);
    if (url.empty()) return;
    Exec("createLink", url, true);
  }

  void ImageDialog() {
    wxFileDialog box(wxGetTopLevelParent(View()), "Picture", "", "",
                     "Pictures (*.jpg;*.jpeg;*.png;*.gif;*.bmp)|*.jpg;*.jpeg;*.png;*.gif;*.bmp;"
                     "*.JPG;*.JPEG;*.PNG;*.GIF;*.BMP|All files|*",
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (box.ShowModal() != wxID_OK) return;
    Exec("insertImage", box.GetPath(), true);
  }

  TDHTMLEdit& edit_;
  std::unique_ptr<WebWindow> window_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool dirty_ = false;
  bool ready_ = false;  // the page of the document set last has been read
  bool inScript_ = false;
  int loads_ = 0;
  std::string loadingBase_;
  wxWeakRef<FindBar> findBar_;
};

// Making a web view takes tens of milliseconds, and the first one also sets up WebKit's
// drawing in this process (about 0.2 s): a window that shows its views only later is not
// held back by them. Each view is made when the program first needs it, or in an idle moment
// once the window it stands in has been drawn for the first time, whichever comes first.
struct PendingView {
  std::weak_ptr<int> alive;
  std::function<void()> make;
  gulong handler = 0;
};

gboolean MakeWhenIdle(gpointer data) {
  PendingView* p = static_cast<PendingView*>(data);
  if (!p->alive.expired()) p->make();
  return G_SOURCE_REMOVE;
}

gboolean FirstDrawn(GtkWidget* widget, cairo_t*, gpointer data) {
  PendingView* p = static_cast<PendingView*>(data);
  PendingView* later = new PendingView{p->alive, p->make, 0};
  g_signal_handler_disconnect(widget, p->handler);  // frees p
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &MakeWhenIdle, later,
                  [](gpointer d) { delete static_cast<PendingView*>(d); });
  return FALSE;
}

void MakeOnceDrawn(TControl& control, std::weak_ptr<int> alive, std::function<void()> make) {
  FormPeer* form = PeerOfForm(control.ParentForm());
  wxFrame* frame = form ? form->Frame() : nullptr;
  GtkWidget* top = frame ? static_cast<GtkWidget*>(frame->GetHandle()) : nullptr;
  if (!top) return;
  PendingView* pending = new PendingView{std::move(alive), std::move(make), 0};
  pending->handler = g_signal_connect_data(
      top, "draw", G_CALLBACK(&FirstDrawn), pending,
      [](gpointer data, GClosure*) { delete static_cast<PendingView*>(data); }, G_CONNECT_AFTER);
}

// The view of Real, made through Make() when MakeOnceDrawn says or when first needed.
template <typename Real, typename Interface>
class LaterPeer : public Interface {
 public:
  ~LaterPeer() override { alive_.reset(); }
  void Changed(Prop what) override {
    if (real_) real_->Changed(what);
  }
  wxWindow* NativeWindow() { return Made().NativeWindow(); }

 protected:
  explicit LaterPeer(TControl& control) { MakeOnceDrawn(control, alive_, [this] { Made(); }); }
  virtual std::unique_ptr<Real> Make() = 0;
  Real& Made() {
    if (!real_) real_ = Make();
    return *real_;
  }
  std::unique_ptr<Real> real_;

 private:
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class LaterBrowserPeer : public LaterPeer<WebBrowserPeer, BrowserPeer> {
 public:
  explicit LaterBrowserPeer(TCppWebBrowser& browser) : LaterPeer(browser), browser_(browser) {}
  void NavigationRequested(const std::string& url) override { Made().NavigationRequested(url); }
  void Load(const std::string& url) override {
    // The view made for this load shows it, not the address the model held before.
    if (!real_) real_ = std::make_unique<WebBrowserPeer>(browser_, false);
    real_->Load(url);
  }
  void ExecWB(int command, int option) override { Made().ExecWB(command, option); }

 private:
  std::unique_ptr<WebBrowserPeer> Make() override { return std::make_unique<WebBrowserPeer>(browser_, true); }
  TCppWebBrowser& browser_;
};

class LaterEditorPeer : public LaterPeer<HtmlEditorPeer, EditorPeer> {
 public:
  explicit LaterEditorPeer(TDHTMLEdit& edit) : LaterPeer(edit), edit_(edit) {}
  // Until the view is made, the document is kept here as it was set, unchanged.
  bool GetDocumentHTML(std::u16string& html) override { return Made().GetDocumentHTML(html); }
  void SetDocumentHTML(const std::u16string& html) override {
    if (real_)
      real_->SetDocumentHTML(html);
    else
      html_ = html;
  }
  bool IsDirty() override { return real_ && real_->IsDirty(); }
  void ClearDirty() override {
    if (real_) real_->ClearDirty();
  }
  void NewDocument() override {
    if (real_)
      real_->NewDocument();
    else
      html_ = HtmlEditorPeer::kNewDocument;
  }
  void ExecCommand(int command, int option) override { Made().ExecCommand(command, option); }

 private:
  std::unique_ptr<HtmlEditorPeer> Make() override { return std::make_unique<HtmlEditorPeer>(edit_, html_); }
  TDHTMLEdit& edit_;
  std::u16string html_;
};

}  // namespace

std::string LastPrintPreviewPdf() { return LastPreview(); }

wxWindow* WebPeerWindow(Peer* peer) {
  if (auto* browser = dynamic_cast<LaterBrowserPeer*>(peer)) return browser->NativeWindow();
  if (auto* editor = dynamic_cast<LaterEditorPeer*>(peer)) return editor->NativeWindow();
  return nullptr;
}

std::unique_ptr<Peer> CreateWebPeer(TComponent& component) {
  switch (component.Kind()) {
    case Kind::WebBrowser:
      return std::make_unique<LaterBrowserPeer>(static_cast<TCppWebBrowser&>(component));
    case Kind::HtmlEditor:
      return std::make_unique<LaterEditorPeer>(static_cast<TDHTMLEdit&>(component));
    default:
      return nullptr;
  }
}

}  // namespace wxn

namespace native {
std::string LastPrintPreviewPdf() { return wxn::LastPrintPreviewPdf(); }
}  // namespace native
}  // namespace platform
