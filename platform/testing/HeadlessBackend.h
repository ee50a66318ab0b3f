// The headless backend: no display. Message boxes, modal dialogs, the colour dialog and the
// folder picker are answered from queues; timers run on a virtual clock; cursor, key state,
// foreground state and screen are values; browsers, editors, boxes, shell opens, synthetic
// keys, pop-ups and exception boxes are recorded. Text widths use the documented metric of
// platform::Backend (characters x half the font's pixel height, or its Width when set).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Forms.h"
#include "platform/web/DHTMLEdit.h"

class TCppWebBrowser;
class TDHTMLEdit;

namespace platform::testing {

struct BoxRecord {
  std::string Text;
  std::string Caption;
  unsigned Flags = 0;
  int Answer = 0;
  bool Answered = false;
};

struct BoxAnswer {
  int Answer = 0;
  std::string ExpectText;  // when not empty: the box's text must contain it
};

// One recorded event: Kind is "box", "modal", "navigate", "load", "execwb", "execcommand",
// "shell", "keys", "clearkeys", "popup", "systemmove", "exception", "hint"; Text what it was
// about; Number its id (command id, answer, ...).
struct LogEntry {
  std::string Kind;
  std::string Text;
  int Number = 0;
  const void* Source = nullptr;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  const char* Name() const override { return "headless"; }
  bool IsHeadless() const override { return true; }
  std::unique_ptr<Peer> CreatePeer(TComponent& component) override;
  void RunLoop(const std::function<bool()>& done) override;
  void RunModal(TForm& form, const std::function<bool()>& done) override;
  std::int64_t NowMs() override { return now_; }
  TPoint CursorPos() override { return cursor_; }
  bool KeyDown(int vk) override { return keys_.count(vk) != 0; }
  bool KeyToggled(int vk) override { return toggled_.count(vk) != 0; }
  void ClearKeyboardState() override;
  void SendKeys(const std::vector<KeyInput>& keys) override;
  bool AppIsForeground() override { return foreground_; }
  TRect ScreenRect() override { return screen_; }
  void ReleaseCapture() override {}
  void BeginSystemMove(TForm& form) override;
  bool ExecuteColorDialog(TColorDialog& dialog) override;
  bool SelectDirectory(const std::string& caption, const std::string& root, std::string& folder) override;
  bool PromptForFileName(std::string& fileName, const std::string& filter, const std::string& title,
                         const std::string& initialDir, bool saveDialog) override;
  void PopupMenu(TPopupMenu& menu, TPoint screen) override;
  void ShowException(const std::string& title, const std::string& message) override;
  void ShowHint(const THintInfo& info) override;
  void CancelHint() override { hintShown_ = false; }

  // Reports a failure of the test (the driver makes it a test failure).
  std::function<void(const std::string&)> Fail;

  // State the test sets.
  std::int64_t now_ = 1000000;
  TPoint cursor_;
  std::set<int> keys_;
  std::set<int> toggled_;
  bool foreground_ = true;
  TRect screen_ = TRect(0, 0, 1920, 1080);

  // Answer queues.
  std::deque<BoxAnswer> boxAnswers_;
  std::deque<std::function<void(TForm&)>> modalAnswers_;
  std::deque<std::optional<TColor>> colorAnswers_;
  std::deque<std::optional<std::string>> folderAnswers_;
  std::deque<std::optional<std::string>> fileAnswers_;
  // The name the last file dialog proposed.
  std::string proposedFileName_;
  std::string fileFilter_;

  // Records.
  std::vector<LogEntry> log_;
  std::vector<BoxRecord> boxes_;
  std::vector<std::string> exceptions_;
  std::vector<KeyInput> sentKeys_;
  THintInfo lastHint_;
  bool hintShown_ = false;

  int AnswerBox(const std::string& text, const std::string& caption, unsigned flags);
  void Record(const std::string& kind, const std::string& text, int number = 0, const void* source = nullptr);
  // The next answer of a folder or file dialog into out; false for Cancel, and for a dialog
  // nobody answered (which fails the test).
  bool TakeTextAnswer(std::deque<std::optional<std::string>>& answers, const std::string& dialog, std::string& out);
};

// The editor peer of headless mode: keeps the document and the dirty flag, records commands;
// the driver types into it.
class HeadlessEditorPeer : public EditorPeer {
 public:
  HeadlessEditorPeer(HeadlessBackend& backend, TDHTMLEdit& editor);
  bool GetDocumentHTML(std::u16string& html) override;
  void SetDocumentHTML(const std::u16string& html) override;
  bool IsDirty() override { return dirty_; }
  void ClearDirty() override { dirty_ = false; }
  void NewDocument() override;
  void ExecCommand(int command, int option) override;
  // Text typed by the user: before "</body>" when there is one; the document becomes dirty.
  void Type(const std::u16string& text);
  bool fails = false;  // GetDocumentHTML fails while set

 private:
  HeadlessBackend& backend_;
  TDHTMLEdit& editor_;
  std::u16string html_;
  bool dirty_ = false;
};

}  // namespace platform::testing
