// RecordedNote payload, factory, owning list, orders and title escaping.
#include "primary/DBScriv/RecordedNote.h"

#include <ctime>
#include <memory>

#include "primary/DBScriv/PersistedText.h"
#include "secondary/XFunc/XFunc.h"

// Without a readFilter the whole note is read in stored order, the order Write uses. With one, the
// test runs once title, page and textNumbers have been passed, before files and attachments, so a
// rejected note costs no picture reading. NoteFilter::ReadNote looks at readStopped and readAgain
// afterwards to tell a dropped note from one to be read again.
void RecordedNote::Read(XFSWrapper& storage) {
  PayloadReader in(storage);
  readStopped = false;
  readAgain = false;
  categoryId = in.Number();
  in.Wide(title);
  uint32_t pageLength = 0;
  if (readFilter && readFilter->skipPage)
    in.SkipUnits();
  else if (readFilter)
    pageLength = in.Units(readFilter->page);
  else
    in.Wide(text);
  // Lists take exactly the stored number of entries; surplus ones go.
  const uint32_t pairs = in.Count(8);
  // An entry takes at least 8 bytes, 4 for its text's length and 4 for its number, so a count of
  // 10 is refused when fewer than 80 bytes are left.
  textNumbers.resize(pairs);
  for (TextNumber& e : textNumbers) {
    in.Wide(e.first);
    e.second = in.Number();
  }
  if (readFilter) {
    const char16_t* page = readFilter->skipPage ? nullptr : readFilter->page.data();
    // At this point the note's text, files and attachments are not filled in; the page goes
    // separately, as null with length 0 when it was skipped.
    if (!readFilter->keep(*this, page, pageLength)) {
      readStopped = true;
      return;
    }
    // The page has already been skipped in the storage, so a kept note is incomplete here;
    // ReadNote reads it anew into a fresh object without the filter.
    if (readFilter->skipPage) {
      readAgain = true;
      return;
    }
    // The page buffer belongs to the filter and the next note overwrites it, so a kept note takes
    // its own copy.
    AssignUnits(text, page, pageLength);
  }
  const uint32_t nFiles = in.Count(8);
  files.resize(nFiles);
  for (File& f : files) {
    in.Wide(f.first);
    in.Block(f.second);
  }
  // Twelve bytes are the least an attachment can take: three 4-byte lengths, for two texts and one
  // block.
  const uint32_t nAttachments = in.Count(12);
  attachments.resize(nAttachments);
  for (ATTACHEMENT& a : attachments) {
    in.Wide(a.first);
    in.Wide(a.second);
    in.Block(a.content);
  }
}

void RecordedNote::Write(XFSWrapper& storage) {
  // Long texts and blocks are only referred to by the writer, so the note must stay unchanged
  // until WriteTo has run.
  PayloadWriter out;
  out.Number(categoryId);
  out.Wide(title);
  out.Wide(text);
  out.Number(static_cast<uint32_t>(textNumbers.size()));
  for (const TextNumber& e : textNumbers) {
    out.Wide(e.first);
    out.Number(e.second);
  }
  out.Number(static_cast<uint32_t>(files.size()));
  for (const File& f : files) {
    out.Wide(f.first);
    out.Block(f.second);
  }
  out.Number(static_cast<uint32_t>(attachments.size()));
  for (const ATTACHEMENT& a : attachments) {
    out.Wide(a.first);
    out.Wide(a.second);
    out.Block(a.content);
  }
  out.WriteTo(storage);
}

// The target's readFilter, readStopped and readAgain are left as they are: they belong to a
// reading, not to the note's content.
void RecordedNote::CopyFrom(const XContainer::XObject& other) {
  const RecordedNote& o = static_cast<const RecordedNote&>(other);
  if (&o == this) return;
  categoryId = o.categoryId;
  text = o.text;
  title = o.title;
  id = o.id;
  modified = o.modified;
  created = o.created;
  // Pictures are copied block by block rather than byte by byte.
  files.resize(o.files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].first = o.files[i].first;
    CopyBytes(files[i].second, o.files[i].second);
  }
  textNumbers = o.textNumbers;
  attachments.resize(o.attachments.size());
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    attachments[i].first = o.attachments[i].first;
    attachments[i].second = o.attachments[i].second;
    CopyBytes(attachments[i].content, o.attachments[i].content);
  }
}

RecordedNote::~RecordedNote() = default;

XContainer::XObject* NewNoteObject() {
  RecordedNote* n = new RecordedNote();
  n->created = n->modified = static_cast<uint32_t>(time(nullptr));
  return n;
}

// Strictly less, as a sort needs: two notes with equal times are not less either way round.
bool LessCreated(const XContainer::XObject& a, const XContainer::XObject& b) { return a.created < b.created; }

bool LessModified(const XContainer::XObject& a, const XContainer::XObject& b) { return a.modified < b.modified; }

// Compares UTF-16 units, not letters of a language: "Zoo" comes before "apple" because 0x5A is
// below 0x61. The loop ends at the first difference or at the end of x, where the closing 0 puts
// "note" before "notes".
bool LessTitle(const XContainer::XObject& a, const XContainer::XObject& b) {
  const char16_t* x = static_cast<const RecordedNote&>(a).title.c_str();
  const char16_t* y = static_cast<const RecordedNote&>(b).title.c_str();
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return static_cast<uint16_t>(*x) < static_cast<uint16_t>(*y);
}

std::u16string EscapeNoteTitle(const std::u16string& typed) {
  // The second replacement works on the result of the first, which adds no ">" of its own, so
  // nothing is escaped twice.
  std::u16string s = ReplaceAllWide(typed.c_str(), u"<", u"&lt;", 0);
  return ReplaceAllWide(s.c_str(), u">", u"&gt;", 0);
}

std::u16string UnescapeNoteTitle(const std::u16string& stored) {
  std::u16string s = ReplaceAllWide(stored.c_str(), u"&lt;", u"<", 0);
  return ReplaceAllWide(s.c_str(), u"&gt;", u">", 0);
}

XContainer::XObject* RECORDS_TRANSACTION::Clone(const XContainer::XObject& source) {
  std::unique_ptr<XContainer::XObject> n(NewNoteObject());
  n->CopyFrom(source);
  return n.release();
}

RECORDS_TRANSACTION::~RECORDS_TRANSACTION() { Clear(); }
