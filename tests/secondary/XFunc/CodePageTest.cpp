// Code pages: UTF-8 validation, Windows-1251 decoding, UTF-16 conversion.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/CodePage.h"

TEST(CodePage, ValidatesUtf8Strictly) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"Ёж", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xEF\xBB\xBFx", true},      // byte-order mark
      {"\xC0\x80", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xD0", false},              // cut short
      {"\x80", false},              // lone continuation
      {"\xCA\xED\xE8", false},      // Windows-1251
      {"<p>text</p>\xD0", false},   // cut short after a run of ASCII
      {"<p>\xD0\xB6</p>\x80", false},
      {"<p>0123456789abcdef\xD0\xB6 0123456789</p>", true},  // runs longer than a word
      {"<p>0123456789abcdef</p>0123456\xE2\x82", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(CodePage, Windows1251CoversTheWholeHighHalf) {
  std::string all;
  for (int b = 0x80; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  std::u16string w = platform::Cp1251ToUtf16(all);
  ASSERT_EQ(w.size(), 128u);
  EXPECT_EQ(w[0x80 - 0x80], 0x0402);
  EXPECT_EQ(w[0x88 - 0x80], 0x20AC);
  EXPECT_EQ(w[0xA8 - 0x80], 0x0401);  // Ё
  EXPECT_EQ(w[0xB8 - 0x80], 0x0451);  // ё
  EXPECT_EQ(w[0xB9 - 0x80], 0x2116);  // №
  EXPECT_EQ(w[0xC0 - 0x80], 0x0410);  // А
  EXPECT_EQ(w[0xFF - 0x80], 0x044F);  // я
  EXPECT_EQ(platform::Cp1251ToUtf8("\xEF\xF0\xE8"), "при");
  EXPECT_EQ(platform::NarrowFileTextToUtf8("\xEF\xF0\xE8"), "при");
  EXPECT_EQ(platform::NarrowFileTextToUtf8("при"), "при");
  // A text that is not UTF-8 is read as Windows-1251 as a whole, also when
  // the byte that tells comes after long runs that are valid UTF-8.
  const std::string late = "<p>0123456789abcdef \xD0\xB6 0123456789abcdef</p>\xEF\xF0\xE8";
  EXPECT_EQ(platform::NarrowToUtf16(late), platform::Cp1251ToUtf16(late));
  EXPECT_EQ(platform::NarrowToUtf16(late).substr(late.size() - 3), u"при");
}

TEST(CodePage, Utf16RoundTrip) {
  std::u16string w = u"a\u00e9\u0436\u20ac\U0001F600";
  std::string n = platform::Utf16ToUtf8(w);
  EXPECT_EQ(n, "a\xC3\xA9\xD0\xB6\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(platform::NarrowToUtf16(n), w);
  // Runs of ASCII between other characters, at both ends.
  const std::u16string mixed = u"<p>\u0436\u0436 x</p>\U0001F600<b>\u00e9";
  EXPECT_EQ(platform::NarrowToUtf16(platform::Utf16ToUtf8(mixed)), mixed);
  // Characters of every length at every offset of a word of eight bytes.
  for (std::size_t pad = 0; pad < 8; ++pad) {
    const std::u16string text = std::u16string(pad, u'x') + u"<p>\u0436\U0001F600\u20ac0123456789\u00e9</p>";
    EXPECT_EQ(platform::NarrowToUtf16(platform::Utf16ToUtf8(text)), text) << pad;
  }
  // A low surrogate alone, and a high one at the end.
  EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(platform::Utf16ToUtf8(u"x" + std::u16string(1, char16_t(0xD83D))), "x\xEF\xBF\xBD");
}

// Texts pieced together from runs of ASCII of every length, characters of
// every UTF-8 length and now and then a byte that is not UTF-8, converted
// against a reference that decodes one sequence at a time: every character
// falls at every offset of the blocks the conversion takes at once.
TEST(CodePage, NarrowToUtf16MatchesDecodingOneSequenceAtATime) {
  const std::string pieces[] = {"\xD0\xB6", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xD0\xB4\xD0\xBE"};
  const std::string broken[] = {"\x80", "\xD0x", "\xE2\x82", "\xFF", "\xED\xA0\x80"};
  auto reference = [](const std::string& text) {
    if (!platform::IsValidUtf8(text)) return platform::Cp1251ToUtf16(text);
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
      char32_t cp;
      i += platform::DecodeUtf8(text.data(), text.size(), i, cp);
      if (cp >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(cp));
      }
    }
    return out;
  };
  unsigned seed = 7;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const unsigned parts = next(12);
    for (unsigned k = 0; k < parts; ++k) {
      text.append(next(40), static_cast<char>('a' + next(26)));
      text += pieces[next(5)];
      if (round % 10 == 0 && next(6) == 0) text += broken[next(5)];
    }
    text.append(next(20), 'z');
    // A lead byte cut short by the end of the text.
    if (round % 25 == 0) text += "\xD0";
    EXPECT_EQ(platform::NarrowToUtf16(text), reference(text)) << text;
  }
}

TEST(CodePage, DecodesOneSequenceAtAPosition) {
  struct Case {
    std::string text;
    std::size_t at;
    std::size_t length;
    char32_t cp;
  } cases[] = {
      {"a\xD0\xB6", 0, 1, U'a'},
      {"a\xD0\xB6", 1, 2, 0x0436},
      {"\xE2\x82\xAC", 0, 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 0, 4, 0x1F600},
      {"\xE2\x82", 0, 0, 0},          // cut short by the end
      {"\xC0\xAF", 0, 0, 0},          // overlong
      {"\xED\xA0\x80", 0, 0, 0},      // surrogate
      {"\xF4\x90\x80\x80", 0, 0, 0},  // above U+10FFFF
      {"\xD0x", 0, 0, 0},             // no continuation byte
  };
  for (const Case& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(platform::DecodeUtf8(c.text.data(), c.text.size(), c.at, cp), c.length) << c.text;
    if (c.length) {
      EXPECT_EQ(cp, c.cp) << c.text;
    }
  }
}
