// The private X server and window manager of a native test process, and the X server's view of
// the windows on it.
#include "tests/platform/wx/DesktopSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace scrivtest {

namespace {

// Monotonic, so a change of the system clock cannot shorten or stretch a deadline computed from
// it.
long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Starts a program whose output goes nowhere (its errors into errorFile when one is named); it
// ends with this process. keepFd stays open in it. The process id, -1 when it cannot be started.
pid_t Launch(const std::vector<std::string>& argv, int keepFd = -1, const std::string& errorFile = "") {
  // The parent leaves at once with the child's id or -1 from a failed fork. A program that cannot
  // be executed still yields an id; the caller notices when that child ends.
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Set before execvp and kept across it, so the kernel kills the program even when the test
  // process dies without running Stop.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  // Comes after the redirection to /dev/null, so if the file cannot be opened, errors still go
  // nowhere.
  if (!errorFile.empty()) {
    int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
  }
  // Descriptors inherited from the test process, such as the read end of the display pipe, would
  // otherwise stay open in the program for as long as it runs.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) close(fd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // _exit rather than exit: the child must not run the test process's exit handlers or flush its
  // copied output buffers.
  _exit(127);
}

// Asks with SIGTERM, looks 200 times at 10 ms intervals (about two seconds), then kills. Each way
// out reaps the child and sets pid to -1, so a second call does nothing. The guard matters: kill
// with 0 or -1 would signal a whole group of processes.
void End(int& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// A true result has also reaped the child. The caller must then forget the id, since the system
// may give it to another process.
bool Exited(int pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

// Needed because Xlib's default handler ends the process on an error such as a window that has
// just been destroyed.
int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }

// Windows may go away while they are looked at: errors of a query are ignored (only around our
// own calls; the toolkit's handler stays in place otherwise).
class QuietErrors {
 public:
  explicit QuietErrors(::Display* d) : display_(d), previous_(XSetErrorHandler(IgnoreErrors)) {}
  ~QuietErrors() {
    // Errors arrive some time after their request. Without this round trip, those of our last
    // calls would reach the restored handler.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }

 private:
  ::Display* display_;
  XErrorHandler previous_;
};

Atom A(::Display* d, const char* name) { return XInternAtom(d, name, False); }

// A property of 32-bit items (windows or atoms).
std::vector<unsigned long> Longs(::Display* d, Window w, const char* name, Atom type) {
  std::vector<unsigned long> out;
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, A(d, name), 0, 1024, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    // Xlib hands out 32-bit items as an array of long, also where long has 64 bits, hence unsigned
    // long and not a 32-bit type.
    const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}

// Asks for zero bytes of the value: the type alone tells whether the property exists, as it stays
// None when it does not.
bool HasProperty(::Display* d, Window w, Atom property) {
  Atom actual = None;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &actual, &format, &count, &after,
                     &data);
  if (data) XFree(data);
  return actual != None;
}

// The client window inside a window-manager frame (the one carrying WM_STATE), 0 when none.
Window ClientOf(::Display* d, Window w) {
  // The window itself is tested first, so a client without a frame is found too; then its children
  // are searched, depth first.
  if (HasProperty(d, w, A(d, "WM_STATE"))) return w;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = ClientOf(d, children[i]);
  if (children) XFree(children);
  return found;
}

// The mapped children of the root, top-most first.
std::vector<Window> TopLevelsTopDown(::Display* d) {
  std::vector<Window> out;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
  // XQueryTree lists children from bottom to top, so walking backwards gives the top-most first.
  for (unsigned i = count; i-- > 0;) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.c_class == InputOnly)
      continue;
    out.push_back(children[i]);
  }
  if (children) XFree(children);
  return out;
}

// x and y are relative to the window. The right and bottom edges lie outside: a rectangle at 0
// with width 20 holds 19 but not 20.
bool ShapeHolds(::Display* d, Window w, int x, int y) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
  if (!rects) return count != 0;
  bool inside = false;
  for (int i = 0; i < count && !inside; ++i)
    inside = x >= rects[i].x && y >= rects[i].y && x < rects[i].x + rects[i].width &&
             y < rects[i].y + rects[i].height;
  XFree(rects);
  return inside;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME when that is absent or empty.
std::string Title(::Display* d, Window w) {
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, A(d, "_NET_WM_NAME"), 0, 4096, False, A(d, "UTF8_STRING"), &actual,
                         &format, &count, &after, &data) == Success &&
      data && format == 8)
    out.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  if (!out.empty()) return out;
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    out = name;
    XFree(name);
  }
  return out;
}

}  // namespace

PrivateDesktop::~PrivateDesktop() { Stop(); }

bool PrivateDesktop::Start(bool windowManager, std::string* error, bool resetOnLastClient) {
  Stop();
  // Every failure goes through here, so whatever was already started is ended again before false
  // is returned.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Stop();
    return false;
  };
  int fds[2];
  if (pipe(fds) != 0) return fail("no pipe for Xvfb");
  std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   "1600x1200x24", "-nolisten", "tcp"};
  if (!resetOnLastClient) argv.push_back("-noreset");
  if (!connectionLog_.empty()) {
    argv.push_back("-audit");
    argv.push_back("4");
  }
  xserver_ = Launch(argv, fds[1], connectionLog_);
  // With our copy of the write end closed, the read below sees the end of the pipe if Xvfb dies
  // before it reports.
  close(fds[1]);
  if (xserver_ < 0) {
    close(fds[0]);
    return fail("Xvfb could not be started");
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Xvfb picks a free display and writes its number and a newline: "99\n" becomes ":99". The 30
  // seconds apply to each wait for a character.
  while (poll(&p, 1, 30000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return fail("Xvfb reported no display");
  display_ = ":" + number;
  // Must come before openbox is launched, since it finds its server through the inherited DISPLAY.
  setenv("DISPLAY", display_.c_str(), 1);
  if (!windowManager) return true;

  windowManager_ = Launch({"openbox", "--sm-disable"});
  if (windowManager_ < 0) return fail("openbox could not be started");
  // The window manager has taken the screen once it names itself on the root window: a
  // supporting window that points at itself.
  ::Display* d = static_cast<::Display*>(Connection());
  if (!d) return fail("the private X server cannot be reached");
  Window root = DefaultRootWindow(d);
  // Selected before the first look at the property, so a change between that look and the poll
  // still wakes the poll.
  XSelectInput(d, root, PropertyChangeMask);
  XSync(d, False);
  const long long deadline = NowMs() + 60000;
  for (;;) {
    {
      QuietErrors quiet(d);
      std::vector<unsigned long> check = Longs(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
      if (!check.empty() && check[0] != 0) {
        std::vector<unsigned long> self = Longs(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (!self.empty() && self[0] == check[0]) break;
      }
    }
    if (Exited(windowManager_)) {
      // Exited has reaped it; without this, Stop would send signals to an id that is no longer
      // ours.
      windowManager_ = -1;
      return fail("openbox ended before it took the screen");
    }
    const long long left = deadline - NowMs();
    if (left <= 0) return fail("openbox did not take the screen within a minute");
    // Takes the events out of the queue; left unread, they would pile up while the loop goes on
    // looking.
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    // Wait for the next property change on the root window (or a moment, to look at openbox).
    pollfd xp{ConnectionNumber(d), POLLIN, 0};
    // At most half a second, because the end of openbox need not produce an event on this
    // connection.
    poll(&xp, 1, static_cast<int>(left < 500 ? left : 500));
  }
  XSelectInput(d, root, NoEventMask);
  XSync(d, False);
  return true;
}

// Our connection is closed while the server still runs: Xlib ends the process when it finds its
// server gone. The window manager, a client as well, goes first.
void PrivateDesktop::Stop() {
  End(windowManager_);
  if (connection_) {
    XCloseDisplay(static_cast<::Display*>(connection_));
    connection_ = nullptr;
  }
  End(xserver_);
  display_.clear();
}

void* PrivateDesktop::Connection() {
  if (!connection_ && !display_.empty()) connection_ = XOpenDisplay(display_.c_str());
  return connection_;
}

PrivateDesktop::WindowInfo PrivateDesktop::Info(unsigned long client) {
  WindowInfo info;
  ::Display* d = static_cast<::Display*>(Connection());
  if (!d || client == 0) return info;
  QuietErrors quiet(d);
  Window w = static_cast<Window>(client);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return info;
  info.id = client;
  info.name = Title(d, w);
  Window child;
  // The window's own x and y are relative to its frame, so its origin is translated to the root
  // window instead.
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &info.x, &info.y, &child);
  info.width = a.width;
  info.height = a.height;
  // The frame: the ancestor that is a child of the root.
  Window frame = w;
  // Climbs until the parent is the root. Without a frame that is true at once and frame stays the
  // client itself.
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, frame, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    frame = parent;
  }
  XWindowAttributes fa;
  if (XGetWindowAttributes(d, frame, &fa)) {
    info.outerX = fa.x;
    info.outerY = fa.y;
    // X counts the border outside the width: 100 with a border of 1 takes 102 on the screen.
    info.outerWidth = fa.width + 2 * fa.border_width;
    info.outerHeight = fa.height + 2 * fa.border_width;
  }
  Atom above = A(d, "_NET_WM_STATE_ABOVE");
  for (unsigned long s : Longs(d, w, "_NET_WM_STATE", XA_ATOM))
    if (s == above) info.above = true;
  Window owner = 0;
  if (XGetTransientForHint(d, w, &owner)) info.transientFor = owner;
  return info;
}

PrivateDesktop::WindowInfo PrivateDesktop::TopWindowAt(int x, int y) {
  ::Display* d = static_cast<::Display*>(Connection());
  if (!d) return WindowInfo();
  Window found = 0;
  {
    QuietErrors quiet(d);
    XSync(d, False);
    for (Window w : TopLevelsTopDown(d)) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, w, &a)) continue;
      // The attributes give the border's outer corner, so for x 105, a window at 100 and a border
      // of 1 the inner coordinate is 4.
      const int lx = x - a.x - a.border_width, ly = y - a.y - a.border_width;
      if (lx < 0 || ly < 0 || lx >= a.width || ly >= a.height) continue;
      if (!ShapeHolds(d, w, lx, ly)) continue;
      Window client = ClientOf(d, w);
      // A window with no client inside, such as one the window manager does not manage, is
      // reported itself.
      found = client ? client : w;
      break;
    }
  }
  return Info(found);
}

unsigned long PrivateDesktop::ActiveWindow() {
  ::Display* d = static_cast<::Display*>(Connection());
  if (!d) return 0;
  QuietErrors quiet(d);
  std::vector<unsigned long> active = Longs(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? 0 : active[0];
}

std::vector<PrivateDesktop::WindowInfo> PrivateDesktop::ClientsTopDown() {
  std::vector<WindowInfo> out;
  ::Display* d = static_cast<::Display*>(Connection());
  if (!d) return out;
  std::vector<Window> clients;
  {
    QuietErrors quiet(d);
    XSync(d, False);
    // Windows without WM_STATE in their tree are left out here, unlike in TopWindowAt.
    for (Window w : TopLevelsTopDown(d))
      if (Window c = ClientOf(d, w)) clients.push_back(c);
  }
  for (Window c : clients) out.push_back(Info(c));
  return out;
}

std::vector<PrivateDesktop::WindowInfo> PrivateDesktop::FindClients(const std::string& text) {
  std::vector<WindowInfo> out;
  for (const WindowInfo& w : ClientsTopDown())
    if (w.name.find(text) != std::string::npos) out.push_back(w);
  return out;
}

PrivateDesktop& Desktop() {
  static PrivateDesktop desktop;
  return desktop;
}

bool EnsureDesktop(std::string* error) {
  // After a failed start nothing is running, so the next call tries again.
  if (Desktop().Running()) return true;
  return Desktop().Start(true, error);
}

}  // namespace scrivtest
