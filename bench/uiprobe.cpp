// uiprobe: starts a program and times what its windows show, through the X server alone (it
// reads window properties and the screen's pixels, and clicks and types with XTest), so that
// the program itself needs no help to be measured.
//
//   uiprobe launch [options] -- COMMAND [ARG...]
//     Starts COMMAND (in its own process group) and prints, in milliseconds since the start,
//       first=T    a window matching --first is mapped
//       mapped=T   a window matching --loaded is mapped
//       shown=T    the screen shows that window nearly as --reference holds it: at most
//                  --near percent (10) of its pixels differ (a late move by a pixel or two,
//                  a status line, a resize of the frame do not count)
//       settled=T  the screen shows it exactly as --reference holds it
//     (shown and settled are -1 without --reference), then ends the program and every process
//     of its group. With --capture FILE instead of --reference, it waits until the loaded
//     window has settled (its pixels unchanged for --settle ms) and saves it as FILE (PPM).
//     A window is CLASS:NAME, two extended regular expressions for its WM_CLASS (name or class,
//     letter case aside) and its title; only windows of at least 100 x 100 pixels that did not
//     exist before the start count.
//     Options: --first W, --loaded W, --reference F, --capture F, --near PERCENT (10),
//     --settle MS (1500), --timeout MS (20000), --dir D (working folder of COMMAND), --trace
//     (prints the start on the monotonic clock and every change of the loaded window, and
//     keeps each picture as /tmp/uiprobe-N.ppm).
//
//   uiprobe window [options] -- COMMAND [ARG...]
//     Starts Scrivalon (COMMAND) on a book whose first two categories have the tab colours of
//     make_book, waits for the book on screen and then times, in milliseconds:
//       tab=T         a click on a category's tab until its note list shows on the screen
//       find-title=T  Find in the Global Find dialog (title word, all categories) until the
//                     result list shows
//       find-page=T   the same with a page word
//     Each figure is measured --reps times (the tab twice as often: the two first categories
//     in turn). What "shows" means is the page area as it stands once settled, taken in a
//     first, untimed round. Options: --reps N (5), --title-word W, --page-word W, --dir D,
//     --shots FOLDER (keeps the settled pictures, and the page area of a failed step, as PPM
//     files), --trace (prints each wait's start on the monotonic clock and every change of the
//     page area while waiting).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <regex.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

Display* dpy = nullptr;
Window root = 0;
bool trace = false;

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void SleepMs(double ms) {
  timespec t;
  t.tv_sec = static_cast<time_t>(ms / 1000);
  t.tv_nsec = static_cast<long>((ms - t.tv_sec * 1000.0) * 1e6);
  nanosleep(&t, nullptr);
}

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// ---- windows ----

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Every client window the window manager knows (or the root's children without one), and the
// windows it does not manage (menus, tooltips: the root's override-redirect children).
std::vector<Window> ClientWindows() {
  std::vector<Window> out;
  static Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool managed = XGetWindowProperty(dpy, root, clientList, 0, 65536, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       data && type == XA_WINDOW && format == 32;
  if (managed) {
    Window* w = reinterpret_cast<Window*>(data);
    out.assign(w, w + count);
  }
  if (data) XFree(data);
  Window r, parent;
  Window* children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy, root, &r, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (!managed || (XGetWindowAttributes(dpy, children[i], &a) && a.override_redirect && a.map_state == IsViewable))
        out.push_back(children[i]);
    }
    XFree(children);
  }
  return out;
}

std::string WindowClass(Window w) {
  XClassHint hint;
  if (!XGetClassHint(dpy, w, &hint)) return "";
  std::string s = std::string(hint.res_name ? hint.res_name : "") + "\n" + (hint.res_class ? hint.res_class : "");
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return s;
}

std::string WindowName(Window w) {
  static Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
  static Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(dpy, w, netName, 0, 4096, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data && type == utf8) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return name;
  }
  if (data) XFree(data);
  char* old = nullptr;
  if (XFetchName(dpy, w, &old) && old) {
    name = old;
    XFree(old);
  }
  return name;
}

// Mapped (viewable) and its place on the screen.
bool Viewable(Window w, Rect* where) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return false;
  if (where) {
    Window child;
    XTranslateCoordinates(dpy, w, root, 0, 0, &where->x, &where->y, &child);
    where->w = a.width;
    where->h = a.height;
  }
  return true;
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// A window pattern "CLASS:NAME".
struct WindowPattern {
  regex_t cls{}, name{};
  bool set = false;
  WindowPattern() = default;
  WindowPattern(const WindowPattern&) = delete;
  WindowPattern& operator=(const WindowPattern&) = delete;
  ~WindowPattern() {
    if (!set) return;
    regfree(&cls);
    regfree(&name);
  }
  void Parse(const std::string& pattern) {
    std::size_t colon = pattern.find(':');
    if (set) Fail("one pattern a window: " + pattern);
    if (colon == std::string::npos) Fail("a window is CLASS:NAME: " + pattern);
    if (regcomp(&cls, pattern.substr(0, colon).c_str(), REG_EXTENDED | REG_NOSUB | REG_ICASE))
      Fail("bad pattern: " + pattern);
    if (regcomp(&name, pattern.substr(colon + 1).c_str(), REG_EXTENDED | REG_NOSUB)) {
      regfree(&cls);
      Fail("bad pattern: " + pattern);
    }
    set = true;
  }
  bool Matches(Window w) const {
    std::string c = WindowClass(w);
    std::size_t nl = c.find('\n');
    std::string resName = c.substr(0, nl), resClass = nl == std::string::npos ? "" : c.substr(nl + 1);
    if (regexec(&cls, resName.c_str(), 0, nullptr, 0) && regexec(&cls, resClass.c_str(), 0, nullptr, 0))
      return false;
    return regexec(&name, WindowName(w).c_str(), 0, nullptr, 0) == 0;
  }
};

// A mapped window of at least 100 x 100 matching the pattern that did not exist before (0: none).
Window FindShown(const WindowPattern& pattern, const std::set<Window>& before, Rect* where) {
  for (Window w : ClientWindows()) {
    if (before.count(w)) continue;
    Rect r;
    if (!Viewable(w, &r) || r.w < 100 || r.h < 100) continue;
    if (!pattern.Matches(w)) continue;
    if (where) *where = r;
    return w;
  }
  return 0;
}

// ---- pixels ----

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool operator==(const Picture& o) const { return w == o.w && h == o.h && rgb == o.rgb; }
  bool operator!=(const Picture& o) const { return !(*this == o); }
};

// The share of the pixels of b that differ from a, over the area both cover (from their top
// left corners); 1 when they share nothing.
double Difference(const Picture& a, const Picture& b) {
  const int w = std::min(a.w, b.w), h = std::min(a.h, b.h);
  if (w <= 0 || h <= 0) return 1;
  std::size_t differ = 0;
  for (int y = 0; y < h; ++y) {
    const unsigned char* pa = &a.rgb[static_cast<std::size_t>(y) * a.w * 3];
    const unsigned char* pb = &b.rgb[static_cast<std::size_t>(y) * b.w * 3];
    for (int x = 0; x < w * 3; x += 3) differ += (pa[x] != pb[x]) | (pa[x + 1] != pb[x + 1]) | (pa[x + 2] != pb[x + 2]);
  }
  differ += static_cast<std::size_t>(b.w) * b.h - static_cast<std::size_t>(w) * h;
  return static_cast<double>(differ) / (static_cast<double>(b.w) * b.h);
}

int Shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// What the screen shows in r (clipped to the screen).
Picture Grab(Rect r) {
  const int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
  if (r.x < 0) r.w += r.x, r.x = 0;
  if (r.y < 0) r.h += r.y, r.y = 0;
  if (r.x + r.w > sw) r.w = sw - r.x;
  if (r.y + r.h > sh) r.h = sh - r.y;
  Picture p;
  if (r.w <= 0 || r.h <= 0) return p;
  XImage* img = XGetImage(dpy, root, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), AllPlanes,
                          ZPixmap);
  if (!img) return p;
  p.w = r.w;
  p.h = r.h;
  p.rgb.resize(static_cast<std::size_t>(r.w) * r.h * 3);
  const int rs = Shift(img->red_mask), gs = Shift(img->green_mask), bs = Shift(img->blue_mask);
  unsigned char* out = p.rgb.data();
  for (int y = 0; y < r.h; ++y) {
    if (img->bits_per_pixel == 32 && img->byte_order == LSBFirst) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(img->data + static_cast<long>(y) * img->bytes_per_line);
      for (int x = 0; x < r.w; ++x) {
        uint32_t v = row[x];
        *out++ = static_cast<unsigned char>((v & img->red_mask) >> rs);
        *out++ = static_cast<unsigned char>((v & img->green_mask) >> gs);
        *out++ = static_cast<unsigned char>((v & img->blue_mask) >> bs);
      }
    } else {
      for (int x = 0; x < r.w; ++x) {
        unsigned long v = XGetPixel(img, x, y);
        *out++ = static_cast<unsigned char>((v & img->red_mask) >> rs);
        *out++ = static_cast<unsigned char>((v & img->green_mask) >> gs);
        *out++ = static_cast<unsigned char>((v & img->blue_mask) >> bs);
      }
    }
  }
  XDestroyImage(img);
  return p;
}

void SavePpm(const Picture& p, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << p.w << " " << p.h << "\n255\n";
  out.write(reinterpret_cast<const char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  if (!out) Fail("cannot write " + path);
}

Picture LoadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Picture p;
  int max = 0;
  in >> magic >> p.w >> p.h >> max;
  in.get();
  if (!in || magic != "P6" || max != 255 || p.w <= 0 || p.h <= 0 || p.w > 16384 || p.h > 16384)
    Fail("not a picture of uiprobe: " + path);
  p.rgb.resize(static_cast<std::size_t>(p.w) * p.h * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  if (!in) Fail("picture cut short: " + path);
  return p;
}

// Waits until what grab() returns has not changed for settleMs; the settled picture.
Picture WaitSettled(const std::function<Picture()>& grab, double settleMs, double timeoutMs) {
  double end = NowMs() + timeoutMs;
  Picture last = grab();
  double since = NowMs();
  while (NowMs() < end) {
    SleepMs(20);
    Picture now = grab();
    if (now != last) {
      last = now;
      since = NowMs();
    } else if (NowMs() - since >= settleMs) {
      return last;
    }
  }
  Fail("the window did not settle");
}

// Waits until grab() returns want; the moment it did (ms, monotonic), or -1 on timeout.
double WaitFor(const std::function<Picture()>& grab, const Picture& want, double t0, double timeoutMs) {
  double end = NowMs() + timeoutMs;
  Picture last;
  if (trace) std::fprintf(stderr, "  waiting since %.1f ms (monotonic clock)\n", t0);
  while (NowMs() < end) {
    double t = NowMs();
    Picture p = grab();
    if (p == want) {
      if (trace) std::fprintf(stderr, "  shown at %.1f ms\n", t - t0);
      return t;
    }
    if (trace && p != last) std::fprintf(stderr, "  change at %.1f ms, %.1f%% off\n", t - t0, 100 * Difference(p, want));
    last = std::move(p);
    SleepMs(1);
  }
  return -1;
}

// ---- input ----

void MoveTo(int x, int y) {
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XFlush(dpy);
}

// A left click at (x, y): the button is held for holdMs (0: the press and the release reach
// the program together). Returns the moment of the release.
double Click(int x, int y, double holdMs = 0) {
  MoveTo(x, y);
  XSync(dpy, False);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  if (holdMs > 0) {
    XSync(dpy, False);
    SleepMs(holdMs);
  }
  double released = NowMs();
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  return released;
}

void Key(KeySym sym, bool down) {
  KeyCode code = XKeysymToKeycode(dpy, sym);
  if (!code) Fail("no key for a symbol");
  XTestFakeKeyEvent(dpy, code, down, CurrentTime);
}

// Presses the keys together (modifiers first) and lets them go.
void Chord(const std::vector<KeySym>& keys) {
  for (KeySym k : keys) Key(k, true);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) Key(*it, false);
  XFlush(dpy);
}

void Type(const std::string& text) {
  for (char c : text) {
    char s[2] = {c, 0};
    KeySym sym = XStringToKeysym(s);
    if (sym == NoSymbol) Fail(std::string("cannot type ") + s);
    if (c >= 'A' && c <= 'Z')
      Chord({XK_Shift_L, sym});
    else
      Chord({sym});
    SleepMs(5);
  }
}

// Puts a window into the window manager's "above" layer and raises it there. Scrivalon's
// content window stays on top of the others (_NET_WM_STATE_ABOVE), and its dialogs open
// beneath it under openbox; the benchmark lifts them so that they can be clicked.
void RaiseAbove(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False));
  e.xclient.data.l[3] = 1;
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XRaiseWindow(dpy, w);
  XSync(dpy, False);
}

// A point that no window of the benchmark covers.
void PointerAside() {
  MoveTo(DisplayWidth(dpy, DefaultScreen(dpy)) - 2, DisplayHeight(dpy, DefaultScreen(dpy)) - 2);
}

// ---- the program ----

pid_t child = 0;

void Launch(const std::vector<std::string>& command, const std::string& dir) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  child = fork();
  if (child < 0) Fail("fork failed");
  if (child == 0) {
    setpgid(0, 0);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    // The program's output goes to the file UIPROBE_PROGRAM_LOG names, else nowhere.
    const char* log = getenv("UIPROBE_PROGRAM_LOG");
    int out = log ? open(log, O_WRONLY | O_CREAT | O_APPEND, 0644) : open("/dev/null", O_WRONLY);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  setpgid(child, child);
}

// Ends the program and every process of its group (web processes included).
void EndProgram() {
  if (child <= 0) return;
  kill(-child, SIGTERM);
  double end = NowMs() + 3000;
  int status;
  while (NowMs() < end) {
    waitpid(child, &status, WNOHANG);
    if (kill(-child, 0) != 0) break;
    SleepMs(10);
  }
  if (kill(-child, 0) == 0) kill(-child, SIGKILL);
  waitpid(child, &status, 0);
  while (kill(-child, 0) == 0) SleepMs(10);
  child = 0;
}

std::set<Window> Existing() {
  std::vector<Window> w = ClientWindows();
  return std::set<Window>(w.begin(), w.end());
}

// ---- options ----

// Reads args: "--name value" options into the setters of withValue, bare "--name" flags into
// those of flags, and everything after "--" as the command it returns.
std::vector<std::string> ParseOptions(const std::vector<std::string>& args,
                                      const std::map<std::string, std::function<void(const std::string&)>>& withValue,
                                      const std::map<std::string, std::function<void()>>& flags) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") return std::vector<std::string>(args.begin() + static_cast<long>(i) + 1, args.end());
    auto v = withValue.find(a);
    if (v != withValue.end()) {
      if (i + 1 >= args.size()) Fail(a + " needs a value");
      v->second(args[++i]);
      continue;
    }
    auto f = flags.find(a);
    if (f == flags.end()) Fail("unknown option " + a);
    f->second();
  }
  return {};
}

// ---- launch ----

int LaunchCommand(const std::vector<std::string>& args) {
  WindowPattern first, loaded;
  std::string reference, capture, dir;
  double settle = 1500, timeout = 20000, near = 10;
  const std::vector<std::string> command = ParseOptions(
      args,
      {{"--first", [&](const std::string& v) { first.Parse(v); }},
       {"--loaded", [&](const std::string& v) { loaded.Parse(v); }},
       {"--reference", [&](const std::string& v) { reference = v; }},
       {"--capture", [&](const std::string& v) { capture = v; }},
       {"--settle", [&](const std::string& v) { settle = atof(v.c_str()); }},
       {"--near", [&](const std::string& v) { near = atof(v.c_str()); }},
       {"--timeout", [&](const std::string& v) { timeout = atof(v.c_str()); }},
       {"--dir", [&](const std::string& v) { dir = v; }}},
      {{"--trace", [] { trace = true; }}});
  if (command.empty() || !first.set || !loaded.set) Fail("launch needs --first, --loaded and a command");
  Picture want;
  if (!reference.empty()) want = LoadPpm(reference);

  PointerAside();
  XSync(dpy, False);
  std::set<Window> before = Existing();
  const double t0 = NowMs();
  Launch(command, dir);
  if (trace) std::fprintf(stderr, "  started at %.1f ms (monotonic clock)\n", t0);
  double tFirst = -1, tMapped = -1, tShown = -1, tSettled = -1;
  Window shown = 0;
  Rect where;
  Picture last;
  int frame = 0;
  const double end = t0 + timeout;
  while (NowMs() < end) {
    double t = NowMs();
    if (tMapped < 0 && (shown = FindShown(loaded, before, &where))) {
      tMapped = t;
      if (tFirst < 0 && first.Matches(shown)) tFirst = t;  // one window may be both
    }
    if (tFirst < 0 && FindShown(first, before, nullptr)) tFirst = t;
    if (tMapped >= 0) {
      if (!capture.empty()) {
        Picture p = WaitSettled(
            [&] {
              Viewable(shown, &where);
              return Grab(where);
            },
            settle, timeout);
        SavePpm(p, capture);
        break;
      }
      if (want.w == 0) break;
      Viewable(shown, &where);
      Picture now = Grab(where);
      if (trace && now != last) {
        std::fprintf(stderr, "  change at %.1f ms (%d,%d %dx%d), %.1f%% off the reference\n", t - t0, where.x,
                     where.y, where.w, where.h, 100 * Difference(now, want));
        SavePpm(now, "/tmp/uiprobe-" + std::to_string(frame++) + ".ppm");
      }
      last = std::move(now);
      if (tShown < 0 && Difference(last, want) * 100 <= near) tShown = t;
      if (last == want) {
        tSettled = t;
        break;
      }
    }
    SleepMs(1);
  }
  EndProgram();
  auto since = [&](double t) { return t < 0 ? -1.0 : t - t0; };
  if (tFirst < 0 || tMapped < 0 || (want.w != 0 && tSettled < 0)) {
    std::fprintf(stderr, "uiprobe: timed out (first %.0f, mapped %.0f, shown %.0f, settled %.0f ms)\n",
                 since(tFirst), since(tMapped), since(tShown), since(tSettled));
    if (last.w) {
      SavePpm(last, reference + ".last.ppm");
      std::fprintf(stderr, "uiprobe: the window showed %s\n", (reference + ".last.ppm").c_str());
    }
    return 1;
  }
  std::printf("first=%.1f mapped=%.1f shown=%.1f settled=%.1f\n", since(tFirst), since(tMapped), since(tShown),
              since(tSettled));
  return 0;
}

// ---- window ----

// The bounding box of the pixels of colour rgb in p, within columns [fromX, p.w).
bool FindColour(const Picture& p, uint32_t rgb, int fromX, Rect* box) {
  int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
  const unsigned char r = static_cast<unsigned char>(rgb >> 16), g = static_cast<unsigned char>(rgb >> 8),
                      b = static_cast<unsigned char>(rgb);
  for (int y = 0; y < p.h; ++y)
    for (int x = std::max(0, fromX); x < p.w; ++x) {
      const unsigned char* px = &p.rgb[(static_cast<std::size_t>(y) * p.w + x) * 3];
      if (px[0] == r && px[1] == g && px[2] == b) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  if (x1 < 0) return false;
  *box = Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return true;
}

// How many pixels of p have the colour rgb.
std::size_t CountColour(const Picture& p, uint32_t rgb) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3)
    n += p.rgb[i] == (rgb >> 16 & 0xFF) && p.rgb[i + 1] == (rgb >> 8 & 0xFF) && p.rgb[i + 2] == (rgb & 0xFF);
  return n;
}

int WindowCommand(const std::vector<std::string>& args) {
  int reps = 5;
  std::string titleWord = "Quasar", pageWord = "lanternfish", dir, shots;
  const std::vector<std::string> command = ParseOptions(
      args,
      {{"--reps", [&](const std::string& v) { reps = atoi(v.c_str()); }},
       {"--title-word", [&](const std::string& v) { titleWord = v; }},
       {"--page-word", [&](const std::string& v) { pageWord = v; }},
       {"--dir", [&](const std::string& v) { dir = v; }},
       {"--shots", [&](const std::string& v) { shots = v; }}},
      {{"--trace", [] { trace = true; }}});
  if (command.empty() || reps < 1) Fail("window needs a command and --reps of at least 1");

  WindowPattern mainPattern, contentPattern, anyPattern;
  mainPattern.Parse("scrivalon:^Scrivalon");
  contentPattern.Parse("scrivalon:^$");
  anyPattern.Parse("scrivalon:.*");
  PointerAside();
  XSync(dpy, False);
  std::set<Window> before = Existing();
  Launch(command, dir);
  Rect mainRect, content;
  double end = NowMs() + 30000;
  Window mainWindow = 0, contentWindow = 0;
  while (NowMs() < end && !(mainWindow && contentWindow)) {
    mainWindow = FindShown(mainPattern, before, &mainRect);
    contentWindow = FindShown(contentPattern, before, &content);
    SleepMs(20);
  }
  if (!mainWindow || !contentWindow) Fail("Scrivalon's windows did not show");
  Picture whole = WaitSettled([&] { return Grab(content); }, 1500, 30000);
  if (!shots.empty()) SavePpm(whole, shots + "/content.ppm");

  // The tabs of the first two categories (make_book's colours) in the right part of the window.
  const uint32_t tabColours[2] = {0xE63C3C, 0x3CAA3C};
  Rect tabs[2];
  for (int k = 0; k < 2; ++k)
    if (!FindColour(whole, tabColours[k], whole.w - 140, &tabs[k])) Fail("no tab of the book's first categories");
  // The page area: the white panel of the title page (the longest white run across a row above
  // the book's title, then down its left edge), less a pixel all round.
  auto whiteRun = [&](bool across, int at, int* from, int* to) {
    const int n = across ? whole.w : whole.h;
    int best = 0, start = -1;
    for (int i = 0; i <= n; ++i) {
      bool white = false;
      if (i < n) {
        const unsigned char* px =
            &whole.rgb[(static_cast<std::size_t>(across ? at : i) * whole.w + (across ? i : at)) * 3];
        white = px[0] == 255 && px[1] == 255 && px[2] == 255;
      }
      if (white && start < 0) start = i;
      if (!white && start >= 0) {
        if (i - start > best) best = i - start, *from = start, *to = i - 1;
        start = -1;
      }
    }
    return best > 0;
  };
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!whiteRun(true, whole.h / 5, &x0, &x1) || !whiteRun(false, x0 + 3, &y0, &y1) || x1 - x0 < 100 || y1 - y0 < 100)
    Fail("no page area on the title page");
  // The rightmost 16 pixels are left out: the browser's scroll bar there shows on a new page
  // and fades away a few seconds later.
  Rect page{content.x + x0 + 1, content.y + y0 + 1, x1 - x0 - 1 - 16, y1 - y0 - 1};
  auto grabPage = [&] { return Grab(page); };
  // On a failure the page area as it stands is kept beside the settled pictures.
  struct KeepOnFailure {
    std::function<void()> keep;
    ~KeepOnFailure() {
      if (std::uncaught_exceptions()) keep();
    }
  } keepOnFailure{[&] {
    if (!shots.empty()) SavePpm(grabPage(), shots + "/failed.ppm");
  }};
  auto tabPoint = [&](int k, int* x, int* y) {
    *x = content.x + tabs[k].x + tabs[k].w / 2;
    *y = content.y + tabs[k].y + tabs[k].h / 2;
  };

  std::vector<double> tabTimes, findTitle, findPage;
  Picture tabRef[2];
  // Rounds -1 and 0 warm up (the first pages start the web processes); round 0 takes the
  // settled pictures; the next rounds are timed.
  for (int round = -1; round <= reps; ++round) {
    for (int k = 0; k < 2; ++k) {
      int x, y;
      tabPoint(k, &x, &y);
      double t0 = NowMs();
      Click(x, y);
      PointerAside();
      if (round < 0) {
        WaitSettled(grabPage, 3000, 60000);
      } else if (round == 0) {
        tabRef[k] = WaitSettled(grabPage, 3000, 60000);
        if (!shots.empty()) SavePpm(tabRef[k], shots + "/tab" + std::to_string(k) + ".ppm");
      } else {
        double t = WaitFor(grabPage, tabRef[k], t0, 60000);
        if (t < 0) Fail("the list of a category did not show as before");
        tabTimes.push_back(t - t0);
        WaitSettled(grabPage, 300, 60000);
      }
    }
    if (round == 0 && tabRef[0] == tabRef[1]) Fail("the two categories' lists look alike");
  }

  // Global Find: the dialog from the Edit menu, the word in the title or text box, all categories (its warning answered with Enter), then Find. Each search starts
  // from the second category's list, which holds none of the notes either word finds, so that
  // a search among the listed notes instead of all would show no result list.
  const uint32_t linkColour = 0x1F3F7A;  // the note titles of a list page
  Picture findRef[2];
  for (int kind = 0; kind < 2; ++kind) {
    for (int round = 0; round <= reps; ++round) {
      int x, y;
      tabPoint(1, &x, &y);
      Click(x, y);
      PointerAside();
      if (WaitFor(grabPage, tabRef[1], NowMs(), 60000) < 0) Fail("the second category's list did not show");
      WaitSettled(grabPage, 1000, 60000);
      // Edit, then its last item, Global Find... (The menu's key, Ctrl+Alt+F, opens the dialog
      // a second time once the first has closed.)
      std::set<Window> open = Existing();
      Click(mainRect.x + 59, mainRect.y + 12, 30);
      Rect menu;
      Window menuWindow = 0;
      for (double e = NowMs() + 10000; NowMs() < e && !menuWindow; SleepMs(20))
        menuWindow = FindShown(anyPattern, open, &menu);
      if (!menuWindow) Fail("the Edit menu did not open");
      SleepMs(200);
      Click(menu.x + 70, menu.y + menu.h - 13, 30);
      Rect dialog;
      Window dialogWindow = 0;
      for (double e = NowMs() + 10000; NowMs() < e && !dialogWindow; SleepMs(20))
        dialogWindow = FindShown(contentPattern, open, &dialog);
      if (!dialogWindow) Fail("the find dialog did not show");
      RaiseAbove(dialogWindow);
      SleepMs(300);
      Click(dialog.x + 120, dialog.y + (kind == 0 ? 70 : 116), 30);
      SleepMs(50);
      Type(kind == 0 ? titleWord : pageWord);
      std::set<Window> withDialog = Existing();
      // "All categories": a click; its warning box opens and is answered with Enter.
      Click(dialog.x + 34, dialog.y + 188 + 26 + 10, 30);
      Window warning = 0;
      for (double e = NowMs() + 10000; NowMs() < e && !warning; SleepMs(20))
        warning = FindShown(anyPattern, withDialog, nullptr);
      if (!warning) Fail("the warning of a search over all categories did not show");
      RaiseAbove(warning);
      SleepMs(200);
      Chord({XK_Return});
      for (double e = NowMs() + 10000; NowMs() < e && Viewable(warning, nullptr); SleepMs(20)) {
      }
      SleepMs(300);
      const int fx = dialog.x + 350 + 55, fy = dialog.y + 60 + 12;  // Find
      MoveTo(fx, fy);
      XSync(dpy, False);
      SleepMs(100);
      double t0 = Click(fx, fy, 30);
      PointerAside();
      if (round == 0) {
        findRef[kind] = WaitSettled(grabPage, 3000, 60000);
        if (!shots.empty()) SavePpm(findRef[kind], shots + "/find" + std::to_string(kind) + ".ppm");
        if (Viewable(dialogWindow, nullptr)) Fail("the find dialog stayed open");
        if (CountColour(findRef[kind], linkColour) < 300) Fail("the search showed no result list");
      } else {
        double t = WaitFor(grabPage, findRef[kind], t0, 60000);
        if (t < 0) Fail("the result list did not show as before");
        (kind == 0 ? findTitle : findPage).push_back(t - t0);
        WaitSettled(grabPage, 300, 60000);
      }
    }
  }
  EndProgram();
  for (double t : tabTimes) std::printf("tab=%.1f\n", t);
  for (double t : findTitle) std::printf("find-title=%.1f\n", t);
  for (double t : findPage) std::printf("find-page=%.1f\n", t);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: uiprobe launch|window [options] -- COMMAND [ARG...]\n");
    return 2;
  }
  dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "uiprobe: no X display\n");
    return 2;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "uiprobe: the X server has no XTest\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  root = DefaultRootWindow(dpy);
  std::vector<std::string> args(argv + 2, argv + argc);
  int status = 2;
  try {
    std::string mode = argv[1];
    if (mode == "launch") status = LaunchCommand(args);
    else if (mode == "window") status = WindowCommand(args);
    else std::fprintf(stderr, "uiprobe: unknown mode %s\n", mode.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uiprobe: %s\n", e.what());
    int wstatus = 0;
    if (child > 0 && waitpid(child, &wstatus, WNOHANG) == child) {
      if (WIFSIGNALED(wstatus))
        std::fprintf(stderr, "uiprobe: the program had ended on signal %d\n", WTERMSIG(wstatus));
      else
        std::fprintf(stderr, "uiprobe: the program had ended with status %d\n", WEXITSTATUS(wstatus));
    }
    EndProgram();
    status = 1;
  }
  XCloseDisplay(dpy);
  return status;
}
