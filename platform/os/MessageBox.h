// Message boxes: text, caption and flags (buttons, icon, topmost); the answer is one of the
// ID... values. The box itself comes from a handler the backend installs (a native dialog, or
// the headless answer queue); without one the box is written to standard error and answered
// with its first button.
#pragma once

#include <functional>
#include <string>

// Buttons.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
// Kept above other windows.
constexpr unsigned MB_TOPMOST = 0x40000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace platform {

struct MessageBoxRequest {
  const void* Owner = nullptr;  // the owning window (a form), or null for the application
  std::string Text;
  std::string Caption;
  unsigned Flags = 0;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs the handler that shows boxes (null: the standard-error fallback). Returns the
// previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Whether answer is one of the buttons the flags offer.
bool IsValidAnswer(unsigned flags, int answer);
// The answer of the first button of the flags (IDOK or IDYES).
int FirstButtonAnswer(unsigned flags);
// The answer Esc or the close box gives: IDCANCEL where offered, IDOK for MB_OK, else 0.
int CancelAnswer(unsigned flags);

// The text of a box with every line break as one LF: CR LF, a lone CR (the only break a
// language file's value can hold) and a lone LF each stand for one break.
std::string NormalizeLineBreaks(const std::string& text);

}  // namespace platform

// Shows a box and returns the button chosen.
int MessageBox(const void* owner, const std::string& text, const std::string& caption,
               unsigned flags);
