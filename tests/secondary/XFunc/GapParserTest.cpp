// GapParser: non-empty pieces and their integer values.
#include <gtest/gtest.h>

#include "secondary/XFunc/GapParser.h"

// One input with its expected pieces and, at the same index, the integer each piece yields.
struct GapCase {
  const char* text;
  char separator;
  std::vector<std::string> pieces;
  std::vector<int32_t> ints;
};

TEST(GapParser, SplitsIntoNonEmptyPieces) {
  // Digits count up to the first other character, so "7x" gives 7 and "abc" gives 0; 99999999999
  // is held at INT32_MAX.
  const GapCase cases[] = {
      {"5 10 30", ' ', {"5", "10", "30"}, {5, 10, 30}},
      {"  5   10 ", ' ', {"5", "10"}, {5, 10}},
      {"", ' ', {}, {}},
      {"    ", ' ', {}, {}},
      {"abc", ' ', {"abc"}, {0}},
      {"7x", ' ', {"7x"}, {7}},
      {"C:\\a\\\\b\\", '\\', {"C:", "a", "b"}, {0, 0, 0}},
      {"-3,+4,,99999999999", ',', {"-3", "+4", "99999999999"}, {-3, 4, INT32_MAX}},
  };
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.text);
    GapParser p(std::string(c.text), c.separator);
    EXPECT_EQ(p.Items(), c.pieces);
    EXPECT_EQ(p.ToInts(), c.ints);
    // The same text through the const char* argument must split alike.
    GapParser q(c.text, c.separator);
    EXPECT_EQ(q.Items(), c.pieces);
  }
  // Null text gives no pieces, just as empty text does.
  GapParser n(static_cast<const char*>(nullptr), ' ');
  EXPECT_TRUE(n.Items().empty());
}
