// RecordedNote: one note of a book (title, HTML page, the pictures it shows,
// the text-and-number list and attachments), stored in the book's "notes"
// store; RecordedNote::ATTACHEMENT; the factory NewNoteObject; the owning
// list RECORDS_TRANSACTION behind RecordList; the three note orders; and the
// escaping of angle brackets in titles.
//
// Payload after the 16-byte record header (little-endian): category id;
// title; text; count of the text-and-number list, each entry a wide string
// and a 32-bit number; count of the files, each a wide name and a byte block;
// count of the attachments, each two wide strings and a byte block. Wide
// strings are a 32-bit unit count and UTF-16LE units; byte blocks a 32-bit
// byte count and the bytes. The list comes before the files on disk.
#ifndef PRIMARY_DBSCRIV_RECORDEDNOTE_H
#define PRIMARY_DBSCRIV_RECORDEDNOTE_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "secondary/AbstractContainer/XContainer.h"
#include "secondary/StringXP/StringXP.h"
#include "secondary/VectorXP/VectorXP.h"

class PayloadReader;

class RecordedNote : public XContainer::XObject {
 public:
  struct ATTACHEMENT {
    StringXP<char16_t> first;
    StringXP<char16_t> second;
    VectorXP<unsigned char> content;
  };
  typedef std::pair<StringXP<char16_t>, VectorXP<unsigned char> > File;
  typedef std::pair<StringXP<char16_t>, uint32_t> TextNumber;

  uint32_t categoryId = 0;          // the category that lists the note
  StringXP<char16_t> title;         // "<" and ">" kept as "&lt;" and "&gt;"
  StringXP<char16_t> text;          // the HTML page
  std::vector<File> files;          // pictures of the page, by bare file name
  std::vector<TextNumber> textNumbers;
  std::vector<ATTACHEMENT> attachments;

  RecordedNote() = default;
  void Read(XFSWrapper& storage) override;
  void Write(XFSWrapper& storage) override;
  // Copies category id, text, title, id, modified, created and the three
  // lists (never the name).
  void CopyFrom(const XContainer::XObject& other) override;
  ~RecordedNote() override;
  RecordedNote* Self() override { return this; }

  // Used by the note search only. While readFilter is set, Read reads the
  // page into the filter's own buffer instead of text and tests the note
  // after its title, page and text-and-number list (everything the search
  // looks at). When keep rejects it, Read stops there, sets readStopped and
  // leaves text, files and attachments unread; a kept note is read whole.
  // A filter that does not look at the page has it passed over unread (its
  // clusters checked as a read checks them); a note it keeps is then left
  // with readAgain set, to be read again without the filter.
  struct ReadFilter {
    // The test: the note with its title, times and text-and-number list,
    // and its page as pageLength UTF-16 units (none when skipPage is set).
    std::function<bool(const RecordedNote& head, const char16_t* page, uint32_t pageLength)> keep;
    bool skipPage = false;
    // The page of the note being read, reused from note to note.
    std::vector<char16_t> page;
  };
  ReadFilter* readFilter = nullptr;
  bool readStopped = false;
  bool readAgain = false;
};

// The factory of the "notes" store: id 0, times now, everything else empty.
XContainer::XObject* NewNoteObject();

// The orders of the sort commands.
bool LessCreated(const XContainer::XObject& a, const XContainer::XObject& b);
bool LessModified(const XContainer::XObject& a, const XContainer::XObject& b);
// Titles compared unit by unit as unsigned 16-bit numbers up to the first
// zero unit (so "B" comes before "a").
bool LessTitle(const XContainer::XObject& a, const XContainer::XObject& b);

// The stored form of a typed title: every "<" becomes "&lt;", then every ">"
// "&gt;"; "&" stays as it is.
std::u16string EscapeNoteTitle(const std::u16string& typed);
// The form shown in the note header: "&lt;" and "&gt;" turned back.
std::u16string UnescapeNoteTitle(const std::u16string& stored);

class RECORDS_TRANSACTION : public XContainer::XObjectsList {
 public:
  explicit RECORDS_TRANSACTION(XContainer* owner) : XContainer::XObjectsList(owner) {}
  XContainer::XObject* Clone(const XContainer::XObject& source) override;
  ~RECORDS_TRANSACTION() override;
  RecordedNote& At(uint32_t index) { return static_cast<RecordedNote&>(*elements.at(index)); }
  uint32_t Count() const { return static_cast<uint32_t>(elements.size()); }
};

#endif
