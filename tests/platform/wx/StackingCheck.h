// What the native tests check of a window the user must answer: it is what the screen shows
// where it stands (the X stacking order and shapes) and it has the activation. Each check waits
// up to five seconds for the window manager, running the loop.
#pragma once

#include <string>

#include "platform/ui/Forms.h"
#include "platform/wx/NativeBackend.h"
#include "tests/platform/wx/DesktopSupport.h"

namespace scrivtest {

// "" when the X window is on top at (x, y) with the activation, else what the screen shows.
inline std::string StackingFault(unsigned long window, int x, int y) {
  bool ok = platform::native::PumpUntil([&] {
    return window != 0 && Desktop().TopWindowAt(x, y).id == window && Desktop().ActiveWindow() == window;
  }, 5000);
  if (ok) return "";
  PrivateDesktop::WindowInfo top = Desktop().TopWindowAt(x, y);
  return "window " + std::to_string(window) + " wanted at " + std::to_string(x) + "," + std::to_string(y) +
         "; on top there: " + std::to_string(top.id) + " '" + top.name + "'; active: " +
         std::to_string(Desktop().ActiveWindow());
}

// The form at its middle.
inline std::string StackingFault(TForm& form) {
  return StackingFault(platform::native::XWindowOf(form), form.Left() + form.Width() / 2,
                       form.Top() + form.Height() / 2);
}

// The message box on show, at its middle once the window manager has placed it.
inline std::string BoxStackingFault() {
  const unsigned long box = platform::native::ShownDialogXWindow();
  PrivateDesktop::WindowInfo info;
  platform::native::PumpUntil([&] {
    info = Desktop().Info(box);
    return box != 0 && info.width > 0 && Desktop().TopWindowAt(info.x + info.width / 2, info.y + info.height / 2).id == box;
  }, 5000);
  return StackingFault(box, info.x + info.width / 2, info.y + info.height / 2);
}

}  // namespace scrivtest
