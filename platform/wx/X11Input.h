// Input state straight from the X server (keys held, mouse buttons) and the X window of a
// widget.
// Kept apart from the model's headers (Xlib's names clash with the model's).
#pragma once

#include <set>

namespace platform {
namespace wxn {

// The X window of a realised GTK widget (0 when it has none).
unsigned long XWindowOfWidget(void* gtkWidget);
// Whether a virtual key (or mouse button) is down; keys in released count as up until they
// have been seen up once (then they leave the set).
bool XKeyDown(int vk, std::set<int>& released);
// The key codes held now.
void XKeysHeld(std::set<int>& out);

}  // namespace wxn
}  // namespace platform
