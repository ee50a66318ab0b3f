// The note search criteria and the match predicate of the notes store.
#include "primary/DBScriv/SearchNote.h"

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

bool HoldsWords(const std::string& haystack, const std::string& phrase, bool ignoreCase) {
  GapParser words(ignoreCase ? UpperCaseNarrow(phrase) : phrase, ' ');
  if (words.Items().empty() || haystack.empty()) return true;
  const std::string upper = ignoreCase ? UpperCaseNarrow(haystack) : std::string();
  const std::string& h = ignoreCase ? upper : haystack;
  for (const std::string& w : words.Items())
    if (h.find(w) == std::string::npos) return false;
  return true;
}

}  // namespace

bool TextHoldsWords(const std::u16string& haystack, const std::u16string& phrase, bool ignoreCase) {
  return HoldsWords(Narrow(StringXP<char16_t>(haystack)), Narrow(StringXP<char16_t>(phrase)), ignoreCase);
}

bool NoteMatches(XContainer::XObject& object, XContainer::XObject::SObject& sobject) {
  const RecordedNote& note = static_cast<const RecordedNote&>(object);
  const SearchNote& c = static_cast<const SearchNote&>(sobject);
  if (!note.textNumbers.empty() && note.textNumbers.front().second != 0) return true;
  if (note.created < c.createdFrom || note.created > c.createdTo) return false;
  if (note.modified < c.modifiedFrom || note.modified > c.modifiedTo) return false;
  const bool fold = c.ignoreCase != 0;
  if (!c.titlePhrase.IsEmpty() && !HoldsWords(Narrow(note.title), Narrow(c.titlePhrase), fold)) return false;
  if (!c.textPhrase.IsEmpty()) {
    const StringXP<char16_t>& page = note.textNumbers.empty() ? note.text : note.textNumbers.front().first;
    if (!HoldsWords(Narrow(page), Narrow(c.textPhrase), fold)) return false;
  }
  return true;
}
