// The content window's input filters: the key filter of the browser (only copy, select all,
// help and, while printing is possible, print reach it; Ctrl+N makes a new note), the key
// filter of the editor (Ctrl+S saves), and the editor's own events: the clipboard rewritten
// before Ctrl+V pastes, two Tab presses after an arrow key held half a second, and the
// pop-up menu on a right click.
#include <memory>

#include "platform/ui/EventLoop.h"
#include "platform/ui/Windowing.h"
#include "primary/Application/MainWindow/FormScrivalon.h"
#include "primary/Application/ContentWindow/FormSecond.h"
#include "secondary/Technical/ClipboardHtml.h"

namespace {

// Ctrl is the left Ctrl key alone: the right one does not count.
bool LeftCtrlDown() { return IsKeyDown(VK_LCONTROL); }

// The key of this press, or a key held while it arrives.
bool Down(unsigned short key, int vk) { return key == vk || IsKeyDown(vk); }

// Keys that move within the page (scrolling, moving between links and following one): they
// reach the browser's page; its shortcuts never do.
bool MovesWithinPage(unsigned short key, TShiftState shift) {
  if (shift & (ssAlt | ssCtrl)) return false;
  switch (key) {
    case VK_TAB:
    case VK_RETURN:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return true;
    default:
      return false;
  }
}

// Runs a main-window command from the loop, after the key filter has answered.
void Later(TForm* form, void (TFormScrivalon::*command)(TObject*)) {
  std::weak_ptr<int> alive = form->Liveness();
  platform::Post([alive, command] {
    if (!alive.expired() && FormScrivalon) (FormScrivalon->*command)(nullptr);
  });
}

}  // namespace

bool TFormSecond::BrowserWindowProc(TWinControl*, unsigned short Key, TShiftState Shift) {
  TFormScrivalon* main = FormScrivalon;
  if (!LeftCtrlDown()) {
    if (MovesWithinPage(Key, Shift)) return true;
    ClearKeyboardState();
    return false;
  }
  if (Down(Key, 'P')) return main && main->Print1->Enabled();
  if (Down(Key, 'C') || Down(Key, VK_F1) || Down(Key, 'A')) return true;
  if (Down(Key, 'N')) {
    if (main && main->NewRecord->Enabled()) Later(this, &TFormScrivalon::NewRecordClick);
    return false;
  }
  return false;
}

bool TFormSecond::EditorWindowProc(TWinControl*, unsigned short Key, TShiftState Shift) {
  // Left Ctrl+S saves; the main window's menu, which takes its short-cuts from this window too,
  // saves once when its Save takes the key itself.
  if (LeftCtrlDown() && Down(Key, 'S') && FormScrivalon &&
      !FormScrivalon->MainMenu->FindShortCut(ShortCut(Key, Shift)))
    Later(this, &TFormScrivalon::Save1Click);
  return true;
}

void TFormSecond::DHTMLEdit1onkeydown(TObject*) {
  if (IsKeyDown(VK_UP) || IsKeyDown(VK_DOWN)) {
    ArrowKeyHeld = 1;
    // A timer already running keeps its period (a held key repeats its key-down).
    if (!Timer3->Enabled()) Timer3->SetEnabled(true);
    return;
  }
  if (LeftCtrlDown() && IsKeyDown('V')) RewriteClipboardHtml(this);
}

void TFormSecond::DHTMLEdit1onkeyup(TObject*) {
  Timer3->SetEnabled(false);
  ArrowKeyHeld = 0;
}

void TFormSecond::Timer3Timer(TObject*) {
  Timer3->SetEnabled(false);
  ArrowKeyHeld = 0;
  SendKeyInput({{VK_TAB, false}, {VK_TAB, true}, {VK_TAB, false}, {VK_TAB, true}});
}

void TFormSecond::DHTMLEdit1onmousedown(TObject*) { RightButtonPressed = IsKeyDown(VK_RBUTTON) ? 1 : 0; }

void TFormSecond::DHTMLEdit1onmouseup(TObject*) {
  if (RightButtonPressed == 1) {
    const TPoint at = GetCursorPos();
    PopupMenu1->Popup(at.x, at.y);
  }
  RightButtonPressed = 0;
}
