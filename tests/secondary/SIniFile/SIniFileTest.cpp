// SIniFileClass: loading rules, byte-exact round trips with comments,
// lookups, refused changes with their codes and log entries, values that a
// plain line cannot hold, and saving through a temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <ctime>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "secondary/SIniFile/SIniFile.h"
#include "tests/secondary/XFunc/TempFolder.h"

using testing_support::LogHolds;
using testing_support::TempFolder;

namespace {
// The source name as it stands in log entries, without a file extension; LogHolds gets it together
// with the line number and the text.
const char kSrc[] = "secondary/SIniFile/SIniFile";

typedef std::vector<std::pair<std::string, std::string>> Params;

// Flattens the loaded values into pairs, keeping their order and any repeated keys, so that one
// EXPECT_EQ compares the whole list.
Params ParamsOf(const SIniFileClass& f) {
  Params out;
  for (const auto& v : f.Values()) out.push_back({v.key, v.value});
  return out;
}

// Names in the folder that do not start with a dot; the list is empty when the folder cannot be
// opened. readdir promises no order, so a test that expects several names sorts them first.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = opendir(folder.c_str());
  while (struct dirent* e = d ? readdir(d) : nullptr)
    if (e->d_name[0] != '.') out.push_back(e->d_name);
  if (d) closedir(d);
  return out;
}

// Turns a thrown int into a return value, with -1 for a call that returns normally. Exceptions of
// other types pass through and fail the test.
int CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (int code) {
    return code;
  }
  return -1;
}
}  // namespace

struct LoadCase {
  const char* name;
  std::string file;
  Params params;
  // The position counts the key and value lines before the comment. In ";a, K, ;b, V, ;c" the
  // comments get 0, 1 and 2, and two comments in a row between W and its value both get 1.
  std::vector<std::pair<int32_t, std::string>> comments;
  std::string saved;  // what Save writes back
};

TEST(SIniFile, LoadsAndWritesBackAsDescribed) {
  // The saved text differs from the input where loading normalizes it: line ends become CRLF,
  // outer blanks go, a missing value becomes an empty line, and an empty line in the place of a
  // key is dropped. A lone CR inside a value is saved in escaped form.
  const LoadCase cases[] = {
      {"empty", "", {}, {}, ""},
      {"comments around one parameter",
       ";a\r\nK\r\n;b\r\nV\r\n;c\r\n",
       {{"K", "V"}},
       {{0, ";a"}, {1, ";b"}, {2, ";c"}},
       ";a\r\nK\r\n;b\r\nV\r\n;c\r\n"},
      {"key without value", "K\r\n", {{"K", ""}}, {}, "K\r\n\r\n"},
      {"key without value or line end", "K", {{"K", ""}}, {}, "K\r\n\r\n"},
      {"empty line is a value", "alpha\r\n\r\nbeta\r\ntwo\r\n", {{"alpha", ""}, {"beta", "two"}}, {},
       "alpha\r\n\r\nbeta\r\ntwo\r\n"},
      {"empty line between parameters dropped", "alpha\r\none\r\n\r\nbeta\r\ntwo\r\n",
       {{"alpha", "one"}, {"beta", "two"}}, {}, "alpha\r\none\r\nbeta\r\ntwo\r\n"},
      {"LF only, blanks and tabs trimmed", "  KEY A\t \n\t value x \nlast\nv", {{"KEY A", "value x"}, {"last", "v"}},
       {}, "KEY A\r\nvalue x\r\nlast\r\nv\r\n"},
      {"inner CR stays", "K\r\na\rb\r\n", {{"K", "a\rb"}}, {}, "K\r\n+ESC758465ESC+a\\rb\r\n"},
      {"trailing blanks give no line", "K\r\nV\r\n   ", {{"K", "V"}}, {}, "K\r\nV\r\n"},
      {"two comments before a value", "W\r\n;x\r\n;y\r\n800\r\n", {{"W", "800"}}, {{1, ";x"}, {1, ";y"}},
       "W\r\n;x\r\n;y\r\n800\r\n"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    std::string p = tmp + "sys.cini";
    TempFolder::WriteAll(p, c.file);
    SIniFileClass f(p);
    EXPECT_EQ(ParamsOf(f), c.params);
    std::vector<std::pair<int32_t, std::string>> comments;
    for (const auto& k : f.Comments()) comments.push_back({k.position, k.line});
    EXPECT_EQ(comments, c.comments);
    // Nothing is changed between loading and saving, so the file then shows only what the load
    // itself kept.
    f.Save();
    EXPECT_EQ(TempFolder::ReadAll(p), c.saved);
  }
}

TEST(SIniFile, RealSettingsFileRoundTripsByteForByte) {
  TempFolder tmp;
  // The text is already in the form that Save writes, with CRLF line ends and no outer blanks, so
  // both copies must match it exactly.
  const std::string text =
      "; Scrivalon settings\r\nCURRENT_BOOK\r\nbook123\r\n;language file name\r\nCURRENT LOCALIZATION\r\n"
      "English.loc\r\nWIDTH\r\n800\r\nHIDE_PERIODS\r\n0 1 2 5 10\r\nDESCRIPTION\r\n"
      "line one+CRN758465CRN+line two\r\n; end\r\n";
  std::string p = tmp + "sys.cini";
  TempFolder::WriteAll(p, text);
  SIniFileClass f(p);
  EXPECT_EQ(f.GetString("DESCRIPTION"), "line one+CRN758465CRN+line two");  // the marker passes as it is
  EXPECT_EQ(f.GetString("CURRENT LOCALIZATION"), "English.loc");
  f.SaveAs(tmp + "copy.cini");
  EXPECT_EQ(TempFolder::ReadAll(tmp + "copy.cini"), text);
  f.Save();
  EXPECT_EQ(TempFolder::ReadAll(p), text);
}

TEST(SIniFile, Lookups) {
  TempFolder tmp;
  std::string p = tmp + "a.cini";
  // Each pair tests one lookup rule: a number followed by letters, an empty value, a negative
  // number, a repeated key, and a list with doubled and outer blanks.
  TempFolder::WriteAll(p, "N\r\n12ab\r\nE\r\n\r\nM\r\n-7\r\nK\r\nfirst\r\nK\r\nsecond\r\nL\r\n 5  10 30 \r\n");
  SIniFileClass f(p);
  EXPECT_EQ(f.GetInt("N"), 12);
  EXPECT_EQ(f.GetInt("E"), 0);
  EXPECT_EQ(f.GetInt("M"), -7);
  // A missing key reads as 0, just like the empty value of E, so GetInt alone cannot tell the two
  // apart.
  EXPECT_EQ(f.GetInt("missing"), 0);
  EXPECT_EQ(f.GetString("K"), "first");
  EXPECT_EQ(f.GetString("k"), "");  // case matters
  // The two blanks between 5 and 10 must not add a zero to the numbers.
  EXPECT_EQ(f.GetList("L", ' ').ToInts(), (std::vector<int32_t>{5, 10, 30}));
  EXPECT_TRUE(f.GetList("missing", ' ').Items().empty());
  EXPECT_EQ(f.FileName(), p);
}

TEST(SIniFile, ChangesOnlyKnownKeys) {
  TempFolder tmp;
  std::string p = tmp + "sys.cini";
  TempFolder::WriteAll(p, "WIDTH\r\n640\r\nK\r\na\r\nK\r\nb\r\n");
  SIniFileClass f(p);
  f.SetInt("WIDTH", 800);
  // K occurs twice and only its first value is replaced, the same one GetString finds. After Save
  // the file therefore holds "changed" and then "b".
  f.SetString("K", "changed");
  EXPECT_EQ(f.GetInt("WIDTH"), 800);
  EXPECT_EQ(TempFolder::ReadAll(p), "WIDTH\r\n640\r\nK\r\na\r\nK\r\nb\r\n");  // nothing written yet
  time_t t0 = time(nullptr);
  // Both setters refuse an unknown key with code 3, but their log entries differ: the one from
  // SetString names the key, the one from SetInt does not.
  EXPECT_EQ(CodeOf([&] { f.SetString("HEIGHT", "1"); }), 3);
  EXPECT_EQ(CodeOf([&] { f.SetInt("HEIGHT", 1); }), 3);
  time_t t1 = time(nullptr);
  EXPECT_TRUE(LogHolds(tmp.Log(),
                       {{kSrc, 587, "SIniFileClass - попытка изменения несуществующего параметра HEIGHT"},
                        {kSrc, 617, "SIniFileClass - попытка изменения несуществующего параметра"}},
                       t0, t1))
      << tmp.Log();
  f.Save();
  EXPECT_EQ(TempFolder::ReadAll(p), "WIDTH\r\n800\r\nK\r\nchanged\r\nK\r\nb\r\n");

  // An empty file is a valid settings file without parameters. Lookups give empty strings, and a
  // change is still refused because no key exists.
  TempFolder::WriteAll(p, "");
  SIniFileClass empty(p);
  EXPECT_EQ(empty.GetString("X"), "");
  EXPECT_EQ(CodeOf([&] { empty.SetString("X", "1"); }), 3);
}

TEST(SIniFile, MissingFileLogsAndThrowsThree) {
  TempFolder tmp;
  std::string p = tmp + "sys.cini";
  time_t t0 = time(nullptr);
  EXPECT_EQ(CodeOf([&] { SIniFileClass f(p); }), 3);
  EXPECT_EQ(CodeOf([&] { SIniFileClass f(tmp.Path()); }), 3);  // a folder is no settings file
  time_t t1 = time(nullptr);
  EXPECT_TRUE(LogHolds(tmp.Log(),
                       {{kSrc, 468, "SIniFileClass - ини-файл " + p + " не существует"},
                        {kSrc, 468, "SIniFileClass - ини-файл " + tmp.Path() + " не существует"}},
                       t0, t1))
      << tmp.Log();
}

TEST(SIniFile, UnwritableLogThrowsTenInsteadOfThree) {
  TempFolder tmp;
  std::string p = tmp + "sys.cini";
  // No log can be written into a folder that does not exist. The settings file is missing as well,
  // which would give code 3 with a working log; the log failure takes its place with 10.
  ProgramFolder = tmp + "gone/";
  EXPECT_EQ(CodeOf([&] { SIniFileClass f(p); }), 10);
}

TEST(SIniFile, ValuesAPlainLineCannotHoldReadBackTheSame) {
  TempFolder tmp;
  std::string p = tmp + "book.cini";
  // INDEX comes last on purpose. If a value written before it spilled onto another line, the pairs
  // after it would shift and INDEX would no longer read 0.
  TempFolder::WriteAll(p, "CAPTION\r\nx\r\nDESCRIPTION\r\ny\r\nINDEX\r\n0\r\n");
  // A leading semicolon would load as a comment, a line break would split the value, and outer
  // blanks or tabs would be trimmed. A value that begins with the escape marker must not be
  // decoded into something else.
  const std::string values[] = {
      ";starts like a comment",
      "two\r\nlines",
      "lone\nfeed",
      "ends with a break\r\n",
      "+ESC758465ESC+looks escaped",
      ";with \\ back\\slash and\ttab  ",
      "\\r stays plain",
      "",
      "  blanks around  ",
      "\ttabbed\t",
  };
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    {
      SIniFileClass f(p);
      f.SetString("DESCRIPTION", v);
      f.SetString("CAPTION", v);
      f.Save();
    }
    // A second object reads from disk, so the checks see the saved file and not the values still
    // in memory.
    SIniFileClass g(p);
    EXPECT_EQ(g.GetString("DESCRIPTION"), v);
    EXPECT_EQ(g.GetString("CAPTION"), v);
    EXPECT_EQ(g.GetInt("INDEX"), 0);  // the neighbours are not disturbed
    ASSERT_EQ(g.Values().size(), 3u);
  }
  // Plain values are written exactly as before.
  SIniFileClass f(p);
  // A backslash, or a semicolon that is not the first character, is harmless in a plain line, so
  // this value must appear in the file unescaped.
  f.SetString("DESCRIPTION", "a\\b; c");
  f.Save();
  EXPECT_NE(TempFolder::ReadAll(p).find("\r\na\\b; c\r\n"), std::string::npos);
}

TEST(SIniFile, Windows1251FileIsDecoded) {
  TempFolder tmp;
  std::string p = tmp + "book.cini";
  // These bytes are not valid UTF-8, so the text has to be read as Windows-1251. The expected
  // string is the same word in UTF-8.
  TempFolder::WriteAll(p, "CAPTION\r\n\xCA\xED\xE8\xE3\xE0\r\n");  // "Книга" from Windows
  SIniFileClass f(p);
  EXPECT_EQ(f.GetString("CAPTION"), "Книга");
}

TEST(SIniFile, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempFolder tmp;
  std::string p = tmp + "sys.cini";
  TempFolder::WriteAll(p, "K\r\nv\r\n");
  // This mode differs from the common default of 0644, so a replacement file that did not take
  // over the old permissions would show.
  chmod(p.c_str(), 0640);
  SIniFileClass f(p);
  f.SetString("K", "new");
  f.Save();
  EXPECT_EQ(TempFolder::ReadAll(p), "K\r\nnew\r\n");
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The listing has neither a temporary file nor an error log.
  EXPECT_EQ(FolderEntries(tmp.Path()), std::vector<std::string>{"sys.cini"});

  // A settings file reached through a link is rewritten where it lies.
  std::string link = tmp + "link.cini";
  ASSERT_EQ(symlink(p.c_str(), link.c_str()), 0);
  // Loading and saving go through the link. The new text must reach the target, while the link
  // itself must not be replaced by a regular file.
  SIniFileClass g(link);
  g.SetString("K", "via link");
  g.Save();
  EXPECT_EQ(TempFolder::ReadAll(p), "K\r\nvia link\r\n");
  struct stat lst;
  // lstat describes the link itself; stat would follow it and report the target.
  ASSERT_EQ(lstat(link.c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));
}

TEST(SIniFile, FailedSaveLeavesTheOldFileWhole) {
  TempFolder tmp;
  std::string p = tmp + "sys.cini";
  const std::string old = "K\r\nold value\r\n";
  TempFolder::WriteAll(p, old);
  // In a child whose file-size limit is too small for the new content.
  pid_t pid = fork();
  if (pid == 0) {
    // By default this signal kills a process that writes past its file-size limit. With the signal
    // ignored, the write fails with an error that Save can report.
    signal(SIGXFSZ, SIG_IGN);
    SIniFileClass f(p);
    f.SetString("K", std::string(8192, 'x'));
    // The limit is set after loading and holds only in the child. The 8192-byte value cannot fit
    // in 1000 bytes, so Save must fail partway.
    struct rlimit lim = {1000, 1000};  // room for the log entry, not for the file
    setrlimit(RLIMIT_FSIZE, &lim);
    int code = -1;
    try {
      f.Save();
    } catch (int c) {
      code = c;
    }
    // _exit runs no destructors, so the child's copy of tmp does not clean up the folder that the
    // parent still inspects. Status 0 means that Save threw 3.
    _exit(code == 3 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(TempFolder::ReadAll(p), old);
  std::vector<std::string> entries = FolderEntries(tmp.Path());
  std::sort(entries.begin(), entries.end());
  // Only the old file and the log may remain, so the partly written temporary file must be gone.
  EXPECT_EQ(entries, (std::vector<std::string>{"errorlog.txt", "sys.cini"}));
  EXPECT_NE(tmp.Log().find("secondary/SIniFile/SIniFile line 650: SIniFileClass - ошибка записи ини-файла " + p),
            std::string::npos)
      << tmp.Log();
}

TEST(SIniFile, SaveIntoAMissingFolderLogsAndThrowsThree) {
  TempFolder tmp;
  std::string p = tmp + "sys.cini";
  TempFolder::WriteAll(p, "K\r\nv\r\n");
  SIniFileClass f(p);
  time_t t0 = time(nullptr);
  // The object was loaded from an existing file and only the target folder is missing. The log
  // entry therefore names the target, not the loaded file.
  EXPECT_EQ(CodeOf([&] { f.SaveAs(tmp + "none/x.cini"); }), 3);
  time_t t1 = time(nullptr);
  EXPECT_TRUE(
      LogHolds(tmp.Log(), {{kSrc, 650, "SIniFileClass - ошибка записи ини-файла " + tmp.Path() + "none/x.cini"}}, t0, t1))
      << tmp.Log();
}
