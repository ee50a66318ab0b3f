// Window calls through the backend and the model.
#include "platform/ui/Windowing.h"

#include "platform/ui/Application.h"

// Gives the program free functions for window and input calls and holds no state itself. Cursor,
// key, capture and move requests go to the current backend, while showing, topmost placement and
// the active form go through the form model. Functions that take a form or control ignore a null
// one.
TPoint GetCursorPos() { return platform::CurrentBackend().CursorPos(); }

short GetKeyState(int vk) {
  platform::Backend& b = platform::CurrentBackend();
  bool down = b.KeyDown(vk);
  // With only VK_RCONTROL down, VK_CONTROL yields 0x8000; asking for VK_LCONTROL checks that key
  // alone.
  if (vk == VK_CONTROL) down = down || b.KeyDown(VK_LCONTROL) || b.KeyDown(VK_RCONTROL);
  if (vk == VK_SHIFT) down = down || b.KeyDown(VK_LSHIFT) || b.KeyDown(VK_RSHIFT);
  if (vk == VK_MENU) down = down || b.KeyDown(VK_LMENU) || b.KeyDown(VK_RMENU);
  unsigned short state = 0;
  if (down) state |= 0x8000;
  if (b.KeyToggled(vk)) state |= 1;
  return static_cast<short>(state);
}

TForm* GetActiveWindow() { return Application->ActiveForm(); }

TForm* GetForegroundWindow() {
  return platform::CurrentBackend().AppIsForeground() ? Application->ActiveForm() : nullptr;
}

void SetWindowTopmost(TForm* form, TWindowBand band) {
  if (form) form->SetTopmost(band == HWND_TOPMOST);
}

void ShowWindow(TControl* control, int command) {
  if (!control) return;
  // The Kind test is what makes the static_cast valid. Other controls just become visible for
  // every command but SW_HIDE.
  if (control->Kind() == platform::Kind::Form) {
    TForm* form = static_cast<TForm*>(control);
    if (command == SW_HIDE)
      form->Hide();
    else if (command == SW_SHOWNOACTIVATE)
      form->ShowNoActivate();
    else
      form->Show();
    return;
  }
  control->SetVisible(command != SW_HIDE);
}

void ReleaseCapture() { platform::CurrentBackend().ReleaseCapture(); }

void BeginSystemMove(TForm* form) {
  if (form) platform::CurrentBackend().BeginSystemMove(*form);
}

void SendKeyInput(const std::vector<platform::KeyInput>& keys) { platform::CurrentBackend().SendKeys(keys); }

void ClearKeyboardState() { platform::CurrentBackend().ClearKeyboardState(); }
