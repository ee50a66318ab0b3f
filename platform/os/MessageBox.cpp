// Message boxes through the installed handler, with the standard-error fallback.
#include "platform/os/MessageBox.h"

#include <cstdio>

namespace platform {

namespace {
// Routes message boxes through one process-wide handler, kept in a function-local static that is
// created on first use. MessageBox packs its arguments into a request and returns the handler's
// answer unchanged. The flag helpers mask off everything but the button type, so icon and topmost
// bits have no effect on them.
MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler previous = std::move(Handler());
  // A moved-from std::function has an unspecified state, so the slot is assigned at once, also
  // when the new handler is null.
  Handler() = std::move(handler);
  return previous;
}

bool IsValidAnswer(unsigned flags, int answer) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    default: return answer == IDOK;
  }
}

int FirstButtonAnswer(unsigned flags) {
  unsigned type = flags & MB_TYPEMASK;
  return (type == MB_YESNOCANCEL || type == MB_YESNO) ? IDYES : IDOK;
}

int CancelAnswer(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    // MB_YESNO ends here: neither of its buttons cancels, and 0 equals none of the ID values.
    default: return 0;
  }
}

std::string NormalizeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // Skips the LF of a pair whose break is already written: "a\r\nb\rc" becomes "a\nb\nc".
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace platform

int MessageBox(const void* owner, const std::string& text, const std::string& caption,
               unsigned flags) {
  platform::MessageBoxRequest request;
  request.Owner = owner;
  request.Text = text;
  request.Caption = caption;
  request.Flags = flags;
  platform::MessageBoxHandler& handler = platform::Handler();
  if (handler) return handler(request);
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  return platform::FirstButtonAnswer(flags);
}
