// The native backend: wxWidgets 3.2 on GTK 3 (X11), wxWebView on WebKitGTK for the browser and
// the editor. A program's main() calls UseNativeBackend before it makes its first form:
//
//   int main() {
//     std::string error;
//     if (!platform::UseNativeBackend(&error)) {
//       std::fprintf(stderr, "scrivalon: %s\n", error.c_str());
//       return 1;
//     }
//     Application->Initialize();
//     Application->CreateForm(FormMain);
//     Application->Run();
//     return 0;
//   }
//
// The WebKit extension wx needs (webkit2_ext*.so) must lie in the folder above the executable;
// the build links it there for the program folder and the native tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TControl;
class TForm;
class TMenuItem;
struct TPoint;

namespace platform {

// Starts the toolkit on the X11 display (GDK_BACKEND is set to x11 unless the caller chose
// another) and installs the native backend, message boxes and clipboard. Returns false, with
// a readable reason in error, when there is no display to show windows on.
bool UseNativeBackend(std::string* error = nullptr);
// Whether the native backend runs.
bool NativeBackendActive();
// Ends the toolkit (after the last form was freed); the fallback backend is used afterwards.
void ShutdownNativeBackend();

// Test and tooling support (native only).
namespace native {

// Runs the loop until cond holds or timeoutMs passed; true when cond holds.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs);
// Runs the loop for ms milliseconds.
void PumpFor(int ms);
// Writes what the screen shows of the form (its outer window) as a PNG file.
bool SaveFormScreenshot(TForm& form, const std::string& pngPath);
// Called from the loop each time one of our dialogs (message box, exception box) is shown.
void SetDialogShownHook(std::function<void()> hook);
// The texts of the message box on show (empty when none).
std::string ShownDialogText();
// The lines of the message box's text as they are laid out on screen (empty when none shows).
std::vector<std::string> ShownDialogLines();
// The X window of the message box on show, and of a shown form (0 when none).
unsigned long ShownDialogXWindow();
unsigned long XWindowOf(TForm& form);
// The size the toolkit has given the control's own window (0 x 0 when it has none).
TPoint NativeSize(TControl& control);
// The label of a main-menu item as its window's menu bar has it ("" when none).
std::string MenuItemText(TMenuItem& item);
// Presses the button of the message box on show that gives answer (IDOK, IDYES, ...), or
// closes it when answer is 0; false when no box shows or it has no such button.
bool PressDialogButton(int answer);
// The PDF the last print preview shows (it exists while its window is open).
std::string LastPrintPreviewPdf();
// Real input through the X server (XTest): a left click at a screen point, typed text.
void ClickAt(int screenX, int screenY);
// Presses the left button at a screen point, moves the mouse by (dx, dy) in steps (running
// the loop between them) and lets go.
void DragFrom(int screenX, int screenY, int dx, int dy);
void TypeText(const std::string& text);

}  // namespace native
}  // namespace platform
