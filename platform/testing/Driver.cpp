// The headless test driver.
#include "platform/testing/Driver.h"

#include <gtest/gtest.h>

#include "platform/os/Clipboard.h"
#include "platform/os/Clock.h"
#include "platform/os/Shell.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/web/CppWebBrowser.h"
#include "platform/web/DHTMLEdit.h"

namespace platform::testing {

// Sets up a headless program for one test and takes it down again. The constructor installs a
// backend and points the message box, clipboard, shell and clock hooks at test versions, most of
// them working on that backend. Tests queue answers before the action that needs them, act through
// the User... methods of the controls, move time with Pump and Advance, then read what the backend
// logged. The destructor reports leftovers as test failures and removes the hooks before it
// releases the backend.
Driver::Driver() {
  Application->Reset();
  auto backend = std::make_unique<HeadlessBackend>();
  // The raw pointer is taken before ownership moves to UseBackend; the driver does not own the
  // backend and may use it only until ReleaseBackend.
  backend_ = backend.get();
  backend_->Fail = [](const std::string& message) { ADD_FAILURE() << message; };
  UseBackend(std::move(backend));
  HeadlessBackend* b = backend_;
  previousBoxHandler_ = SetMessageBoxHandler(
      [b](const MessageBoxRequest& r) { return b->AnswerBox(r.Text, r.Caption, r.Flags); });
  SetClipboardStore(std::make_unique<MemoryClipboardStore>());
  SetShellLauncher([b](const std::string& argument) {
    b->Record("shell", argument);
    return true;
  });
  SetMonotonicSource([b] { return b->now_; });
}

Driver::~Driver() {
  Application->Reset();
  // ADD_FAILURE does not stop the test or throw, so every leftover is reported and the cleanup
  // below still runs.
  for (const BoxAnswer& a : backend_->boxAnswers_)
    ADD_FAILURE() << "message box answer " << a.Answer << " was never used";
  if (!backend_->modalAnswers_.empty())
    ADD_FAILURE() << backend_->modalAnswers_.size() << " modal answer(s) never used";
  if (!backend_->colorAnswers_.empty()) ADD_FAILURE() << "colour answer never used";
  if (!backend_->folderAnswers_.empty()) ADD_FAILURE() << "folder answer never used";
  if (!backend_->fileAnswers_.empty()) ADD_FAILURE() << "file dialog answer never used";
  for (const std::string& e : backend_->exceptions_) ADD_FAILURE() << "exception box nobody expected: " << e;
  // The hooks hold a raw pointer to the backend, so they are taken out before ReleaseBackend. Only
  // the message box handler gets its earlier value back; the others are set to null.
  SetMonotonicSource(nullptr);
  SetShellLauncher(nullptr);
  SetClipboardStore(nullptr);
  SetMessageBoxHandler(std::move(previousBoxHandler_));
  ReleaseBackend();
}

void Driver::AnswerBox(int answer, const std::string& expectText) {
  backend_->boxAnswers_.push_back(BoxAnswer{answer, expectText});
}

void Driver::AnswerModal(std::function<void(TForm&)> action) { backend_->modalAnswers_.push_back(std::move(action)); }

void Driver::AnswerModal(TModalResult result) {
  // Wrapped as an action so that both overloads share one queue and keep the order in which the
  // test called them.
  backend_->modalAnswers_.push_back([result](TForm& form) { form.SetModalResult(result); });
}

void Driver::AnswerColor(std::optional<TColor> color) { backend_->colorAnswers_.push_back(color); }

void Driver::AnswerFolder(std::optional<std::string> folder) { backend_->folderAnswers_.push_back(std::move(folder)); }

void Driver::AnswerFileName(std::optional<std::string> path) { backend_->fileAnswers_.push_back(std::move(path)); }

void Driver::Pump() {
  int guard = 0;
  while (ProcessPending()) {
    // Work that keeps posting new work would loop forever; after 100000 rounds the test fails
    // instead of hanging.
    if (++guard > 100000) {
      ADD_FAILURE() << "the loop never became idle";
      return;
    }
  }
}

void Driver::Advance(std::int64_t ms) {
  std::int64_t target = backend_->now_ + ms;
  // Delivers what is already due before the clock moves.
  Pump();
  int guard = 0;
  for (;;) {
    std::int64_t wait = MillisecondsToNextTimer();
    // A timer due exactly at the target still fires. With a 200 ms timer just started and ms =
    // 500, the clock stops at 200 and 400; the next due time, 600, lies past the target, so the
    // loop ends and the clock is set to 500.
    if (wait < 0 || backend_->now_ + wait > target) break;
    backend_->now_ += wait;
    Pump();
    // Catches timers that keep coming due without the clock getting on, such as a wait of 0 each
    // round.
    if (++guard > 1000000) {
      ADD_FAILURE() << "timers never let the clock reach its target";
      return;
    }
  }
  backend_->now_ = target;
  Pump();
}

void Driver::SetKeyDown(int vk, bool down) {
  if (down)
    backend_->keys_.insert(vk);
  else
    backend_->keys_.erase(vk);
}

void Driver::Click(TControl* control) {
  switch (control->Kind()) {
    case Kind::CheckBox:
      static_cast<TCheckBox*>(control)->UserToggle();
      break;
    case Kind::RadioButton:
      // The press comes before the selection and the release after it, so the left button counts
      // as down while UserSelect runs.
      MouseDown(control, mbLeft, 1, 1);
      static_cast<TRadioButton*>(control)->UserSelect();
      MouseUp(control, mbLeft, 1, 1);
      break;
    default:
      control->UserClick();
  }
}

void Driver::Click(TMenuItem* item) { item->UserClick(); }

void Driver::MouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
  int vk = button == mbLeft ? VK_LBUTTON : button == mbRight ? VK_RBUTTON : VK_MBUTTON;
  // The key state changes before the event is sent, so a handler that asks for the button sees it
  // down. MouseUp likewise clears it first.
  SetKeyDown(vk, true);
  control->UserMouseDown(button, shift, x, y);
}

void Driver::MouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
  int vk = button == mbLeft ? VK_LBUTTON : button == mbRight ? VK_RBUTTON : VK_MBUTTON;
  SetKeyDown(vk, false);
  control->UserMouseUp(button, shift, x, y);
}

bool Driver::PressKey(TWinControl* control, unsigned short key, TShiftState shift) {
  std::vector<int> held;
  if (shift & ssCtrl) held.push_back(VK_LCONTROL);
  if (shift & ssShift) held.push_back(VK_LSHIFT);
  if (shift & ssAlt) held.push_back(VK_LMENU);
  held.push_back(key);
  // The keys stay down through both events and are released only afterwards. For ssCtrl with a
  // letter key, the left Ctrl and the letter are both held during UserKeyDown and UserKeyUp. A
  // modifier the test had set down itself is up afterwards too.
  for (int vk : held) SetKeyDown(vk, true);
  bool passed = control->UserKeyDown(key, shift);
  // Sent even when the key-down was not let through; only the key-down result is returned.
  control->UserKeyUp(key, shift);
  for (int vk : held) SetKeyDown(vk, false);
  return passed;
}

void Driver::FollowLink(TCppWebBrowser* browser, const std::string& url) { browser->UserNavigate(url); }

void Driver::TypeInEditor(TDHTMLEdit* editor, const std::u16string& text) {
  // Realize comes first because the peer is asked for right after it.
  editor->Realize();
  auto* peer = dynamic_cast<HeadlessEditorPeer*>(editor->Peer());
  if (!peer) {
    ADD_FAILURE() << "the editor has no headless peer";
    return;
  }
  peer->Type(text);
  // The peer's text is changed first, so whatever UserInput sets off finds the new text.
  editor->UserInput();
}

void Driver::SetEditorFails(TDHTMLEdit* editor, bool fails) {
  editor->Realize();
  if (auto* peer = dynamic_cast<HeadlessEditorPeer*>(editor->Peer())) peer->fails = fails;
}

std::vector<LogEntry> Driver::Log(const std::string& kind, const void* source) const {
  std::vector<LogEntry> out;
  // Entries are copied out in log order, so the result does not change with later logging. A null
  // source matches every entry of the kind.
  for (const LogEntry& e : backend_->log_)
    if (e.Kind == kind && (!source || e.Source == source)) out.push_back(e);
  return out;
}

std::vector<std::string> Driver::TakeExceptions() {
  std::vector<std::string> out;
  // The swap empties the backend's list, so exceptions taken here are no longer reported by the
  // destructor.
  out.swap(backend_->exceptions_);
  return out;
}

std::vector<std::string> Driver::ShellOpens() const {
  std::vector<std::string> out;
  // Holds only targets that passed the shell check, since the recording launcher runs after it; a
  // file URL appears as its resolved path.
  for (const LogEntry& e : Log("shell")) out.push_back(e.Text);
  return out;
}

std::vector<std::string> Driver::Navigations(const TCppWebBrowser* browser) const {
  std::vector<std::string> out;
  for (const LogEntry& e : Log("navigate", browser)) out.push_back(e.Text);
  return out;
}

std::vector<std::string> Driver::Loads(const TCppWebBrowser* browser) const {
  std::vector<std::string> out;
  for (const LogEntry& e : Log("load", browser)) out.push_back(e.Text);
  return out;
}

std::vector<int> Driver::ExecWBs(const TCppWebBrowser* browser) const {
  std::vector<int> out;
  for (const LogEntry& e : Log("execwb", browser)) out.push_back(e.Number);
  return out;
}

std::vector<int> Driver::ExecCommands(const TDHTMLEdit* editor) const {
  std::vector<int> out;
  for (const LogEntry& e : Log("execcommand", editor)) out.push_back(e.Number);
  return out;
}

}  // namespace platform::testing
