// Upper-casing of narrow (UTF-8) text for the note search: letters of the
// Latin, Greek, Cyrillic and Armenian scripts become capitals, character by
// character; every other character, and bytes that are not UTF-8, stay.
#ifndef PRIMARY_DBSCRIV_TEXTFOLD_H
#define PRIMARY_DBSCRIV_TEXTFOLD_H

#include <string>

// The capital of one code point (the code point itself when it has none).
char32_t UpperCodePoint(char32_t c);

// The text with every letter made capital. Whole UTF-8 sequences are
// decoded and re-encoded; a byte that does not start a valid sequence is
// copied as it is, so no sequence is ever split.
std::string UpperCaseNarrow(const std::string& text);

#endif
