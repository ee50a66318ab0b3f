// Text and number helpers, encodings and whole-file text (unit "xfunc").
#include "secondary/XFunc/XFunc.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/os/CodePage.h"
#include "platform/os/SingleInstance.h"

namespace {

const char kXFuncSource[] = "secondary/XFunc/xfunc";
// Thrown as a const char*, so a handler must catch that type, not std::exception. Static storage
// keeps the pointer valid while the stack unwinds.
const char kIoError[] = "File input-output error occurred";

template <typename T>
std::size_t CLength(const T* text) {
  std::size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

template <typename T>
int FindForwardT(const T* text, const T* pattern, int start) {
  static const T kEmpty[1] = {0};
  if (!text) text = kEmpty;
  if (!pattern) pattern = kEmpty;
  long long len = static_cast<long long>(CLength(text));
  long long from = start < 0 ? 0 : start;
  for (long long i = from; i < len; ++i) {
    // The comparison cannot run past the text: its terminating zero differs from every nonzero
    // pattern character and ends the loop.
    std::size_t j = 0;
    while (pattern[j] && text[i + j] == pattern[j]) ++j;
    // An empty pattern matches at once, so it is found at the start position if that lies inside
    // the text; in an empty text the outer loop never runs and the result is -1.
    if (!pattern[j]) return static_cast<int>(i);
  }
  return -1;
}

template <typename T>
int FindBackwardT(const T* text, const T* pattern, int start) {
  static const T kEmpty[1] = {0};
  if (!text) text = kEmpty;
  if (!pattern) pattern = kEmpty;
  long long len = static_cast<long long>(CLength(text));
  long long plen = static_cast<long long>(CLength(pattern));
  if (len == 0) return -1;
  // A negative start, or one past the end, means the last character. The start limits where a
  // match begins, not where it ends: "abc" in "abcabc" from -1 starts at 5, skips 5 and 4 for lack
  // of room, and returns 3.
  long long from = (start < 0 || start > len) ? len : start;
  if (from > len - 1) from = len - 1;
  for (long long i = from; i >= 0; --i) {
    if (i + plen > len) continue;
    long long j = 0;
    while (j < plen && text[i + j] == pattern[j]) ++j;
    if (j == plen) return static_cast<int>(i);
  }
  return -1;
}

template <typename S>
S TrimTrailingNewlinesT(const S& text) {
  S out = text;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

template <typename T>
std::basic_string<T> ReplaceAllS(const std::basic_string<T>& src, const std::basic_string<T>& find,
                                 const std::basic_string<T>& rep, int start) {
  std::size_t flen = find.size();
  // An empty search text would match everywhere and advance i by zero, so the loop below would
  // never end.
  if (flen == 0) return src;
  std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
  if (from >= src.size()) return src;
  std::basic_string<T> out = src.substr(0, from);
  std::size_t i = from;
  while (i < src.size()) {
    if (i + flen <= src.size() && src.compare(i, flen, find) == 0) {
      out += rep;
      // The search goes on behind the match in the source, so inserted text is never searched
      // again and matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
      i += flen;
    } else {
      out.push_back(src[i]);
      ++i;
    }
  }
  return out;
}

template <typename T>
std::basic_string<T> ReplaceAllT(const T* text, const T* find, const T* replace, int start) {
  typedef std::basic_string<T> S;
  return ReplaceAllS(text ? S(text) : S(), find ? S(find) : S(), replace ? S(replace) : S(), start);
}

std::string CtimeLine(time_t t) {
  char buf[64];
  struct tm tmv;
  // asctime_r ends its text with a line feed, and the fallback keeps that shape, so callers can
  // append the next line directly.
  if (localtime_r(&t, &tmv) && asctime_r(&tmv, buf)) return buf;
  return "??? ??? ?? ??:??:?? ????\n";
}

int32_t RandomCounter = 0;

}  // namespace

// ---- numbers as text ------------------------------------------------------

std::string UIntToString(uint32_t value, bool hex) {
  char buf[32];
  // The hex form carries the "0x" prefix, and UrlEncode builds its escapes from it; a change here
  // changes the escape length that UrlDecode expects.
  if (hex)
    snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned int>(value));
  else
    snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(value));
  return buf;
}

std::string IntToString(int32_t value) {
  char buf[32];
  snprintf(buf, sizeof buf, "%ld", static_cast<long>(value));
  return buf;
}

int32_t StrToLong32(const char* text) {
  if (!text) return 0;
  errno = 0;
  // strtol skips leading white space, takes a sign and stops at the first other character: "12ab"
  // gives 12, and "ab" gives 0.
  long v = strtol(text, nullptr, 10);
  // Where long has 64 bits, 3000000000 arrives whole and is cut to 2147483647 here; a 32-bit long
  // is already clamped by strtol.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// ---- searching ------------------------------------------------------------------

int FindForward(const char* text, const char* pattern, int start) { return FindForwardT(text, pattern, start); }
int FindForward(const char16_t* text, const char16_t* pattern, int start) {
  return FindForwardT(text, pattern, start);
}
int FindBackward(const char* text, const char* pattern, int start) { return FindBackwardT(text, pattern, start); }
int FindBackward(const char16_t* text, const char16_t* pattern, int start) {
  return FindBackwardT(text, pattern, start);
}

// ---- trimming, replacing, tests -------------------------------------------

std::string TrimTrailingNewlines(const std::string& text) { return TrimTrailingNewlinesT(text); }
std::u16string TrimTrailingNewlines(const std::u16string& text) { return TrimTrailingNewlinesT(text); }

std::string ReplaceAll(const char* text, const char* find, const char* replace, int start) {
  return ReplaceAllT(text, find, replace, start);
}
std::u16string ReplaceAllWide(const char16_t* text, const char16_t* find, const char16_t* replace, int start) {
  return ReplaceAllT(text, find, replace, start);
}
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replace, int start) {
  return ReplaceAllS(text, find, replace, start);
}
std::u16string ReplaceAllWide(const std::u16string& text, const std::u16string& find, const std::u16string& replace,
                              int start) {
  return ReplaceAllS(text, find, replace, start);
}

bool IsDigits(const char* text) {
  // Empty text counts as not numeric. A sign or a space also fails, so this is stricter than what
  // StrToLong32 accepts.
  if (!text || !*text) return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// ---- pseudo-random numbers ---------------------------------------------------

uint32_t RandomNumber() {
  // srand reseeds the generator shared by the whole program, so each call also restarts the
  // sequence for other users of rand().
  srand(static_cast<unsigned int>(clock()));
  uint32_t a = static_cast<uint32_t>(rand());
  srand(static_cast<unsigned int>(static_cast<uint32_t>(time(nullptr)) * static_cast<uint32_t>(clock())));
  uint32_t b = static_cast<uint32_t>(rand());
  srand(static_cast<unsigned int>(static_cast<uint32_t>(time(nullptr)) * static_cast<uint32_t>(clock()) *
                                  static_cast<uint32_t>(RandomCounter)));
  uint32_t c = static_cast<uint32_t>(rand());
  uint32_t result = a * b * c + static_cast<uint32_t>(RandomCounter);
  // Counted in unsigned arithmetic, where passing the top of the range wraps instead of being a
  // signed overflow.
  RandomCounter = static_cast<int32_t>(static_cast<uint32_t>(RandomCounter) + 1u);
  srand(static_cast<unsigned int>(RandomCounter));
  return result;
}

// ---- URL coding -----------------------------------------------------------------

std::string& UrlEncode(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Without the unsigned conversion a byte such as 0xE9 would be negative where char is signed,
    // and would pass the c < 0x80 test unescaped.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ')
      out.push_back('+');
    else if (c < 0x80)
      out.push_back(ch);
    else
      out += "%" + UIntToString(c, true);
  }
  text = out;
  return text;
}

std::string& UrlDecode(std::string& text) {
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (text[p] == '+') {
      text[p] = ' ';
    } else if (text[p] == '%') {
      // An escape is five characters, as UrlEncode writes it: byte 0xE9 is "%0xe9", with its
      // digits at p + 3. A shorter tail throws, and by then the text before p has already been
      // decoded in place.
      if (p + 5 > text.size()) throw std::out_of_range("UrlDecode: incomplete escape");
      std::string hex = text.substr(p + 3, 2);
      long v = strtol(hex.c_str(), nullptr, 16);
      // Five characters shrink to one and the loop moves on to p + 1, so a decoded '%' or '+' is
      // not decoded a second time.
      text.replace(p, 5, 1, static_cast<char>(v));
    }
  }
  return text;
}

// ---- upper-casing ---------------------------------------------------------------

std::string ToUpperCyr(eru_string text) {
  std::string& s = text.str;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b >= 'a' && b <= 'z') s[i] = static_cast<char>(b - 0x20);
      ++i;
      continue;
    }
    // Only complete two-byte UTF-8 sequences are taken; a lead byte at the very end, or one
    // without a continuation byte, falls through unchanged.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      unsigned cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      unsigned up = cp;
      // Both ranges lie 0x20 above their capitals and stay within two bytes, so the length never
      // changes. U+0440 (D1 80) becomes U+0420 (D0 A0), which is why the lead byte is rewritten
      // too. U+00F7 is the division sign, not a letter, and U+00FF has no capital 0x20 below it.
      if (cp >= 0x430 && cp <= 0x44F) up = cp - 0x20;
      else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) up = cp - 0x20;
      if (up != cp) {
        s[i] = static_cast<char>(0xC0 | (up >> 6));
        s[i + 1] = static_cast<char>(0x80 | (up & 0x3F));
      }
      i += 2;
      continue;
    }
    ++i;  // other lead and continuation bytes stay as they are
  }
  return s;
}

// ---- paths ---------------------------------------------------------------------------

std::string ExtractDirectory(const std::string& path) { return ExtractDirectory(path.c_str()); }

// The pointer version stops at the first zero character, so an embedded one must be looked for
// separately; otherwise digits followed by a zero and other text would pass.
bool IsDigits(const std::string& text) { return IsDigits(text.c_str()) && text.find('\0') == std::string::npos; }

std::string ExtractDirectory(const char* path) {
  std::string p = path ? path : "";
  if (p.empty()) return std::string();
  if (p.back() == '\\') return p;
  int bs = FindBackward(p.c_str(), "\\", -1);
  int fs = FindBackward(p.c_str(), "/", -1);
  // The later of the two separators wins, so mixed paths work. For "book/fs" bs is -1 and fs is 4,
  // and the result "book/" keeps its separator; a path without one gives an empty text.
  int last = bs > fs ? bs : fs;
  if (last < 0) return std::string();
  return p.substr(0, static_cast<std::size_t>(last) + 1);
}

// ---- storage failure text ----------------------------------------------------------

thread_local std::string FileSystemErrorText;

void SetFileSystemError(const std::string& message, const char* source, unsigned int line) {
  // Replaces the calling thread's previous text; other threads keep their own. The date brings its
  // own line feed, so the message stands on a second line.
  FileSystemErrorText =
      CtimeLine(time(nullptr)) + (source ? source : "") + " line " + UIntToString(line, false) + ": " + message + "\n";
}

// ---- encodings --------------------------------------------------------------------

std::string WideToAnsi(const std::u16string& text) {
  if (text.empty()) return std::string();
  // The text ends at its first zero unit, as a C string would, and whatever follows is not
  // converted. AnsiToWide cuts the same way.
  std::size_t z = text.find(u'\0');
  return platform::Utf16ToUtf8(z == std::u16string::npos ? text : text.substr(0, z));
}

std::u16string AnsiToWide(const std::string& text) {
  if (text.empty()) return std::u16string();
  std::size_t z = text.find('\0');
  return platform::NarrowToUtf16(z == std::string::npos ? text : text.substr(0, z));
}

// ---- whole-file text ----------------------------------------------------------------

long FileLength(FILE* file) {
  if (!file) return -1;
  // The position is remembered and restored below, so a caller can measure in the middle of
  // reading. A null or unseekable stream gives -1.
  long pos = ftell(file);
  if (pos < 0) return -1;
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  long len = ftell(file);
  fseek(file, pos, SEEK_SET);
  return len;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Only a regular file has a size that can be relied on as the amount to read; directories, pipes
  // and devices are refused, as is anything above 0xFFFFFFFF bytes.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<unsigned long long>(st.st_size) > 0xFFFFFFFFull) {
    close(fd);
    return false;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  try {
    // The allocation can throw, and no object owns the descriptor, so it is closed by hand before
    // the exception goes on.
    bytes.resize(size);
  } catch (...) {
    close(fd);
    throw;
  }
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, &bytes[got], size - got);
    // A read interrupted by a signal is repeated. End of file before size bytes, as when the file
    // shrank after fstat, leaves the loop with got too small and makes the call fail.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  // A short read is not the whole file.
  if (got != size) {
    bytes.clear();
    return false;
  }
  return true;
}

void WriteWideFile(const std::string& path, const std::u16string& text) {
  // Opening truncates an existing file at once, so a later write failure does not bring the old
  // content back.
  FILE* f = fopen(path.c_str(), "w+b");
  if (!f) {
    AppendErrorLog(kXFuncSource, 1139, kIoError);
    throw kIoError;
  }
  std::string bytes;
  bytes.reserve(2 + text.size() * 2);
  // FF FE is the byte order mark of little-endian UTF-16. The units are then split by shifts, so
  // the file is the same on every host: U+0416 is stored as 16 04.
  bytes.push_back(static_cast<char>(0xFF));
  bytes.push_back(static_cast<char>(0xFE));
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
  }
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that the stream is closed even after a failed write;
  // it also reports errors that appear only when buffered bytes are flushed.
  ok = (fclose(f) == 0) && ok;
  if (!ok) {
    AppendErrorLog(kXFuncSource, 1139, kIoError);
    throw kIoError;
  }
}

std::u16string ReadWideFile(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    AppendErrorLog(kXFuncSource, 1155, kIoError);
    throw kIoError;
  }
  std::u16string out;
  out.reserve(bytes.size() / 2);
  // A leading byte order mark is kept as the first unit, 0xFEFF, and an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t u = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (u == 0) break;
    out.push_back(u);
  }
  return out;
}

std::string ReadTextFile(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    AppendErrorLog(kXFuncSource, 728, kIoError);
    throw kIoError;
  }
  std::string out;
  out.reserve(bytes.size());
  // Every carriage return is dropped, not just those before a line feed, and this happens before
  // the conversion to UTF-8.
  for (char c : bytes)
    if (c != '\r') out.push_back(c);
  return platform::NarrowFileTextToUtf8(out);
}

// ---- single instance ---------------------------------------------------------------

bool IsFirstInstance(const char* name) { return platform::AcquireSingleInstanceLock(name); }
