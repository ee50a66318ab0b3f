// Stand-ins for the window calls the program makes: cursor position, key state, active and
// foreground window, topmost placement without activation, showing without activation, the
// system move by the caption, synthetic key presses and clearing the keyboard state.
#pragma once

#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Types.h"

class TControl;
class TForm;

// The cursor's screen position.
TPoint GetCursorPos();
// Key state: bit 0x8000 set while the key is down, bit 1 while it is toggled. VK_CONTROL,
// VK_SHIFT and VK_MENU are down when either side is.
short GetKeyState(int vk);
inline bool IsKeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }
// The program's active form; null when none.
TForm* GetActiveWindow();
// The active form while the program is the foreground application; null otherwise.
TForm* GetForegroundWindow();

// Topmost placement; never moves, sizes or activates the form.
enum TWindowBand { HWND_TOPMOST, HWND_NOTOPMOST };
void SetWindowTopmost(TForm* form, TWindowBand band);

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;
// SW_HIDE hides, SW_SHOWNOACTIVATE shows a form without activating it, the others show (and,
// for a form, activate) it.
void ShowWindow(TControl* control, int command);

// Releases the mouse capture, then lets the window manager move the form with the mouse as if
// its caption were dragged (the system move 0xF012).
void ReleaseCapture();
void BeginSystemMove(TForm* form);

// Synthetic key presses, in order (a press of Tab is {VK_TAB, false}, {VK_TAB, true}).
void SendKeyInput(const std::vector<platform::KeyInput>& keys);
// Sets the keyboard state to every key up.
void ClearKeyboardState();
