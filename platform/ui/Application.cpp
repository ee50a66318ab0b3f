// TApplication and TScreen.
#include "platform/ui/Application.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/ui/EventLoop.h"

// These are plain pointers, so program exit does not destroy the objects; forms are freed by an
// explicit Reset(). Static initialisers in other source files cannot count on either pointer being
// set yet.
TApplication* Application = new TApplication();
TScreen* Screen = new TScreen();

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() { Reset(); }

const std::string& TApplication::ExeName() const {
  if (exeName_.empty()) {
    char buffer[PATH_MAX];
    // readlink writes no terminating null, so the name is built from the returned length. On
    // failure the result is -1, exeName_ stays empty and the next call tries again.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) exeName_.assign(buffer, static_cast<size_t>(n));
  }
  return exeName_;
}

void TApplication::RegisterForm(TForm* form) {
  // Each form is listed once however often it is registered, so one erase pass in FormDestroyed is
  // enough.
  if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
}

void TApplication::FormCreated(TForm* form) {
  RegisterForm(form);
  // Once the main form has been destroyed this is null again, and the next form to pass through
  // here becomes the main form.
  if (!mainForm_) mainForm_ = form;
}

void TApplication::FormDestroyed(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  // The application and the other forms hold bare pointers to the form. Each must be cleared here,
  // or it would dangle after the deletion.
  for (TForm* f : forms_)
    if (f->popupParent_ == form) f->popupParent_ = nullptr;
  if (mainForm_ == form) mainForm_ = nullptr;
  if (activeForm_ == form) activeForm_ = nullptr;
  if (previousActiveForm_ == form) previousActiveForm_ = nullptr;
}

void TApplication::SetActiveForm(TForm* form, bool notify) {
  if (form == activeForm_) return;
  TForm* old = activeForm_;
  // Deactivating to null does not erase the memory: going from A to null and then to B leaves A as
  // the previous form.
  if (old) previousActiveForm_ = old;
  // The new state is stored before any handler runs, so handlers already see the new active form.
  activeForm_ = form;
  if (!notify) return;
  if (old && old->OnDeactivate) old->OnDeactivate(old);
  // OnDeactivate may itself have activated another form. In that case form is no longer active and
  // its OnActivate is skipped.
  if (form && activeForm_ == form && form->OnActivate) form->OnActivate(form);
}

TForm* TApplication::ModalForm() const {
  // forms_ is in registration order, so of several visible modal forms the one registered last is
  // returned.
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if ((*it)->Modal() && (*it)->Visible()) return *it;
  return nullptr;
}

void TApplication::MainFormClosed() { Terminate(); }

void TApplication::Run() {
  if (!mainForm_) return;
  if (!terminated_ && !mainForm_->Visible()) {
    try {
      mainForm_->Show();
    } catch (...) {
      // A failing Show is reported and the loop still starts.
      HandleException(std::current_exception());
    }
  }
  // FormDestroyed nulls mainForm_, so destroying the main form ends the loop even without
  // Terminate.
  platform::CurrentBackend().RunLoop([this] { return terminated_ || !mainForm_; });
}

void TApplication::Terminate() {
  terminated_ = true;
  // The flag is set first, so a loop woken by this call finds its condition already true.
  platform::CurrentBackend().Wake();
}

void TApplication::ProcessMessages() {
  platform::NestedLoop nested;
  platform::ProcessPending();
}

void TApplication::ShowException(const Exception* e) { ShowException(e ? e->Message : std::string()); }

void TApplication::ShowException(const std::string& message) {
  platform::CurrentBackend().ShowException(title_, message);
}

void TApplication::HandleException(std::exception_ptr e) { ShowException(ExceptionText(e)); }

void TApplication::AddExceptionTranslator(
    std::function<std::optional<std::string>(std::exception_ptr)> t) {
  translators_.push_back(std::move(t));
}

std::string TApplication::ExceptionText(std::exception_ptr e) const {
  if (!e) return std::string();
  for (const auto& t : translators_) {
    try {
      // The first translator to return a value wins, even if its text is empty. One that throws
      // counts as having no answer, and the next is asked.
      if (auto text = t(e)) return *text;
    } catch (...) {
    }
  }
  try {
    // Rethrowing is how the stored exception's type is reached. Catch clauses do not convert
    // between integer types, so int, long and unsigned each need their own.
    std::rethrow_exception(e);
  } catch (const Exception& x) {
    return x.Message;
  } catch (const std::exception& x) {
    return x.what();
  } catch (const char* x) {
    return x ? x : "";
  } catch (const std::string& x) {
    return x;
  } catch (int x) {
    return std::to_string(x);
  } catch (long x) {
    return std::to_string(x);
  } catch (unsigned x) {
    return std::to_string(x);
  } catch (...) {
    return std::string();
  }
}

bool TApplication::ActivateHint(TControl* control, TPoint screen, THintInfo* result) {
  if (!control) return false;
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = control->ScreenToClient(screen);
  info.HintStr = control->Hint();
  info.HintPos = TPoint(screen.x, screen.y + 20);
  info.HintMaxWidth = platform::CurrentBackend().ScreenRect().Width();
  info.CursorRect = control->ClientRect();
  bool show = showHint_ && control->ShowHint();
  if (show) {
    show = !info.HintStr.empty();
    // The handler is also asked when the hint text is empty, with show passed as false, so it can
    // supply a text and turn the hint on. It is not asked when hints are off for the application
    // or the control.
    if (OnShowHint) OnShowHint(info.HintStr, show, info);
  }
  if (show && !info.HintStr.empty()) {
    platform::CurrentBackend().ShowHint(info);
    hintControl_ = control;
    // This weak reference lets HintOwnerGone notice a freed control without touching it.
    hintAlive_ = control->Liveness();
  } else {
    CancelHint();
  }
  if (result) *result = info;
  return show && !info.HintStr.empty();
}

void TApplication::CancelHint() {
  hintControl_ = nullptr;
  hintAlive_.reset();
  platform::CurrentBackend().CancelHint();
}

void TApplication::HintOwnerGone(const TControl* control) {
  if (!hintControl_) return;
  // Expiry is tested before the parent walk, because calling Parent() on a freed control would
  // read dead memory. The walk then finds whether control is the hinted one or one of its
  // ancestors.
  bool gone = hintAlive_.expired();
  for (const TControl* c = hintControl_; !gone && c; c = c->Parent()) gone = c == control;
  if (gone) CancelHint();
}

// Both loops end only because each deletion takes its object off the list. The fields are cleared
// after them, so code run by those deletions can still change the state without it surviving the
// reset.
void TApplication::Reset() {
  // Forms owned by the application first, then any form left over.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  while (!forms_.empty()) delete forms_.back();
  mainForm_ = nullptr;
  activeForm_ = nullptr;
  previousActiveForm_ = nullptr;
  terminated_ = false;
  title_.clear();
  exeName_.clear();
  showHint_ = true;
  OnShowHint = nullptr;
  translators_.clear();
  platform::ResetEventLoop();
}

int TScreen::Width() const { return platform::CurrentBackend().ScreenRect().Width(); }
int TScreen::Height() const { return platform::CurrentBackend().ScreenRect().Height(); }
