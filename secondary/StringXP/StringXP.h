// StringXP<T>: the system's own growable string over char (narrow, UTF-8)
// or char16_t (wide, UTF-16 units). One heap block holds exactly the text
// and its terminator; every change reallocates it to the exact new size.
// Failures are thrown as constant message texts (const char*); a failing
// Delete or Insert first appends an error-log entry.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace stringxp_detail {
// Appends the error-log entry of a failing Delete (750) or Insert (779).
void LogStringFailure(unsigned int line, const char* message);
// These are thrown as const char* pointers, so a handler must catch const char*, not
// std::exception.
extern const char kAllocError[];
extern const char kReallocError[];
extern const char kBoundsError[];
extern const char kPositionError[];
}  // namespace stringxp_detail

// Rules between calls: with a block, capacity is at least length + 1 and buffer[length] is 0;
// without one, capacity and length are both 0. Spare capacity comes only from Resize or from
// copying a string that has it, and the next edit that changes the text gives it up.
template <typename T>
class StringXP {
 public:
  typedef std::basic_string<T> std_string;
  static constexpr uint32_t npos = 0xFFFFFFFFu;  // -1 as a position or count

  StringXP() { MakeEmpty(); }
  StringXP(const T* text) { InitFrom(text, TextLength(text)); }
  StringXP(const StringXP& other) { InitCopy(other); }
  // Zero elements inside the text are kept and counted in the length, while ToStdString stops at
  // the first of them.
  StringXP(const std_string& text) { InitFrom(text.data(), Checked(text.size())); }
  virtual ~StringXP() { std::free(buffer); }

  StringXP& operator=(const StringXP& other) { return Assign(other); }

  // ---- capacity -------------------------------------------------------------
  uint32_t Capacity() const { return capacity; }
  uint32_t Length() const { return length; }
  // The text with its terminator ("" when the string has no block).
  const T* c_str() const { return buffer ? buffer : EmptyText(); }
  // Null after a failed allocation, where c_str() still gives a valid empty text.
  const T* Buffer() const { return buffer; }
  bool IsEmpty() const { return length == 0; }

  // n = 0 leaves the string unchanged; otherwise Resize(n).
  void Reserve(uint32_t n) {
    // Unlike std::string::reserve this can shorten the text: Reserve(3) on "hello" leaves "he".
    if (n != 0) Resize(n);
  }
  // Capacity := n exactly. 0 makes the empty string; n <= length cuts the
  // text to n - 1 characters. Added elements are 0.
  void Resize(uint32_t n) {
    if (n == 0) {
      std::free(buffer);
      // The fields are cleared before MakeEmpty, so that if its allocation throws, the destructor
      // does not free the old block again.
      buffer = nullptr;
      capacity = 0;
      length = 0;
      MakeEmpty();
      return;
    }
    ReallocTo(n);
    // ReallocTo leaves length and terminator alone, so a cut must set both. "hello" with n = 5
    // becomes "hell"; with n = 6 it just fits and stays.
    if (n <= length) {
      length = n - 1;
      buffer[length] = 0;
    }
  }

  static uint32_t TextLength(const T* text) {
    if (!text) return 0;
    std::size_t n = 0;
    while (text[n]) ++n;
    return Checked(n);
  }

  // ---- assignment and joining --------------------------------------------------
  StringXP& Assign(const StringXP& other) {
    if (&other == this) return *this;
    if (!other.buffer || other.capacity == 0) {
      Resize(0);
      return *this;
    }
    uint32_t len = other.length;
    uint32_t cap = other.capacity;
    ReallocTo(cap);
    std::memcpy(buffer, other.buffer, sizeof(T) * cap);
    length = len;
    return *this;
  }
  StringXP& Assign(const std_string& text) {
    std_string copy = text;  // the text may be our own
    return AssignRange(copy.data(), Checked(copy.size()));
  }
  StringXP& Assign(const T* text) {
    uint32_t n = TextLength(text);
    // Text inside our own block, as in s.Assign(s.c_str() + 2), would be lost or moved by the
    // reallocation, so it is copied out first.
    if (n && buffer && text >= buffer && text < buffer + capacity) {
      std_string copy(text, n);
      return AssignRange(copy.data(), n);
    }
    return AssignRange(text, n);
  }

  StringXP& Append(const StringXP& other) {
    // The copy makes s.Append(s) work, since the reallocation may move the block that other refers
    // to.
    std_string copy(other.c_str(), other.length);
    return AppendRange(copy.data(), other.length);
  }
  StringXP& Append(const T* text) {
    uint32_t n = TextLength(text);
    if (n == 0) return *this;
    std_string copy(text, n);  // the text may lie in our own block
    return AppendRange(copy.data(), n);
  }

  static StringXP Concat(const StringXP& left, const StringXP& right) {
    StringXP out(left);
    out.Append(right);
    return out;
  }
  static StringXP Concat(const StringXP& left, const T* right) {
    StringXP out(left);
    out.Append(right);
    return out;
  }

  // ---- search and comparison ---------------------------------------------------
  // First index >= from (negative counts as 0) of the whole pattern, or -1.
  int Find(const T* pattern, int from) const {
    const T* p = pattern ? pattern : EmptyText();
    long long from_ = from < 0 ? 0 : from;
    if (from_ > static_cast<long long>(length)) return -1;
    const T* text = c_str();
    // The inner loop needs no bounds test: the terminator at text[length] differs from every
    // non-zero pattern element and stops it. An empty or null pattern matches at from, provided
    // from is below the length.
    for (long long i = from_; i < static_cast<long long>(length); ++i) {
      std::size_t j = 0;
      while (p[j] && text[i + j] == p[j]) ++j;
      if (!p[j]) return static_cast<int>(i);
    }
    return -1;
  }
  // Highest index <= from (negative or beyond the length counts as the
  // length) where the whole pattern fits and stands, or -1.
  int FindLast(const T* pattern, int from) const {
    const T* p = pattern ? pattern : EmptyText();
    if (length == 0) return -1;
    long long len = length;
    long long plen = TextLength(p);
    // For "abcabc", pattern "abc" and from -1, start becomes 6 and then 5; 5 and 4 are skipped
    // because the pattern would run past the end, and 3 is returned.
    long long start = (from < 0 || from > len) ? len : from;
    if (start > len - 1) start = len - 1;
    const T* text = c_str();
    for (long long i = start; i >= 0; --i) {
      if (i + plen > len) continue;
      long long j = 0;
      while (j < plen && text[i + j] == p[j]) ++j;
      if (j == plen) return static_cast<int>(i);
    }
    return -1;
  }
  // Compares bytes over the full length, so zero elements inside the text count as well. The
  // result serves for equality only, not for ordering.
  bool NotEqual(const StringXP& other) const {
    if (length != other.length) return true;
    return length != 0 && std::memcmp(c_str(), other.c_str(), sizeof(T) * length) != 0;
  }
  T& At(uint32_t i) {
    // The terminator is out of reach too: i equal to length throws.
    if (i >= length) throw static_cast<const char*>(stringxp_detail::kBoundsError);
    return buffer[i];
  }
  T At(uint32_t i) const {
    if (i >= length) throw static_cast<const char*>(stringxp_detail::kBoundsError);
    return buffer[i];
  }

  // ---- parts and edits ------------------------------------------------------------
  StringXP SubString(uint32_t start, uint32_t count) const {
    if (start == npos && count == npos) return StringXP(*this);
    StringXP out;
    if (length == 0) return out;
    if (start == npos) start = 0;
    // A start right at the end gives an empty string here, whereas Crop and Delete throw for it.
    if (start == length) return out;
    if (start > length) throw static_cast<const char*>(stringxp_detail::kBoundsError);
    // Comparing count with length - start, rather than start + count with length, avoids a 32-bit
    // overflow for large counts.
    if (count == npos || count > length - start) count = length - start;
    for (uint32_t k = 0; k < count; ++k) {
      out.ReallocTo(out.length + 2);  // one element more per character
      out.buffer[out.length] = buffer[start + k];
      out.length += 1;
      out.buffer[out.length] = 0;
    }
    return out;
  }
  StringXP& Crop(uint32_t start, uint32_t count) {
    if (length == 0) return *this;
    if (start == npos) start = 0;
    if (start >= length) throw static_cast<const char*>(stringxp_detail::kBoundsError);
    if (count == npos || count > length - start) count = length - start;
    // The ranges may overlap, hence memmove. "abcdef" with start 2 and count 3 moves "cde" to the
    // front, ends it at index 3 and shrinks the block to 4.
    std::memmove(buffer, buffer + start, sizeof(T) * count);
    buffer[count] = 0;
    length = count;
    ReallocTo(count + 1);
    return *this;
  }
  StringXP& Delete(uint32_t pos, uint32_t count) {
    if (length == 0) return *this;
    if (pos == npos) pos = 0;
    if (pos >= length) {
      stringxp_detail::LogStringFailure(750, stringxp_detail::kBoundsError);
      throw static_cast<const char*>(stringxp_detail::kBoundsError);
    }
    if (count == npos || count > length - pos) count = length - pos;
    // The tail moves with its terminator before the block shrinks, because shrinking cuts off the
    // end. "abcdef" with pos 1 and count 2 moves 4 elements, giving "adef" in a block of 5.
    std::memmove(buffer + pos, buffer + pos + count, sizeof(T) * (length + 1 - pos - count));
    ReallocTo(length + 1 - count);
    length = capacity - 1;
    return *this;
  }
  StringXP& Insert(const T* text, uint32_t pos) {
    uint32_t n = TextLength(text);
    if (n == 0) return *this;
    // pos equal to length is allowed and appends. npos is rejected here, although Delete takes it
    // as 0.
    if (pos > length) {
      stringxp_detail::LogStringFailure(779, stringxp_detail::kPositionError);
      throw static_cast<const char*>(stringxp_detail::kPositionError);
    }
    // Both copies are made before ReallocTo, as text may lie in our own block and the old tail
    // gets overwritten. "abef" with "cd" at 2 saves "ef" and its terminator, then grows to 7
    // elements.
    std_string added(text, n);
    std_string tail(c_str() + pos, length + 1 - pos);  // terminator included
    uint32_t newCap = Checked(static_cast<std::size_t>(length) + 1 + n);
    ReallocTo(newCap);
    length = newCap - 1;
    std::memcpy(buffer + pos, added.data(), sizeof(T) * n);
    std::memcpy(buffer + pos + n, tail.data(), sizeof(T) * tail.size());
    return *this;
  }
  StringXP& ReplaceAll(const T* find, const T* replace, int start) {
    std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    uint32_t flen = TextLength(find);
    if (flen == 0) return *this;
    std_string text = ToStdString();
    if (from >= text.size()) return *this;
    std_string f(find, flen);
    std_string r = replace ? std_string(replace) : std_string();
    std_string out = text.substr(0, from);
    std::size_t i = from;
    bool changed = false;
    while (i < text.size()) {
      // Matching resumes after the replaced part and never looks into the inserted text, so
      // replacing "a" by "aa" ends: "aaa" becomes six characters. A null replacement deletes the
      // matches.
      if (i + flen <= text.size() && text.compare(i, flen, f) == 0) {
        out += r;
        i += flen;
        changed = true;
      } else {
        out.push_back(text[i]);
        ++i;
      }
    }
    if (changed) AssignRange(out.data(), Checked(out.size()));
    return *this;
  }

  // The text up to its first 0 element.
  std_string ToStdString() const { return std_string(c_str()); }

 private:
  static const T* EmptyText() {
    static const T empty[1] = {0};
    return empty;
  }
  static uint32_t Checked(std::size_t n) {
    // The largest accepted value is 0xFFFFFFFE, so npos is never a real length and adding 1 for
    // the terminator cannot wrap.
    if (n >= 0xFFFFFFFFu) throw static_cast<const char*>(stringxp_detail::kReallocError);
    return static_cast<uint32_t>(n);
  }
  // The block becomes exactly n elements (n > 0); elements added are 0.
  void ReallocTo(uint32_t n) {
    if (!buffer) {
      T* p = static_cast<T*>(std::calloc(n, sizeof(T)));
      if (!p) {
        capacity = 0;
        throw static_cast<const char*>(stringxp_detail::kAllocError);
      }
      buffer = p;
      capacity = n;
      return;
    }
    if (n == capacity) return;
    T* p = static_cast<T*>(std::realloc(buffer, sizeof(T) * static_cast<std::size_t>(n)));
    // realloc leaves the old block alive on failure. It is freed here, so the text is lost, but
    // the string stays usable as an empty one.
    if (!p) {
      std::free(buffer);
      buffer = nullptr;
      capacity = 0;
      length = 0;
      throw static_cast<const char*>(stringxp_detail::kReallocError);
    }
    if (n > capacity) std::memset(p + capacity, 0, sizeof(T) * (n - capacity));
    buffer = p;
    capacity = n;
  }
  void MakeEmpty() {
    T* p = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (!p) {
      buffer = nullptr;
      capacity = 0;
      length = 0;
      throw static_cast<const char*>(stringxp_detail::kAllocError);
    }
    buffer = p;
    capacity = 1;
    length = 0;
  }
  void InitFrom(const T* text, uint32_t n) {
    buffer = nullptr;
    capacity = 0;
    length = 0;
    if (n == 0) {
      MakeEmpty();
      return;
    }
    ReallocTo(n + 1);
    std::memcpy(buffer, text, sizeof(T) * n);
    buffer[n] = 0;
    length = n;
  }
  void InitCopy(const StringXP& other) {
    buffer = nullptr;
    capacity = 0;
    length = 0;
    if (!other.buffer || other.capacity == 0) {
      MakeEmpty();
      return;
    }
    ReallocTo(other.capacity);
    std::memcpy(buffer, other.buffer, sizeof(T) * other.capacity);
    length = other.length;
  }
  // The text must not lie in our own block, since ReallocTo may free it before the copy; the
  // public callers copy such text first. The same holds for AppendRange.
  StringXP& AssignRange(const T* text, uint32_t n) {
    if (n == 0) {
      Resize(0);
      return *this;
    }
    ReallocTo(Checked(static_cast<std::size_t>(n) + 1));
    std::memcpy(buffer, text, sizeof(T) * n);
    buffer[n] = 0;
    length = n;
    return *this;
  }
  StringXP& AppendRange(const T* text, uint32_t n) {
    if (n == 0) return *this;
    uint32_t newCap = Checked(static_cast<std::size_t>(length) + n + 1);
    uint32_t old = length;
    ReallocTo(newCap);
    std::memcpy(buffer + old, text, sizeof(T) * n);
    length = old + n;
    buffer[length] = 0;
    return *this;
  }

  // Counted in elements of T, terminator included, not in bytes.
  uint32_t capacity = 0;
  T* buffer = nullptr;
  uint32_t length = 0;
};

// Keeps including units from instantiating these two themselves; the definitions come from
// StringXP.cpp, which must be linked in.
extern template class StringXP<char>;
extern template class StringXP<char16_t>;
