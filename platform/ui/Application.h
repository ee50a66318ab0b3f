// TApplication (the global Application): Initialize, Title, ExeName, CreateForm (the first form
// is the main form), Run, Terminate, ShowException, HandleException, hints; and TScreen (the
// global Screen): the screen size, the forms and the active form.
//
// Activation: a form's OnActivate runs when it becomes the program's active form instead of
// another of its forms (Show, SetFocus, Activate, or the backend's UserActivated). Coming back
// from another application is no activation, and after ShowModal the form that was active gets
// the activation back silently.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize() {}
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  // The executable's full path (from /proc/self/exe); tests may set another.
  const std::string& ExeName() const;
  void SetExeName(const std::string& v) { exeName_ = v; }

  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    FormCreated(reference);
  }
  TForm* MainForm() const { return mainForm_; }
  // Shows the main form and runs the loop until the main form has closed or Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Delivers what waits in the loop (posted events, due timers).
  void ProcessMessages();

  // The standard exception box: the title is the application's, the text the message.
  void ShowException(const Exception* e);
  void ShowException(const std::string& message);
  // Shows the exception (translated to a text) in the standard box.
  void HandleException(std::exception_ptr e);
  // Turns an exception into the text of the box. Exception and std::exception give their
  // message, thrown texts (const char*, std::string) themselves, integers their decimal text;
  // translators added here are asked first; anything else gives an empty text.
  std::string ExceptionText(std::exception_ptr e) const;
  void AddExceptionTranslator(std::function<std::optional<std::string>(std::exception_ptr)> t);

  // Hints. ActivateHint builds the hint of the control under a screen point, lets OnShowHint
  // change it and, when it is to be shown, hands it to the backend; returns whether it shows.
  TShowHintEvent OnShowHint;
  bool ActivateHint(TControl* control, TPoint screen, THintInfo* result = nullptr);
  void CancelHint();
  // A control is hidden or freed: a hint shown for it (or for a control inside it) goes.
  void HintOwnerGone(const TControl* control);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }

  // The active form of the program (null when none), and the one that was active before it.
  TForm* ActiveForm() const { return activeForm_; }
  TForm* PreviousActiveForm() const { return previousActiveForm_; }
  // The form that runs modally and shows (the innermost one), null when none does.
  TForm* ModalForm() const;

  // Frees every form and component and clears the state. The program entry calls it after
  // Run to free the forms; tests call it for a fresh start.
  void Reset();

  // Model internals used by forms.
  void RegisterForm(TForm* form);
  void FormCreated(TForm* form);
  void FormDestroyed(TForm* form);
  void SetActiveForm(TForm* form, bool notify);
  void MainFormClosed();
  const std::vector<TForm*>& Forms() const { return forms_; }

 private:
  std::string title_;
  mutable std::string exeName_;
  TForm* mainForm_ = nullptr;
  TForm* activeForm_ = nullptr;
  TForm* previousActiveForm_ = nullptr;
  bool terminated_ = false;
  bool showHint_ = true;
  const TControl* hintControl_ = nullptr;  // the control whose hint shows
  std::weak_ptr<int> hintAlive_;
  std::vector<TForm*> forms_;
  std::vector<std::function<std::optional<std::string>(std::exception_ptr)>> translators_;
};

extern TApplication* Application;

class TScreen {
 public:
  int Width() const;
  int Height() const;
  TForm* ActiveForm() const { return Application->ActiveForm(); }
  int FormCount() const { return static_cast<int>(Application->Forms().size()); }
  TForm* Forms(int index) const { return Application->Forms().at(static_cast<size_t>(index)); }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c) { cursor_ = c; }

 private:
  TCursor cursor_ = crDefault;
};

extern TScreen* Screen;
