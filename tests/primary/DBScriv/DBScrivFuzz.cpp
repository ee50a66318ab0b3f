// libFuzzer target of the note database: the fuzz bytes become the payload of
// one stored note (or, when the first byte is odd, of one category) in a book
// that also holds sound records; the book is then opened, listed and
// searched. A damaged payload must leave that one record out with a clear
// report, never crash, hang or ask for a huge allocation, and every sound
// record must still be read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "primary/DBScriv/DBScriv.h"
#include "secondary/XFunc/ProgramFolder.h"

namespace {

std::string& Root() {
  static std::string root;
  if (root.empty()) {
    char name[] = "/tmp/dbscriv-fuzz-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    root = name;
    ProgramFolder = root + "/";
  }
  return root;
}

void Clean(const std::string& folder) {
  for (const char* f : {"fsclsize", "fs", "fsinf0", "xtdata", "xidbata", "xidrbata"})
    unlink((folder + "/" + f).c_str());
}

// Stores a record (header of id, empty name, two times; then the payload) as
// inner file id of a store.
void Put(XContainer& store, uint32_t id, const uint8_t* payload, size_t size) {
  XFSWrapper& s = store.Storage();
  if (!s.CreateById(id, 0, true)) std::abort();
  unsigned char h[16] = {static_cast<unsigned char>(id), 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  s.Write(h, 16);
  if (size) s.Write(payload, static_cast<uint32_t>(size));
  s.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string book = Root() + "/book";
  mkdir(book.c_str(), 0755);
  mkdir((book + "/cat").c_str(), 0755);
  mkdir((book + "/notes").c_str(), 0755);
  Clean(book + "/cat");
  Clean(book + "/notes");
  const bool fuzzCategory = size > 0 && (data[0] & 1);
  if (size > 0) {
    ++data;
    --size;
  }
  {
    XContainer cat(book + "/cat", 666);
    XContainer notes(book + "/notes", 666);
    // Category 1 lists the notes 1, 2 and 3; note 2 is the fuzzed one.
    NoteCategory one;
    one.caption = StringXP<char16_t>(u"c");
    one.noteIds = {1, 2, 3};
    cat.Add(one);
    if (fuzzCategory) {
      Put(cat, 2, data, size);
    } else {
      NoteCategory two;
      cat.Add(two);
    }
    RecordedNote sound;
    sound.categoryId = 1;
    sound.title = StringXP<char16_t>(u"word");
    sound.text = StringXP<char16_t>(u"word");
    notes.Add(sound);
    if (fuzzCategory)
      notes.Add(sound);
    else
      Put(notes, 2, data, size);
    notes.Add(sound);
  }
  try {
    DBScriv db{StringXP<char>(book.c_str())};
    if (CategoryList->Count() < 1 || CategoryList->At(0).id != 1) std::abort();
    db.SelectCategory(1);
    if (RecordList->Count() < 2 || RecordList->At(0).id != 1) std::abort();
    SearchNote c;
    c.textPhrase = StringXP<char16_t>(u"WORD");
    c.ignoreCase = 1;
    db.FindNotes(c);
    db.FindInResults(c);
    db.SortByName();
    if (RecordList->Count() < 2) std::abort();
  } catch (const char*) {
  } catch (int) {
  }
  return 0;
}
