// The "HTML Format" view of text/html: header offsets in bytes (also with non-ASCII text),
// the round trip through the clipboard calls, and the header stripped when data are put back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/os/Clipboard.h"

namespace {

// Reads the decimal number after the first "name:" found anywhere in data. The colon keeps
// "StartFragment" from matching the marker "<!--StartFragment-->" in the page, and atoll skips
// leading zeros and stops at the line end, so "StartHTML:0000000105" gives 105. A missing name
// fails the test but lets it run on with -1, which the callers' cast to size_t turns into a
// position past the end, so substr or compare throws std::out_of_range.
long long Field(const std::string& data, const std::string& name) {
  size_t at = data.find(name + ":");
  EXPECT_NE(at, std::string::npos) << name;
  if (at == std::string::npos) return -1;
  return std::atoll(data.c_str() + at + name.size() + 1);
}

// Gives each test its own in-memory store. The close comes before the store is taken away, because
// a test may end with the clipboard still open, by a failed ASSERT or because it never closes it.
struct ClipboardFixture : ::testing::Test {
  void SetUp() override { platform::SetClipboardStore(std::make_unique<platform::MemoryClipboardStore>()); }
  void TearDown() override {
    CloseClipboard();
    platform::SetClipboardStore(nullptr);
  }
};

TEST_F(ClipboardFixture, HeaderOffsetsCountBytesOfNonAsciiText) {
  // The page already carries both fragment markers, so it must come back byte for byte. Its
  // Cyrillic letters take two bytes each in UTF-8 ("Привет" is 6 letters but 12 bytes), so offsets
  // counted in characters would cut the page short.
  const std::string page = "<html><body>\r\n<!--StartFragment--><p>Привет, мир — ü</p><img src=\"a.png\">"
                           "<!--EndFragment-->\r\n</body></html>";
  std::string data = platform::BuildHtmlFormat(page, "https://example.org/dir/page.htm");
  EXPECT_EQ(data.compare(0, 12, "Version:0.9\r"), 0);
  long long startHtml = Field(data, "StartHTML");
  long long endHtml = Field(data, "EndHTML");
  long long startFragment = Field(data, "StartFragment");
  long long endFragment = Field(data, "EndFragment");
  EXPECT_EQ(data.substr(static_cast<size_t>(startHtml), static_cast<size_t>(endHtml - startHtml)), page);
  // EndHTML is the very end of the data: no closing zero or other text follows the page.
  EXPECT_EQ(static_cast<size_t>(endHtml), data.size());
  EXPECT_EQ(data.substr(static_cast<size_t>(startFragment), static_cast<size_t>(endFragment - startFragment)),
            "<p>Привет, мир — ü</p><img src=\"a.png\">");
  // The fields keep their width: ten digits each.
  EXPECT_NE(data.find("StartHTML:0000000"), std::string::npos);
  std::string html;
  std::string url;
  ASSERT_TRUE(platform::ParseHtmlFormat(data, html, url));
  EXPECT_EQ(html, page);
  EXPECT_EQ(url, "https://example.org/dir/page.htm");
}

TEST_F(ClipboardFixture, FragmentMarkersAreAddedWhereTheyAreMissing) {
  // The first row has a body element, matched in capitals and with an attribute, and only its
  // content is the fragment. The second has none, so the whole text is.
  struct Row {
    std::string html;
    std::string fragment;
  } rows[] = {{"<html><BODY class=\"x\">Текст</BODY></html>", "Текст"},
              {"<meta charset='utf-8'><b>жирный</b>", "<meta charset='utf-8'><b>жирный</b>"}};
  for (const Row& r : rows) {
    std::string data = platform::BuildHtmlFormat(r.html, "");
    // An empty address leaves the field out instead of writing it without a value.
    EXPECT_EQ(data.find("SourceURL:"), std::string::npos);
    long long s = Field(data, "StartFragment");
    long long e = Field(data, "EndFragment");
    EXPECT_EQ(data.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)), r.fragment) << r.html;
  }
}

TEST_F(ClipboardFixture, APageWhoseFirstLinesLookLikeFieldsStaysThePage) {
  // The first two lines have the "name:value" form of header fields and stand directly after the
  // real header. A parser that read on past StartHTML would return "fake" as the address and lose
  // both lines from the page.
  const std::string page = "Subject:notes\r\nSourceURL:fake\r\n<html><body><p>body</p></body></html>";
  std::string data = platform::BuildHtmlFormat(page, "http://real/");
  ASSERT_EQ(data.compare(static_cast<size_t>(Field(data, "StartHTML")), 14, "Subject:notes\r"), 0);
  std::string html, url;
  ASSERT_TRUE(platform::ParseHtmlFormat(data, html, url));
  EXPECT_EQ(url, "http://real/");
  EXPECT_EQ(html, "Subject:notes\r\nSourceURL:fake\r\n<html><body><!--StartFragment--><p>body</p>"
                  "<!--EndFragment--></body></html>");
}

TEST_F(ClipboardFixture, ClipboardCallsPresentTextHtmlAsHtmlFormat) {
  platform::CurrentClipboardStore().Set({{"text/html", "<b>Жук</b>"},
                                         {"text/plain;charset=utf-8", "Жук"},
                                         {platform::kSourceUrlMimeType, "https://site/a/b.htm"}});
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(reinterpret_cast<const void*>(0x1))) << "one owner at a time";
  int count = CountClipboardFormats();
  unsigned htmlFormat = 0;
  unsigned format = 0;
  // Each call takes the previous format and gives the next one, starting from 0, so format must
  // carry over between passes.
  for (int i = 0; i < count; ++i) {
    format = EnumClipboardFormats(format);
    // Sixteen bytes hold the 11 characters of "HTML Format" and the closing zero.
    char name[16] = {};
    if (GetClipboardFormatNameA(format, name, sizeof name) > 0 && std::string(name) == "HTML Format")
      htmlFormat = format;
  }
  ASSERT_NE(htmlFormat, 0u);
  std::string data;
  ASSERT_TRUE(GetClipboardData(htmlFormat, data));
  EXPECT_NE(data.find("SourceURL:https://site/a/b.htm\r\n"), std::string::npos);
  // Put back a rewritten version, as the paste preparation does: the header goes away again.
  std::string rewritten = data;
  rewritten.replace(rewritten.find("Жук"), std::string("Жук").size(), "Жуки");
  // Emptying drops the plain text too, and only the HTML is set again, so the last check finds no
  // plain text in the store.
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(htmlFormat, platform::BuildHtmlFormat("<b>Жуки</b>", "https://site/a/b.htm")));
  ASSERT_TRUE(CloseClipboard());
  std::string stored;
  ASSERT_TRUE(platform::CurrentClipboardStore().Get("text/html", stored));
  EXPECT_EQ(stored.find("Version:"), std::string::npos);
  EXPECT_NE(stored.find("<b>Жуки</b>"), std::string::npos);
  EXPECT_FALSE(platform::CurrentClipboardStore().Get("text/plain;charset=utf-8", stored))
      << "EmptyClipboard removed the other formats";
}

TEST_F(ClipboardFixture, PlainTextOnlyOffersNoHtmlFormat) {
  platform::CurrentClipboardStore().Set({{"text/plain", "just text"}});
  ASSERT_TRUE(OpenClipboard(nullptr));
  unsigned format = 0;
  for (int i = 0; i < CountClipboardFormats(); ++i) {
    format = EnumClipboardFormats(format);
    EXPECT_NE(format, CF_HTML_FORMAT);
  }
  std::string data;
  EXPECT_FALSE(GetClipboardData(CF_HTML_FORMAT, data));
  EXPECT_TRUE(GetClipboardData(CF_TEXT, data));
  EXPECT_EQ(data, "just text");
  CloseClipboard();
  EXPECT_FALSE(GetClipboardData(CF_TEXT, data)) << "a closed clipboard gives nothing";
}

TEST_F(ClipboardFixture, SourceUrlInUtf16IsRead) {
  // A zero byte after each ASCII character makes UTF-16 little-endian: 15 characters become 30
  // bytes. The line feed ends the address and is not part of the result.
  std::string utf16;
  for (char c : std::string("http://x/y.htm\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  platform::CurrentClipboardStore().Set({{"text/html", "<i>a</i>"}, {platform::kSourceUrlMimeType, utf16}});
  ASSERT_TRUE(OpenClipboard(nullptr));
  std::string data;
  ASSERT_TRUE(GetClipboardData(CF_HTML_FORMAT, data));
  std::string html, url;
  ASSERT_TRUE(platform::ParseHtmlFormat(data, html, url));
  EXPECT_EQ(url, "http://x/y.htm");
}

TEST_F(ClipboardFixture, BrokenHeadersFallBackToTheTextAfterThem) {
  std::string html, url;
  EXPECT_FALSE(platform::ParseHtmlFormat("<html>no header</html>", html, url));
  // The start lies beyond the data and the end before the start, so neither offset can be used.
  // The parse still succeeds and returns what follows the last header line.
  ASSERT_TRUE(platform::ParseHtmlFormat("Version:0.9\r\nStartHTML:999999\r\nEndHTML:5\r\n<p>x</p>", html, url));
  EXPECT_EQ(html, "<p>x</p>");
  // This number has more digits than 64 bits can hold, and EndHTML is missing; the result is again
  // the text after the header.
  ASSERT_TRUE(platform::ParseHtmlFormat("Version:0.9\r\nStartHTML:99999999999999999999999\r\n<p>y</p>", html, url));
  EXPECT_EQ(html, "<p>y</p>");
}

}  // namespace
