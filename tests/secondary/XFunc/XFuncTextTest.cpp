// Text and number helpers: numbers as text, searching, trimming, URL coding,
// replacing, digits, upper-casing, folder part, storage failure text.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <set>
#include <stdexcept>

#include "secondary/XFunc/XFunc.h"

// Feeds literal inputs to free functions and compares the exact results, so corner cases such as
// null, empty text, embedded zero bytes and out-of-range positions are fixed as part of each
// function's contract. The tests build their own data and need no order among themselves. Two
// depend on more than their input: the random test accepts a few repeats, and the storage failure
// test reads the global FileSystemErrorText after SetFileSystemError has filled it.
TEST(XFuncNumbers, FormatsAsTheSystemDoes) {
  EXPECT_EQ(UIntToString(255, true), "0xff");
  EXPECT_EQ(UIntToString(0, true), "0x0");
  EXPECT_EQ(UIntToString(4294967295u, false), "4294967295");
  EXPECT_EQ(UIntToString(7), "7");
  EXPECT_EQ(IntToString(-5), "-5");
  EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
}

// Parsing skips leading blanks and stops at the first character that is no digit; with no digits,
// or null, the result is 0. Values beyond 32 bits stick at the nearer limit instead of wrapping.
TEST(XFuncNumbers, ParsingClampsLikeA32BitLong) {
  EXPECT_EQ(StrToLong32("12ab"), 12);
  EXPECT_EQ(StrToLong32("  -7"), -7);
  EXPECT_EQ(StrToLong32("x1"), 0);
  EXPECT_EQ(StrToLong32(""), 0);
  EXPECT_EQ(StrToLong32(nullptr), 0);
  EXPECT_EQ(StrToLong32("99999999999"), INT32_MAX);
  EXPECT_EQ(StrToLong32("-99999999999"), INT32_MIN);
}

struct FindCase {
  const char* text;
  const char* pattern;
  // Passed to both searches. A negative start means the beginning for FindForward and the end for
  // FindBackward, so backslash in a\b\c from -1 gives 1 and 3.
  int start;
  int forward;
  // Highest match position not above start, or -1 for none: "ab" in "abab" gives 2 from start 3,
  // but 0 from start 1.
  int backward;
};

TEST(XFuncSearch, ForwardAndBackwardFollowTheStringRules) {
  const FindCase cases[] = {
      {"abc", "", 0, 0, 0},       {"abc", "", 3, -1, 2},     {"abc", "c", 5, -1, 2},
      {"abc", "bc", -7, 1, 1},    {"abc", "cd", 0, -1, -1},  {"", "", 0, -1, -1},
      {"a\\b\\c", "\\", -1, 1, 3}, {"ab", "abc", -1, -1, -1}, {"abc", "", -1, 0, 2},
      {"C:\\a\\b", "\\", -1, 2, 4}, {"abab", "ab", 3, -1, 2},  {"abab", "ab", 1, 2, 0},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern + " / " + std::to_string(c.start));
    EXPECT_EQ(FindForward(c.text, c.pattern, c.start), c.forward);
    EXPECT_EQ(FindBackward(c.text, c.pattern, c.start), c.backward);
  }
  EXPECT_EQ(FindForward(u"xaya", u"a", 2), 3);
  EXPECT_EQ(FindBackward(u"xaya", u"a", 2), 1);
}

TEST(XFuncTrim, DropsOnlyTrailingLineBreaks) {
  EXPECT_EQ(TrimTrailingNewlines(std::string("abc\r\n\r\n")), "abc");
  EXPECT_EQ(TrimTrailingNewlines(std::string("\r\n")), "");
  EXPECT_EQ(TrimTrailingNewlines(std::string("")), "");
  EXPECT_EQ(TrimTrailingNewlines(std::string("\na b \n")), "\na b ");
  EXPECT_EQ(TrimTrailingNewlines(std::u16string(u"x\n\r")), u"x");
}

TEST(XFuncUrlCoding, EncodesAndDecodesItsOwnForm) {
  std::string s = "a b\xE0";
  EXPECT_EQ(UrlEncode(s), "a+b%0xe0");
  EXPECT_EQ(UrlDecode(s), "a b\xE0");
  std::string plus = "1+1";
  EXPECT_EQ(UrlDecode(plus), "1 1");
  // Plus passes through unencoded while decoding turns it into a space, so a literal plus does not
  // survive a round trip.
  std::string kept = "a+%&";
  std::string enc = kept;
  EXPECT_EQ(UrlEncode(enc), "a+%&");  // plus, percent and ampersand stay
  // A decoded byte is never decoded again.
  std::string twice = "%0x25%0x41";
  EXPECT_EQ(UrlDecode(twice), "%A");
}

TEST(XFuncUrlCoding, TruncatedEscapeIsARangeError) {
  // An escape needs two hex digits after %0x; only one is left here.
  std::string s = "ab%0x4";
  EXPECT_THROW(UrlDecode(s), std::out_of_range);
}

TEST(XFuncReplace, ReplacesWithoutOverlapOrRescan) {
  EXPECT_EQ(ReplaceAll("a\r\nb\r\nc", "\r\n", "+CRN758465CRN+", 0), "a+CRN758465CRN+b+CRN758465CRN+c");
  // Matches are taken at 0 and 2, and the fifth letter is left over.
  EXPECT_EQ(ReplaceAll("aaaaa", "aa", "b", 0), "bba");
  EXPECT_EQ(ReplaceAll("aXa", "a", "aa", 0), "aaXaa");
  // The last argument is the offset where searching begins; text before it is kept.
  EXPECT_EQ(ReplaceAll("aaa", "a", "b", 2), "aab");
  EXPECT_EQ(ReplaceAll("abc", "", "x", 0), "abc");
  EXPECT_EQ(ReplaceAll("abc", "c", nullptr, 0), "ab");
  EXPECT_EQ(ReplaceAllWide(u"a\u0436a", u"\u0436", u"zz", 0), u"azza");
  // The explicit length keeps the zero byte, which would otherwise end the literal.
  std::string withZero("a\0b", 3);
  EXPECT_EQ(ReplaceAll(withZero, std::string("b"), std::string("c"), 0), std::string("a\0c", 3));
  EXPECT_EQ(ReplaceAll(std::string("x-y"), "-", "+", 0), "x+y");
  EXPECT_EQ(ReplaceAllWide(std::u16string(u"x-y"), u"-", u"", 0), u"xy");
}

TEST(XFuncDigits, OnlyNonEmptyDecimalDigits) {
  EXPECT_TRUE(IsDigits("123"));
  EXPECT_FALSE(IsDigits("12a"));
  EXPECT_FALSE(IsDigits(""));
  EXPECT_FALSE(IsDigits(nullptr));
  EXPECT_FALSE(IsDigits("-1"));
  EXPECT_TRUE(IsDigits(std::string("42")));
  // The literal is split because \02 would be read as a single octal escape.
  EXPECT_FALSE(IsDigits(std::string("4\0" "2", 3)));
}

TEST(XFuncUpper, CapitalisesAsciiCyrillicAndLatin1KeepingBytePositions) {
  // a, я, ё -> A, Я, ё
  EXPECT_EQ(ToUpperCyr(eru_string("a\xD1\x8F\xD1\x91")), "A\xD0\xAF\xD1\x91");
  // а..я whole range
  EXPECT_EQ(ToUpperCyr(eru_string("\xD0\xB0\xD0\xBF\xD1\x80\xD1\x8F")), "\xD0\x90\xD0\x9F\xD0\xA0\xD0\xAF");
  // Latin-1: é -> É, ÷ stays, ÿ stays
  EXPECT_EQ(ToUpperCyr(eru_string("\xC3\xA9\xC3\xB7\xC3\xBF")), "\xC3\x89\xC3\xB7\xC3\xBF");
  std::string html = "<img src=\"\xD0\xBA.gif\">\xE2\x82\xAC\xFF";
  std::string up = ToUpperCyr(eru_string(html));
  EXPECT_EQ(up, "<IMG SRC=\"\xD0\x9A.GIF\">\xE2\x82\xAC\xFF");
  // Equal length keeps offsets found in the upper-cased copy usable in the original.
  EXPECT_EQ(up.size(), html.size());
  EXPECT_EQ(ToUpperCyr(eru_string(nullptr)), "");
}

TEST(XFuncPaths, ExtractDirectoryTakesTheLaterSeparator) {
  EXPECT_EQ(ExtractDirectory("C:\\a\\b.txt"), "C:\\a\\");
  EXPECT_EQ(ExtractDirectory("b.txt"), "");
  EXPECT_EQ(ExtractDirectory("C:/a/b.txt"), "C:/a/");
  EXPECT_EQ(ExtractDirectory("C:\\a/b\\c"), "C:\\a/b\\");
  EXPECT_EQ(ExtractDirectory("/home/u/help/Help_en.htm"), "/home/u/help/");
  EXPECT_EQ(ExtractDirectory("/x/"), "/x/");
  EXPECT_EQ(ExtractDirectory(""), "");
  EXPECT_EQ(ExtractDirectory(nullptr), "");
  EXPECT_EQ(ExtractDirectory(std::string("/a/b")), "/a/");
}

TEST(XFuncRandom, SuccessiveNumbersDiffer) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 50; ++i) seen.insert(RandomNumber());
  // Leaves room for nine chance repeats among the 50 draws.
  EXPECT_GT(seen.size(), 40u);
}

TEST(XFuncFileSystemError, HoldsDateSourceLineAndMessage) {
  time_t t0 = time(nullptr);
  SetFileSystemError("Файловая система не может быть смонтирована", "secondary/XFileSystem/XFileSystem", 42);
  time_t t1 = time(nullptr);
  bool ok = false;
  // The clock may tick during the call, so any second between the two readings is accepted.
  for (time_t t = t0; t <= t1; ++t)
    ok = ok || FileSystemErrorText == std::string(ctime(&t)) +
                                          "secondary/XFileSystem/XFileSystem line 42: "
                                          "Файловая система не может быть смонтирована\n";
  EXPECT_TRUE(ok) << FileSystemErrorText;
}
