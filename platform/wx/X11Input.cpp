// Input state from the X server (the GDK display of the toolkit), and X windows of widgets.
#include "platform/wx/X11Input.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/ui/Types.h"

namespace platform {
namespace wxn {

namespace {

// Asks the X server directly for the state of keys and mouse buttons, over the connection GDK
// already has open. A virtual key is turned into keysyms, those into the keycodes of the current
// layout, and these pick bits in the server's key map. XKeysHeld takes a snapshot of held
// keycodes, the same kind of set XKeyDown uses to disregard keys until they have been let go. When
// GDK runs on something other than X11, keys read as up and the snapshot is empty. The connection
// belongs to GDK and must not be closed here.
Display* XDisplay() {
  GdkDisplay* gd = gdk_display_get_default();
  if (!gd || !GDK_IS_X11_DISPLAY(gd)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(gd);
}

// One virtual key can stand for several physical keys: VK_SHIFT lists both sides, VK_RETURN also
// the numpad's Enter. VK_RMENU includes the level 3 shift because many layouts put AltGr on the
// right Alt key. An unlisted key gives an empty list, which XKeyDown reports as up.
std::vector<KeySym> KeySyms(int vk) {
  if (vk >= 'A' && vk <= 'Z') return {static_cast<KeySym>(XK_a + (vk - 'A'))};
  if (vk >= '0' && vk <= '9') return {static_cast<KeySym>(XK_0 + (vk - '0'))};
  if (vk >= VK_F1 && vk < VK_F1 + 24) return {static_cast<KeySym>(XK_F1 + (vk - VK_F1))};
  switch (vk) {
    case VK_CONTROL: return {XK_Control_L, XK_Control_R};
    case VK_LCONTROL: return {XK_Control_L};
    case VK_RCONTROL: return {XK_Control_R};
    case VK_SHIFT: return {XK_Shift_L, XK_Shift_R};
    case VK_LSHIFT: return {XK_Shift_L};
    case VK_RSHIFT: return {XK_Shift_R};
    case VK_MENU: return {XK_Alt_L, XK_Alt_R};
    case VK_LMENU: return {XK_Alt_L};
    case VK_RMENU: return {XK_Alt_R, XK_ISO_Level3_Shift};
    case VK_BACK: return {XK_BackSpace};
    case VK_TAB: return {XK_Tab};
    case VK_RETURN: return {XK_Return, XK_KP_Enter};
    case VK_ESCAPE: return {XK_Escape};
    case VK_SPACE: return {XK_space};
    case VK_PRIOR: return {XK_Prior};
    case VK_NEXT: return {XK_Next};
    case VK_END: return {XK_End};
    case VK_HOME: return {XK_Home};
    case VK_LEFT: return {XK_Left};
    case VK_UP: return {XK_Up};
    case VK_RIGHT: return {XK_Right};
    case VK_DOWN: return {XK_Down};
    case VK_INSERT: return {XK_Insert};
    case VK_DELETE: return {XK_Delete};
    default: return {};
  }
}

}  // namespace

// The result is 0 for a null widget, for one not yet realised, since it has no GdkWindow until
// then, and for a window that is not an X11 one. A widget without a window of its own yields the
// one of its parent.
unsigned long XWindowOfWidget(void* gtkWidget) {
  GtkWidget* widget = static_cast<GtkWidget*>(gtkWidget);
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
  return GDK_WINDOW_XID(window);
}

bool XKeyDown(int vk, std::set<int>& released) {
  Display* display = XDisplay();
  if (!display) return false;
  if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    // X numbers the middle button 2 and the right one 3. The released set plays no part for
    // buttons.
    unsigned bit = vk == VK_LBUTTON ? Button1Mask : vk == VK_RBUTTON ? Button3Mask : Button2Mask;
    return (mask & bit) != 0;
  }
  char keys[32];
  XQueryKeymap(display, keys);
  for (KeySym sym : KeySyms(vk)) {
    KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0) continue;
    // The map has one bit per keycode, eight to a byte: code 38 is bit 6 of byte 4.
    bool down = (keys[code / 8] >> (code % 8)) & 1;
    if (!down) {
      // Seeing the key up ends its exemption, so the next press counts again. Until then a code in
      // the set is passed over even though the key is down.
      released.erase(code);
      continue;
    }
    if (released.count(code)) continue;
    return true;
  }
  return false;
}

void XKeysHeld(std::set<int>& out) {
  // Cleared before the display is checked, so no old codes remain when there is no X server to
  // ask.
  out.clear();
  Display* display = XDisplay();
  if (!display) return;
  char keys[32];
  XQueryKeymap(display, keys);
  for (int code = 0; code < 256; ++code)
    if ((keys[code / 8] >> (code % 8)) & 1) out.insert(code);
}

}  // namespace wxn
}  // namespace platform
