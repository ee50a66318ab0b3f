// The browser model: navigations queued to the loop, OnBeforeNavigate2, ExecWB.
#include "platform/web/CppWebBrowser.h"

#include <cctype>

#include "platform/ui/EventLoop.h"

// Turns each navigation, from the program or from the page, into a task on the event loop that
// first asks OnBeforeNavigate2 and then has the peer load the address. The handler and LocationURL
// get the address in ToProgramUrl form, while the peer gets it unchanged. A queued task uses
// alive_ to notice that the browser is gone.
TCppWebBrowser::TCppWebBrowser(TComponent* AOwner)
    : TWinControl(AOwner), alive_(std::make_shared<bool>(true)) {
  SetColor(clWindow);
  SetBoundsRaw(0, 0, 300, 150);
}

TCppWebBrowser::~TCppWebBrowser() { MarkDestroying(); }

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string TCppWebBrowser::ToProgramUrl(const std::string& url) {
  if (url.size() < 7) return url;
  std::string scheme = url.substr(0, 7);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "file://") return url;
  std::string rest = url.substr(7);
  // Cutting 9 characters, not 10, keeps the slash: "localhost/a.htm" becomes "/a.htm".
  if (rest.compare(0, 10, "localhost/") == 0) rest = rest.substr(9);
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size()) {
      int hi = HexValue(rest[i + 1]);
      int lo = HexValue(rest[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "%20" gives 2 * 16 + 0 = 32, a space. A malformed or cut-off escape is copied as it
        // stands.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += rest[i];
  }
  return out;
}

void TCppWebBrowser::Navigate(const std::string& url) {
  if (auto* peer = dynamic_cast<platform::BrowserPeer*>(Peer())) peer->NavigationRequested(url);
  QueueNavigation(url);
}

void TCppWebBrowser::UserNavigate(const std::string& url) { QueueNavigation(url); }

void TCppWebBrowser::QueueNavigation(const std::string& url) {
  // The task holds a weak pointer, since a shared one would keep the flag alive after the browser.
  std::weak_ptr<bool> alive = alive_;
  platform::Post([this, alive, url] {
    if (!alive.expired()) DeliverNavigation(url);
  });
}

void TCppWebBrowser::DeliverNavigation(const std::string& url) {
  bool cancel = false;
  if (OnBeforeNavigate2) OnBeforeNavigate2(this, ToProgramUrl(url), cancel);
  // After a cancel, LocationURL still gives the earlier address.
  if (cancel || Destroying()) return;
  location_ = ToProgramUrl(url);
  if (auto* peer = dynamic_cast<platform::BrowserPeer*>(Peer())) peer->Load(url);
}

void TCppWebBrowser::ExecWB(int command, int option) {
  if (auto* peer = dynamic_cast<platform::BrowserPeer*>(Peer())) peer->ExecWB(command, option);
}
