// Message boxes and the exception box as dialogs of our own (icon, text, the buttons the flags
// ask for, optionally kept on top), and the hooks tests use to answer them.
#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/wx/NativeBackend.h"
#include "platform/wx/WxPeers.h"
#include "platform/wx/WxUtil.h"
#include "platform/wx/X11Input.h"

namespace platform {
namespace wxn {

namespace {

class MessageDialog;
MessageDialog* g_shown = nullptr;
std::function<void()> g_shownHook;

// The window a box stands on: its owner form when that shows, else the window the user is in
// (the program's active form), else the main form; null when none of them shows.
wxWindow* OwnerWindow(const void* owner) {
  if (!Application) return nullptr;
  auto shown = [](TForm* f) -> wxWindow* {
    wxWindow* w = FrameOf(f);
    return w && w->IsShown() ? w : nullptr;
  };
  // The owner is a form of the model (or null: the application).
  const TForm* form = static_cast<const TForm*>(owner);
  if (form)
    for (TForm* f : Application->Forms())
      if (f == form)
        if (wxWindow* w = shown(f)) return w;
  if (wxWindow* w = shown(Application->ActiveForm())) return w;
  return shown(Application->MainForm());
}

// A box goes into the topmost band when asked to, or when a form of the program that shows
// stays on top (it would open behind that form otherwise).
bool BoxStaysOnTop(unsigned flags) {
  if (flags & MB_TOPMOST) return true;
  if (!Application) return false;
  for (TForm* f : Application->Forms())
    if (f->Topmost() && f->Visible()) return true;
  return false;
}

// Lines of a box's text longer than this many average characters are wrapped at blanks.
constexpr int kBoxLineChars = 64;

// The text of a box: broken where the text breaks (CR LF, a lone CR or a lone LF), a line
// wrapped at blanks only when it is longer than kBoxLineChars, and every "&" shown as it is
// (not taken as a mnemonic marker). GTK's own wrapping is off, so it never splits a short line
// again at a narrower width of its own.
void SetBoxText(wxStaticText* label, const std::string& text) {
  label->SetLabelText(ToWx(NormalizeLineBreaks(text)));
  label->Wrap(label->GetCharWidth() * kBoxLineChars);
  if (GtkWidget* widget = label->GetHandle())
    if (GTK_IS_LABEL(widget)) gtk_label_set_line_wrap(GTK_LABEL(widget), FALSE);
  label->InvalidateBestSize();
}

class MessageDialog : public wxDialog {
 public:
  MessageDialog(wxWindow* parent, const std::string& text, const std::string& caption, unsigned flags)
      : wxDialog(parent, wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | (BoxStaysOnTop(flags) ? wxSTAY_ON_TOP : 0)),
        flags_(flags),
        text_(text),
        caption_(caption) {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* body = new wxBoxSizer(wxHORIZONTAL);
    wxArtID art;
    switch (flags & MB_ICONMASK) {
      case MB_ICONERROR: art = wxART_ERROR; break;
      case MB_ICONQUESTION: art = wxART_QUESTION; break;
      case MB_ICONEXCLAMATION: art = wxART_WARNING; break;
      case MB_ICONINFORMATION: art = wxART_INFORMATION; break;
      default: break;
    }
    if (!art.empty()) {
      wxBitmap icon = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX, wxSize(32, 32));
      if (icon.IsOk()) body->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL, 12);
    }
    label_ = new wxStaticText(this, wxID_ANY, wxString());
    SetBoxText(label_, text);
    body->Add(label_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 12);
    top->Add(body, 1, wxEXPAND);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    // Stock captions: translated by the toolkit for the desktop's language.
    auto add = [&](int answer, wxWindowID stock) {
      wxButton* b = new wxButton(this, wxID_ANY, wxGetStockLabel(stock));
      b->Bind(wxEVT_BUTTON, [this, answer](wxCommandEvent&) { Answer(answer); });
      buttons->Add(b, 0, wxALL, 6);
      buttons_.push_back({answer, b});
      return b;
    };
    wxButton* first = nullptr;
    switch (flags & MB_TYPEMASK) {
      case MB_OKCANCEL:
        first = add(IDOK, wxID_OK);
        add(IDCANCEL, wxID_CANCEL);
        break;
      case MB_YESNOCANCEL:
        first = add(IDYES, wxID_YES);
        add(IDNO, wxID_NO);
        add(IDCANCEL, wxID_CANCEL);
        break;
      case MB_YESNO:
        first = add(IDYES, wxID_YES);
        add(IDNO, wxID_NO);
        break;
      default:
        first = add(IDOK, wxID_OK);
        break;
    }
    buttons->AddStretchSpacer();
    top->Add(buttons, 0, wxEXPAND | wxBOTTOM, 6);
    SetSizerAndFit(top);
    if (first) {
      first->SetDefault();
      first->SetFocus();
    }
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_ESCAPE)
        Cancel();
      else
        e.Skip();
    });
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& e) {
      e.Skip();
      CallAfter([] {
        if (g_shownHook) g_shownHook();
      });
    });
    CentreOnParent();
  }

  int Run() {
    MessageDialog* previous = g_shown;
    g_shown = this;
    ShowModal();
    g_shown = previous;
    return answer_;
  }

  bool Press(int answer) {
    if (answer == 0) {
      Cancel();
      return true;
    }
    for (auto& b : buttons_)
      if (b.first == answer) {
        wxCommandEvent click(wxEVT_BUTTON, b.second->GetId());
        click.SetEventObject(b.second);
        b.second->GetEventHandler()->ProcessEvent(click);
        return true;
      }
    return false;
  }

  std::string Texts() const { return caption_ + "\n" + text_; }

  // The lines of the text as the label lays them out on screen.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    GtkWidget* widget = label_->GetHandle();
    if (!widget || !GTK_IS_LABEL(widget)) return lines;
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(widget));
    const char* all = pango_layout_get_text(layout);
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
      const PangoLayoutLine* line = static_cast<const PangoLayoutLine*>(l->data);
      lines.emplace_back(all + line->start_index, static_cast<size_t>(line->length));
    }
    return lines;
  }

 private:
  void Answer(int answer) {
    answer_ = answer;
    EndModal(wxID_OK);
  }
  void Cancel() {
    // Esc and the close box give Cancel where offered; a box without it stays.
    int a = CancelAnswer(flags_);
    if (a != 0) Answer(a);
  }

  unsigned flags_;
  std::string text_;
  std::string caption_;
  int answer_ = 0;
  wxStaticText* label_ = nullptr;
  std::vector<std::pair<int, wxButton*>> buttons_;
};

int ShowBox(const MessageBoxRequest& request) {
  MessageDialog box(OwnerWindow(request.Owner), request.Text, request.Caption, request.Flags);
  // The box's own loop runs no model events: posted events and timers wait until the handler
  // that asked has returned.
  int answer = box.Run();
  if (!IsValidAnswer(request.Flags, answer)) answer = FirstButtonAnswer(request.Flags);
  return answer;
}

}  // namespace

void ShowExceptionBox(const std::string& title, const std::string& message) {
  MessageBoxRequest request;
  request.Text = message;
  request.Caption = title;
  request.Flags = MB_OK | MB_ICONERROR;
  ShowBox(request);
}

void InstallNativeDialogs() { SetMessageBoxHandler(ShowBox); }

}  // namespace wxn

namespace native {

void SetDialogShownHook(std::function<void()> hook) { wxn::g_shownHook = std::move(hook); }

std::string ShownDialogText() { return wxn::g_shown ? wxn::g_shown->Texts() : std::string(); }

std::vector<std::string> ShownDialogLines() {
  return wxn::g_shown ? wxn::g_shown->Lines() : std::vector<std::string>();
}

unsigned long ShownDialogXWindow() {
  return wxn::g_shown ? wxn::XWindowOfWidget(wxn::g_shown->GetHandle()) : 0;
}

bool PressDialogButton(int answer) { return wxn::g_shown && wxn::g_shown->Press(answer); }

}  // namespace native
}  // namespace platform
