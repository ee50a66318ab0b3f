// The backend interface of the control model: one backend (native or headless) is chosen at
// start-up; it makes a peer for each realised component, runs the loop, and answers the
// input-state, windowing, dialog and drawing questions the model cannot answer itself.
//
// How a backend plugs in:
//  - The model keeps every property. A component gets its peer from Backend::CreatePeer when it
//    is realised (a form on its first Show/ShowModal/HandleNeeded, a control when it gets a
//    realised parent, a pop-up menu when it first pops up). The peer then reads the whole model.
//  - After that the model calls Peer::Changed(prop) for every change; the peer reads the new
//    value back from the model (static_cast the component by its Kind()).
//  - User actions come back through the model's User... entry points (TControl::UserClick,
//    TWinControl::UserKeyDown, TForm::UserClose, TMenuItem::UserClick, ...). They run the
//    handlers through platform::Dispatch, which shows an escaping exception and goes on.
//  - The loop: RunLoop/RunModal call platform::ProcessPending() whenever they can; Wake() says
//    that posted events or timers are waiting. Posted events and timers never run inside a
//    handler: ProcessPending does nothing while one runs.
//
// Notes for a native backend:
//  - Install at start-up: platform::UseBackend(...), plus platform::SetMessageBoxHandler,
//    platform::SetClipboardStore (text/html, text/plain, and the page address as
//    kSourceUrlMimeType when the toolkit offers it) from platform/os.
//  - Loop: after every toolkit event (idle, a one-shot timer set to
//    platform::MillisecondsToNextTimer(), CallAfter on Wake) call ProcessPending(). RunModal
//    runs a nested toolkit loop until done() holds; TForm::SetModalResult calls Wake() and
//    Changed(Prop::ModalResult) so the loop can look again.
//  - A toolkit event that arrives while a handler runs (a call that waits and pumps events)
//    is queued by the User... entry points and delivered after it; UserKeyDown then answers
//    false (drop the key).
//  - Browser: veto every toolkit navigation and report it with TCppWebBrowser::UserNavigate;
//    show a page only in BrowserPeer::Load (those loads pass without another event).
//  - Forms: report the real frame thickness with TForm::SetFrameInsets, moves and sizes with
//    UserSetBounds (the model may veto the size: it then tells Prop::Bounds), the close box with
//    UserClose, activation within the program with UserActivated (activation coming back from
//    another application or from the toolkit's own message boxes is no activation: do not
//    report it), menus opening and closing with UserMenuOpen/UserMenuClose.
//  - Shapes: a form with TransparentColor is see-through where its image
//    (TForm::GetFormImage, or the toolkit's rendering) has TransparentColorValue; a control with
//    HasRegion() is clipped to Region().
//  - Menu items are realised with their menu (a main menu with its form, a pop-up menu on its
//    first Popup), parents first; Changed(Prop::Items) on an item's peer (the menu's peer for
//    the top level) says that sub-items were added or removed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Types.h"

class TComponent;
class TForm;
class TFont;
class TBitmap;
class TPopupMenu;
class TColorDialog;

namespace platform {

// What a component is, so that a backend can make the right peer.
enum class Kind {
  Component,
  Form,
  Panel,
  ScrollBox,
  Image,
  Label,
  Button,
  SpeedButton,
  BitBtn,
  Edit,
  Memo,
  RichEdit,
  ComboBox,
  CheckBox,
  RadioButton,
  ListBox,
  ListView,
  DateTimePicker,
  ToolBar,
  ToolButton,
  MainMenu,
  PopupMenu,
  MenuItem,
  Timer,
  ImageList,
  ColorDialog,
  WebBrowser,
  HtmlEditor,
};

// Which part of the model changed.
enum class Prop {
  Bounds,
  Visible,
  Enabled,
  Caption,  // Caption and Text are one value
  Hint,
  Color,
  Font,
  Picture,
  Region,
  Parent,
  ZOrder,
  Cursor,
  Checked,
  Items,      // list items, menu items, tool buttons, list-view rows or columns changed
  ItemIndex,  // selection
  ReadOnly,
  ImageIndex,
  Images,
  Style,  // BorderStyle, FormStyle, BevelOuter, Flat, Stretch, AutoSize, WordWrap, ...
  TransparentColor,
  Menu,
  Constraints,
  Date,
  ShortCut,
  Focus,
  ModalResult,
  Repaint,  // Invalidate/Repaint
  Topmost,
  Active,   // the form was activated by the model
  Document, // browser/editor document
};

class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Changed(Prop /*what*/) {}
};

struct KeyInput {
  int Key = 0;
  bool Up = false;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  virtual bool IsHeadless() const = 0;

  // Peers: may return null (the component then lives in the model only).
  virtual std::unique_ptr<Peer> CreatePeer(TComponent& component) = 0;

  // The loop. RunLoop returns as soon as done() holds (check it after every delivered event).
  virtual void RunLoop(const std::function<bool()>& done) = 0;
  // A modal loop for form; done() holds once its ModalResult is set (or the application ends).
  virtual void RunModal(TForm& form, const std::function<bool()>& done) { (void)form; RunLoop(done); }
  // Posted events or timer changes wait for ProcessPending().
  virtual void Wake() {}
  // Milliseconds of a monotonic clock; the timers run on it.
  virtual std::int64_t NowMs() = 0;

  // Input state.
  virtual TPoint CursorPos() = 0;
  virtual bool KeyDown(int vk) = 0;
  virtual bool KeyToggled(int vk) { (void)vk; return false; }
  virtual void ClearKeyboardState() = 0;
  virtual void SendKeys(const std::vector<KeyInput>& keys) = 0;

  // Windowing.
  virtual bool AppIsForeground() = 0;
  virtual TRect ScreenRect() = 0;
  virtual void ReleaseCapture() {}
  virtual void BeginSystemMove(TForm& form) = 0;

  // Standard dialogs and pop-ups.
  virtual bool ExecuteColorDialog(TColorDialog& dialog) = 0;
  virtual bool SelectDirectory(const std::string& caption, const std::string& root,
                               std::string& folder) = 0;
  // The file dialog (see PromptForFileName); false when cancelled or not offered.
  virtual bool PromptForFileName(std::string& fileName, const std::string& filter, const std::string& title,
                                 const std::string& initialDir, bool saveDialog) {
    (void)fileName, (void)filter, (void)title, (void)initialDir, (void)saveDialog;
    return false;
  }
  virtual void PopupMenu(TPopupMenu& menu, TPoint screen) = 0;
  virtual void ShowException(const std::string& title, const std::string& message) = 0;
  virtual void ShowHint(const THintInfo& info) { (void)info; }
  virtual void CancelHint() {}

  // Text and pictures. The defaults are the headless metric: every character (code point) is
  // HeadlessCharWidth(font) pixels wide and the text is the font's pixel height high.
  virtual int TextWidth(const TFont& font, const std::string& text);
  virtual int TextHeight(const TFont& font, const std::string& text);
  // Draws text into a model bitmap (the headless backend draws nothing).
  virtual void DrawText(TBitmap& bitmap, int x, int y, const std::string& text, const TFont& font) {
    (void)bitmap; (void)x; (void)y; (void)text; (void)font;
  }
  // Decodes a picture file the model cannot read itself; false when it cannot either.
  virtual bool DecodePicture(const std::string& path, TBitmap& out) { (void)path; (void)out; return false; }
};

// The headless text metric: the font's Width when set, else half its pixel height (at least 1).
int HeadlessCharWidth(const TFont& font);
// Number of code points of a UTF-8 text (a broken sequence counts one per byte).
int CodePointCount(const std::string& text);

// The backend in use. Without a chosen one, a built-in fallback without peers is used.
Backend& CurrentBackend();
// Chooses the backend (once at start-up; tests install the headless one per test).
void UseBackend(std::unique_ptr<Backend> backend);
// Takes the backend out again (tests); the fallback is used afterwards.
std::unique_ptr<Backend> ReleaseBackend();

}  // namespace platform
