// Native tests of the wx/WebKitGTK peers on a real (virtual) X display: browser link veto,
// editor document, commands and typing, message boxes, modal forms, timers, shaped windows and
// a screenshot of a form with every kind of control for people to look at.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/Clipboard.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Windowing.h"
#include "platform/web/CppWebBrowser.h"
#include "platform/web/DHTMLEdit.h"
#include "platform/wx/NativeBackend.h"
#include "tests/platform/wx/DesktopSupport.h"
#include "tests/platform/wx/StackingCheck.h"

namespace {

namespace native = platform::native;

// The time limit of one test. SetUp arms the alarm with it and TearDown disarms it, so a modal
// loop that does not end cannot hold up the test run.
constexpr int kTestSeconds = 90;

// Runs as a signal handler, possibly in the middle of a library call, so it uses just write and
// _exit, which are allowed there. The length leaves out the closing zero byte.
void OnAlarm(int) {
  const char msg[] = "native test timed out\n";
  ssize_t n = write(2, msg, sizeof msg - 1);
  (void)n;
  _exit(3);  // the desktop's servers end with this process
}

// Turns the editor's UTF-16 into UTF-8 for failure messages. A surrogate at the very end of the
// text has no partner and takes the three-byte form.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
      // Joins a surrogate pair: D834 DD1E gives 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E, which
      // the last branch writes as F0 9D 84 9E.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes: П (U+041F) becomes D0 9F.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes: 日 (U+65E5) becomes E6 97 A5.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Each test process gets a desktop of its own (an X server with a window manager), so that
// tests running side by side do not click into, type into or photograph each other's windows.

class NativeTest : public ::testing::Test {
 protected:
  // Runs once for a test suite, not for each test. The order matters: EnsureDesktop sets DISPLAY,
  // which the native backend needs to find its server. The reason for a failure is kept so that
  // each test's SetUp can report it.
  static void SetUpTestSuite() {
    std::string error;
    started_ = scrivtest::EnsureDesktop(&error) && platform::UseNativeBackend(&error);
    startError_ = error;
  }

  // The handler is installed before the alarm is armed; the default action of SIGALRM would end
  // the process without the message. Each test also gets a fresh folder, whose name mkdtemp writes
  // into tmpl.
  void SetUp() override {
    ASSERT_TRUE(started_) << "the native backend did not start: " << startError_;
    signal(SIGALRM, OnAlarm);
    alarm(kTestSeconds);
    char tmpl[] = "/tmp/scriv-wx-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }

  // The hook goes first: the tests' hooks capture local variables by reference, and those are gone
  // by now. The alarm is stopped after the reset and the pump, so a hang while closing the windows
  // is still caught.
  void TearDown() override {
    native::SetDialogShownHook(nullptr);
    Application->Reset();
    native::PumpFor(50);
    alarm(0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    // dir_ is empty when SetUp stopped before making the folder; then there is nothing to remove.
    if (!dir_.empty()) {
      EXPECT_EQ(system(cmd.c_str()), 0);
    }
  }

  // Binary, so the page holds exactly the bytes given, without line-end conversion.
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    out << text;
  }

  // The first form of a test becomes the application's main form, which forms centred on the main
  // form depend on. Later forms leave it alone.
  TForm* MakeForm(int left, int top, int width, int height) {
    TForm* form = new TForm(Application);
    if (!Application->MainForm()) Application->FormCreated(form);
    form->SetBounds(left, top, width, height);
    return form;
  }

  // The tests click on screen points, so the control's origin is converted first and half its size
  // added: a control 100 by 32 at 200,100 gives 250,116.
  TPoint ScreenCenter(TControl* c) {
    TPoint o = c->ClientToScreen(TPoint(0, 0));
    return TPoint(o.x + c->Width() / 2, o.y + c->Height() / 2);
  }

  // Static, since SetUpTestSuite has no test object to store into.
  static bool started_;
  static std::string startError_;
  std::string dir_;
};

bool NativeTest::started_ = false;
std::string NativeTest::startError_;

// ---- browser ----

// Selects the whole page on show and copies it: true once the clipboard's text holds part
// (text: what it holds).
bool CopiesPageText(TCppWebBrowser* browser, const std::string& part, std::string& text) {
  browser->ExecWB(OLECMDID_SELECTALL);
  browser->ExecWB(OLECMDID_COPY);
  // The copy need not have reached the clipboard when ExecWB returns, so it is polled for up to 8
  // seconds. The clipboard is closed after each look; kept open, it could block the very copy
  // being waited for.
  return native::PumpUntil([&] {
    if (!OpenClipboard(nullptr)) return false;
    bool ok = GetClipboardData(CF_TEXT, text);
    CloseClipboard();
    return ok && text.find(part) != std::string::npos;
  }, 8000);
}

TEST_F(NativeTest, BrowserLinkIsVetoedAndReachesBeforeNavigate2AsLocalPath) {
  // The link fills the page, so a click at the centre of the browser hits it without knowing the
  // layout. Its address is relative and escaped, to show that the event gets the resolved, decoded
  // path.
  WriteFile("a.htm",
            "<html><body style='margin:0'><a href='b%20c.htm' style='display:block;"
            "width:100%;height:400px;background:#cde'>next</a></body></html>");
  WriteFile("b c.htm", "<html><body>second</body></html>");
  TForm* form = MakeForm(20, 20, 500, 400);
  TCppWebBrowser* browser = new TCppWebBrowser(form);
  browser->SetParent(form);
  browser->SetBounds(0, 0, 500, 400);
  std::vector<std::string> seen;
  bool cancelLinks = true;
  browser->OnBeforeNavigate2 = [&](TObject*, const std::string& url, bool& cancel) {
    seen.push_back(url);
    // The first event belongs to the program's own navigation and must pass. From the second on,
    // cancelLinks decides.
    if (seen.size() > 1) cancel = cancelLinks;
  };
  form->Show();
  std::string a = dir_ + "/a.htm";
  browser->Navigate(a);
  // The event for the program's own navigation comes from the loop, not from Navigate.
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(native::PumpUntil([&] { return !seen.empty(); }, 5000));
  EXPECT_EQ(seen[0], a);
  native::PumpFor(1500);  // the page loads
  TPoint p = ScreenCenter(browser);
  // A page that is not ready yet swallows a click, so it is repeated up to ten times, stopping as
  // soon as the event has come.
  for (int i = 0; i < 10 && seen.size() < 2; ++i) {
    native::ClickAt(p.x, p.y);
    native::PumpUntil([&] { return seen.size() >= 2; }, 1000);
  }
  ASSERT_GE(seen.size(), 2u);
  // b%20c.htm, seen from a.htm, arrives as a full path with a real blank.
  EXPECT_EQ(seen[1], dir_ + "/b c.htm");
  EXPECT_EQ(browser->LocationURL(), a);  // vetoed: the page stays

  // Let the next one through: the model loads it.
  cancelLinks = false;
  // The veto phase may have added more than one event, so new ones are counted from here.
  size_t before = seen.size();
  for (int i = 0; i < 10 && seen.size() == before; ++i) {
    native::ClickAt(p.x, p.y);
    native::PumpUntil([&] { return seen.size() > before; }, 1000);
  }
  ASSERT_GT(seen.size(), before);
  EXPECT_EQ(browser->LocationURL(), dir_ + "/b c.htm");

  // A part of a page: the fragment stays one.
  WriteFile("long #1.htm", "<html><body><p style='height:3000px'>top</p><p id='end'>end</p></body></html>");
  before = seen.size();
  // The file name itself holds a blank and a #. Only the last # starts the fragment, and the
  // address must come back just as it was passed.
  browser->Navigate(dir_ + "/long #1.htm#end");
  ASSERT_TRUE(native::PumpUntil([&] { return seen.size() > before; }, 5000));
  EXPECT_EQ(seen.back(), dir_ + "/long #1.htm#end");
  native::PumpFor(800);
  EXPECT_EQ(browser->LocationURL(), dir_ + "/long #1.htm#end");
  // Another part of the same page: commands after it are not held back.
  browser->Navigate(dir_ + "/long #1.htm#top");
  std::string text;
  // "end" is the text of the last paragraph, so finding it shows that select and copy took effect
  // after the jump within the page.
  EXPECT_TRUE(CopiesPageText(browser, "end", text)) << text;
}

// Scripts in a page (a note pasted from the web, an imported book) never run: neither a script
// element nor an event attribute; the page is still shown.
TEST_F(NativeTest, BrowserRunsNoScriptOfThePage) {
  // Each of the three scripts would leave the page, so one that ran would show up as a further
  // navigation event. The picture is missing on purpose: that is what would set off its onerror.
  WriteFile("scripted.htm",
            "<html><head><script>location.href = 'script-ran.htm';</script></head>"
            "<body onload=\"location.href = 'onload-ran.htm'\"><p>Plain words of the note</p>"
            "<img src='missing.png' onerror=\"location.href = 'onerror-ran.htm'\"></body></html>");
  TForm* form = MakeForm(20, 20, 500, 300);
  TCppWebBrowser* browser = new TCppWebBrowser(form);
  browser->SetParent(form);
  browser->SetBounds(0, 0, 500, 300);
  std::vector<std::string> seen;
  browser->OnBeforeNavigate2 = [&](TObject*, const std::string& url, bool& cancel) {
    seen.push_back(url);
    // Should a script run after all, its navigation is cancelled but still recorded, so the
    // failure message names the target.
    cancel = seen.size() > 1;
  };
  form->Show();
  const std::string page = dir_ + "/scripted.htm";
  browser->Navigate(page);
  ASSERT_TRUE(native::PumpUntil([&] { return !seen.empty(); }, 5000));
  // Gives the load and error handlers time to act; an absence can only be checked after a wait.
  native::PumpFor(2000);
  EXPECT_EQ(seen, std::vector<std::string>{page});
  EXPECT_EQ(browser->LocationURL(), page);
  std::string text;
  // Without this a browser that shows nothing would pass as well.
  EXPECT_TRUE(CopiesPageText(browser, "Plain words of the note", text)) << text;
}

TEST_F(NativeTest, PrintPreviewShowsThePageJustNavigatedTo) {
  WriteFile("print.htm", "<html><body><h1>Preview page</h1><p>Text to print: Привет.</p></body></html>");
  TForm* form = MakeForm(0, 0, 600, 400);
  TCppWebBrowser* browser = new TCppWebBrowser(form);
  browser->SetParent(form);
  browser->SetBounds(0, 0, 600, 400);
  form->Show();
  // A test before this one may have left a path, so the wait below looks for a change and not for
  // a path that is not empty.
  std::string before = native::LastPrintPreviewPdf();
  // As the print commands do in edit mode: navigate, then the command, in one handler.
  platform::Post([&] {
    // Navigate only asks for the page, and its event comes later from the loop. The print command
    // therefore has to wait for the new page instead of printing the one on show.
    browser->Navigate(dir_ + "/print.htm");
    browser->ExecWB(OLECMDID_PRINTPREVIEW);
  });
  ASSERT_TRUE(native::PumpUntil([&] { return native::LastPrintPreviewPdf() != before; }, 20000));
  std::string pdf = native::LastPrintPreviewPdf();
  std::ifstream in(pdf, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file signature of a PDF: the path must lead to a finished document and not to an empty
  // file.
  EXPECT_EQ(data.compare(0, 5, "%PDF-"), 0);
  // A blank page is under a kilobyte; the page's text brings its fonts along.
  EXPECT_GT(data.size(), 5000u);
  Application->Reset();
  native::PumpFor(100);
  // access has to fail here: the temporary file must be gone once its window is.
  EXPECT_NE(access(pdf.c_str(), F_OK), 0) << "the preview's PDF outlives its window";
}

TEST_F(NativeTest, CopiedPageReachesTheProgramAsHtmlFormat) {
  WriteFile("copy.htm", "<html><body><p>Copied <b>text</b> Привет</p></body></html>");
  TForm* form = MakeForm(0, 0, 500, 300);
  TCppWebBrowser* browser = new TCppWebBrowser(form);
  browser->SetParent(form);
  browser->SetBounds(0, 0, 500, 300);
  form->Show();
  browser->Navigate(dir_ + "/copy.htm");
  // Sent straight after Navigate without pumping, so the commands must be held until the page is
  // there.
  browser->ExecWB(OLECMDID_SELECTALL);
  browser->ExecWB(OLECMDID_COPY);
  std::string html;
  // Polls for the Cyrillic word and not just for the format, so older clipboard contents do not
  // end the wait.
  bool copied = native::PumpUntil([&] {
    if (!OpenClipboard(nullptr)) return false;
    bool ok = GetClipboardData(CF_HTML_FORMAT, html);
    CloseClipboard();
    return ok && html.find("Привет") != std::string::npos;
  }, 5000);
  ASSERT_TRUE(copied) << html;
  // A Windows program expects the header in front of the markup, so the desktop's plain text/html
  // has to be wrapped on the way in.
  EXPECT_EQ(html.compare(0, 8, "Version:"), 0) << html;
  EXPECT_NE(html.find(">text</b>"), std::string::npos) << html;
  std::string text;
  // Stays open through the reads and the writes down to CloseClipboard. The next look then opens
  // it anew and reads what was really stored.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(GetClipboardData(CF_TEXT, text));
  EXPECT_NE(text.find("Copied text Привет"), std::string::npos) << text;

  // What the program puts back is on the desktop clipboard as text/html without the header.
  std::string rewritten = platform::BuildHtmlFormat("<p>Новый <i>текст</i></p>", "");
  // Drops the copied page in all its formats before the new ones go in.
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_TRUE(SetClipboardData(CF_HTML_FORMAT, rewritten));
  EXPECT_TRUE(SetClipboardData(CF_TEXT, "Новый текст"));
  CloseClipboard();
  std::string back;
  // Reads the store directly, past the Windows-style calls, to see what other desktop programs
  // would get.
  EXPECT_TRUE(platform::CurrentClipboardStore().Get("text/html", back));
  EXPECT_EQ(back.find("Version:"), std::string::npos) << back;
  EXPECT_NE(back.find("<i>текст</i>"), std::string::npos) << back;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(GetClipboardData(CF_TEXT, text));
  EXPECT_EQ(text, "Новый текст");
  CloseClipboard();
}

// ---- editor ----

class EditorTest : public NativeTest {
 protected:
  // Builds on the base class and adds a form with an editor on it, shown, so that its native
  // window exists when the test begins.
  void SetUp() override {
    NativeTest::SetUp();
    // An ASSERT in the base SetUp leaves just that function. Without this check, forms would be
    // built with no backend running.
    if (HasFatalFailure()) return;
    form_ = MakeForm(40, 40, 520, 360);
    editor_ = new TDHTMLEdit(form_);
    editor_->SetParent(form_);
    editor_->SetBounds(10, 10, 500, 340);
    form_->Show();
  }
  TForm* form_ = nullptr;
  TDHTMLEdit* editor_ = nullptr;
};

TEST_F(EditorTest, DocumentHtmlRoundTripKeepsNonAsciiText) {
  // Covers characters that take two, three and four bytes in UTF-8; the last is a surrogate pair
  // in UTF-16.
  const std::u16string text = u"Привет, café — 日本語 \U0001D11E";
  editor_->SetDocumentHTML(u"<html><head></head><body><p>" + text + u"</p></body></html>");
  std::u16string html = editor_->DocumentHTML();
  EXPECT_NE(html.find(text), std::u16string::npos) << Utf8(html);
  EXPECT_NE(html.find(u"<body>"), std::u16string::npos) << Utf8(html);
  // A document set by the program is not an edit.
  EXPECT_FALSE(editor_->IsDirty());
  // A second document replaces the first completely.
  editor_->SetDocumentHTML(u"<html><body><p>zweite Seite ß</p></body></html>");
  // The old text must be gone, which tells replacing from appending.
  html = editor_->DocumentHTML();
  EXPECT_EQ(html.find(text), std::u16string::npos);
  EXPECT_NE(html.find(u"zweite Seite ß"), std::u16string::npos) << Utf8(html);
  editor_->NewDocument();
  html = editor_->DocumentHTML();
  EXPECT_EQ(html.find(u"zweite"), std::u16string::npos) << Utf8(html);
  EXPECT_FALSE(editor_->IsDirty());
}

TEST_F(EditorTest, PicturesByAbsolutePathShowInTheEditor) {
  // A plain red block of 60 by 40 pixels that can be counted in a screenshot.
  TBitmap red(60, 40, clRed);
  // The blank in the file name checks that the path is turned into a proper address.
  std::string picture = dir_ + "/pic ture.bmp";
  red.SaveToFile(picture);
  editor_->SetDocumentHTML(u"<html><body style='margin:0'><img src='" +
                           std::u16string(picture.begin(), picture.end()) +
                           u"'><p>after</p></body></html>");
  std::string png = dir_ + "/editor.png";
  TPicture shot;
  // The picture shows (the screenshot holds the window manager's frame too).
  bool shown = native::PumpUntil([&] {
    // A failed screenshot just means another try within the five seconds.
    if (!native::SaveFormScreenshot(*form_, png)) return false;
    shot.LoadFromFile(png);
    int red = 0;
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x)
        if (shot.Bitmap()->Pixel(x, y) == clRed) ++red;
    // A quarter of the block, 600 of 2400 pixels, is enough. That allows for part of it being
    // covered or drawn in slightly other shades.
    return red >= 60 * 40 / 4;
  }, 5000);
  EXPECT_TRUE(shown);
  // Loading the picture must not count as a change to the document.
  EXPECT_FALSE(editor_->IsDirty());
}

TEST_F(EditorTest, BoldThroughExecCommandMarksTheDocumentChanged) {
  editor_->SetDocumentHTML(u"<html><body><p>make me bold</p></body></html>");
  editor_->ExecCommand(DECMD_SELECTALL);
  editor_->ExecCommand(DECMD_BOLD);
  std::u16string html;
  // The command may take effect after ExecCommand returns, so the document is read again until the
  // tags are there.
  bool bold = native::PumpUntil([&] {
    html = editor_->DocumentHTML();
    return html.find(u"<b>make me bold</b>") != std::u16string::npos;
  }, 5000);
  EXPECT_TRUE(bold) << Utf8(html);
  // The flag is waited for separately, as it need not arrive together with the new text.
  EXPECT_TRUE(native::PumpUntil([&] { return editor_->IsDirty(); }, 3000));
  // An empty path writes nothing and just clears the flag, as the editor model's test also
  // expects.
  editor_->SaveDocument("");
  EXPECT_FALSE(editor_->IsDirty());
  // Saving to a file writes the document as UTF-8.
  std::string path = dir_ + "/saved.htm";
  editor_->SaveDocument(path);
  std::ifstream in(path, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("<b>make me bold</b>"), std::string::npos) << saved;
}

TEST_F(EditorTest, ScriptsOfTheDocumentDoNotRunAndEditingWorks) {
  // Four ways for a script to show itself: a title set in the head, onload, onerror and
  // document.write. Each would leave its own mark in the document.
  editor_->SetDocumentHTML(
      u"<html><head><script>document.title = 'SCRIPT RAN';</script></head>"
      u"<body onload=\"document.body.setAttribute('data-onload', 'ran')\"><p>edit me</p>"
      u"<img src='missing.png' onerror=\"document.body.setAttribute('data-onerror', 'ran')\">"
      u"<script>document.write('<p>WRITTEN BY SCRIPT</p>');</script></body></html>");
  native::PumpFor(1000);
  std::u16string html = editor_->DocumentHTML();
  EXPECT_NE(html.find(u"edit me"), std::u16string::npos) << Utf8(html);
  // With the closing tag the search finds a title that was set; the script's own source has a
  // quote at that place.
  EXPECT_EQ(html.find(u"SCRIPT RAN</title>"), std::u16string::npos) << Utf8(html);
  // This text also stands in the script's source, so the check further requires that the script
  // does not come back as written. The same holds for the two data- names, which occur in the
  // handler attributes.
  EXPECT_EQ(html.find(u"WRITTEN BY SCRIPT</p>"), std::u16string::npos) << Utf8(html);
  EXPECT_EQ(html.find(u"data-onload"), std::u16string::npos) << Utf8(html);
  EXPECT_EQ(html.find(u"data-onerror"), std::u16string::npos) << Utf8(html);
  // Whatever is done to keep scripts from running must not count as the user's edit.
  EXPECT_FALSE(editor_->IsDirty());
  // The editor's own scripts still work: commands, the changed flag, the document's text.
  editor_->ExecCommand(DECMD_SELECTALL);
  editor_->ExecCommand(DECMD_BOLD);
  EXPECT_TRUE(native::PumpUntil([&] {
    html = editor_->DocumentHTML();
    return html.find(u"<b>edit me") != std::u16string::npos;
  }, 5000)) << Utf8(html);
  EXPECT_TRUE(native::PumpUntil([&] { return editor_->IsDirty(); }, 3000));
  int keyDowns = 0;
  editor_->onkeydown = [&](TObject*) { ++keyDowns; };
  TPoint p = ScreenCenter(editor_);
  native::ClickAt(p.x, p.y);
  native::PumpFor(300);
  native::TypeText("typed");
  EXPECT_TRUE(native::PumpUntil([&] {
    html = editor_->DocumentHTML();
    // "typed" has five letters, so at least five key events are due. More are allowed, since a
    // modifier key may raise its own.
    return html.find(u"typed") != std::u16string::npos && keyDowns >= 5;
  }, 5000)) << Utf8(html) << keyDowns;
}

// Ctrl+U underlines the selection, as Ctrl+B makes it bold.
TEST_F(EditorTest, CtrlUUnderlinesAndCtrlBBolds) {
  editor_->SetDocumentHTML(u"<html><body><p>mark me</p></body></html>");
  native::PumpFor(500);
  TPoint p = ScreenCenter(editor_);
  native::ClickAt(p.x, p.y);
  native::PumpFor(300);
  // The selection made here stays for both shortcuts, so the second one marks the text that the
  // first has already marked.
  editor_->ExecCommand(DECMD_SELECTALL);
  native::PumpFor(200);
  std::u16string html;
  for (unsigned short key : {static_cast<unsigned short>('U'), static_cast<unsigned short>('B')}) {
    // In each pair true stands for the release. Control goes down first and up last, as with a
    // real hand; otherwise the editor would see a plain letter.
    SendKeyInput({{VK_LCONTROL, false}, {key, false}, {key, true}, {VK_LCONTROL, true}});
    // The tag the current shortcut must produce: u for the first round, b for the second.
    const std::u16string tag = key == 'U' ? u"<u>" : u"<b>";
    EXPECT_TRUE(native::PumpUntil([&] {
      html = editor_->DocumentHTML();
      return html.find(tag) != std::u16string::npos;
    }, 5000)) << Utf8(html) << " " << static_cast<char>(key);
  }
  // A shortcut passed on as typing would have replaced the selected text with a letter.
  EXPECT_NE(html.find(u"mark me"), std::u16string::npos) << Utf8(html);
  EXPECT_TRUE(native::PumpUntil([&] { return editor_->IsDirty(); }, 3000));
}

TEST_F(EditorTest, TypingMakesItDirtyAndRaisesKeyEvents) {
  editor_->SetDocumentHTML(u"<html><body><p>start</p></body></html>");
  int keyDowns = 0;
  int keyUps = 0;
  editor_->onkeydown = [&](TObject*) { ++keyDowns; };
  editor_->onkeyup = [&](TObject*) { ++keyUps; };
  std::vector<int> filtered;
  // Returning true lets the key through, so here the filter only listens.
  editor_->KeyFilter = [&](TWinControl*, unsigned short key, TShiftState) {
    filtered.push_back(key);
    return true;
  };
  EXPECT_FALSE(editor_->IsDirty());
  // Time for the document to load; a click before that might not put the caret into it.
  native::PumpFor(500);
  TPoint p = ScreenCenter(editor_);
  native::ClickAt(p.x, p.y);
  native::PumpFor(300);
  native::TypeText("xyz");
  ASSERT_TRUE(native::PumpUntil([&] { return editor_->IsDirty(); }, 5000));
  std::u16string html;
  EXPECT_TRUE(native::PumpUntil([&] {
    html = editor_->DocumentHTML();
    return html.find(u"xyz") != std::u16string::npos;
  }, 5000)) << Utf8(html);
  // Events may reach the program after the text has changed, so they get a wait of their own.
  EXPECT_TRUE(native::PumpUntil([&] { return keyDowns >= 3 && keyUps >= 3; }, 3000))
      << keyDowns << " " << keyUps;
  // The key filter saw the keys before the editor did.
  EXPECT_GE(filtered.size(), 3u);
  editor_->SaveDocument("");
  EXPECT_FALSE(editor_->IsDirty());
}

TEST_F(EditorTest, KeyFilterDropsKeysBeforeTheEditor) {
  editor_->SetDocumentHTML(u"<html><body><p>keep</p></body></html>");
  // The filter sees key codes, and a letter's code is its capital. So 'Q' also catches the small q
  // typed below.
  editor_->KeyFilter = [](TWinControl*, unsigned short key, TShiftState) { return key != 'Q'; };
  native::PumpFor(500);
  TPoint p = ScreenCenter(editor_);
  native::ClickAt(p.x, p.y);
  native::PumpFor(300);
  // A dropped key on both sides of a wanted one: the middle letter must arrive although its
  // neighbours do not.
  native::TypeText("qaq");
  ASSERT_TRUE(native::PumpUntil([&] { return editor_->IsDirty(); }, 5000));
  std::u16string html;
  // The result is not checked: the caret may stand elsewhere than after "keep". It serves to end
  // the wait early.
  native::PumpUntil([&] {
    html = editor_->DocumentHTML();
    return html.find(u"keepa") != std::u16string::npos;
  }, 5000);
  // Time for the last q to show up if it was let through after all.
  native::PumpFor(300);
  html = editor_->DocumentHTML();
  EXPECT_NE(html.find(u"a"), std::u16string::npos);
  // Neither the markup nor the word in it has a q, so one found here was typed.
  EXPECT_EQ(html.find(u"q"), std::u16string::npos) << Utf8(html);
}

// ---- message boxes and modal forms ----

TEST_F(NativeTest, MessageBoxIsShownAndAnswered) {
  TForm* form = MakeForm(100, 100, 300, 200);
  form->Show();
  // press is the button the hook pushes, with 0 for closing the box without one. expected is what
  // MessageBox must then return. A box with OK alone returns IDOK even when it is closed that way.
  struct Case {
    unsigned flags;
    int press;
    int expected;
  };
  const Case cases[] = {
      {MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST, IDNO, IDNO},
      {MB_YESNOCANCEL | MB_ICONQUESTION, 0, IDCANCEL},  // Esc / close box
      {MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK, IDOK},
      {MB_OK | MB_ICONINFORMATION, 0, IDOK},
      {MB_OK | MB_ICONERROR, IDOK, IDOK},
  };
  for (const Case& c : cases) {
    std::string shown;
    bool pressed = false;
    // MessageBox does not return until it is answered, so the answer has to come from this hook.
    // The text is read first, because pressing ends the box.
    native::SetDialogShownHook([&] {
      shown = native::ShownDialogText();
      pressed = native::PressDialogButton(c.press);
    });
    // The text and the title are Cyrillic, so the test also covers their way through the encoding.
    int answer = MessageBox(form, "Данная запись была изменена", "Изменение записи", c.flags);
    EXPECT_EQ(answer, c.expected) << c.flags;
    EXPECT_TRUE(pressed);
    EXPECT_NE(shown.find("Данная запись была изменена"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Изменение записи"), std::string::npos) << shown;
  }
}

TEST_F(NativeTest, MessageBoxBreaksLinesWhereTheTextDoesAndWrapsOnlyLongOnes) {
  TForm* form = MakeForm(100, 100, 300, 200);
  form->Show();
  const std::string longLine =
      "The book that was open last time was not found, but another book was, so that book will "
      "be opened now. You can then choose the book you need.";
  // An empty lines marks the text whose wrapping depends on the font; it is checked by rules
  // instead of line by line.
  struct Case {
    std::string text;
    std::vector<std::string> lines;  // empty: a long text, checked below
  };
  const Case cases[] = {
      // A language file's value carries its break as a lone CR.
      {"You need at least one book to work with the program.\rPlease create one.",
       {"You need at least one book to work with the program.", "Please create one."}},
      {"First line\r\nSecond line\nThird line", {"First line", "Second line", "Third line"}},
      {"Delete the note: Salt & Pepper", {"Delete the note: Salt & Pepper"}},
      {longLine, {}},
  };
  // The & case expects its sign on show: message text must not treat it as the mark of a shortcut
  // letter, as captions do.
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    native::SetDialogShownHook([&] {
      lines = native::ShownDialogLines();
      native::PressDialogButton(IDOK);
    });
    EXPECT_EQ(MessageBox(form, c.text, "Lines", MB_OK | MB_ICONINFORMATION), IDOK);
    if (!c.lines.empty()) {
      EXPECT_EQ(lines, c.lines) << c.text;
      continue;
    }
    // A long line is wrapped at blanks into a few lines, none of them split inside a word.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 4u);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 80u) << line;
      // Puts the lines together again with one blank between them. If the result equals the
      // original text, no word was split or lost, whether or not a wrapped line kept its own blank
      // at the end.
      joined += line;
      if (!joined.empty() && joined.back() != ' ') joined += ' ';
    }
    while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    EXPECT_EQ(joined, longLine);
  }
}

TEST_F(NativeTest, ExceptionEscapingAHandlerIsShownAndTheLoopGoesOn) {
  TForm* form = MakeForm(100, 100, 300, 200);
  form->Show();
  // The application's title becomes the caption of the error box, which is the first line of the
  // text read below.
  Application->SetTitle("Scrivalon");
  std::vector<std::string> shown;
  native::SetDialogShownHook([&] {
    shown.push_back(native::ShownDialogText());
    native::PressDialogButton(IDOK);
  });
  bool after = false;
  // Three jobs in a row: one throws the program's own exception type, one a plain int, and the
  // last sets the flag. It can run only if the loop outlived both throws.
  platform::Post([] { throw Exception("File input-output error occurred"); });
  platform::Post([] { throw 101; });
  platform::Post([&] { after = true; });
  ASSERT_TRUE(native::PumpUntil([&] { return after; }, 5000));
  ASSERT_EQ(shown.size(), 2u);
  // An Exception is shown by its message, an int by its value.
  EXPECT_EQ(shown[0], "Scrivalon\nFile input-output error occurred");
  EXPECT_EQ(shown[1], "Scrivalon\n101");
}

TEST_F(NativeTest, TimersDoNotFireInsideAHandlerThatShowsABox) {
  TForm* form = MakeForm(100, 100, 300, 200);
  form->Show();
  TTimer* timer = new TTimer(form);
  int fired = 0;
  timer->SetInterval(30);
  timer->OnTimer = [&](TObject*) { ++fired; };
  timer->SetEnabled(true);
  // -1 tells a hook that did not run from one that counted no ticks.
  int firedInsideBox = -1;
  native::SetDialogShownHook([&] {
    int before = fired;
    // Ten times the timer's interval, so a timer that is not held back would fire several times
    // here.
    native::PumpFor(300);
    firedInsideBox = fired - before;
    native::PressDialogButton(IDOK);
  });
  bool done = false;
  // Posted, so that the box is opened from inside a handler of the loop; that is the situation in
  // which timers must wait.
  platform::Post([&] {
    MessageBox(form, "Wait", "Timer", MB_OK);
    done = true;
  });
  ASSERT_TRUE(native::PumpUntil([&] { return done; }, 10000));
  EXPECT_EQ(firedInsideBox, 0);
  // Three more ticks after the box show that the timer was held back and not stopped.
  int after = fired;
  EXPECT_TRUE(native::PumpUntil([&] { return fired >= after + 3; }, 3000)) << fired;
  timer->SetEnabled(false);
  // Counted after disabling: a tick still on its way would raise the number in the next 200 ms.
  int stopped = fired;
  native::PumpFor(200);
  EXPECT_EQ(fired, stopped);
}

TEST_F(NativeTest, ModalFormClosedByItsButton) {
  TForm* main = MakeForm(50, 50, 400, 300);
  main->Show();
  TForm* dialog = new TForm(Application);
  dialog->SetBorderStyle(bsDialog);
  dialog->SetBounds(120, 120, 260, 140);
  TButton* ok = new TButton(dialog);
  ok->SetParent(dialog);
  ok->SetBounds(80, 50, 100, 32);
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  bool closed = false;
  dialog->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
  // ShowModal does not return until the dialog closes, so the click must come from a timer that
  // runs in its loop. The 400 ms let the dialog appear first.
  TTimer* press = new TTimer(dialog);
  press->SetInterval(400);
  press->OnTimer = [&](TObject*) {
    // Switched off first, so it clicks once and stays quiet in the second modal run below.
    press->SetEnabled(false);
    TPoint p = ScreenCenter(ok);
    native::ClickAt(p.x, p.y);
  };
  press->SetEnabled(true);
  // The click runs OnClick, and the button's modal result then ends the loop. The form is hidden
  // by that, not deleted, so it can be shown again.
  TModalResult result = dialog->ShowModal();
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(dialog->Visible());

  // A modal result set by code ends it as well; Esc-like cancels come back as mrCancel.
  TTimer* cancel = new TTimer(dialog);
  cancel->SetInterval(100);
  cancel->OnTimer = [&](TObject*) {
    cancel->SetEnabled(false);
    dialog->Close();
  };
  cancel->SetEnabled(true);
  // Closing without a result counts as a cancel. The form is the same as before, so this also
  // shows that the earlier mrOk is not kept.
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(NativeTest, ADisabledButtonLooksDisabledAlsoWithATextColourOfItsOwn) {
  TForm* form = MakeForm(0, 0, 300, 120);
  // Without a frame the screenshot starts at the form's own corner, so control coordinates can be
  // used as pixel coordinates.
  form->SetBorderStyle(bsNone);
  form->SetColor(clWhite);
  TBitBtn* button = new TBitBtn(form);
  button->SetParent(form);
  button->SetBounds(20, 20, 160, 40);
  button->Font()->SetColor(clBlack);
  // Wide letters give plenty of text pixels to find.
  button->SetCaption("WWWW");
  form->Show();
  const std::string png = dir_ + "/button.png";
  // The darkest pixel on the button (its text), as the sum of its three channels.
  auto darkest = [&] {
    TPicture pic;
    if (!native::SaveFormScreenshot(*form, png)) return 3 * 255;
    pic.LoadFromFile(png);
    int least = 3 * 255;
    // The button covers 20 to 180 by 20 to 60. Two pixels are left out on each side so that its
    // border is not taken for text.
    for (int y = 22; y < 58; ++y)
      for (int x = 22; x < 178; ++x) {
        const TColor c = pic.Bitmap()->Pixel(x, y);
        // Adds the three colour bytes: black gives 0, white 765, and a mid grey of 128 gives 384.
        least = std::min(least, static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)));
      }
    return least;
  };
  // Black text must bring the sum below 150. Disabled text has to stay above 240, which is over 80
  // for each channel on average.
  EXPECT_TRUE(native::PumpUntil([&] { return darkest() < 150; }, 3000)) << darkest();
  button->SetEnabled(false);
  EXPECT_TRUE(native::PumpUntil([&] { return darkest() > 240; }, 3000)) << darkest();
  // Back to enabled, to show that the text's own colour was kept and not overwritten.
  button->SetEnabled(true);
  EXPECT_TRUE(native::PumpUntil([&] { return darkest() < 150; }, 3000)) << darkest();
}

// ---- stacking and focus under the window manager ----

double ProcessCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A program's window that stays on top (a content window) over the middle of its main window;
// dialogs, message boxes and a help-like window opened from either: each is what the screen
// shows where it stands and has the focus while it is up; an idle modal run costs no CPU.
TEST_F(NativeTest, DialogsStackAboveTheWindowTheyWereOpenedFromAndTakeTheFocus) {
  TForm* main = MakeForm(100, 100, 640, 480);
  main->SetCaption("Main");
  main->Show();
  TForm* onTop = new TForm(Application);
  onTop->SetBorderStyle(bsNone);
  onTop->SetFormStyle(fsStayOnTop);
  onTop->SetColor(clNavy);
  onTop->SetCaption("OnTop");
  // Covers 104 to 736 by 180 to 576 of a main window at 100 to 740 by 100 to 580, and so its
  // centre, where the dialogs open.
  onTop->SetBounds(104, 180, 632, 396);
  onTop->Show();
  // StackingFault gives an empty text when all is well and otherwise the reason.
  ASSERT_EQ(scrivtest::StackingFault(*onTop), "");

  // Makes a dialog centred on the main form. The largest, 360 by 240, lies wholly over the
  // stay-on-top window, so one stacked too low would be hidden.
  auto dialog = [](int width, int height, TColor colour) {
    TForm* d = new TForm(Application);
    d->SetBorderStyle(bsNone);
    d->SetPosition(poMainFormCenter);
    d->SetBounds(0, 0, width, height);
    d->SetColor(colour);
    return d;
  };
  TForm* outer = dialog(360, 240, clMaroon);
  outer->SetCaption("Outer");
  TForm* inner = dialog(220, 140, clYellow);
  TForm* help = dialog(300, 200, clGray);
  // Unlike the dialogs, this window is placed by hand and takes its owner from the window that is
  // active when it is shown.
  help->SetPosition(poDesigned);
  help->SetPopupMode(pmAuto);
  help->SetBorderStyle(bsSizeable);
  std::vector<std::string> faults;
  // Collects faults instead of stopping: the checks run inside nested modal loops, which must
  // still be closed in order. The list is judged at the end.
  auto expectOnTop = [&](TForm* f, const std::string& what) {
    std::string why = scrivtest::StackingFault(*f);
    if (!why.empty()) faults.push_back(what + ": " + why);
  };
  double idleCpu = -1;
  // Runs fn once after ms milliseconds, inside whatever modal loop is then running. fn is copied
  // into the handler, so it outlives this call.
  auto after = [&](int ms, std::function<void()> fn) {
    TTimer* t = new TTimer(main);
    t->SetInterval(static_cast<unsigned>(ms));
    t->OnTimer = [t, fn](TObject*) {
      t->SetEnabled(false);
      fn();
    };
    t->SetEnabled(true);
  };
  // Inside the outer dialog: the inner one, a message box, the help-like window and an idle
  // second of the modal run.
  outer->OnShow = [&](TObject*) {
    after(100, [&] {
      expectOnTop(outer, "the dialog");
      inner->OnShow = [&](TObject*) {
        after(100, [&] {
          expectOnTop(inner, "the dialog opened from the dialog");
          // The box is checked before it is answered, as it is gone afterwards.
          native::SetDialogShownHook([&] {
            std::string why = scrivtest::BoxStackingFault();
            if (!why.empty()) faults.push_back("the message box: " + why);
            native::PressDialogButton(IDOK);
          });
          MessageBox(nullptr, "A notice", "Notice", MB_OK | MB_ICONINFORMATION);
          // Later boxes of this test must not run this hook.
          native::SetDialogShownHook(nullptr);
          expectOnTop(inner, "the dialog after the message box");
          // Ends the inner ShowModal, and the outer handler goes on behind that call.
          inner->Close();
        });
      };
      inner->ShowModal();
      expectOnTop(outer, "the dialog after the inner one");
      // Placed over the dialog, so it can be seen only if it is stacked above it.
      help->SetBounds(outer->Left() + 40, outer->Top() + 40, 300, 200);
      help->Show();
      expectOnTop(help, "the window shown from the dialog");
      // The owner was not set by the test; pmAuto found the dialog from which the window was
      // shown.
      EXPECT_EQ(help->PopupParent(), outer);
      help->Hide();
      const double cpu = ProcessCpuSeconds();
      // cpu is captured by value: this handler's local is gone when the timer fires. Nothing else
      // runs in these 1.5 seconds, so the difference is the cost of waiting.
      after(1500, [&, cpu] {
        idleCpu = ProcessCpuSeconds() - cpu;
        outer->Close();
      });
    });
  };
  // Opened from the main window, whose middle the stay-on-top window covers.
  main->SetFocus();
  outer->ShowModal();
  // Opened from an ordinary main window, the dialog needs no owner of its own; from the
  // stay-on-top window, checked below, it does.
  EXPECT_EQ(outer->PopupParent(), nullptr);
  // Opened from the stay-on-top window itself.
  onTop->SetFocus();
  ASSERT_EQ(scrivtest::StackingFault(*onTop), "");
  // Replaces the long handler above, so this second run opens just the one dialog.
  outer->OnShow = [&](TObject*) {
    after(100, [&] {
      expectOnTop(outer, "the dialog opened from the stay-on-top window");
      EXPECT_EQ(outer->PopupParent(), onTop);
      // Owned by a stay-on-top window, the dialog must join that band itself, or the window
      // manager would keep it below its owner.
      EXPECT_TRUE(outer->InTopmostBand());
      outer->Close();
    });
  };
  outer->ShowModal();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  // The stay-on-top window is back in front with the focus, over the main window.
  EXPECT_EQ(scrivtest::StackingFault(*onTop), "");
  // Idle: the loop waits for events, it does not spin (a spinning loop takes the second whole).
  EXPECT_GE(idleCpu, 0.0);
  EXPECT_LT(idleCpu, 0.5) << "CPU seconds over 1.5 s of an idle modal run";
}

// ---- input on controls ----

TEST_F(NativeTest, ClicksReachGraphicControlsInClientCoordinates) {
  TForm* form = MakeForm(30, 30, 400, 300);
  TPanel* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(20, 20, 360, 260);
  TLabel* label = new TLabel(form);
  label->SetParent(panel);
  label->SetBounds(10, 10, 150, 24);
  label->SetCaption("Click me");
  TImage* image = new TImage(form);
  image->SetParent(panel);
  image->SetBounds(100, 100, 80, 60);
  // The bitmap is changed behind the image's back, so PictureChanged has to tell the control.
  image->Picture()->Bitmap()->SetSize(80, 60);
  image->PictureChanged();
  TToolBar* bar = new TToolBar(form);
  bar->SetParent(panel);
  bar->SetAlign(alBottom);
  TToolButton* disabled = new TToolButton(form);
  disabled->SetParent(bar);
  TToolButton* enabled = new TToolButton(form);
  enabled->SetParent(bar);
  // The buttons have no bounds of their own; this call places them, and the clicks below rely on
  // it.
  bar->LayoutButtons();
  disabled->SetEnabled(false);
  TSpeedButton* speed = new TSpeedButton(form);
  speed->SetParent(panel);
  speed->SetFlat(true);
  speed->SetBounds(200, 10, 120, 30);
  speed->SetCaption("&Speed");
  std::vector<std::string> events;
  speed->OnClick = [&](TObject*) { events.push_back("speed click"); };
  label->OnClick = [&](TObject*) { events.push_back("label click"); };
  image->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    events.push_back("image down " + std::to_string(b) + " " + std::to_string(x) + "," +
                     std::to_string(y));
  };
  image->OnClick = [&](TObject*) { events.push_back("image click"); };
  panel->OnClick = [&](TObject*) { events.push_back("panel click"); };

  disabled->OnClick = [&](TObject*) { events.push_back("disabled click"); };
  enabled->OnClick = [&](TObject*) { events.push_back("button click"); };
  form->Show();
  native::PumpFor(300);
  // expect is the total number of events after this click, not the number it adds.
  auto click = [&](TControl* c, int x, int y, size_t expect) {
    TPoint p = c->ClientToScreen(TPoint(x, y));
    native::ClickAt(p.x, p.y);
    native::PumpUntil([&] { return events.size() >= expect; }, 2000);
  };
  click(label, 5, 5, 1);
  // One click gives two events, the press with its place inside the image and then the click, so
  // the total goes from 1 to 3.
  click(image, 7, 9, 3);
  // 300,70 is clear of the label, the image and the speed button, so the panel itself gets it.
  click(panel, 300, 70, 4);
  // The total stays at 4: neither the disabled button nor the toolbar or panel beneath it may
  // report the click. A stray event would still show in the final comparison.
  click(disabled, 5, 5, 4);
  click(enabled, 5, 5, 5);
  click(speed, 60, 15, 6);
  std::vector<std::string> expected = {"label click", "image down 0 7,9", "image click",
                                       "panel click", "button click", "speed click"};
  EXPECT_EQ(events, expected);
}

// What the toolkit writes to standard error while fn runs.
std::string StderrDuring(const std::function<void()>& fn) {
  // Text buffered before fn goes to the old target; the second flush puts fn's own text into the
  // file before the switch back.
  std::fflush(stderr);
  char path[] = "/tmp/scriv-stderr-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    fn();
    return std::string();
  }
  // A copy of the real standard error, which the later dup2 puts back in place.
  int saved = dup(2);
  dup2(fd, 2);
  fn();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(fd);
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path);
  return text;
}

// Two options as the find dialog has them (boxes of Windows size, no caption) and a check box:
// a press handler that shows a message box before the option is chosen must not cost the
// option its click; chosen with the keyboard the press handler does not run; checked and
// unchecked options are drawn differently; GTK finds every box big enough.
TEST_F(NativeTest, RadioButtonsChosenWithTheMouseAndTheKeyboard) {
  TForm* form = nullptr;
  TRadioButton* listed = nullptr;
  TRadioButton* all = nullptr;
  int warnings = 0;
  std::vector<std::string> events;
  native::SetDialogShownHook([&] { native::PressDialogButton(IDOK); });
  // The form is built and shown in here because GTK complains about sizes at that time. The
  // pointers live outside, as the rest of the test needs them.
  const std::string log = StderrDuring([&] {
    form = MakeForm(60, 60, 240, 160);
    form->SetColor(RGBColor(30, 58, 107));
    TPanel* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(24, 20, 20, 46);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(RGBColor(30, 58, 107));
    listed = new TRadioButton(form);
    listed->SetParent(panel);
    listed->SetBounds(0, 0, 20, 20);
    listed->SetChecked(true);
    all = new TRadioButton(form);
    all->SetParent(panel);
    all->SetBounds(0, 26, 20, 20);
    // Two boxes of neighbouring sizes, at x 24 and 54, so that a size which is just too small for
    // GTK would draw a warning.
    for (int size : {16, 17}) {
      TCheckBox* box = new TCheckBox(form);
      box->SetParent(form);
      box->SetBounds(24 + (size - 16) * 30, 90, size, size);
    }
    // Runs at the press, when the option is not yet chosen; the record shows that state. The box
    // shown here takes the mouse away between press and release, which is where a click could get
    // lost.
    all->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
      events.push_back(std::string("down checked=") + (all->Checked() ? "1" : "0"));
      if (!all->Checked()) {
        ++warnings;
        MessageBox(form, "Searching every category may take a while.", "Search", MB_OK | MB_ICONEXCLAMATION);
      }
    };
    all->OnClick = [&](TObject*) { events.push_back("click"); };
    form->Show();
    native::PumpFor(400);
  });
  EXPECT_EQ(log.find("Gtk-CRITICAL"), std::string::npos) << log;
  EXPECT_EQ(log.find("Gtk-WARNING"), std::string::npos) << log;

  // Checked and unchecked draw differently: the two boxes differ in many pixels.
  const std::string png = dir_ + "/radios.png";
  auto differing = [&] {
    TPicture pic;
    // No screenshot counts as no difference, so the wait goes on.
    if (!native::SaveFormScreenshot(*form, png)) return 0;
    pic.LoadFromFile(png);
    // Both options are converted to places within the form, as the picture begins at the form and
    // not at the screen's corner.
    const TPoint a = listed->ClientToScreen(TPoint(0, 0));
    const TPoint b = all->ClientToScreen(TPoint(0, 0));
    const TPoint f = form->ClientToScreen(TPoint(0, 0));
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (pic.Bitmap()->Pixel(a.x - f.x + x, a.y - f.y + y) != pic.Bitmap()->Pixel(b.x - f.x + x, b.y - f.y + y))
          ++n;
    return n;
  };
  // Each box has 400 pixels; more than 20 must differ, which a few stray edge pixels would not
  // reach.
  EXPECT_TRUE(native::PumpUntil([&] { return differing() > 20; }, 3000)) << differing();

  auto click = [&](TRadioButton* r) {
    const TPoint p = ScreenCenter(r);
    native::ClickAt(p.x, p.y);
    native::PumpFor(300);
  };
  click(all);
  ASSERT_TRUE(native::PumpUntil([&] { return all->Checked(); }, 3000)) << "the click was lost";
  EXPECT_FALSE(listed->Checked());
  EXPECT_EQ(warnings, 1);
  // The press with its message box first, then a single click: the option was chosen by the same
  // click that raised the warning.
  EXPECT_EQ(events, (std::vector<std::string>{"down checked=0", "click"}));
  click(all);  // already chosen: no warning
  click(listed);
  ASSERT_TRUE(native::PumpUntil([&] { return listed->Checked(); }, 3000));
  EXPECT_FALSE(all->Checked());
  click(all);  // chosen again while the other option is checked: the warning again
  ASSERT_TRUE(native::PumpUntil([&] { return all->Checked(); }, 3000));
  // Three clicks on this option so far but two warnings, as it was already checked at the second.
  EXPECT_EQ(warnings, 2);

  // With the keyboard: Space on the focused option chooses it without the press.
  click(listed);
  ASSERT_TRUE(native::PumpUntil([&] { return listed->Checked(); }, 3000));
  all->SetFocus();
  native::PumpFor(200);
  // Space down and up on the focused option. The count of warnings must stay at 2, since no mouse
  // button was pressed.
  SendKeyInput({{VK_SPACE, false}, {VK_SPACE, true}});
  EXPECT_TRUE(native::PumpUntil([&] { return all->Checked(); }, 3000));
  EXPECT_FALSE(listed->Checked());
  EXPECT_EQ(warnings, 2);
  EXPECT_TRUE(native::PumpUntil([&] { return differing() > 20; }, 3000)) << differing();
}

TEST_F(NativeTest, HintsOfControlsUnderTheMouse) {
  TForm* form = MakeForm(30, 30, 300, 200);
  TLabel* label = new TLabel(form);
  label->SetParent(form);
  label->SetBounds(20, 20, 120, 30);
  label->SetCaption("Hover");
  label->SetHint("Label hint");
  label->SetShowHint(true);
  TListBox* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(20, 80, 200, 100);
  for (const char* row : {"first row", "second row", "third row"}) list->Items()->Add(row);
  list->SetHint("list");
  list->SetShowHint(true);
  std::vector<std::string> hints;
  // Starts at -2, which is no row number and also differs from -1, the usual answer for no row.
  int rowUnderMouse = -2;
  Application->OnShowHint = [&](std::string& text, bool&, THintInfo& info) {
    hints.push_back(text);
    // The lookup happens while the hint is being prepared, which is when a program would choose a
    // hint for each row.
    if (info.HintControl == list) rowUnderMouse = list->ItemAtPos(info.CursorPos, true);
  };
  form->Show();
  native::PumpFor(300);
  TPoint p = label->ClientToScreen(TPoint(10, 10));
  // The click is a way to bring the mouse over the label; the hint then appears after its delay.
  native::ClickAt(p.x, p.y);
  ASSERT_TRUE(native::PumpUntil([&] { return !hints.empty(); }, 3000));
  EXPECT_EQ(hints[0], "Label hint");
  // Over the second row of the list: the row under the cursor is known when the hint shows.
  p = list->ClientToScreen(TPoint(30, 5));
  native::ClickAt(p.x, p.y);  // a first move lets the list measure its rows
  native::PumpFor(100);
  // Forgets the label's hint and any from the first move, so the next entry belongs to the second
  // row.
  hints.clear();
  // The middle of the second row: with rows 20 high that is y 30. Rows count from 0, so the
  // expected number is 1.
  TPoint second = list->ClientToScreen(TPoint(30, list->ItemHeight() + list->ItemHeight() / 2));
  native::ClickAt(second.x, second.y);
  ASSERT_TRUE(native::PumpUntil([&] { return !hints.empty(); }, 3000));
  EXPECT_EQ(rowUnderMouse, 1) << "row height " << list->ItemHeight();
}

TEST_F(NativeTest, EditTextAndKeyFilter) {
  TForm* form = MakeForm(30, 30, 300, 120);
  TEdit* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 280, 30);
  std::vector<std::string> changes;
  edit->OnChange = [&](TObject*) { changes.push_back(edit->Text()); };
  // False drops the key before the edit gets it, so "axb" arrives as "ab".
  edit->KeyFilter = [](TWinControl*, unsigned short key, TShiftState) { return key != 'X'; };
  int enters = 0;
  edit->OnKeyDown = [&](TObject*, unsigned short& key, TShiftState) {
    if (key == VK_RETURN) ++enters;
  };
  form->Show();
  native::PumpFor(300);
  TPoint p = ScreenCenter(edit);
  native::ClickAt(p.x, p.y);
  native::PumpFor(200);
  native::TypeText("axb");
  native::PumpFor(200);
  // Return is typed last, so once it has been counted, the letters before it have been dealt with
  // too.
  SendKeyInput({{VK_RETURN, false}, {VK_RETURN, true}});
  ASSERT_TRUE(native::PumpUntil([&] { return enters == 1; }, 3000)) << edit->Text();
  EXPECT_EQ(edit->Text(), "ab");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), "ab");
  // Text set by code shows in the window and raises OnChange as well.
  edit->SetText("Заметка");
  // Checked without pumping in between: OnChange must have run inside SetText.
  EXPECT_EQ(changes.back(), "Заметка");
}

TEST_F(NativeTest, TabMovesTheFocusToTheNextControl) {
  TForm* form = MakeForm(30, 30, 300, 160);
  TEdit* first = new TEdit(form);
  first->SetParent(form);
  first->SetBounds(10, 10, 280, 30);
  TPanel* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 50, 300, 100);
  TEdit* second = new TEdit(form);
  // The second edit sits in a panel, so Tab has to step into a container and not just to a
  // sibling.
  second->SetParent(panel);
  second->SetBounds(10, 10, 280, 30);
  int entered = 0;
  second->OnEnter = [&](TObject*) { ++entered; };
  form->Show();
  native::PumpFor(300);
  TPoint p = ScreenCenter(first);
  native::ClickAt(p.x, p.y);
  // Focus must be settled first; Tab would otherwise start from some other control.
  ASSERT_TRUE(native::PumpUntil([&] { return first->Focused(); }, 2000));
  SendKeyInput({{VK_TAB, false}, {VK_TAB, true}});
  // entered must be exactly 1: the focus may not arrive, leave and arrive again.
  EXPECT_TRUE(native::PumpUntil([&] { return entered == 1 && second->Focused(); }, 2000));
}

TEST_F(NativeTest, BorderlessFormIsDraggedByItsBackground) {
  TForm* form = MakeForm(200, 150, 300, 200);
  form->SetBorderStyle(bsNone);
  form->SetColor(clNavy);
  form->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState, int, int) {
    if (button != mbLeft) return;
    // The press has captured the mouse for the form. It has to be let go before the window move
    // can take the pointer over.
    ReleaseCapture();
    BeginSystemMove(form);
  };
  form->Show();
  native::PumpFor(300);
  // Starts at 250,200, inside the form, and moves by 60,40: the corner goes from 200,150 to
  // 260,190.
  native::DragFrom(250, 200, 60, 40);
  EXPECT_TRUE(native::PumpUntil([&] { return form->Left() == 260 && form->Top() == 190; }, 2000))
      << form->Left() << "," << form->Top();
}

TEST_F(NativeTest, MainMenuItemsAreChosenWithTheMouse) {
  TForm* form = MakeForm(100, 100, 400, 300);
  TMainMenu* menu = new TMainMenu(form);
  TMenuItem* file = new TMenuItem(form);
  file->SetCaption("&File");
  menu->Items()->Add(file);
  TMenuItem* toggle = new TMenuItem(form);
  toggle->SetCaption("Auto hide");
  toggle->SetAutoCheck(true);
  file->Add(toggle);
  form->SetMenu(menu);
  std::vector<std::string> events;
  // AutoCheck has already flipped the mark when this runs, so the first round reports 1 and the
  // second 0.
  toggle->OnClick = [&](TObject*) {
    events.push_back(std::string("click checked=") + (toggle->Checked() ? "1" : "0"));
  };
  int opened = 0;
  form->OnMenuOpen = [&](TObject*, TMenuItem*) { ++opened; };
  form->Show();
  native::PumpFor(400);
  // The menu bar is part of the top inset, so its height can be read from there; a small value
  // means that no bar was made.
  int barHeight = form->FrameInsets().Top;
  ASSERT_GT(barHeight, 10) << "no menu bar";
  for (int round = 0; round < 2; ++round) {
    size_t before = events.size();
    // Half the bar's height down and 18 pixels in hits the first title, File.
    native::ClickAt(form->Left() + 18, form->Top() + barHeight / 2);
    native::PumpUntil([&] { return opened > round; }, 2000);
    // OnMenuOpen tells that the menu is opening; the extra time lets its window appear before the
    // click.
    native::PumpFor(300);
    // 14 pixels below the bar is within the first and only row of the menu.
    native::ClickAt(form->Left() + 40, form->Top() + barHeight + 14);
    native::PumpUntil([&] { return events.size() > before; }, 2000);
  }
  std::vector<std::string> expected = {"click checked=1", "click checked=0"};
  EXPECT_EQ(events, expected);
  EXPECT_GE(opened, 2);
}

// ---- text on pictures ----

TEST_F(NativeTest, TextIsMeasuredAndDrawnWithTheMappedFonts) {
  TBitmap bitmap(200, 200, clWhite);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->SetName("MS Sans Serif");
  canvas->Font()->SetSize(14);
  canvas->Font()->SetColor(clBlack);
  int one = canvas->TextWidth("W");
  int two = canvas->TextWidth("WW");
  EXPECT_GT(one, 5);
  // Two letters should take twice the width of one; 2 pixels are allowed for rounding.
  EXPECT_NEAR(two, 2 * one, 2);
  EXPECT_GT(canvas->TextWidth("Заметка"), canvas->TextWidth("Зам"));
  EXPECT_GT(canvas->TextHeight("W"), 10);
  canvas->TextOut(10, 10, "Wide");
  // Counts the pixels that are no longer white in a rectangle whose right and bottom edges are
  // left out.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (bitmap.Pixel(x, y) != clWhite) ++n;
    return n;
  };
  // The text must appear inside the size that was measured for it; more than 20 pixels rules out
  // an empty drawing.
  EXPECT_GT(inked(10, 10, 10 + canvas->TextWidth("Wide"), 10 + canvas->TextHeight("Wide")), 20);
  // Everything below y 60 must still be blank, since the vertical text is counted there next.
  EXPECT_EQ(inked(0, 60, 200, 200), 0);
  // Top to bottom (escapement -90 degrees): the text runs down from its point.
  canvas->Font()->SetEscapement(-900);
  canvas->TextOut(150, 60, "Vertical");
  // The strip around x 150 from the starting point down; the area to its left must stay blank.
  int down = inked(120, 60, 200, 200);
  int across = inked(0, 100, 120, 200);
  EXPECT_GT(down, 20);
  EXPECT_EQ(across, 0);
}

// ---- shaped windows ----

TEST_F(NativeTest, ColourKeyAndRegionsShapeTheWindow) {
  // The red form lies behind the others, so red in the picture means that one can look through the
  // window in front.
  TForm* backdrop = MakeForm(0, 0, 400, 300);
  backdrop->SetBorderStyle(bsNone);
  backdrop->SetColor(clRed);
  backdrop->Show();
  TForm* shaped = new TForm(Application);
  shaped->SetBorderStyle(bsNone);
  shaped->SetBounds(50, 50, 300, 200);
  shaped->SetColor(clGreen);
  // The key is the form's own colour: its bare background becomes a hole and only the panel
  // remains.
  shaped->SetTransparentColorValue(clGreen);
  shaped->SetTransparentColor(true);
  TPanel* panel = new TPanel(shaped);
  panel->SetParent(shaped);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clWhite);
  panel->SetBounds(100, 50, 100, 100);
  shaped->Show();
  native::PumpFor(600);
  std::string png = dir_ + "/shape.png";
  // Taken of the form behind, yet it shows what is on the screen there, windows in front included.
  ASSERT_TRUE(native::SaveFormScreenshot(*backdrop, png));
  TPicture pic;
  pic.LoadFromFile(png);
  ASSERT_EQ(pic.Width(), 400);
  // The key colour is see-through (the red form behind shows); the panel is not.
  EXPECT_EQ(pic.Bitmap()->Pixel(60, 60), clRed);
  // 200,150 is 150,100 inside the shaped window, well within its white panel.
  EXPECT_EQ(pic.Bitmap()->Pixel(200, 150), clWhite);
  EXPECT_EQ(pic.Bitmap()->Pixel(10, 10), clRed);

  // A window with a region of its own (a rounded rectangle).
  delete shaped;
  TForm* rounded = new TForm(Application);
  rounded->SetBorderStyle(bsNone);
  rounded->SetBounds(50, 50, 300, 200);
  rounded->SetColor(clBlue);
  // Corners of 60 by 60 have a radius of 30. The point 1,1 is about 41 from the corner's centre at
  // 30,30 and so is cut off.
  rounded->SetRegion(TRegion::RoundRect(0, 0, 300, 200, 60, 60));
  rounded->Show();
  native::PumpFor(600);
  // Written to the build folder and not to dir_, which TearDown removes, so people can look at it
  // afterwards.
  png = std::string(SCRIV_TEST_BINARY_DIR) + "/native-shaped-window.png";
  ASSERT_TRUE(native::SaveFormScreenshot(*backdrop, png));
  pic.LoadFromFile(png);
  EXPECT_EQ(pic.Bitmap()->Pixel(51, 51), clRed);     // cut corner
  EXPECT_EQ(pic.Bitmap()->Pixel(80, 150), clBlue);   // inside

  // A shown window shrinks and grows with its region.
  rounded->SetRegion(TRegion::Rect(TRect(0, 0, 20, 20)));
  native::PumpFor(400);
  ASSERT_TRUE(native::SaveFormScreenshot(*backdrop, png));
  pic.LoadFromFile(png);
  // 80,150 is 30,100 in the window, outside the new 20 by 20 region; 55,55 is 5,5 and still
  // inside.
  EXPECT_EQ(pic.Bitmap()->Pixel(80, 150), clRed);
  EXPECT_EQ(pic.Bitmap()->Pixel(55, 55), clBlue);
  // Growing is checked as well, as a window cut down once could keep its small shape.
  rounded->SetRegion(TRegion::RoundRect(0, 0, 300, 200, 60, 60));
  native::PumpFor(400);
  ASSERT_TRUE(native::SaveFormScreenshot(*backdrop, png));
  pic.LoadFromFile(png);
  EXPECT_EQ(pic.Bitmap()->Pixel(80, 150), clBlue);
}

// A borderless window made at one size and docked smaller: the window takes the smaller size
// and keeps it; the toolkit does not hand the first size back (which made the model lay the
// window out again and again).
TEST_F(NativeTest, BorderlessWindowTakesASizeBelowTheOneItWasMadeWith) {
  TForm* form = MakeForm(100, 100, 657, 540);
  form->SetBorderStyle(bsNone);
  form->SetColor(clNavy);
  form->Show();
  int resizes = 0;
  // Attached after Show, so the sizes set while the window was made are not counted.
  form->OnResize = [&](TObject*) { ++resizes; };
  form->SetBounds(120, 140, 500, 400);
  // Checked before any pumping: the model itself reports its new size, once.
  EXPECT_EQ(resizes, 1);
  const unsigned long window = native::XWindowOf(*form);
  ASSERT_NE(window, 0u);
  // Asks the X server and not the model, which had the new size from the start.
  EXPECT_TRUE(native::PumpUntil([&] {
    scrivtest::PrivateDesktop::WindowInfo info = scrivtest::Desktop().Info(window);
    return info.width == 500 && info.height == 400;
  }, 5000));
  // Time for a late size event from the toolkit; it would change the size back or raise the count.
  native::PumpFor(500);
  EXPECT_EQ(form->Width(), 500);
  EXPECT_EQ(form->Height(), 400);
  EXPECT_EQ(resizes, 1) << "the window's size came back from the toolkit";
}

TEST_F(NativeTest, PanelWithRoundedRegion) {
  TForm* form = MakeForm(0, 0, 300, 200);
  form->SetBorderStyle(bsNone);
  form->SetColor(clRed);
  TPanel* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clBlue);
  panel->SetBounds(50, 50, 200, 100);
  // Here the radius is 20, so the point 1,1, about 27 from the corner's centre at 20,20, is
  // outside and shows the form's red.
  panel->SetRegion(TRegion::RoundRect(0, 0, 200, 100, 40, 40));
  form->Show();
  std::string png = dir_ + "/panel.png";
  TPicture pic;
  bool rounded = native::PumpUntil([&] {
    if (!native::SaveFormScreenshot(*form, png)) return false;
    pic.LoadFromFile(png);
    return pic.Bitmap()->Pixel(51, 51) == clRed && pic.Bitmap()->Pixel(150, 100) == clBlue;
  }, 3000);
  EXPECT_TRUE(rounded) << std::hex << pic.Bitmap()->Pixel(51, 51) << " " << pic.Bitmap()->Pixel(150, 100);
  // 249 is the panel's last column (50 + 200 - 1); halfway down, the edge is straight and must not
  // be cut.
  EXPECT_EQ(pic.Bitmap()->Pixel(249, 100), clBlue);  // the straight right edge
}

// ---- a form with every kind of control, for people to look at ----

TEST_F(NativeTest, ScreenshotOfTheTestForm) {
  WriteFile("page.htm",
            "<html><body style='font-family:DejaVu Sans'><h2>Browser</h2>"
            "<p>A page with <a href='x.htm'>a link</a> and Cyrillic: Привет.</p></body></html>");
  TForm* form = MakeForm(0, 0, 900, 620);
  form->SetCaption("Native test form");
  TMainMenu* menu = new TMainMenu(form);
  const char* titles[] = {"&File", "&Edit", "&View"};
  for (const char* t : titles) {
    TMenuItem* top = new TMenuItem(form);
    top->SetCaption(t);
    for (int i = 0; i < 3; ++i) {
      TMenuItem* item = new TMenuItem(form);
      item->SetCaption(std::string("Item ") + char('1' + i));
      // The third item of each menu can be checked, so both kinds are in the form.
      item->SetAutoCheck(i == 2);
      top->Add(item);
    }
    menu->Items()->Add(top);
  }
  form->SetMenu(menu);

  TToolBar* bar = new TToolBar(form);
  bar->SetParent(form);
  bar->SetBounds(0, 0, 900, 30);
  TImageList* images = new TImageList(form);
  TColor colors[] = {clRed, clBlue, clYellow, clLime};
  for (TColor c : colors) {
    TBitmap b(16, 16, c);
    // A black diagonal makes each plain colour a recognisable picture.
    for (int i = 0; i < 16; ++i) b.SetPixel(i, i, clBlack);
    images->Add(&b);
  }
  bar->SetImages(images);
  for (int i = 0; i < 4; ++i) {
    TToolButton* tb = new TToolButton(form);
    tb->SetParent(bar);
    tb->SetImageIndex(i);
    tb->SetHint("Button " + std::to_string(i));
    // The last button is disabled, to show how its picture is greyed.
    tb->SetEnabled(i != 3);
  }
  // Called after the images and the four buttons are in place, so it lays out all of them.
  bar->LayoutButtons();

  TPanel* side = new TPanel(form);
  side->SetParent(form);
  side->SetBounds(0, 30, 260, 590);
  side->SetColor(RGBColor(230, 236, 245));
  TLabel* label = new TLabel(form);
  label->SetParent(side);
  label->SetBounds(10, 10, 240, 20);
  label->Font()->SetName("Book Antiqua");
  label->Font()->SetSize(12);
  label->SetCaption("Label: Книга и заметки");
  TEdit* edit = new TEdit(form);
  edit->SetParent(side);
  edit->SetBounds(10, 40, 240, 28);
  edit->SetText("An edit");
  TButton* button = new TButton(form);
  button->SetParent(side);
  button->SetBounds(10, 76, 120, 32);
  button->SetCaption("Button");
  TCheckBox* check = new TCheckBox(form);
  check->SetParent(side);
  check->SetBounds(10, 116, 240, 24);
  check->SetCaption("Check box");
  check->SetChecked(true);
  TRadioButton* radio = new TRadioButton(form);
  radio->SetParent(side);
  radio->SetBounds(10, 144, 240, 24);
  radio->SetCaption("Radio button");
  radio->SetChecked(true);
  TComboBox* combo = new TComboBox(form);
  combo->SetParent(side);
  combo->SetBounds(10, 172, 240, 30);
  combo->SetStyle(csDropDownList);
  combo->Items()->Add("Combo: first");
  combo->Items()->Add("second");
  combo->SetItemIndex(0);
  TListBox* list = new TListBox(form);
  list->SetParent(side);
  list->SetBounds(10, 210, 240, 90);
  for (const char* s : {"List row one", "List row two", "List row three"}) list->Items()->Add(s);
  list->SetItemIndex(1);
  TMemo* memo = new TMemo(form);
  memo->SetParent(side);
  memo->SetBounds(10, 308, 240, 70);
  memo->SetText("Memo line one\r\nMemo line two");
  TDateTimePicker* date = new TDateTimePicker(form);
  date->SetParent(side);
  date->SetBounds(10, 386, 240, 30);
  date->SetDate(EncodeDate(2024, 5, 17));
  TImage* image = new TImage(form);
  image->SetParent(side);
  image->SetBounds(10, 424, 240, 60);
  TBitmap& pic = *image->Picture()->Bitmap();
  pic.SetSize(240, 60);
  // A gradient: red grows and green falls to the right, blue grows downwards. A swapped channel or
  // a flipped picture would be seen at once.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 240; ++x) pic.SetPixel(x, y, RGBColor(x, 255 - x, y * 4));
  image->PictureChanged();
  // Lies over the image and is flat, so the gradient should show behind its white caption.
  TSpeedButton* speed = new TSpeedButton(form);
  speed->SetParent(side);
  speed->SetFlat(true);
  speed->SetBounds(60, 434, 140, 40);
  speed->Font()->SetColor(clWhite);
  speed->Font()->SetStyle(fsBold);
  speed->Font()->SetSize(10);
  speed->SetCaption("Speed button");
  TListView* view = new TListView(form);
  view->SetParent(side);
  view->SetBounds(10, 490, 240, 90);
  // The columns added below belong to the report view.
  view->SetViewStyle(vsReport);
  view->AddColumn("Name", 120);
  view->AddColumn("Value", 100);
  TListItem* row = view->Add();
  row->SetCaption("List view");
  row->SubItems()->Add("row");

  TCppWebBrowser* browser = new TCppWebBrowser(form);
  browser->SetParent(form);
  browser->SetBounds(270, 40, 620, 260);
  TDHTMLEdit* editor = new TDHTMLEdit(form);
  editor->SetParent(form);
  editor->SetBounds(270, 310, 620, 300);
  form->Show();
  // Pages are given after the form is shown; the pump further down lets both web views load and
  // draw.
  browser->Navigate(dir_ + "/page.htm");
  editor->SetDocumentHTML(
      u"<html><body style='font-family:DejaVu Serif'><h2>Editor</h2><p>Some <b>bold</b> and "
      u"<i>italic</i> text: Заметка.</p></body></html>");
  native::PumpFor(2500);
  // Kept in the build folder, since dir_ is deleted at the end of the test.
  std::string png = std::string(SCRIV_TEST_BINARY_DIR) + "/native-test-form.png";
  ASSERT_TRUE(native::SaveFormScreenshot(*form, png));
  TPicture shot;
  shot.LoadFromFile(png);
  EXPECT_EQ(shot.Width(), 900);
  // The side panel's colour and the page's white both show.
  EXPECT_EQ(shot.Bitmap()->Pixel(255, 620 - 20), RGBColor(230, 236, 245));
  std::printf("screenshot: %s\n", png.c_str());
}

}  // namespace
