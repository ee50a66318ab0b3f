// SearchNote: the criteria of a note search (two time ranges, a title phrase,
// a text phrase, ignore case), and NoteMatches, the notes store's match
// predicate that tests one note against them.
#ifndef PRIMARY_DBSCRIV_SEARCHNOTE_H
#define PRIMARY_DBSCRIV_SEARCHNOTE_H

#include <cstdint>
#include <string>
#include <vector>

#include "secondary/AbstractContainer/XContainer.h"
#include "secondary/StringXP/StringXP.h"

class RecordedNote;

class SearchNote : public XContainer::XObject::SObject {
 public:
  uint32_t createdFrom = 0;
  uint32_t createdTo = 0xFFFFFFFFu;
  uint32_t modifiedFrom = 0;
  uint32_t modifiedTo = 0xFFFFFFFFu;
  StringXP<char16_t> titlePhrase;  // words the title must hold
  StringXP<char16_t> textPhrase;   // words the page must hold
  uint8_t ignoreCase = 0;          // 1: letter case does not matter

  SearchNote() = default;
  ~SearchNote() override;
  SearchNote* Self() override { return this; }
};

// True keeps the note (a RecordedNote) for the criteria (a SearchNote):
// a note whose text-and-number list starts with a non-zero number is always
// kept; otherwise both times must lie in their ranges, the title must hold
// every word of the title phrase and the page (or the first text of that
// list) every word of the text phrase. Words are the blank-separated pieces
// of a phrase, found as plain substrings of the narrow (UTF-8) text, also
// inside longer words and inside markup; with ignore case both sides are
// upper-cased first. An empty title or page drops no note.
bool NoteMatches(XContainer::XObject& note, XContainer::XObject::SObject& criteria);

// The word test alone, on wide texts.
bool TextHoldsWords(const std::u16string& haystack, const std::u16string& phrase, bool ignoreCase);

// A search's criteria made ready for testing many notes: the phrases are
// cut into words (and upper-cased) once, and the words are then looked for
// in the UTF-16 texts themselves, with the same result as looking for the
// narrow words in the narrow texts.
class PreparedSearch {
 public:
  explicit PreparedSearch(const SearchNote& criteria);
  // NoteMatches for a note whose page is given apart from it (pageLength
  // UTF-16 units): the search reads a page into a buffer of its own and
  // makes the note's text only for the notes it keeps.
  bool Matches(const RecordedNote& note, const char16_t* page, uint32_t pageLength);
  // False when Matches never looks at the page (no text phrase).
  bool LooksAtPage() const { return !textWords.items.empty(); }
  // The word test of one phrase's words on a text.
  struct Words {
    std::vector<std::u16string> items;
    bool replacement = false;  // a word holds U+FFFD
  };
  static Words Cut(const StringXP<char16_t>& phrase, bool ignoreCase);
  bool Holds(const char16_t* text, uint32_t length, const Words& words);

 private:
  uint32_t createdFrom, createdTo, modifiedFrom, modifiedTo;
  bool fold;
  Words titleWords, textWords;
  std::vector<char16_t> folded;  // the text being searched, made comparable
};

#endif
