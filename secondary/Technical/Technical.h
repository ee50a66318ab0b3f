// Note HTML conversions: UTF-8 and the narrow (ANSI) text of this port,
// picture references made absolute for pasting, collected for saving,
// prefixed for editing and saved beside a page saved as HTML, and word
// wrapping of short descriptions.
//
// Narrow text is UTF-8 here. The picture scans match element and attribute
// names in any letter case on a copy whose ASCII letters are made capital;
// that copy has the same length in units as the text, so every position found
// in it holds in the text, whatever other characters stand before a picture.
#pragma once

#include <string>

#include "secondary/StringXP/StringXP.h"
#include "secondary/VectorXP/VectorXP.h"

// UTF-8 -> wide, up to the first zero byte. A byte that does not belong to a
// well-formed sequence becomes U+FFFD.
StringXP<char16_t> Utf8ToWide(const StringXP<char>& text);
// Wide -> UTF-8: every unit up to the length, then cut at the first zero.
StringXP<char> WideToUtf8(const StringXP<char16_t>& text);
// UTF-8 -> narrow: WideToAnsi of Utf8ToWide (lossless for well-formed UTF-8).
StringXP<char> Utf8ToAnsi(const StringXP<char>& text);
// Narrow -> UTF-8: WideToUtf8 of AnsiToWide.
StringXP<char> AnsiToUtf8(const StringXP<char>& text);

// The scheme of an address ("https" of "HTTPS://x"), in small letters; empty
// when it has none. A single letter before ":" is a drive, not a scheme.
std::string AddressScheme(const std::string& address);

// Every "V:IMAGEDATA" (any case) becomes "IMG", then every picture reference
// becomes ResolveRelativePath(base, value); when the base has a scheme, a
// reference that starts with "//" takes the base's scheme and one that starts
// with a single "/" its scheme and host, as a browser joins them. Throws "Can't access element
// outside of boundaries" when "SRC=" ends the text, or (from the resolution)
// for a relative value with an empty base or an empty value.
void AbsolutizeImageSources(StringXP<char> base, StringXP<char>& html);

// Copies every picture the wide HTML shows into ProgramFolder + folder under
// the name <n><extension> (n: the number of its picture element, counting
// every element from 0) and rewrites the reference to that name. A picture
// that cannot be copied keeps its reference and is left out. No copy of a
// pass overwrites a file that another picture of the pass is copied from.
// Returns the new names in document order.
VectorXP<StringXP<char> > CollectImageAttachments(StringXP<char> folder, StringXP<char16_t>& html);

// Saves a page with its pictures, as a browser saves a whole page: the page as the file target
// (UTF-16LE with byte-order mark), and every picture that is a file (a relative reference is
// taken from pageFolder, which ends in "/") copied into the folder beside it named after the
// file ("note.htm": "note_files"), as <n><extension> (n: the number of its picture element),
// its reference rewritten to "<folder name>/<n><extension>". Web addresses stay as they are.
// Returns the number of pictures that are files but could not be saved (their references stay
// as they were). Throws "File input-output error occurred" when the page cannot be written.
uint32_t SavePageWithPictures(StringXP<char16_t> html, const std::string& pageFolder, const std::string& target);

// Puts prefix in front of every relative picture reference (one without ":"
// that does not start with "/").
void PrefixImageSources(StringXP<char> prefix, StringXP<char16_t>& html);

// Breaks the text at blanks (else tabs, else inside a word) into lines of at
// most width characters (UTF-8 characters, never split), keeping existing
// line breaks; lines end in CR LF.
StringXP<char> WrapText(StringXP<char> text, unsigned int width);
