// The headless test driver: installs the headless backend (with the message-box handler, an
// in-memory clipboard, a recording shell launcher and the virtual clock) for one test, gives
// the test the answer queues, the loop steps, the input state and the records, and at the end
// fails the test for every answer left unused and every exception box nobody took.
//
//   platform::testing::Driver driver;
//   driver.AnswerBox(IDYES);                 // the next message box answers Yes
//   driver.AnswerModal([](TForm& f) { f.Close(); });
//   driver.Click(item);                      // a user click, dispatched at once
//   driver.Pump();                           // posted events (navigations) and due timers
//   driver.Advance(500);                     // the virtual clock; timers fire in order
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/MessageBox.h"
#include "platform/testing/HeadlessBackend.h"
#include "platform/ui/Application.h"

class TCppWebBrowser;
class TDHTMLEdit;
class TMenuItem;

namespace platform::testing {

class Driver {
 public:
  Driver();
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  HeadlessBackend& Backend() { return *backend_; }

  // ---- answers ----
  // The next message box is answered with answer; expectText, when given, must be in its text.
  void AnswerBox(int answer, const std::string& expectText = std::string());
  // The next modal form runs action inside its modal loop (action must end it, e.g. by a click
  // on OK or Close()); or it is closed with result.
  void AnswerModal(std::function<void(TForm&)> action);
  void AnswerModal(TModalResult result);
  // The next colour dialog / folder picker: a choice, or std::nullopt for Cancel.
  void AnswerColor(std::optional<TColor> color);
  void AnswerFolder(std::optional<std::string> folder);
  // The next file dialog: the chosen path, or std::nullopt for Cancel.
  void AnswerFileName(std::optional<std::string> path);
  // The name the last file dialog proposed.
  const std::string& ProposedFileName() const { return backend_->proposedFileName_; }
  // The choices ("label|pattern|...") the last file dialog offered.
  const std::string& FileFilter() const { return backend_->fileFilter_; }

  // ---- the loop ----
  // Delivers posted events and the timers due now until nothing is left.
  void Pump();
  // Moves the virtual clock on by ms, firing each timer at its due times in order and
  // delivering posted events after each.
  void Advance(std::int64_t ms);
  std::int64_t Now() const { return backend_->now_; }

  // ---- input state ----
  void SetCursor(TPoint screen) { backend_->cursor_ = screen; }
  void SetKeyDown(int vk, bool down);
  void SetForeground(bool foreground) { backend_->foreground_ = foreground; }
  void SetScreen(const TRect& screen) { backend_->screen_ = screen; }

  // ---- user actions (dispatched as the loop would) ----
  // A click: a check box toggles, a radio button gets the mouse press and becomes checked,
  // anything else runs its click.
  void Click(TControl* control);
  void Click(TMenuItem* item);
  void MouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift = 0);
  void MouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift = 0);
  // Holds the modifier keys of shift (left Ctrl, left Shift, left Alt) and key while the key goes
  // to control; returns whether the control's key filter let it through.
  bool PressKey(TWinControl* control, unsigned short key, TShiftState shift = 0);
  // A link or script of the page asks to go to url.
  void FollowLink(TCppWebBrowser* browser, const std::string& url);
  // Types text into the editor's document (before "</body>" when there is one): it becomes dirty.
  void TypeInEditor(TDHTMLEdit* editor, const std::u16string& text);
  // Makes the editor fail (or work again) when asked for its document.
  void SetEditorFails(TDHTMLEdit* editor, bool fails);

  // ---- records ----
  const std::vector<LogEntry>& Log() const { return backend_->log_; }
  // The entries of one kind, optionally of one source.
  std::vector<LogEntry> Log(const std::string& kind, const void* source = nullptr) const;
  const std::vector<BoxRecord>& Boxes() const { return backend_->boxes_; }
  // The exception boxes shown so far; taking them clears the list.
  std::vector<std::string> TakeExceptions();
  std::vector<std::string> ShellOpens() const;
  const std::vector<KeyInput>& SentKeys() const { return backend_->sentKeys_; }
  // Addresses a browser was asked for (Navigate), and those it showed (passed the event).
  std::vector<std::string> Navigations(const TCppWebBrowser* browser) const;
  std::vector<std::string> Loads(const TCppWebBrowser* browser) const;
  std::vector<int> ExecWBs(const TCppWebBrowser* browser) const;
  std::vector<int> ExecCommands(const TDHTMLEdit* editor) const;
  const THintInfo& LastHint() const { return backend_->lastHint_; }
  bool HintShown() const { return backend_->hintShown_; }

 private:
  HeadlessBackend* backend_;
  MessageBoxHandler previousBoxHandler_;
};

}  // namespace platform::testing
