// StringXP: exact-fit storage, searching, parts and edits, failures with
// their texts and error-log entries, for narrow and wide strings.
#include <gtest/gtest.h>

#include <ctime>

#include "secondary/StringXP/StringXP.h"
#include "tests/secondary/XFunc/TempFolder.h"

using testing_support::LogHolds;
using testing_support::TempFolder;

namespace {
typedef StringXP<char> S;
const uint32_t M = 0xFFFFFFFFu;  // -1 as position or count
const char kBounds[] = "Can't access element outside of boundaries";

// Returns the text of a thrown C string, or a fixed phrase when nothing is thrown. An int, as
// thrown for an unwritable log, is not caught here.
template <typename F>
std::string ThrownText(F f) {
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "(nothing thrown)";
}

// Checks the exact-fit rule: the capacity counts the terminating zero, so "abc" has length 3 and
// capacity 4.
void ExpectExact(const S& s, const std::string& text) {
  EXPECT_EQ(s.ToStdString(), text);
  EXPECT_EQ(s.Length(), text.size());
  EXPECT_EQ(s.Capacity(), s.Length() + 1);
  EXPECT_EQ(s.c_str()[s.Length()], '\0');
}
}  // namespace

TEST(StringXP, EmptyStringsHaveCapacityOne) {
  // The braces around the last argument matter: with parentheses, d would be declared as a
  // function instead of a string.
  S a, b(static_cast<const char*>(nullptr)), c(""), d{std::string()};
  for (const S* s : {&a, &b, &c, &d}) {
    EXPECT_EQ(s->Capacity(), 1u);
    EXPECT_EQ(s->Length(), 0u);
    ASSERT_NE(s->Buffer(), nullptr);
    EXPECT_EQ(s->Buffer()[0], '\0');
  }
  S e("x");
  e.Assign(static_cast<const char*>(nullptr));
  ExpectExact(e, "");
}

TEST(StringXP, AssignAppendConcatKeepExactFit) {
  S s("ab");
  // Each Append returns the string itself, so the calls chain. Empty and null texts add nothing.
  s.Append("cd").Append(S("e")).Append("").Append(static_cast<const char*>(nullptr));
  ExpectExact(s, "abcde");
  S copy(s);
  ExpectExact(copy, "abcde");
  S joined = S::Concat(s, "!");
  ExpectExact(joined, "abcde!");
  ExpectExact(s, "abcde");
  ExpectExact(S::Concat(S("x"), S("y")), "xy");
  // Source and target are the same block here, so the old text must stay readable until it has
  // been copied.
  s.Append(s);  // its own text
  ExpectExact(s, "abcdeabcde");
  // The pointer leads to the second "abcde" inside the string's own block, which must not be
  // released before the copy.
  s.Assign(s.c_str() + 5);  // a text inside its own block
  ExpectExact(s, "abcde");
  s.Assign(std::string("std"));
  ExpectExact(s, "std");
  S t;
  t = s;
  ExpectExact(t, "std");
  EXPECT_EQ(S::TextLength("four"), 4u);
  EXPECT_EQ(S::TextLength(nullptr), 0u);
}

TEST(StringXP, ReserveAndResize) {
  S s("abc");
  s.Reserve(0);
  ExpectExact(s, "abc");
  // Resize takes a capacity, terminator included: 10 leaves room for nine characters and does not
  // touch the three that are there.
  s.Resize(10);
  EXPECT_EQ(s.Capacity(), 10u);
  EXPECT_EQ(s.Length(), 3u);
  EXPECT_EQ(s.ToStdString(), "abc");
  // A capacity of 2 holds one character and the terminator, so "abc" is cut to "a". Resize(0)
  // below still leaves a capacity of 1.
  s.Resize(2);
  ExpectExact(s, "a");
  s.Resize(0);
  ExpectExact(s, "");
}

TEST(StringXP, FindAndFindLast) {
  S abc("abc");
  // An empty pattern is found at a position inside the text but not at its end, so start 3 in
  // "abc" gives -1, and so does any start in an empty string.
  EXPECT_EQ(abc.Find("", 0), 0);
  EXPECT_EQ(abc.Find("", 3), -1);
  EXPECT_EQ(abc.Find("c", 5), -1);
  // A negative start counts as 0.
  EXPECT_EQ(abc.Find("bc", -7), 1);
  EXPECT_EQ(abc.Find("cd", 0), -1);
  EXPECT_EQ(S().Find("", 0), -1);
  // Start -1 means searching back from the end. The backslashes stand at 1 and 3, so the result is
  // 3.
  EXPECT_EQ(S("a\\b\\c").FindLast("\\", -1), 3);
  EXPECT_EQ(S("ab").FindLast("abc", -1), -1);
  // An empty pattern is found at the last character, index 2, and not behind it.
  EXPECT_EQ(abc.FindLast("", -1), 2);
  EXPECT_EQ(abc.FindLast("a", 1), 0);
  EXPECT_EQ(S().FindLast("", -1), -1);
  EXPECT_EQ(S("abab").FindLast("ab", 99), 2);
}

TEST(StringXP, SubStringCropDeleteInsert) {
  S abc("abc");
  ExpectExact(S().SubString(M, M), "");
  // A position equal to the length gives an empty part; one further throws, as the boundary test
  // shows. An empty string accepts any position.
  ExpectExact(abc.SubString(3, 1), "");
  ExpectExact(abc.SubString(1, M), "bc");
  ExpectExact(abc.SubString(1, 99), "bc");
  // M as the position means the beginning, and as the count it means all the rest.
  ExpectExact(abc.SubString(M, 2), "ab");
  ExpectExact(S().SubString(4, 1), "");

  S c("abcdef");
  c.Crop(2, 3);
  ExpectExact(c, "cde");
  c.Crop(M, M);
  ExpectExact(c, "cde");

  S d("abc");
  d.Delete(M, 2);
  ExpectExact(d, "c");
  EXPECT_EQ(d.Capacity(), 2u);
  S e;
  // Deleting from an empty string does nothing at any position, whereas the same call on "abc"
  // throws.
  e.Delete(5, 1);
  ExpectExact(e, "");
  S f("abcdef");
  f.Delete(1, 2);
  ExpectExact(f, "adef");

  S g("abc");
  // An empty or null text is dropped before the position is checked, so 99 does not throw.
  g.Insert("", 99);
  g.Insert(nullptr, 99);
  ExpectExact(g, "abc");
  // A position equal to the length is allowed and appends.
  g.Insert("x", 3);
  ExpectExact(g, "abcx");
  g.Insert("12", 0);
  ExpectExact(g, "12abcx");
}

TEST(StringXP, ReplaceAllNeverRescansTheReplacement) {
  // In "aaaaa" the pairs at 0 and 2 each become "b" and the fifth letter stays, giving "bba". In
  // "aXa" the inserted "aa" is not searched again, or the replacement would never end. Start 2
  // spares the first two letters, and -1 starts at the beginning.
  struct Case {
    const char* text;
    const char* find;
    const char* replace;
    int start;
    const char* result;
  } cases[] = {
      {"aaaaa", "aa", "b", 0, "bba"}, {"aXa", "a", "aa", 0, "aaXaa"}, {"aaa", "a", "b", 2, "aab"},
      {"abc", "", "z", 0, "abc"},     {"abc", "b", "", -1, "ac"},     {"abc", "bcd", "x", 0, "abc"},
      {"", "a", "b", 0, ""},
  };
  for (const Case& c : cases) {
    S s(c.text);
    s.ReplaceAll(c.find, c.replace, c.start);
    SCOPED_TRACE(c.text);
    ExpectExact(s, c.result);
  }
}

TEST(StringXP, NotEqualAndAt) {
  EXPECT_FALSE(S("ab").NotEqual(S("ab")));
  EXPECT_TRUE(S("ab").NotEqual(S("abc")));
  EXPECT_TRUE(S("ab").NotEqual(S("ac")));
  EXPECT_FALSE(S().NotEqual(S("")));
  S s("xy");
  EXPECT_EQ(s.At(1), 'y');
  // At returns a reference, so the assignment changes the string in place.
  s.At(0) = 'z';
  ExpectExact(s, "zy");
}

TEST(StringXP, BoundaryFailuresThrowAndLogOnlyForDeleteAndInsert) {
  TempFolder tmp;
  time_t t0 = time(nullptr);
  S abc("abc");
  EXPECT_EQ(ThrownText([&] { abc.SubString(4, 1); }), kBounds);
  // Crop refuses a position equal to the length, although SubString accepts it.
  EXPECT_EQ(ThrownText([&] { abc.Crop(3, 1); }), kBounds);
  EXPECT_EQ(ThrownText([&] { abc.At(3); }), kBounds);
  EXPECT_EQ(tmp.Log(), "");  // these three write no entry
  EXPECT_EQ(ThrownText([&] { abc.Delete(5, 1); }), kBounds);
  EXPECT_EQ(ThrownText([&] { abc.Delete(3, 1); }), kBounds);
  // Position 3 would append; 4 lies past the end and has its own error text.
  EXPECT_EQ(ThrownText([&] { abc.Insert("x", 4); }), "Invalid position parameter");
  time_t t1 = time(nullptr);
  // The refused edits left the text and its capacity as they were.
  ExpectExact(abc, "abc");
  EXPECT_TRUE(LogHolds(tmp.Log(),
                       {{"secondary/StringXP/StringXP", 750, kBounds},
                        {"secondary/StringXP/StringXP", 750, kBounds},
                        {"secondary/StringXP/StringXP", 779, "Invalid position parameter"}},
                       t0, t1))
      << tmp.Log();
}

TEST(StringXP, UnwritableLogThrowsTenInsteadOfTheText) {
  TempFolder tmp;
  ProgramFolder = tmp + "gone/";
  S abc("abc");
  try {
    // The failed log entry changes even the type of the exception: an int arrives where a working
    // log would let the C string through.
    abc.Delete(9, 1);
    FAIL() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, 10);
  }
}

TEST(StringXP, WideStringsFollowTheSameRules) {
  typedef StringXP<char16_t> W;
  // Length counts char16_t units, so the five Cyrillic letters give 5, where UTF-8 would need ten
  // bytes.
  W w(u"Книга");
  EXPECT_EQ(w.Length(), 5u);
  EXPECT_EQ(w.Capacity(), 6u);
  EXPECT_EQ(w.Find(u"га", 0), 3);
  EXPECT_EQ(w.SubString(1, 2).ToStdString(), u"ни");
  w.Insert(u"«", 0).Append(u"»");
  EXPECT_EQ(w.ToStdString(), u"«Книга»");
  w.ReplaceAll(u"«", u"&lt;", 0);
  EXPECT_EQ(w.ToStdString(), u"&lt;Книга»");
  // Takes off exactly the four units of "&lt;" that ReplaceAll put in place of the single quote
  // mark.
  w.Delete(0, 4);
  EXPECT_EQ(w.ToStdString(), u"Книга»");
  EXPECT_EQ(w.Capacity(), w.Length() + 1);
  W fromStd(std::u16string(u"std"));
  EXPECT_EQ(fromStd.ToStdString(), u"std");
  EXPECT_FALSE(W().NotEqual(W(u"")));
}
