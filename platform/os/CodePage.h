// Code-page conversions: UTF-8 (this port's narrow "ANSI" text) <-> UTF-16
// (wide text), and Windows-1251 decoding for narrow text that is not UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const char* data, std::size_t size);
bool IsValidUtf8(const std::string& text);

// UTF-16 -> UTF-8 of every unit (zero units included). An unpaired
// surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);

// Narrow -> UTF-16 of every byte: well-formed UTF-8 is decoded as UTF-8,
// anything else is decoded as Windows-1251 as a whole.
std::u16string NarrowToUtf16(const std::string& text);

// Windows-1251 -> UTF-16 / UTF-8 (one unit per byte; the undefined 0x98
// maps to U+0098).
std::u16string Cp1251ToUtf16(const std::string& text);
std::string Cp1251ToUtf8(const std::string& text);

// The bytes of a narrow text file as this port's narrow text: returned
// unchanged when they are UTF-8, else decoded from Windows-1251 to UTF-8.
std::string NarrowFileTextToUtf8(const std::string& bytes);

// Decodes the UTF-8 sequence that starts at text[i] (i < size) into cp; returns its length,
// or 0 when the bytes there are not a well-formed sequence (overlong, surrogate, above
// U+10FFFF or cut short by size).
std::size_t DecodeUtf8(const char* text, std::size_t size, std::size_t i, char32_t& cp);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
