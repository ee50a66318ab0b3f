// The note search criteria and the match predicate of the notes store.
//
// A word test looks for the words of a phrase in a text. The words are made
// as they always were: the phrase turned into narrow (UTF-8) text with each
// U+0000 as a blank, upper-cased when letter case does not matter, and cut
// at blanks. The texts themselves are searched as UTF-16 units: each word is
// turned back into UTF-16 and looked for unit by unit in the text, which is
// upper-cased character by character first when letter case does not
// matter. This finds exactly what a byte search of the narrow word in the
// narrow text finds:
// - UTF-8 and UTF-16 both keep every character whole, so a whole word can
//   only match whole characters in either form.
// - The narrow form turns a lone surrogate into U+FFFD; the text is made so
//   only when a word holds U+FFFD, as otherwise no word can match there
//   (a word never holds a lone surrogate).
// - The narrow form turns U+0000 into a blank; a word never holds either,
//   so neither can be part of a match and the text is searched as it is.
// - Upper-casing maps each character on its own and never makes or breaks
//   a surrogate pair, so upper-casing the units gives the units of the
//   upper-cased narrow text.
#include "primary/DBScriv/SearchNote.h"

#include <cstring>

#include "primary/DBScriv/RecordedNote.h"
#include "primary/DBScriv/TextFold.h"
#include "secondary/XFunc/GapParser.h"
#include "secondary/XFunc/XFunc.h"

SearchNote::~SearchNote() = default;

namespace {

// The narrow form of a stored text for searching. A U+0000 inside the text
// would end the conversion there; it becomes a blank instead, which no word
// holds, so the rest of the text stays searchable.
std::string Narrow(const StringXP<char16_t>& text) {
  std::u16string units(text.c_str(), text.Length());
  for (char16_t& u : units)
    if (u == 0) u = u' ';
  return WideToAnsi(units);
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The capital of every UTF-16 unit that is a character of its own;
// surrogates map to themselves (no letter outside the first plane has a
// capital here).
struct CapitalTable {
  char16_t unit[0x10000];
  CapitalTable() {
    for (uint32_t u = 0; u < 0x10000; ++u) {
      const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
      unit[u] = static_cast<char16_t>(surrogate ? u : UpperCodePoint(u));
    }
  }
};

const char16_t* Capitals() {
  static const CapitalTable* table = new CapitalTable();
  return table->unit;
}

// to[i] := the capital of from[i]. Runs of plain ASCII, the usual case in
// a page, take a short path the compiler can vectorise.
void UpperCaseUnits(const char16_t* from, uint32_t n, char16_t* to) {
  const char16_t* capital = Capitals();
  const uint32_t kBlock = 32;
  uint32_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    uint16_t any = 0;
    for (uint32_t k = 0; k < kBlock; ++k) any = static_cast<uint16_t>(any | from[i + k]);
    if (any < 0x80) {
      for (uint32_t k = 0; k < kBlock; ++k) {
        const uint16_t c = from[i + k];
        to[i + k] = static_cast<char16_t>(static_cast<uint16_t>(c - 'a') < 26 ? c - 0x20 : c);
      }
    } else {
      for (uint32_t k = 0; k < kBlock; ++k) to[i + k] = capital[from[i + k]];
    }
  }
  for (; i < n; ++i) to[i] = capital[from[i]];
}

// Every surrogate that is not part of a pair becomes U+FFFD, as the narrow
// form has it. Pairs are taken from the left, as the narrow form takes them.
void ReplaceLoneSurrogates(char16_t* units, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const char16_t u = units[i];
    if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(units[i + 1]))
      ++i;
    else if (u >= 0xD800 && u <= 0xDFFF)
      units[i] = u'\xFFFD';
  }
}

// True when the word's units stand in the text (the word is not empty).
// Blocks of start positions are first screened for the word's first two
// units all at once, a loop the compiler can vectorise; only a block with
// such a pair is looked at position by position.
bool Contains(const char16_t* text, uint32_t n, const std::u16string& word) {
  const uint32_t m = static_cast<uint32_t>(word.size());
  if (m == 0 || m > n) return m == 0;
  const char16_t* w = word.data();
  const std::size_t wordBytes = 2 * static_cast<std::size_t>(m);
  const uint32_t starts = n - m + 1;  // start positions 0 .. n - m
  uint32_t i = 0;
  if (m >= 2) {
    const char16_t first = w[0], second = w[1];
    const uint32_t kBlock = 32;
    for (; i + kBlock <= starts; i += kBlock) {
      const char16_t* t = text + i;
      unsigned pair = 0;
      for (uint32_t k = 0; k < kBlock; ++k) pair |= static_cast<unsigned>((t[k] == first) & (t[k + 1] == second));
      if (!pair) continue;
      for (uint32_t k = 0; k < kBlock; ++k)
        if (t[k] == first && std::memcmp(t + k, w, wordBytes) == 0) return true;
    }
  }
  for (; i < starts; ++i)
    if (text[i] == w[0] && std::memcmp(text + i, w, wordBytes) == 0) return true;
  return false;
}

}  // namespace

PreparedSearch::Words PreparedSearch::Cut(const StringXP<char16_t>& phrase, bool ignoreCase) {
  Words words;
  if (phrase.IsEmpty()) return words;
  const std::string narrow = Narrow(phrase);
  GapParser parts(ignoreCase ? UpperCaseNarrow(narrow) : narrow, ' ');
  for (const std::string& w : parts.Items()) {
    // A word is whole UTF-8 without U+0000, so it turns back exactly.
    words.items.push_back(AnsiToWide(w));
    if (words.items.back().find(u'\xFFFD') != std::u16string::npos) words.replacement = true;
  }
  return words;
}

PreparedSearch::PreparedSearch(const SearchNote& c)
    : createdFrom(c.createdFrom),
      createdTo(c.createdTo),
      modifiedFrom(c.modifiedFrom),
      modifiedTo(c.modifiedTo),
      fold(c.ignoreCase != 0),
      titleWords(Cut(c.titlePhrase, fold)),
      textWords(Cut(c.textPhrase, fold)) {}

bool PreparedSearch::Holds(const char16_t* text, uint32_t n, const Words& words) {
  // An empty text never drops a note.
  if (words.items.empty() || n == 0) return true;
  const char16_t* haystack = text;
  if (fold || words.replacement) {
    if (folded.size() < n) folded.resize(n);
    if (fold)
      UpperCaseUnits(text, n, folded.data());
    else
      std::memcpy(folded.data(), text, 2 * static_cast<std::size_t>(n));
    if (words.replacement) ReplaceLoneSurrogates(folded.data(), n);
    haystack = folded.data();
  }
  for (const std::u16string& w : words.items)
    if (!Contains(haystack, n, w)) return false;
  return true;
}

bool PreparedSearch::Matches(const RecordedNote& note, const char16_t* page, uint32_t pageLength) {
  if (!note.textNumbers.empty() && note.textNumbers.front().second != 0) return true;
  if (note.created < createdFrom || note.created > createdTo) return false;
  if (note.modified < modifiedFrom || note.modified > modifiedTo) return false;
  if (!Holds(note.title.c_str(), note.title.Length(), titleWords)) return false;
  if (!textWords.items.empty()) {
    if (!note.textNumbers.empty()) {
      const StringXP<char16_t>& first = note.textNumbers.front().first;
      page = first.c_str();
      pageLength = first.Length();
    }
    if (!Holds(page, pageLength, textWords)) return false;
  }
  return true;
}

bool TextHoldsWords(const std::u16string& haystack, const std::u16string& phrase, bool ignoreCase) {
  SearchNote c;
  c.ignoreCase = ignoreCase ? 1 : 0;
  PreparedSearch search(c);
  return search.Holds(haystack.data(), static_cast<uint32_t>(haystack.size()),
                      PreparedSearch::Cut(StringXP<char16_t>(phrase), ignoreCase));
}

bool NoteMatches(XContainer::XObject& object, XContainer::XObject::SObject& sobject) {
  const RecordedNote& note = static_cast<const RecordedNote&>(object);
  PreparedSearch search(static_cast<const SearchNote&>(sobject));
  return search.Matches(note, note.text.c_str(), note.text.Length());
}
