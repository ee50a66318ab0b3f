// TCppWebBrowser: the model of the web browser control: Navigate, ExecWB and OnBeforeNavigate2,
// whose event for a navigation arrives from the loop after the handler that started it has
// returned; raised for the program's own navigations and for links alike.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Controls.h"

// ExecWB command ids and options.
constexpr int OLECMDID_SAVEAS = 4;
constexpr int OLECMDID_PRINT = 6;
constexpr int OLECMDID_PRINTPREVIEW = 7;
constexpr int OLECMDID_PAGESETUP = 8;
constexpr int OLECMDID_COPY = 12;
constexpr int OLECMDID_SELECTALL = 17;
constexpr int OLECMDID_SHOWFIND = 42;
constexpr int OLECMDEXECOPT_DODEFAULT = 0;
constexpr int OLECMDEXECOPT_PROMPTUSER = 1;
constexpr int OLECMDEXECOPT_DONTPROMPTUSER = 2;

namespace platform {

// The peer of a browser. The peer never follows a navigation by itself: it reports it with
// TCppWebBrowser::UserNavigate and shows a page only when the model calls Load.
class BrowserPeer : public Peer {
 public:
  // The program asked for this address (its OnBeforeNavigate2 is still to come).
  virtual void NavigationRequested(const std::string& url) { (void)url; }
  // Show this address: it passed OnBeforeNavigate2.
  virtual void Load(const std::string& url) = 0;
  virtual void ExecWB(int command, int option) = 0;
};

}  // namespace platform

// URL: the address as the program sees it (file URLs as percent-decoded local paths).
using TBeforeNavigate2Event =
    std::function<void(TObject* Sender, const std::string& URL, bool& Cancel)>;

class TCppWebBrowser : public TWinControl {
 public:
  explicit TCppWebBrowser(TComponent* AOwner);
  ~TCppWebBrowser() override;
  platform::Kind Kind() const override { return platform::Kind::WebBrowser; }

  // Asks for a navigation; OnBeforeNavigate2 follows from the loop, and the page is shown
  // when it was not cancelled.
  void Navigate(const std::string& url);
  void ExecWB(int command, int option = OLECMDEXECOPT_DODEFAULT);
  // The address shown last (as the program sees it); empty before the first.
  const std::string& LocationURL() const { return location_; }

  TBeforeNavigate2Event OnBeforeNavigate2;

  // Backend entry point: the page wants to go to url (a link, a script, a form). The backend
  // keeps the page where it is; the event is queued like a program navigation.
  void UserNavigate(const std::string& url);

  // A file URL becomes its percent-decoded local path ("file:///a/b%20c.htm" -> "/a/b c.htm");
  // anything else stays as it is.
  static std::string ToProgramUrl(const std::string& url);

 private:
  void QueueNavigation(const std::string& url);
  void DeliverNavigation(const std::string& url);
  std::string location_;
  std::shared_ptr<bool> alive_;
};
