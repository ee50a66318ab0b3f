// The desktop the native tests run on: a private X server (Xvfb) of the test process with a
// window manager (openbox) on it, as every user's desktop has one, and what the X server says
// about the windows on it: which one is on top at a screen point (the stacking order and the
// window shapes), which one has the activation, the window-manager state and owner of a window.
// Kept apart from the model's headers: Xlib's names clash with them.
#pragma once

#include <string>
#include <vector>

namespace scrivtest {

class PrivateDesktop {
 public:
  PrivateDesktop() = default;
  ~PrivateDesktop();
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;

  // Starts Xvfb (1600 x 1200, 24 bits) on a free display and, with windowManager, openbox on
  // it; returns once the window manager has taken the screen (it names itself on the root
  // window). DISPLAY is set to the new server. The servers end with the test process however
  // it ends. False, with the reason in error, when a program cannot be started. resetOnLastClient
  // lets the server reset when its last client goes (as a plain Xvfb does); this object then
  // keeps no connection of its own open while nothing else is connected.
  bool Start(bool windowManager, std::string* error, bool resetOnLastClient = false);
  // Before Start: the server writes a line for every client that connects (with its process
  // id) or goes into this file.
  void SetConnectionLog(const std::string& path) { connectionLog_ = path; }
  void Stop();
  bool Running() const { return xserver_ > 0; }
  const std::string& Display() const { return display_; }

  // The X server's view (through a connection of this object, opened on first use).
  struct WindowInfo {
    unsigned long id = 0;   // the client window (the program's own top-level window)
    std::string name;       // its title
    int x = 0, y = 0, width = 0, height = 0;  // its place on the screen
    // The window with the window manager's frame around it (the client itself without one).
    int outerX = 0, outerY = 0, outerWidth = 0, outerHeight = 0;
    bool above = false;     // in the window manager's keep-above band
    unsigned long transientFor = 0;
  };
  // The client window that shows at a screen point: the top-most mapped window there in the
  // stacking order whose shape holds the point. id 0 when none.
  WindowInfo TopWindowAt(int x, int y);
  // The client the window manager made active (_NET_ACTIVE_WINDOW), 0 when none.
  unsigned long ActiveWindow();
  WindowInfo Info(unsigned long client);
  // Every mapped client window, top-most first.
  std::vector<WindowInfo> ClientsTopDown();
  // The client windows whose title contains text, top-most first.
  std::vector<WindowInfo> FindClients(const std::string& text);

 private:
  void* Connection();
  int xserver_ = -1;
  int windowManager_ = -1;
  std::string display_;
  std::string connectionLog_;
  void* connection_ = nullptr;
};

// The desktop of this test process: started on first use, ended at exit.
PrivateDesktop& Desktop();
// Starts the desktop of this test process unless it runs; false with the reason.
bool EnsureDesktop(std::string* error);

}  // namespace scrivtest
