// Text and number helpers (numbers as text, searching, trimming, the URL
// coding of form input, replacing, upper-casing with Cyrillic, folder part
// of a path, the storage engine's last failure text), encodings between
// wide (UTF-16) and narrow (UTF-8) text, whole-file text, and the
// single-instance test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/ProgramFolder.h"

// ---- numbers as text ------------------------------------------------------

// "0x%x" (lower-case, no leading zeros) when hex is set, else decimal.
std::string UIntToString(uint32_t value, bool hex = false);
// Decimal with a leading "-" for negative values.
std::string IntToString(int32_t value);
// strtol in base 10 clamped to the range of a 32-bit long: leading blanks
// and a sign are read, the first non-digit ends the number, no digits give 0.
int32_t StrToLong32(const char* text);

// ---- searching C strings ----------------------------------------------------

// First index >= start (negative counts as 0) where the whole pattern stands
// in the text, or -1. An empty pattern is found at start when start < length.
int FindForward(const char* text, const char* pattern, int start);
int FindForward(const char16_t* text, const char16_t* pattern, int start);
// Highest index <= start (negative or beyond the length counts as the
// length) where the whole pattern fits and stands, or -1. An empty pattern is
// found at min(start, length - 1).
int FindBackward(const char* text, const char* pattern, int start);
int FindBackward(const char16_t* text, const char16_t* pattern, int start);

// ---- trimming, replacing, tests -------------------------------------------

// Copy without its trailing CR and LF characters.
std::string TrimTrailingNewlines(const std::string& text);
std::u16string TrimTrailingNewlines(const std::u16string& text);

// Every occurrence of find at or after start (negative counts as 0) replaced
// by replace, left to right, without overlapping; the replacement is never
// searched again. An empty find returns the text unchanged.
std::string ReplaceAll(const char* text, const char* find, const char* replace, int start);
std::u16string ReplaceAllWide(const char16_t* text, const char16_t* find, const char16_t* replace, int start);
// The same on standard strings (zero characters inside them included).
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replace, int start);
std::u16string ReplaceAllWide(const std::u16string& text, const std::u16string& find, const std::u16string& replace,
                              int start);

// False for null or empty; true when every character is 0 to 9.
bool IsDigits(const char* text);
bool IsDigits(const std::string& text);

// ---- pseudo-random numbers ---------------------------------------------------

// Mixes rand() draws seeded from clock(), time() and a call counter.
uint32_t RandomNumber();

// ---- URL coding of form input (the system's own, not RFC 3986) -------------

// Blanks become "+", bytes of 0x80 or more become "%0x" and two hex digits.
std::string& UrlEncode(std::string& text);
// "+" becomes a blank; "%" and the four characters after it become the byte
// read from the last two of them. A "%" fewer than five characters before
// the end throws std::out_of_range.
std::string& UrlDecode(std::string& text);

// ---- upper-casing ---------------------------------------------------------------

// A narrow string type taken by value by ToUpperCyr.
struct eru_string {
  std::string str;
  eru_string(const char* text) : str(text ? text : "") {}
  eru_string(const std::string& text) : str(text) {}
  eru_string(const eru_string&) = default;
};

// ASCII a-z, Cyrillic small letters U+0430..U+044F and Latin-1 small letters
// U+00E0..U+00FE (but U+00F7) made capital; everything else (also U+0451 ё)
// unchanged. The result has the same byte length and the same character
// boundaries as the input, so byte positions found in it hold in the input.
std::string ToUpperCyr(eru_string text);

// ---- paths ---------------------------------------------------------------------------

// The folder part of a path: up to and including the later of its last "\"
// and last "/"; the empty text when it has neither.
std::string ExtractDirectory(const char* path);
std::string ExtractDirectory(const std::string& path);

// ---- the storage engine's last failure ---------------------------------------

// The text of the last failure the storage engine recorded on this thread;
// held for diagnosis only (a store read on several threads records each
// thread's own).
extern thread_local std::string FileSystemErrorText;
// FileSystemErrorText := ctime line + source + " line " + line + ": " +
// message + "\n".
void SetFileSystemError(const std::string& message, const char* source, unsigned int line);

// ---- encodings --------------------------------------------------------------------

// Wide (UTF-16) -> narrow (UTF-8), cut at the first zero unit; an unpaired
// surrogate becomes U+FFFD.
std::string WideToAnsi(const std::u16string& text);
// Narrow -> wide, cut at the first zero byte; text that is not UTF-8 is
// decoded as Windows-1251.
std::u16string AnsiToWide(const std::string& text);

// ---- whole-file text ----------------------------------------------------------------

// Writes FF FE and the text's units little-endian. Throws "File
// input-output error occurred" (after a log entry) when the file cannot be
// created or fully written.
void WriteWideFile(const std::string& path, const std::u16string& text);
// The file's units (little-endian; an odd last byte dropped) up to the
// first zero unit, byte-order mark included as U+FEFF. Throws "File
// input-output error occurred" (after a log entry) when the file cannot be
// opened or fully read, or is larger than 32 bits can count.
std::u16string ReadWideFile(const std::string& path);
// The file's bytes without any CR; a file that is not UTF-8 is decoded from
// Windows-1251. Failures as ReadWideFile.
std::string ReadTextFile(const std::string& path);
// Length in bytes of an open file; its position stays. -1 when unknown.
long FileLength(FILE* file);

// Reads a whole file into bytes; false when it cannot be opened, is not a
// regular file, is larger than 32 bits can count, or reads short.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// ---- single instance ---------------------------------------------------------------

// True when no other copy holding the same name runs: takes a per-user lock
// held until the process ends. A second call in the same process gives false.
bool IsFirstInstance(const char* name);
