// Tests of the help engine: splitting help files into topics, the topic
// page, the English fallback, the default topic and bad help files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "secondary/BaseHtmlHelp/BaseHtmlHelp.h"
#include "secondary/XFunc/ProgramFolder.h"

namespace {

// A file that cannot be opened reads as the empty string, so the log and the page can be searched
// without a check; use Exists where missing and empty must be told apart.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The number goes into both markers, and size is the width, a comma, then the height, so the
// default 235,23 is 235 wide and 23 high, the size the engine also gives its default topic.
std::string Topic(int n, const std::string& body, const std::string& size = "235,23") {
  const std::string num = std::to_string(n);
  return "<!--%Index" + num + "&" + size + "%-->" + body + "<!--%/Index" + num + "%-->";
}

// The text of topic n as the engine keeps it: its start marker and body,
// without the end marker.
std::string TopicText(int n, const std::string& body, const std::string& size) {
  return "<!--%Index" + std::to_string(n) + "&" + size + "%-->" + body;
}

// The head ends exactly where the body content starts and the tail begins at the body end, so a
// page in mode 1 must equal head, topic and tail. The capital BODY and its attribute check that
// the tag is found in either case and copied unchanged.
const char kHead[] = "<html><head><title>Test Help</title></head><BODY class=h>";
const char kTail[] = "</BODY></html>";

// Each topic gets its own width, 7 followed by its number, and height 5: topic 2 has 72,5 and so
// must parse to width 72. A mix-up of topics therefore shows in the size as well as in the text.
std::string HelpFile(int topics) {
  std::string text = kHead;
  for (int n = 0; n < topics; ++n) text += Topic(n, "<p>topic " + std::to_string(n) + "</p>", "7" + std::to_string(n) + ",5");
  return text + kTail;
}

// Every test runs in its own root folder. The help files and the scratch page live in its help
// subfolder, while errorlog.txt lands in the root through the global ProgramFolder. A test writes
// a file, builds an engine on help_ and then reads Page() and Log().
class BaseHtmlHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters in place, so it needs a writable array,
    // and root_ is copied from it only afterwards.
    char tmpl[] = "/tmp/scriv_help_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    root_ += "/";
    ProgramFolder = root_;
    help_ = root_ + "help/";
    ASSERT_EQ(mkdir(help_.c_str(), 0755), 0);
  }
  void TearDown() override {
    // ProgramFolder is global and outlives the fixture; without the reset the next user would
    // inherit a deleted folder.
    ProgramFolder = "./";
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string Log() const { return ReadFile(root_ + "errorlog.txt"); }
  std::string Page() const { return ReadFile(help_ + "vorntemphelp.htm"); }

  std::string root_;
  std::string help_;
};

// Five topics give six entries, because the default topic is appended behind them at index 5.
TEST_F(BaseHtmlHelpTest, SplitsTopicsAndAppendsTheDefaultTopic) {
  WriteFile(help_ + "Help_English.htm", HelpFile(5));
  BaseHtmlHelp help("Help_English.htm", help_.c_str());

  EXPECT_EQ(help.Title(), "Test Help");
  EXPECT_EQ(std::string(help.TempPagePath().c_str()), help_ + "vorntemphelp.htm");
  const auto& topics = help.Topics();
  ASSERT_EQ(topics.size(), 6u);
  EXPECT_EQ(std::string(topics[2].topic.c_str()), "<!--%Index2&72,5%--><p>topic 2</p>");
  EXPECT_EQ(topics[2].width, 72);
  EXPECT_EQ(topics[2].height, 5);
  EXPECT_EQ(std::string(topics[5].topic.c_str()), "No Help topic is associated with this item.");
  EXPECT_EQ(topics[5].height, 23);
  EXPECT_EQ(topics[5].width, 235);

  // Index 5 names the default topic directly, and 0xFFFFFFFF, which is -1 as an unsigned number,
  // stands for the last entry; both must give the same one.
  for (uint32_t index : {5u, 0xFFFFFFFFu}) {
    BaseHtmlHelp::IndexHelp* entry = help.ShowTopic(index, 1, "#FFFFFF");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &topics[5]);
    EXPECT_EQ(Page(), std::string(kHead) + "No Help topic is associated with this item." + kTail);
  }
  EXPECT_FALSE(Exists(root_ + "errorlog.txt"));
}

TEST_F(BaseHtmlHelpTest, ModeOneShowsOneTopicInTheFilesOwnPage) {
  WriteFile(help_ + "h.htm", HelpFile(3));
  BaseHtmlHelp help("h.htm", help_.c_str());
  ASSERT_NE(help.ShowTopic(1, 1, "#FFFFFF"), nullptr);
  // The colour passed above leaves no trace: mode 1 changes the body content only.
  EXPECT_EQ(Page(), std::string(kHead) + TopicText(1, "<p>topic 1</p>", "71,5") + kTail);

  // Mode 1 reads the file again: a changed head shows at once, while the
  // topics stay as they were parsed.
  std::string changed = HelpFile(3);
  // The first class=h is the one in the head, so just the body tag changes and the topic markers
  // keep their sizes.
  changed.replace(changed.find("class=h"), 7, "class=new");
  WriteFile(help_ + "h.htm", changed);
  ASSERT_NE(help.ShowTopic(2, 1, ""), nullptr);
  EXPECT_NE(Page().find("<BODY class=new>" + TopicText(2, "<p>topic 2</p>", "72,5") + "</BODY>"), std::string::npos);
}

TEST_F(BaseHtmlHelpTest, ModeOneReplacesEveryCopyOfTheBodyContent) {
  // The body content "B" + topics also stands in the head comment: both
  // copies show the topic, left to right, without overlapping.
  const std::string body = Topic(0, "zero");
  // The locator skips comments, so the second copy is the real body content; the first is replaced
  // only because its bytes match.
  WriteFile(help_ + "h.htm", "<html><!--" + body + "--><body>" + body + "</body></html>");
  BaseHtmlHelp help("h.htm", help_.c_str());
  ASSERT_NE(help.ShowTopic(1, 1, ""), nullptr);  // the default topic
  EXPECT_EQ(Page(), std::string("<html><!--") + BaseHtmlHelp::kDefaultTopic + "--><body>" + BaseHtmlHelp::kDefaultTopic +
                        "</body></html>");

  // Copies are taken from the left and never overlap: "aa" in "aaaaa" is
  // found at 0 and 2 only.
  WriteFile(help_ + "a.htm", "aaaaa<body>aa</body>");
  BaseHtmlHelp as("a.htm", help_.c_str());
  ASSERT_NE(as.ShowTopic(0, 1, ""), nullptr);
  const std::string d = BaseHtmlHelp::kDefaultTopic;
  EXPECT_EQ(Page(), d + d + "a<body>" + d + "</body>");
}

TEST_F(BaseHtmlHelpTest, RecurringBodyContentCannotBlowUpThePage) {
  // A one-character body that recurs two million times in the head, and a
  // topic of 100 000 bytes: replacing every copy would need 200 GB.
  std::string text = "<!--%Index0&1,1%-->" + std::string(100000, 'y') + "<!--%/Index0%--><!--";
  text += std::string(2000000, 'x');
  text += "--><body>x</body>";
  WriteFile(help_ + "h.htm", text);
  BaseHtmlHelp help("h.htm", help_.c_str());
  ASSERT_NE(help.ShowTopic(0, 1, ""), nullptr);
  const std::string page = Page();
  // The topic with its marker is 100 019 bytes, so each replaced x adds 100 018. One replacement
  // stays below the bound, while two would add 200 036 and fail.
  EXPECT_LT(page.size(), text.size() + 200000);
  // The last 100 007 bytes are the topic text and the seven of the closing tag, so the copy that
  // must be replaced is the body itself, not just one of those to its left.
  EXPECT_EQ(page.substr(page.size() - 100007), std::string(100000, 'y') + "</body>");
  EXPECT_NE(Log().find("line 301: Error Help: the page of " + help_ + "h.htm would be larger than"), std::string::npos);
}

TEST_F(BaseHtmlHelpTest, NearCopiesOfTheBodyDoNotMakePageBuildingQuadratic) {
  // The head holds a long near-copy of the body content (one character
  // short, then a "b"): comparing the body at every position of it would
  // take trillions of steps.
  const std::size_t n = 2000000;
  const std::string head = "<!--" + std::string(n - 1, 'a') + "b--><body>";
  WriteFile(help_ + "h.htm", head + std::string(n, 'a') + "</body>" + Topic(0, "t"));
  BaseHtmlHelp help("h.htm", help_.c_str());
  ASSERT_NE(help.ShowTopic(0, 1, ""), nullptr);
  const std::string expected = head + TopicText(0, "t", "235,23") + "</body>" + Topic(0, "t");
  // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of text.
  EXPECT_TRUE(Page() == expected) << "page of " << Page().size() << " bytes";
}

TEST_F(BaseHtmlHelpTest, ModeZeroJoinsHeadTopicAndTailAndColoursTheBodyOnce) {
  WriteFile(help_ + "h.htm", HelpFile(2));
  BaseHtmlHelp help("h.htm", help_.c_str());
  // The attributes go in straight behind the tag name, ahead of class=h, and the script and the
  // font tag follow the closing bracket of the body tag.
  const std::string head =
      "<html><head><title>Test Help</title></head><BODY bgcolor=\"#FFFFFF\" scroll=\"no\" style=\"cursor:default;\" class=h>"
      "<script>function f(){return false;} document.oncontextmenu=f;</script><font size=-1>";
  ASSERT_NE(help.ShowTopic(0, 0, "#FFFFFF"), nullptr);
  EXPECT_EQ(Page(), head + TopicText(0, "<p>topic 0</p>", "70,5") + "</font>" + kTail);
  // The second colour has no effect: the coloured head is made once and used again, so the page
  // still carries #FFFFFF.
  ASSERT_NE(help.ShowTopic(1, 0, "#000000"), nullptr);
  EXPECT_EQ(Page(), head + TopicText(1, "<p>topic 1</p>", "71,5") + "</font>" + kTail);
}

// Neither a title in capitals nor one that is never closed is an error; the engine builds and the
// title is just empty.
TEST_F(BaseHtmlHelpTest, TitleIsTakenOnlyInSmallLetters) {
  WriteFile(help_ + "a.htm", "<TITLE>Big</TITLE><body>" + Topic(0, "x") + "</body>");
  WriteFile(help_ + "b.htm", "<title>Open<body>" + Topic(0, "x") + "</body>");
  EXPECT_EQ(BaseHtmlHelp("a.htm", help_.c_str()).Title(), "");
  EXPECT_EQ(BaseHtmlHelp("b.htm", help_.c_str()).Title(), "");
}

struct SyntaxCase {
  const char* name;
  std::string body;
  std::size_t topics;   // entries kept
  int badTopic;         // topic number in the log entry, -1 for none
};

TEST_F(BaseHtmlHelpTest, MarkerSyntaxErrorsKeepTheTopicsBefore) {
  // Topics are looked up by number, starting at 0, not by place in the file. So topic 1 before
  // topic 0 still gives both plus the default, 3 entries, while 0 and 2 without 1 stop after topic
  // 0 and give 2. A malformed marker or a missing end marker stops parsing, keeps the topics
  // before it and leaves out the default: with 3 unclosed, 0 to 2 remain and 4 is not reached.
  const SyntaxCase cases[] = {
      {"missing end marker of 3", Topic(0, "a") + Topic(1, "b") + Topic(2, "c") + "<!--%Index3&1,1%-->d" + Topic(4, "e"), 3, 3},
      {"empty height", Topic(0, "a") + "<!--%Index1&10,%-->b<!--%/Index1%-->", 1, 1},
      {"empty width", "<!--%Index0&,10%-->b<!--%/Index0%-->", 0, 0},
      {"letters in the width", "<!--%Index0&1x,10%-->b<!--%/Index0%-->", 0, 0},
      {"no comma at all", "<!--%Index0&10%-->b<!--%/Index0%-->", 0, 0},
      {"end marker only before the start", "<!--%/Index0%--><!--%Index0&1,1%-->b", 0, 0},
      {"leading zero is no topic 1", Topic(0, "a") + "<!--%Index01&1,1%-->b<!--%/Index01%-->", 2, -1},
      {"topics out of order", Topic(1, "b") + Topic(0, "a"), 3, -1},
      {"gap ends the topics", Topic(0, "a") + Topic(2, "c"), 2, -1},
  };
  for (const SyntaxCase& c : cases) {
    std::remove((root_ + "errorlog.txt").c_str());
    WriteFile(help_ + "s.htm", std::string("<body>") + c.body + "</body>");
    BaseHtmlHelp help("s.htm", help_.c_str());
    EXPECT_EQ(help.Topics().size(), c.topics) << c.name;
    if (c.badTopic >= 0) {
      // The line break after the number keeps index-1 from matching a longer number such as
      // index-10.
      EXPECT_NE(Log().find("secondary/BaseHtmlHelp/BaseHtmlHelp line 112: Error Help: syntax error: index-" +
                           std::to_string(c.badTopic) + "\r\n"),
                std::string::npos)
          << c.name;
      // No default topic after a failed parse: -1 is the last real topic.
      if (c.topics > 0) {
        BaseHtmlHelp::IndexHelp* last = help.ShowTopic(0xFFFFFFFFu, 1, "");
        ASSERT_NE(last, nullptr) << c.name;
        EXPECT_NE(std::string(last->topic.c_str()), BaseHtmlHelp::kDefaultTopic) << c.name;
      }
    } else {
      EXPECT_FALSE(Exists(root_ + "errorlog.txt")) << c.name;
      EXPECT_EQ(std::string(help.Topics().back().topic.c_str()), BaseHtmlHelp::kDefaultTopic) << c.name;
    }
  }
}

TEST_F(BaseHtmlHelpTest, UnknownTopicIsLoggedAndLeavesThePage) {
  WriteFile(help_ + "h.htm", HelpFile(9));  // nine topics and the default: 10 entries
  BaseHtmlHelp help("h.htm", help_.c_str());
  ASSERT_NE(help.ShowTopic(3, 1, ""), nullptr);
  const std::string before = Page();
  EXPECT_EQ(help.ShowTopic(40, 1, ""), nullptr);
  // With 10 entries the last valid index is 9, so 10 is the first one past the end.
  EXPECT_EQ(help.ShowTopic(10, 1, ""), nullptr);
  EXPECT_EQ(Page(), before);
  EXPECT_NE(Log().find("line 153: Error Help: Not Found Index-40\r\n"), std::string::npos);
  EXPECT_NE(Log().find("line 153: Error Help: Not Found Index-10\r\n"), std::string::npos);
}

TEST_F(BaseHtmlHelpTest, MissingLanguageFallsBackToEnglishInTheSameFolder) {
  WriteFile(help_ + "Help_English.htm", HelpFile(2));
  BaseHtmlHelp help("Help_German.htm", help_.c_str());
  EXPECT_EQ(help.Topics().size(), 3u);
  EXPECT_FALSE(Exists(root_ + "errorlog.txt"));
  // Page builds re-read through the same fallback.
  ASSERT_NE(help.ShowTopic(1, 1, ""), nullptr);
  EXPECT_NE(Page().find("<p>topic 1</p>"), std::string::npos);
  EXPECT_FALSE(Exists(root_ + "errorlog.txt"));
}

TEST_F(BaseHtmlHelpTest, FallbackNeverLeavesTheHelpFolder) {
  // An "_" only in a folder name gives no fallback: the English file above
  // the help folder is not taken.
  const std::string folder = root_ + "my_docs/";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // Cutting the full path at its last underscore would turn my_docs/help.htm into my_English.htm.
  // The file stands exactly there, so such a lookup would succeed and the test would notice.
  WriteFile(root_ + "my_English.htm", HelpFile(1));
  try {
    BaseHtmlHelp help("help.htm", folder.c_str());
    FAIL() << "a missing help file must fail";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
  }
  EXPECT_NE(Log().find("line 249: Файл " + folder + "help.htm не был найден\r\n"), std::string::npos);
}

struct BadFileCase {
  const char* name;
  std::string bytes;
  const char* messagePart;
};

TEST_F(BaseHtmlHelpTest, BadHelpFilesFailWithAClearError) {
  const std::string good = HelpFile(4);
  // A body end counts only outside comments and ahead of a zero byte. The zero is built as a
  // counted string, because a literal would end at it and drop the rest.
  const BadFileCase cases[] = {
      {"truncated in the middle", good.substr(0, good.size() / 2), "no </BODY>"},
      {"no body end", "<html><body>" + Topic(0, "x"), "no </BODY>"},
      {"body end only in a comment", "<body>" + Topic(0, "x") + "<!-- </body> -->", "no </BODY>"},
      {"zero byte before the body end", "<body>" + Topic(0, "x") + std::string(1, '\0') + "</body>", "no </BODY>"},
      {"empty file", "", "no </BODY>"},
  };
  for (const BadFileCase& c : cases) {
    WriteFile(help_ + "bad.htm", c.bytes);
    try {
      BaseHtmlHelp help("bad.htm", help_.c_str());
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.htm"), std::string::npos) << c.name;
    }
  }
}

TEST_F(BaseHtmlHelpTest, MissingHelpFileIsLoggedAndFails) {
  EXPECT_THROW(BaseHtmlHelp("Help_English.htm", help_.c_str()), std::out_of_range);
  EXPECT_NE(Log().find("secondary/BaseHtmlHelp/BaseHtmlHelp line 249: Файл " + help_ + "Help_English.htm не был найден\r\n"),
            std::string::npos);
}

TEST_F(BaseHtmlHelpTest, HugeHelpFileIsRefusedWithoutReadingItAll) {
  std::string big = "<html><body>" + Topic(0, "x");
  // resize pads the text with letters to 1024 bytes over the limit, and a proper ending follows,
  // so size is the only reason to refuse the file.
  big.resize(BaseHtmlHelp::kMaxHelpFileBytes + 1024, 'a');
  big += "</body></html>";
  WriteFile(help_ + "big.htm", big);
  try {
    BaseHtmlHelp help("big.htm", help_.c_str());
    FAIL() << "an oversized help file must fail";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
  }
  EXPECT_NE(Log().find("line 250: Error Help: help file " + help_ + "big.htm is larger than"), std::string::npos);
}

TEST_F(BaseHtmlHelpTest, SpecialFilesAreNotRead) {
  // A FIFO named like the help file must not block the program.
  ASSERT_EQ(mkfifo((help_ + "Help_Pipe.htm").c_str(), 0644), 0);
  // No English file exists yet, so the fallback finds nothing either and the constructor throws;
  // writing that file earlier would hide the refusal.
  EXPECT_THROW(BaseHtmlHelp("Help_Pipe.htm", help_.c_str()), std::out_of_range);
  // A folder named like the help file is not a help file either.
  ASSERT_EQ(mkdir((help_ + "Help_Dir.htm").c_str(), 0755), 0);
  EXPECT_THROW(BaseHtmlHelp("Help_Dir.htm", help_.c_str()), std::out_of_range);
  // ... but the English file beside them is taken.
  WriteFile(help_ + "Help_English.htm", HelpFile(1));
  EXPECT_EQ(BaseHtmlHelp("Help_Pipe.htm", help_.c_str()).Topics().size(), 2u);
}

TEST_F(BaseHtmlHelpTest, OverlappingTopicsCannotExhaustMemory) {
  // Topics nested inside one another each copy most of the file; their
  // total is bounded and parsing stops with a log entry.
  const int count = 80;
  std::string text = "<body>";
  for (int n = 0; n < count; ++n) text += "<!--%Index" + std::to_string(n) + "&1,1%-->";
  text += std::string(1024 * 1024, 'x');
  // Closing in reverse order nests the topics: topic 0 spans all the others, and each copy holds
  // the whole megabyte of text, about 80 MB in total.
  for (int n = count - 1; n >= 0; --n) text += "<!--%/Index" + std::to_string(n) + "%-->";
  text += "</body>";
  WriteFile(help_ + "nest.htm", text);
  BaseHtmlHelp help("nest.htm", help_.c_str());
  // A full parse would give 81 entries with the default, so fewer than 80 shows that the limit cut
  // in.
  EXPECT_LT(help.Topics().size(), static_cast<std::size_t>(count));
  EXPECT_GT(help.Topics().size(), 0u);
  EXPECT_NE(Log().find("line 113: Error Help: help topics larger than"), std::string::npos);
}

TEST_F(BaseHtmlHelpTest, ManyTopicsParse) {
  const int count = 50000;
  std::string text = "<body>";
  for (int n = 0; n < count; ++n) text += Topic(n, "t");
  text += "</body>";
  WriteFile(help_ + "many.htm", text);
  BaseHtmlHelp help("many.htm", help_.c_str());
  ASSERT_EQ(help.Topics().size(), static_cast<std::size_t>(count) + 1);
  ASSERT_NE(help.ShowTopic(count - 1, 1, ""), nullptr);
  EXPECT_EQ(Page(), "<body>" + TopicText(count - 1, "t", "235,23") + "</body>");
}

TEST_F(BaseHtmlHelpTest, HelpFileGoneAfterBuildingGivesAnEmptyPage) {
  WriteFile(help_ + "Help_English.htm", HelpFile(2));
  BaseHtmlHelp help("Help_English.htm", help_.c_str());
  ASSERT_EQ(std::remove((help_ + "Help_English.htm").c_str()), 0);
  // The entry comes from the topics kept in memory, so the call still succeeds; only the page,
  // which is built from the file read again, is empty.
  ASSERT_NE(help.ShowTopic(0, 1, ""), nullptr);
  EXPECT_EQ(Page(), "");
  EXPECT_NE(Log().find("line 249: Файл " + help_ + "Help_English.htm не был найден"), std::string::npos);
}

TEST_F(BaseHtmlHelpTest, UnwritableScratchPageIsLoggedNotFatal) {
  WriteFile(help_ + "h.htm", HelpFile(2));
  BaseHtmlHelp help("h.htm", help_.c_str());
  ASSERT_EQ(mkdir((help_ + "vorntemphelp.htm").c_str(), 0755), 0);
  EXPECT_NE(help.ShowTopic(1, 1, ""), nullptr);
  EXPECT_NE(Log().find("line 300: Error Help: the page " + help_ + "vorntemphelp.htm could not be written"),
            std::string::npos);
}

}  // namespace
