// Tests of HtmlBodyLocator: the body tag, the body content and the body end
// of a page, skipping comments and scripts.
#include <gtest/gtest.h>

#include <string>

#include "secondary/BaseHtmlHelp/HtmlBodyLocator.h"

namespace {

struct BodyCase {
  const char* name;
  std::string html;
  int tag;
  int contentStart;
  int end;
  std::string content;
};

TEST(HtmlBodyLocatorTest, FindsBodyOutsideCommentsAndScripts) {
  const BodyCase cases[] = {
      {"plain", "<html><body>hi</body></html>", 6, 12, 14, "hi"},
      {"capitals and attributes", "<HTML><BODY bgcolor=red>x</BODY>", 6, 24, 25, "x"},
      {"body in a comment first", "<!-- <body>no</body> --><body>yes</body>", 24, 30, 33, "yes"},
      {"body in a script first", "<script>var s='<body>';</script><body>a</body>", 32, 38, 39, "a"},
      // The ">" inside the comment is skipped; the one of "-->" already
      // stands after the comment's end and closes the tag.
      {"'>' inside a comment in the tag", "<body <!-- > -->>c</body>", 0, 16, 18, ">c"},
      {"last body end wins", "<body>a</body>b</body>", 0, 6, 15, "a</body>b"},
      {"body end in a trailing comment", "<body>a</body><!-- </body> -->", 0, 6, 7, "a"},
      {"unclosed comment hides the rest", "<body>a<!-- </body>", 0, 6, -1, ""},
      {"no body at all", "<html>text</html>", -1, -1, -1, ""},
      {"end before start gives no content", "</body><body>x", 7, 13, 0, ""},
      {"empty", "", -1, -1, -1, ""},
  };
  for (const BodyCase& c : cases) {
    std::string text = c.html;
    HtmlBodyLocator locator(&text);
    EXPECT_EQ(locator.FindBodyTag(), c.tag) << c.name;
    EXPECT_EQ(locator.BodyContentStart(), c.contentStart) << c.name;
    EXPECT_EQ(locator.BodyEnd(), c.end) << c.name;
    EXPECT_EQ(locator.BodyContent(), c.content) << c.name;
    EXPECT_EQ(text, c.html) << c.name << ": the questions change nothing";
  }
}

TEST(HtmlBodyLocatorTest, CommentAndScriptRanges) {
  std::string text = "a<!--b-->c<script>d</SCRIPT>e<!--f";
  // "<!--" at 1, "-->" at 6, "<script>" at 10, "</SCRIPT" at 19, "<!--" at 29
  HtmlBodyLocator locator(&text);
  EXPECT_FALSE(locator.InComment(0));
  EXPECT_TRUE(locator.InComment(1));   // at the opening itself
  EXPECT_TRUE(locator.InComment(5));
  EXPECT_FALSE(locator.InComment(6));  // the closing "-->" starts at 6: closed from there
  EXPECT_FALSE(locator.InComment(9));
  EXPECT_TRUE(locator.InScript(10));
  EXPECT_TRUE(locator.InScript(18));
  EXPECT_FALSE(locator.InScript(19));  // "</SCRIPT" at 19 closes it
  EXPECT_FALSE(locator.InScript(28));
  EXPECT_TRUE(locator.InComment(33));  // the last comment is never closed
  EXPECT_TRUE(locator.InComment(-1));  // a negative position means the end
  EXPECT_TRUE(locator.InComment(1000));
}

TEST(HtmlBodyLocatorTest, CyrillicTextKeepsPositions) {
  // Upper-casing Cyrillic must not move the byte positions of the tags.
  std::string text = "<title>справка</title><body>тема ёж</body>";
  HtmlBodyLocator locator(&text);
  const int start = locator.BodyContentStart();
  ASSERT_GT(start, 0);
  EXPECT_EQ(text.compare(static_cast<std::size_t>(start) - 6, 6, "<body>"), 0);
  EXPECT_EQ(locator.BodyContent(), "тема ёж");
}

TEST(HtmlBodyLocatorTest, InsertInBodyTag) {
  std::string text = "<!--<body>--><BODY class=x>t</BODY>";
  HtmlBodyLocator locator(&text);
  locator.InsertInBodyTag(" bgcolor=\"#FFFFFF\"");
  EXPECT_EQ(text, "<!--<body>--><BODY bgcolor=\"#FFFFFF\" class=x>t</BODY>");

  std::string none = "<p>no body</p>";
  HtmlBodyLocator nothing(&none);
  nothing.InsertInBodyTag(" x");
  EXPECT_EQ(none, "<p>no body</p>");
}

TEST(HtmlBodyLocatorTest, ManyCommentedBodyTagsStayLinear) {
  // Thousands of body tags inside one script before the real one: every
  // candidate is rejected without scanning the text again.
  std::string text = "<script>";
  for (int i = 0; i < 200000; ++i) text += "<body>>";
  text += "</script><body>real</body>";
  HtmlBodyLocator locator(&text);
  EXPECT_EQ(locator.BodyContent(), "real");
}

}  // namespace
