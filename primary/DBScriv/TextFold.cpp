// Upper-casing of UTF-8 text for the note search (see TextFold.h).
#include "primary/DBScriv/TextFold.h"

#include "platform/os/CodePage.h"

namespace {

// Ranges where small and capital letters alternate: capital at even offsets
// from the range start, its small letter right after it.
struct PairRange {
  char32_t first, last;
};
const PairRange kPairs[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x014A, 0x0177}, {0x01A0, 0x01A5}, {0x01DE, 0x01EF},
    {0x01F8, 0x021F}, {0x0222, 0x0233}, {0x0246, 0x024F}, {0x03D8, 0x03EF}, {0x0460, 0x0481},
    {0x048A, 0x04BF}, {0x04D0, 0x052F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF}, {0x0139, 0x0148},
    {0x0179, 0x017E}, {0x01B3, 0x01B6}, {0x01CD, 0x01DC}, {0x04C1, 0x04CE},
};

}  // namespace

char32_t UpperCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  // Latin-1: à..þ but ÷; ÿ has its capital in Latin Extended-A.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;  // micro sign: Greek capital mu
  for (const PairRange& r : kPairs)
    if (c >= r.first && c <= r.last) return ((c - r.first) % 2 == 1) ? c - 1 : c;
  if (c == 0x131) return 'I';    // dotless i
  if (c == 0x17F) return 'S';    // long s
  // Greek.
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 0x20;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  // Cyrillic.
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c == 0x4CF) return 0x4C0;
  // Armenian.
  if (c >= 0x561 && c <= 0x586) return c - 0x30;
  // Full-width Latin.
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

std::string UpperCaseNarrow(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    const std::size_t n = platform::DecodeUtf8(text.data(), text.size(), i, cp);
    if (n == 0) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    if (n == 1) {
      out.push_back((cp >= 'a' && cp <= 'z') ? static_cast<char>(cp - 0x20) : static_cast<char>(cp));
    } else {
      platform::AppendUtf8(out, UpperCodePoint(cp));
    }
    i += n;
  }
  return out;
}
