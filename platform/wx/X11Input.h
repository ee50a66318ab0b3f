// Input state straight from the X server: keys held, mouse buttons, and the display probe.
// Kept apart from the model's headers (Xlib's names clash with the model's).
#pragma once

#include <set>

namespace platform {
namespace wxn {

// Whether the X display can be opened.
bool CanOpenXDisplay(const char* name);
// Whether a virtual key (or mouse button) is down; keys in released count as up until they
// have been seen up once (then they leave the set).
bool XKeyDown(int vk, std::set<int>& released);
// The key codes held now.
void XKeysHeld(std::set<int>& out);

}  // namespace wxn
}  // namespace platform
