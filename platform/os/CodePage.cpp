// Code-page conversions between UTF-8, UTF-16 and Windows-1251.
#include "platform/os/CodePage.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
const char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char16_t Cp1251Unit(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return static_cast<char16_t>(0x0410 + (b - 0xC0));
  return kCp1251High[b - 0x80];
}

// The index of the first byte at or after i that is not ASCII (size when
// there is none), eight bytes at a time.
std::size_t SkipAscii(const char* data, std::size_t size, std::size_t i) {
  while (i + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::size_t DecodeUtf8(const char* text, std::size_t size, std::size_t i, char32_t& cp) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(text);
  unsigned char b = data[i];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2; cp = b & 0x1F; min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3; cp = b & 0x0F; min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4; cp = b & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  if (size - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char c = data[i + k];
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValidUtf8(const char* data, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    i = SkipAscii(data, size, i);
    if (i == size) break;
    char32_t cp;
    std::size_t len = DecodeUtf8(data, size, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool IsValidUtf8(const std::string& text) { return IsValidUtf8(text.data(), text.size()); }

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      char32_t lo = text[++i];
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string Cp1251ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(Cp1251Unit(static_cast<unsigned char>(c)));
  return out;
}

std::string Cp1251ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, Cp1251Unit(static_cast<unsigned char>(c)));
  return out;
}

std::u16string NarrowToUtf16(const std::string& text) {
  // One pass: the text is converted as it is checked, and only a text that
  // turns out not to be UTF-8 is read again, as Windows-1251. A UTF-16 text
  // never has more units than its UTF-8 has bytes, so `out` has room for
  // every unit, and a block of 16 units written at o <= i stays inside it.
  const char* data = text.data();
  const std::size_t size = text.size();
  std::u16string out(size, u'\0');
  char16_t* to = &out[0];
  std::size_t i = 0, o = 0;
  while (i < size) {
    // Markup and Latin words: 16 bytes at a time. The whole block is widened
    // and stored; only its ASCII head counts.
#if defined(__SSE2__)
    while (i + 16 <= size) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + o), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + o + 8), _mm_unpackhi_epi8(bytes, zero));
      const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
      if (high == 0) {
        i += 16;
        o += 16;
        continue;
      }
      const unsigned ascii = static_cast<unsigned>(__builtin_ctz(high));
      i += ascii;
      o += ascii;
      break;
    }
#endif
    const std::size_t ascii = SkipAscii(data, size, i);
    for (; i < ascii; ++i) to[o++] = static_cast<char16_t>(data[i]);
    if (i == size) break;
    // A run of two-byte letters (Cyrillic, accented Latin) without the
    // general decoder.
    while (i + 1 < size) {
      const unsigned char lead = static_cast<unsigned char>(data[i]);
      const unsigned char next = static_cast<unsigned char>(data[i + 1]);
      if (lead < 0xC2 || lead > 0xDF || (next & 0xC0) != 0x80) break;
      to[o++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (next & 0x3F));
      i += 2;
    }
    if (i == size || static_cast<unsigned char>(data[i]) < 0x80) continue;
    char32_t cp;
    const std::size_t len = DecodeUtf8(data, size, i, cp);
    if (len == 0) return Cp1251ToUtf16(text);
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      to[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      to[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      to[o++] = static_cast<char16_t>(cp);
    }
  }
  out.resize(o);
  return out;
}

std::string NarrowFileTextToUtf8(const std::string& bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  return Cp1251ToUtf8(bytes);
}

}  // namespace platform
