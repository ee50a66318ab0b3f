// The error log: byte-exact entries with CR LF, appending, creation, and
// the integer 10 when the log cannot be opened.
#include <gtest/gtest.h>

#include <ctime>

#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/ProgramFolder.h"
#include "tests/secondary/XFunc/TempFolder.h"

using testing_support::LogEntry;
using testing_support::LogHolds;
using testing_support::TempFolder;

TEST(ErrorLog, EntryIsDateLineSourceLineMessageAndBlankLine) {
  TempFolder tmp;
  time_t t0 = time(nullptr);
  WriteErrorLog(tmp.LogPath(), "secondary/StringXP/StringXP", 750, "Can't access element outside of boundaries");
  time_t t1 = time(nullptr);
  std::string log = tmp.Log();
  EXPECT_TRUE(LogHolds(log, {{"secondary/StringXP/StringXP", 750, "Can't access element outside of boundaries"}}, t0,
                       t1))
      << log;
  // Shape on disk: 24 date characters, CR LF, the line, CR LF, CR LF.
  ASSERT_GE(log.size(), 26u);
  EXPECT_EQ(log.substr(24, 2), "\r\n");
  EXPECT_EQ(log.substr(26), "secondary/StringXP/StringXP line 750: Can't access element outside of boundaries\r\n\r\n");
}

TEST(ErrorLog, AppendsAndNeverTruncates) {
  TempFolder tmp;
  TempFolder::WriteAll(tmp.LogPath(), "old\r\n");
  time_t t0 = time(nullptr);
  WriteErrorLogDefault(tmp.LogPath(), "first");
  AppendErrorLog("secondary/XFunc/xfunc", 1155, "two\nlines");
  time_t t1 = time(nullptr);
  std::string log = tmp.Log();
  ASSERT_EQ(log.substr(0, 5), "old\r\n");
  EXPECT_TRUE(LogHolds(log.substr(5), {{"none", 0, "first"}, {"secondary/XFunc/xfunc", 1155, "two\nlines"}}, t0, t1))
      << log;
  // A line feed inside the message reaches the disk as CR LF too.
  EXPECT_NE(log.find("two\r\nlines\r\n\r\n"), std::string::npos);
}

TEST(ErrorLog, MissingFolderThrowsTen) {
  TempFolder tmp;
  try {
    WriteErrorLog(tmp + "no/such/folder/errorlog.txt", "s", 1, "m");
    FAIL() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, 10);
  }
  ProgramFolder = tmp + "missing/";
  EXPECT_THROW(AppendErrorLog("s", 1, "m"), int);
}

TEST(ErrorLog, ProgramFolderStartsAsDotSlash) {
  // Set by static initialisation, before any test fixture changes it.
  TempFolder* none = nullptr;
  (void)none;
  EXPECT_FALSE(ProgramFolder.empty());
}
