// The browser model: the navigation event arrives after the handler that navigated returned,
// for the program's navigations and for links; cancelled navigations show nothing.
#include <gtest/gtest.h>

#include "platform/testing/Driver.h"
#include "platform/ui/StdCtrls.h"
#include "platform/web/CppWebBrowser.h"

namespace {

using platform::testing::Driver;

// driver is declared first, so it is constructed before the form and its controls and destroyed
// after the other members. The tests replace or rely on the handler that SetUp installs.
struct BrowserFixture : ::testing::Test {
  Driver driver;
  TForm* form = new TForm(Application);
  TCppWebBrowser* browser = new TCppWebBrowser(form);
  TButton* button = new TButton(form);
  std::vector<std::string> events;
  // A permission for one navigation: the handler clears it when it uses it, so the navigation
  // after that is cancelled again.
  bool allowNext = false;

  void SetUp() override {
    browser->SetParent(form);
    button->SetParent(form);
    form->Show();
    // Records the address first, then decides, so cancelled navigations show up in events as well.
    browser->OnBeforeNavigate2 = [this](TObject* sender, const std::string& url, bool& cancel) {
      EXPECT_EQ(sender, browser);
      events.push_back(url);
      if (allowNext) {
        allowNext = false;
        return;
      }
      cancel = true;
    };
  }
};

TEST_F(BrowserFixture, EventArrivesAfterTheNavigatingHandlerReturned) {
  // Setting allowNext after Navigate works because the event comes later. Were it raised inside
  // Navigate, the flag would still be false and the page would be cancelled.
  button->OnClick = [this](TObject*) {
    browser->Navigate("/prog/temp/temp.htm");
    EXPECT_TRUE(events.empty()) << "no event inside the handler that navigated";
    allowNext = true;  // set after the call, as the note view does
  };
  driver.Click(button);
  EXPECT_TRUE(events.empty());
  driver.Pump();
  EXPECT_EQ(events, std::vector<std::string>{"/prog/temp/temp.htm"});
  EXPECT_EQ(driver.Navigations(browser), std::vector<std::string>{"/prog/temp/temp.htm"});
  EXPECT_EQ(driver.Loads(browser), std::vector<std::string>{"/prog/temp/temp.htm"});
  EXPECT_EQ(browser->LocationURL(), "/prog/temp/temp.htm");
}

TEST_F(BrowserFixture, CancelledLinksShowNothingAndReachTheProgramAsLocalPaths) {
  driver.FollowLink(browser, "file:///prog/temp/%D0%BA%20note@d3");
  driver.FollowLink(browser, "https://example.org/a%20b");
  driver.Pump();
  // The file URL arrives decoded (%D0%BA is к, %20 a blank), while the https address keeps its
  // %20.
  EXPECT_EQ(events, (std::vector<std::string>{"/prog/temp/к note@d3", "https://example.org/a%20b"}));
  EXPECT_TRUE(driver.Loads(browser).empty());
  EXPECT_EQ(browser->LocationURL(), "");
}

TEST_F(BrowserFixture, EventsKeepTheirOrderAndCanNavigateAgain) {
  // Replaces the fixture's handler: only /b may load.
  browser->OnBeforeNavigate2 = [this](TObject*, const std::string& url, bool& cancel) {
    events.push_back(url);
    cancel = url != "/b";
    if (url == "/a") browser->Navigate("/b");  // from inside the event: delivered after it
  };
  browser->Navigate("/a");
  browser->Navigate("/c");
  driver.Pump();
  // /a and /c are queued before the pump starts. /b is queued while /a is being handled and so
  // lands behind /c.
  EXPECT_EQ(events, (std::vector<std::string>{"/a", "/c", "/b"}));
  EXPECT_EQ(driver.Loads(browser), std::vector<std::string>{"/b"});
}

TEST_F(BrowserFixture, ABrowserFreedBeforeItsEventGetsNone) {
  browser->Navigate("/x");
  // The event for /x is still pending here, so the queue must drop it rather than call into a
  // deleted browser.
  delete browser;
  driver.Pump();
  EXPECT_TRUE(events.empty());
}

TEST_F(BrowserFixture, ExecWBCommandsAreRecorded) {
  for (int id : {OLECMDID_SAVEAS, OLECMDID_PRINT, OLECMDID_PRINTPREVIEW, OLECMDID_PAGESETUP, OLECMDID_COPY,
                 OLECMDID_SELECTALL, OLECMDID_SHOWFIND})
    browser->ExecWB(id);
  browser->ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER);
  // The ids in call order; the last 12 is the second OLECMDID_COPY, and the log's text for it is
  // its option, 2.
  EXPECT_EQ(driver.ExecWBs(browser), (std::vector<int>{4, 6, 7, 8, 12, 17, 42, 12}));
  EXPECT_EQ(driver.Log("execwb", browser).back().Text, "2");
}

TEST(BrowserUrls, FileUrlsBecomeLocalPaths) {
  // The scheme is matched in either case and a localhost host is dropped. An escape that is not
  // hexadecimal (%zz) stays as it is, and so does an address of another scheme, %20 included.
  struct Row {
    const char* url;
    const char* path;
  } rows[] = {{"file:///a/b%20c.htm", "/a/b c.htm"},
              {"FILE:///x", "/x"},
              {"file://localhost/x/y", "/x/y"},
              {"file:///bad%zz", "/bad%zz"},
              {"http://host/%20", "http://host/%20"},
              {"/plain/path", "/plain/path"}};
  for (const Row& r : rows) EXPECT_EQ(TCppWebBrowser::ToProgramUrl(r.url), r.path) << r.url;
}

}  // namespace
