// The native peers: one per realised model component. A peer owns its wx window (graphic
// controls such as labels, images and tool buttons have none: the window of their parent paints
// them and hands their mouse input on), applies the model's properties to it and feeds the
// user's input back through the model's User... entry points.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Backend.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

class TMenu;
class TMenuItem;

namespace platform {
namespace wxn {

class HostCanvas;

// What every peer of a control shares.
class ControlPeer : public Peer {
 public:
  explicit ControlPeer(TControl& control);
  ~ControlPeer() override;
  ControlPeer(const ControlPeer&) = delete;
  ControlPeer& operator=(const ControlPeer&) = delete;

  TControl& Control() const { return control_; }
  // The control's own window; null for graphic controls.
  wxWindow* Window() const { return window_.get(); }
  // The window the children of this control live in.
  virtual wxWindow* ChildHost() const { return Window(); }
  void Changed(Prop what) override;

  // Puts the window in its place from the model's bounds.
  virtual void ApplyBounds();

 protected:
  // The user's press and release of a mouse button on the window reach the model through
  // these (a control that acts on the release may hold its press back until then).
  virtual void ReportMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void ReportMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // Takes ownership of w and wires the input every control has (mouse, keys, focus, hints).
  void Attach(wxWindow* w, bool mouseInput = true, bool keyInput = true);
  // The wx window children of the model parent are created in.
  wxWindow* ParentWindow() const;
  // Expires with the peer (for handlers bound to windows that may outlive it a little).
  std::weak_ptr<int> Alive() const { return alive_; }
  // Runs fn while the peer is alive (for CallAfter and deferred work).
  std::function<void()> Guard(std::function<void()> fn) const;

  bool applying_ = false;  // applying the model to the window: no user events from that

 private:
  TControl& control_;
  wxWeakRef<wxWindow> window_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A window that paints its model control's colour and the graphic children standing on it,
// and hands mouse input to the graphic child under the cursor.
class HostCanvas : public wxPanel {
 public:
  HostCanvas(wxWindow* parent, TWinControl* model, long style = wxBORDER_NONE);
  void Detach() { model_ = nullptr; }
  TWinControl* Model() const { return model_; }
  // Repaints the rectangle of a graphic child.
  void RefreshChild(const TControl& child);
  // Extra painting before the children (a panel's bevel).
  std::function<void(wxDC&)> PaintBackground;

 private:
  void OnPaint(wxPaintEvent& e);
  void OnMouse(wxMouseEvent& e);
  TControl* Target(const wxPoint& p, TPoint& local) const;
  TWinControl* model_;
  std::weak_ptr<int> pressedAlive_;
  TControl* pressed_ = nullptr;
  TControl* hovered_ = nullptr;
  std::weak_ptr<int> hoveredAlive_;
};

// Paints one graphic control (label, image, tool button) with its top-left at the DC origin.
void PaintGraphicControl(wxDC& dc, TControl& control, bool hovered, bool pressed);
bool IsGraphicKind(Kind kind);

// Form peers.
class FormPeer : public ControlPeer {
 public:
  explicit FormPeer(TForm& form);
  ~FormPeer() override;
  wxFrame* Frame() const;
  wxWindow* ChildHost() const override;
  void Changed(Prop what) override;
  void ApplyBounds() override;
  // The shape from the model's region or its transparent colour (deferred, coalesced).
  void ScheduleShape();
  void UpdateShape();
  void RebuildMenuBar();
  // Drag the window with the mouse until the left button comes up.
  void StartMove();

 private:
  TForm& Form() const { return static_cast<TForm&>(Control()); }
  void ApplyStyle();
  // The owner window and the band from the model.
  void ApplyOwner();
  void ReportInsets();
  // The window manager has put the window on the screen (its frame is known) or taken it off.
  void Mapped(bool mapped);
  // A form without a maximise button was maximised by the window manager: nothing of it
  // reaches the model, and the window gets the model's bounds back. True meanwhile.
  bool RefusingMaximize();
  HostCanvas* canvas_ = nullptr;
  bool mapped_ = false;
  bool insetsKnown_ = false;  // FrameInsets of the model come from the screen
  bool refusingMaximize_ = false;
  bool restoreQueued_ = false;
  bool shapeQueued_ = false;
  bool moving_ = false;
  // The place the model gave the window last, the one it had before, and since when (0: no
  // report of the toolkit is held for old news).
  wxRect requested_;
  wxRect superseded_;
  std::int64_t requestedAt_ = 0;
  wxPoint moveGrab_;
  wxTimer* moveTimer_ = nullptr;
};

FormPeer* PeerOfForm(TForm* form);
// The top-level window of a control's form (null when not realised).
wxWindow* FrameOf(TControl* control);

std::unique_ptr<Peer> CreateControlPeer(TComponent& component);
std::unique_ptr<Peer> CreateMenuPeer(TComponent& component);
std::unique_ptr<Peer> CreateWebPeer(TComponent& component);
// The window of a browser's or editor's peer (null for other peers).
wxWindow* WebPeerWindow(Peer* peer);

// Menus.
wxMenuBar* BuildMenuBar(TMenu& menu);
wxMenu* BuildPopupMenu(TMenu& menu);
// The menu item behind a wx id (null when freed).
TMenuItem* MenuItemById(int id);
TMenuItem* MenuItemOfWxMenu(wxMenu* menu);
// The label of a main-menu item in the window's menu bar ("" when it has none there).
std::string NativeMenuItemText(TMenuItem& item);

// While a web view waits for its script or page, or the clipboard for its owner (they run the
// toolkit's events meanwhile), the model's loop delivers nothing.
struct ScriptWait {
  ScriptWait() { ++Depth(); }
  ~ScriptWait() { --Depth(); }
  ScriptWait(const ScriptWait&) = delete;
  ScriptWait& operator=(const ScriptWait&) = delete;
  static int& Depth() {
    static int depth = 0;
    return depth;
  }
};

// The backend's loop: asks it to look at the model again soon (after user input).
void Poke();
// Hint tracking for the control under the mouse.
void MouseOver(TControl* control, const wxPoint& screen);
void MouseLeft(TControl* control);

// Dialogs.
void InstallNativeDialogs();
void InstallNativeClipboard();
void ShowExceptionBox(const std::string& title, const std::string& message);

}  // namespace wxn
}  // namespace platform
