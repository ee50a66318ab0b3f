// Checks of the files shipped in the program folder: the help files parse
// and hold every topic the program opens, the page templates hold the tags
// their pages fill, and every picture and document the program opens
// exists and is what its name says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "secondary/BaseHtmlHelp/BaseHtmlHelp.h"
#include "secondary/HtmlParser/HtmlParser.h"
#include "secondary/XFunc/ProgramFolder.h"

namespace {

const std::string kShipped = std::string(SCRIV_SOURCE_DIR) + "/shipped/";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every value of attr="..." in the text, in order.
std::vector<std::string> AttributeValues(const std::string& text, const std::string& attr) {
  std::vector<std::string> values;
  const std::string open = attr + "=\"";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    const std::size_t end = text.find('"', start);
    if (end == std::string::npos) break;
    values.push_back(text.substr(start, end - start));
  }
  return values;
}

bool FourDigits(const std::string& s) {
  if (s.size() != 4) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || (n == 2 && b < 0xC2) || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// The help files of the shipped languages, and the topics the program opens
// in them: the contents (Help menu), the category manager's, the find
// dialog's and the books manager's Help buttons.
const char* const kHelpFiles[] = {"Help_English.htm", "Help_Russian.htm"};
const uint32_t kOpenedTopics[] = {0, 7, 15, 30};

class ShippedHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/scriv_shipped_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = std::string(tmpl) + "/";
    ProgramFolder = root_;
    help_ = root_ + "help/";
    ASSERT_EQ(mkdir(help_.c_str(), 0755), 0);
    // The engine writes its topic page beside the help file: work on copies.
    for (const char* name : kHelpFiles) {
      std::ofstream(help_ + name, std::ios::binary) << ReadFile(kShipped + "help/" + name);
    }
  }
  void TearDown() override {
    ProgramFolder = "./";
    ASSERT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }
  bool LogWritten() const { return Exists(root_ + "errorlog.txt"); }

  std::string root_;
  std::string help_;
};

TEST_F(ShippedHelpTest, EveryHelpFileParsesAndHoldsTheOpenedTopics) {
  std::size_t firstCount = 0;
  for (const char* name : kHelpFiles) {
    const std::string text = ReadFile(kShipped + "help/" + name);
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_TRUE(ValidUtf8(text)) << name << " is read as UTF-8";

    BaseHtmlHelp help(name, help_.c_str());
    EXPECT_FALSE(help.Title().empty()) << name;
    const auto& topics = help.Topics();
    ASSERT_GE(topics.size(), 2u) << name;
    // A complete parse ends with the default topic.
    EXPECT_STREQ(topics.back().topic.c_str(), BaseHtmlHelp::kDefaultTopic) << name;
    const std::size_t count = topics.size() - 1;
    for (uint32_t n : kOpenedTopics) EXPECT_LT(n, count) << name << " lacks topic " << n;
    if (firstCount == 0) firstCount = count;
    EXPECT_EQ(count, firstCount) << name << ": every language has the same topics";

    for (uint32_t n = 0; n < count; ++n) {
      ASSERT_NE(help.ShowTopic(n, 1, "#FFFFFF"), nullptr) << name << " topic " << n;
      const std::string page = ReadFile(help_ + "vorntemphelp.htm");
      EXPECT_NE(page.find("<!--%Index" + std::to_string(n) + "&"), std::string::npos) << name << " topic " << n;
      EXPECT_NE(page.find("<h1>"), std::string::npos) << name << " topic " << n << " has a heading";
      EXPECT_EQ(page.find("<!--%Index" + std::to_string(n + 1) + "&"), std::string::npos)
          << name << ": the page of topic " << n << " shows that topic only";
    }
    EXPECT_FALSE(LogWritten()) << name << " wrote " << ReadFile(root_ + "errorlog.txt");
  }
}

TEST_F(ShippedHelpTest, LinksLeadToExistingTopicsInTheFormTheHelpWindowFollows) {
  for (const char* name : kHelpFiles) {
    BaseHtmlHelp help(name, help_.c_str());
    const std::size_t count = help.Topics().size() - 1;
    std::set<long> linked;
    for (std::size_t n = 0; n < count; ++n) {
      const std::string topic = help.Topics()[n].topic.c_str();
      for (const std::string& address : AttributeValues(topic, "href")) {
        // The help window hands addresses holding "http://" or "mailto:" to
        // the shell and reads every other one as a topic number from its
        // last four characters.
        if (address.find("http://") != std::string::npos || address.find("mailto:") != std::string::npos) continue;
        ASSERT_GE(address.size(), 4u) << name << ": " << address;
        const std::string last4 = address.substr(address.size() - 4);
        ASSERT_TRUE(FourDigits(last4)) << name << ": " << address;
        const long target = std::atol(last4.c_str());
        EXPECT_LT(static_cast<std::size_t>(target), count) << name << ": link " << address << " in topic " << n;
        linked.insert(target);
      }
    }
    // Every topic can be reached from another one.
    for (std::size_t n = 1; n < count; ++n) EXPECT_TRUE(linked.count(static_cast<long>(n))) << name << ": topic " << n;
  }
}

TEST_F(ShippedHelpTest, MissingLanguageShowsTheShippedEnglishHelp) {
  BaseHtmlHelp english("Help_English.htm", help_.c_str());
  BaseHtmlHelp german("Help_German.htm", help_.c_str());
  EXPECT_EQ(german.Title(), english.Title());
  EXPECT_EQ(german.Topics().size(), english.Topics().size());
  EXPECT_FALSE(LogWritten());
}

TEST(ShippedFilesTest, HelpPicturesExist) {
  for (const char* name : kHelpFiles) {
    const std::string text = ReadFile(kShipped + "help/" + name);
    const std::vector<std::string> sources = AttributeValues(text, "src");
    EXPECT_FALSE(sources.empty()) << name;
    for (const std::string& src : sources) {
      ASSERT_EQ(src.compare(0, 8, "../html/"), 0) << name << ": " << src;
      EXPECT_TRUE(Exists(kShipped + "html/" + src.substr(8))) << name << ": " << src;
    }
  }
}

// The page templates and the tags their pages fill.
struct TemplateCase {
  const char* file;
  std::vector<std::string> required;  // texts the filling code looks for
  std::set<std::string> tags;          // every "<!--%" name "%-->" it may hold
};

TEST(ShippedFilesTest, TemplatesHoldTheTagsTheirPagesFill) {
  const TemplateCase cases[] = {
      {"listmessage.htm", {"<!--%List%-->"}, {"List"}},
      {"NotRecords.htm", {"<!--%NotRecords%-->"}, {"NotRecords"}},
      {"NewRecord.htm", {"<title>New Document</title>"}, {}},
  };
  for (const TemplateCase& c : cases) {
    const std::string text = ReadFile(kShipped + "html/" + c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    EXPECT_TRUE(ValidUtf8(text)) << c.file;
    EXPECT_EQ(text.find('\0'), std::string::npos) << c.file << ": a zero byte would cut the template";
    for (const std::string& r : c.required) EXPECT_NE(text.find(r), std::string::npos) << c.file << " lacks " << r;
    // Every start marker has its end marker, and names only the expected tags.
    std::size_t at = text.find("<!--%");
    while (at != std::string::npos) {
      const std::size_t end = text.find("%-->", at + 5);
      ASSERT_NE(end, std::string::npos) << c.file << ": tag without its end marker";
      const std::string name = text.substr(at + 5, end - at - 5);
      EXPECT_TRUE(c.tags.count(name)) << c.file << ": unexpected tag " << name;
      at = text.find("<!--%", at + 5);
    }
    EXPECT_NE(text.find("</body>"), std::string::npos) << c.file;
  }
}

TEST(ShippedFilesTest, TemplatesFillThroughTheTemplateEngine) {
  // The note list: items go in after the kept tag, the last one first.
  {
    HtmlParser parser;
    parser.LoadTemplate((kShipped + "html/listmessage.htm").c_str(), "", false);
    parser.ParseTeg();
    for (const char* item : {"<br>ITEM-0", "<br>ITEM-1", "<br>ITEM-2"}) parser.ReplaceTag("List", item, false);
    const std::string page = parser.GetText();
    const std::size_t tag = page.find("<!--%List%-->");
    ASSERT_NE(tag, std::string::npos);
    EXPECT_EQ(page.find("<br>ITEM-2<br>ITEM-1<br>ITEM-0"), tag + 13);
    EXPECT_LT(page.find("<body"), tag);
    EXPECT_GT(page.find("</body>"), tag);
  }
  // The empty list: the message takes the place of the tag.
  {
    HtmlParser parser;
    parser.LoadTemplate((kShipped + "html/NotRecords.htm").c_str(), "", false);
    parser.ParseTeg();
    parser.ReplaceTag("NotRecords", "NO-NOTES-HERE", true);
    const std::string page = parser.GetText();
    EXPECT_NE(page.find("NO-NOTES-HERE"), std::string::npos);
    EXPECT_EQ(page.find("<!--%"), std::string::npos);
  }
  // The new note: read whole, with the title element its creator replaces.
  {
    HtmlParser parser;
    parser.LoadTemplate((kShipped + "html/NewRecord.htm").c_str(), "", false);
    EXPECT_EQ(parser.GetText(), ReadFile(kShipped + "html/NewRecord.htm"));
  }
}

// Reads the width and height of a GIF or JPEG picture; false when the bytes
// are not such a picture.
bool PictureSize(const std::string& bytes, const std::string& kind, int& width, int& height) {
  auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (kind == "gif") {
    if (bytes.size() < 14 || (bytes.compare(0, 6, "GIF87a") != 0 && bytes.compare(0, 6, "GIF89a") != 0)) return false;
    width = u8(6) | (u8(7) << 8);
    height = u8(8) | (u8(9) << 8);
    return bytes.back() == ';';  // the trailer
  }
  if (bytes.size() < 4 || u8(0) != 0xFF || u8(1) != 0xD8) return false;
  std::size_t i = 2;
  while (i + 9 < bytes.size()) {
    if (u8(i) != 0xFF) return false;
    const int marker = u8(i + 1);
    const std::size_t len = (u8(i + 2) << 8) | u8(i + 3);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      height = (u8(i + 5) << 8) | u8(i + 6);
      width = (u8(i + 7) << 8) | u8(i + 8);
      return u8(bytes.size() - 2) == 0xFF && u8(bytes.size() - 1) == 0xD9;
    }
    i += 2 + len;
  }
  return false;
}

TEST(ShippedFilesTest, EveryPictureTheProgramOpensExists) {
  // The note list's icons (plain and under the mouse) and the note header's
  // edit-mode pictures, all 16 x 16.
  const char* const pictures[] = {"prem.gif",  "rem.gif",  "pmove.gif",    "move.gif",
                                  "pedit.gif", "edit.gif", "ModeEdit.jpg", "AModeEdit.jpg"};
  for (const char* name : pictures) {
    const std::string path = kShipped + "html/" + name;
    ASSERT_TRUE(Exists(path)) << name;
    const std::string file = name;
    const std::string kind = file.substr(file.rfind('.') + 1);
    int w = 0, h = 0;
    ASSERT_TRUE(PictureSize(ReadFile(path), kind, w, h)) << name << " is no " << kind << " picture";
    EXPECT_EQ(w, 16) << name;
    EXPECT_EQ(h, 16) << name;
  }
}

TEST(ShippedFilesTest, DocumentsOfTheHelpMenuExist) {
  const std::string rtf = ReadFile(kShipped + "Questionnaire.rtf");
  ASSERT_EQ(rtf.compare(0, 6, "{\\rtf1"), 0);
  int depth = 0;
  for (char ch : rtf) {
    if (ch == '{') ++depth;
    if (ch == '}') --depth;
    ASSERT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0) << "Questionnaire.rtf braces balance";
  for (const char* page : {"brantmooreng.htm", "dovreleng.htm", "quellstoneeng.htm", "marrowgateeng.htm"}) {
    const std::string text = ReadFile(kShipped + page);
    EXPECT_NE(text.find("<title>"), std::string::npos) << page;
    EXPECT_NE(text.find("</body>"), std::string::npos) << page;
    EXPECT_TRUE(ValidUtf8(text)) << page;
  }
}

}  // namespace
