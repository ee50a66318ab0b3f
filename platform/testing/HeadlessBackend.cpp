// The headless backend and its browser and editor peers.
#include "platform/testing/HeadlessBackend.h"

#include <sstream>

#include "platform/os/MessageBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Menus.h"
#include "platform/web/CppWebBrowser.h"
#include "platform/web/DHTMLEdit.h"

namespace platform::testing {

namespace {

// Turns each browser request into a log entry and loads nothing. The browser's address travels as
// the entry's Source, so a test with several browsers can tell whose request it was.
class HeadlessBrowserPeer : public BrowserPeer {
 public:
  HeadlessBrowserPeer(HeadlessBackend& backend, TCppWebBrowser& browser) : backend_(backend), browser_(browser) {}
  void NavigationRequested(const std::string& url) override { backend_.Record("navigate", url, 0, &browser_); }
  void Load(const std::string& url) override { backend_.Record("load", url, 0, &browser_); }
  void ExecWB(int command, int option) override {
    // The command id goes into Number and the option into Text: ExecWB(6, 2) is logged as Number 6
    // with Text "2". HeadlessEditorPeer::ExecCommand uses the same layout.
    backend_.Record("execwb", std::to_string(option), command, &browser_);
  }

 private:
  HeadlessBackend& backend_;
  TCppWebBrowser& browser_;
};

}  // namespace

HeadlessEditorPeer::HeadlessEditorPeer(HeadlessBackend& backend, TDHTMLEdit& editor)
    : backend_(backend), editor_(editor) {}

bool HeadlessEditorPeer::GetDocumentHTML(std::u16string& html) {
  // On failure html keeps whatever the caller had in it.
  if (fails) return false;
  html = html_;
  return true;
}

void HeadlessEditorPeer::SetDocumentHTML(const std::u16string& html) {
  html_ = html;
  // A document set by the program counts as unedited; only Type and ExecCommand make it dirty.
  dirty_ = false;
}

void HeadlessEditorPeer::NewDocument() {
  html_.clear();
  dirty_ = false;
}

void HeadlessEditorPeer::ExecCommand(int command, int option) {
  backend_.Record("execcommand", std::to_string(option), command, &editor_);
  // The command is not carried out on html_. Every command except these three still counts as an
  // edit, so the dirty flag can be set while the text is unchanged.
  if (command != DECMD_COPY && command != DECMD_SELECTALL && command != DECMD_FINDTEXT) dirty_ = true;
}

void HeadlessEditorPeer::Type(const std::u16string& text) {
  // Typing lands before the last closing tag: with "<body>a</body>" the tag is found at 7, and
  // typing "b" gives "<body>ab</body>". The upper-case spelling is tried only when the lower-case
  // one is absent; with neither, the text goes to the end.
  size_t at = html_.rfind(u"</body>");
  if (at == std::u16string::npos) at = html_.rfind(u"</BODY>");
  if (at == std::u16string::npos)
    html_ += text;
  else
    html_.insert(at, text);
  dirty_ = true;
}

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::Record(const std::string& kind, const std::string& text, int number, const void* source) {
  // The source is kept as a bare address and does not keep the component alive, so use it for
  // comparing and not for reaching the object.
  log_.push_back(LogEntry{kind, text, number, source});
}

std::unique_ptr<Peer> HeadlessBackend::CreatePeer(TComponent& component) {
  switch (component.Kind()) {
    case Kind::WebBrowser:
      // The casts here are unchecked and rely on Kind() matching the component's real class.
      return std::make_unique<HeadlessBrowserPeer>(*this, static_cast<TCppWebBrowser&>(component));
    case Kind::HtmlEditor:
      return std::make_unique<HeadlessEditorPeer>(*this, static_cast<TDHTMLEdit&>(component));
    default:
      return nullptr;
  }
}

void HeadlessBackend::RunLoop(const std::function<bool()>& done) {
  // Headless: deliver what waits; when nothing is left the loop returns (time stands still
  // until the test advances it).
  int guard = 0;
  while (!done()) {
    if (!ProcessPending()) return;
    // A handler that posts a new event each time it runs would keep ProcessPending busy for ever;
    // the cap turns such a hang into a test failure.
    if (++guard > 100000) {
      // Fail may be unset, and calling an empty std::function throws, so each use tests it first.
      if (Fail) Fail("the loop never became idle");
      return;
    }
  }
}

void HeadlessBackend::RunModal(TForm& form, const std::function<bool()>& done) {
  std::string name = form.Name() + " \"" + form.Caption() + "\"";
  Record("modal", name, 0, &form);
  if (modalAnswers_.empty()) {
    if (Fail) Fail("unanswered modal dialog " + name);
    return;
  }
  // The answer leaves the queue before it runs. An action that opens another modal dialog
  // re-enters this method and must find the next answer at the front, and the callable must
  // outlive its queue slot.
  std::function<void(TForm&)> action = std::move(modalAnswers_.front());
  modalAnswers_.pop_front();
  // The answer acts as the user inside the modal loop: its clicks are dispatched at once.
  action(form);
  // Events the action posted are delivered here, since one of them may be what closes the form.
  RunLoop(done);
  // RunLoop also returns when nothing is pending, so its return does not prove that the form
  // closed.
  if (!done() && Fail) Fail("the answer did not close the modal dialog " + name);
}

void HeadlessBackend::ClearKeyboardState() {
  // Only held keys are released; toggled_ keeps its values.
  keys_.clear();
  Record("clearkeys", "");
}

void HeadlessBackend::SendKeys(const std::vector<KeyInput>& keys) {
  std::ostringstream text;
  // The keys are logged but not applied to keys_, so KeyDown does not see them. Key 17 pressed and
  // released gives the text "down 17;up 17;" and Number 2.
  for (const KeyInput& k : keys) {
    sentKeys_.push_back(k);
    text << (k.Up ? "up " : "down ") << k.Key << ';';
  }
  Record("keys", text.str(), static_cast<int>(keys.size()));
}

void HeadlessBackend::BeginSystemMove(TForm& form) { Record("systemmove", form.Name(), 0, &form); }

bool HeadlessBackend::ExecuteColorDialog(TColorDialog& dialog) {
  Record("colordialog", dialog.Name(), 0, &dialog);
  if (colorAnswers_.empty()) {
    if (Fail) Fail("unanswered colour dialog " + dialog.Name());
    return false;
  }
  std::optional<TColor> answer = colorAnswers_.front();
  colorAnswers_.pop_front();
  // A queued nullopt means that the user cancelled, which is a legitimate answer and leaves the
  // dialog's colour alone. An empty queue is a test failure instead.
  if (!answer) return false;
  dialog.SetColor(*answer);
  return true;
}

bool HeadlessBackend::TakeTextAnswer(std::deque<std::optional<std::string>>& answers, const std::string& dialog,
                                     std::string& out) {
  if (answers.empty()) {
    if (Fail) Fail("unanswered " + dialog);
    return false;
  }
  std::optional<std::string> answer = answers.front();
  answers.pop_front();
  // Only nullopt is Cancel; a queued empty string is accepted and copied to out. On every false
  // return out is untouched.
  if (!answer) return false;
  out = *answer;
  return true;
}

bool HeadlessBackend::SelectDirectory(const std::string& caption, const std::string& root, std::string& folder) {
  (void)root;
  Record("selectdirectory", caption);
  return TakeTextAnswer(folderAnswers_, "folder picker \"" + caption + "\"", folder);
}

bool HeadlessBackend::PromptForFileName(std::string& fileName, const std::string& filter, const std::string& title,
                                        const std::string& initialDir, bool saveDialog) {
  (void)initialDir;
  Record(saveDialog ? "savefiledialog" : "openfiledialog", title);
  // fileName is both input and output, so the proposed name must be saved before the answer
  // overwrites it.
  proposedFileName_ = fileName;
  fileFilter_ = filter;
  return TakeTextAnswer(fileAnswers_, "file dialog \"" + title + "\"", fileName);
}

void HeadlessBackend::PopupMenu(TPopupMenu& menu, TPoint screen) {
  Record("popup", menu.Name() + " " + std::to_string(screen.x) + "," + std::to_string(screen.y), 0, &menu);
}

void HeadlessBackend::ShowException(const std::string& title, const std::string& message) {
  (void)title;
  exceptions_.push_back(message);
  Record("exception", message);
}

void HeadlessBackend::ShowHint(const THintInfo& info) {
  // CancelHint clears only hintShown_, so lastHint_ still holds the latest hint after it has gone.
  lastHint_ = info;
  hintShown_ = true;
  Record("hint", info.HintStr, 0, info.HintControl);
}

int HeadlessBackend::AnswerBox(const std::string& text, const std::string& caption, unsigned flags) {
  BoxRecord record;
  record.Text = text;
  record.Caption = caption;
  record.Flags = flags;
  if (boxAnswers_.empty()) {
    if (Fail) Fail("unanswered message box \"" + caption + "\": " + text);
    // An unanswered box still needs a return value: the cancel answer for these flags, or IDNO
    // when that is zero. Answered stays false, which tells this result from a queued one.
    record.Answer = CancelAnswer(flags) ? CancelAnswer(flags) : IDNO;
  } else {
    BoxAnswer answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    // A mismatch is reported, but if Fail returns, the queued answer is still used and recorded.
    if (!answer.ExpectText.empty() && text.find(answer.ExpectText) == std::string::npos && Fail)
      Fail("message box \"" + text + "\" does not hold \"" + answer.ExpectText + "\"");
    if (!IsValidAnswer(flags, answer.Answer) && Fail)
      Fail("answer " + std::to_string(answer.Answer) + " is no button of the box \"" + text + "\"");
    record.Answer = answer.Answer;
    record.Answered = true;
  }
  boxes_.push_back(record);
  Record("box", caption + "|" + text, record.Answer);
  return record.Answer;
}

}  // namespace platform::testing
