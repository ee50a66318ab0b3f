// A damaged or full book through DBScriv: opening, listing and searching
// write nothing; a delete that cannot finish keeps the note; a torn id
// record is reported and its id never given to a new note; a full book
// reports 23 (and a write that fails 24) with nothing half-written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/primary/DBScriv/BookFixture.h"
#include "tests/primary/DBScriv/BookImage.h"

namespace {

typedef std::vector<uint32_t> Ids;
using bookimage::Bytes;

int ThrownCode(const std::function<void()>& f) {
  try {
    f();
  } catch (int code) {
    return code;
  } catch (const char*) {
    return -2;
  }
  return -1;
}

class BookDamageTest : public BookTest {
 public:
  // Category 1 with notes 1 (one cluster) and 2 (three clusters), category 2
  // with note 3.
  void MakeBook() {
    Open();
    AddCategory(u"A");
    AddCategory(u"B");
    AddNote(1, u"one", u"alpha");
    AddNote(1, u"two", std::u16string(900, u'b'));
    AddNote(2, u"three", u"gamma");
    Close();
  }
  void Replace(const std::string& file, const Bytes& bytes) { bookimage::WriteFile(book + "/" + file, bytes); }
  bookimage::Image Image() { return bookimage::Take(book); }
};

// Opening, listing and searching a damaged book change no byte and make no
// file; the files are made or mended only by a write the user asks for.
TEST_F(BookDamageTest, OpeningListingAndSearchingWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(BookDamageTest&)> damage;
  };
  auto remove = [](const char* file) {
    return [file](BookDamageTest& t) { unlink((t.book + "/" + file).c_str()); };
  };
  auto torn = [](const char* file, Bytes bytes) {
    return [file, bytes](BookDamageTest& t) { t.Replace(file, bytes); };
  };
  const std::vector<Case> cases = {
      {"notes/fs missing", remove("notes/fs")},
      {"notes/fsinf0 missing", remove("notes/fsinf0")},
      {"notes/xtdata missing", remove("notes/xtdata")},
      {"notes/xidbata missing", remove("notes/xidbata")},
      {"notes/xidrbata missing", remove("notes/xidrbata")},
      {"notes/fsclsize missing", remove("notes/fsclsize")},
      {"cat/fsinf0 missing", remove("cat/fsinf0")},
      {"notes/fsinf0 of 2 bytes", torn("notes/fsinf0", Bytes{0, 0})},
      {"notes/xidrbata of 3 bytes", torn("notes/xidrbata", Bytes{1, 0, 0})},
      {"notes/fsclsize with a sixth byte", torn("notes/fsclsize", Bytes{0x9A, 0x02, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    MakeBook();
    c.damage(*this);
    const bookimage::Image before = Image();
    try {
      Open();
      for (uint32_t i = 0; i < CategoryList->Count(); ++i) CurrentDB->SelectCategory(CategoryList->At(i).id);
      CurrentDB->FindNotes(SearchNote());
      CurrentDB->FindInResults(SearchNote());
    } catch (...) {
    }
    Close();
    EXPECT_TRUE(Image() == before) << c.what;
    std::string cmd = "rm -rf '" + book + "/cat' '" + book + "/notes' && mkdir '" + book + "/cat' '" + book + "/notes'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
}

// The first write makes a missing file and mends a torn one.
TEST_F(BookDamageTest, WritesMakeAndMendTheFilesTheyNeed) {
  MakeBook();
  unlink((book + "/notes/fsclsize").c_str());
  Replace("notes/fsinf0", Bytes{0, 0});
  unlink((book + "/notes/xidrbata").c_str());
  Open();
  CurrentDB->SelectCategory(1);
  CurrentDB->DeleteNote(2, false);
  EXPECT_EQ(bookimage::ReadFile(book + "/notes/fsclsize"), (Bytes{0x9A, 0x02, 0, 0, 0}));
  EXPECT_EQ(bookimage::ReadFile(book + "/notes/fsinf0"), (Bytes{4, 0, 0, 0, 0xAA, 0x02, 0, 0}));
  EXPECT_EQ(bookimage::ReadFile(book + "/notes/xidrbata"), (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(AddNote(1, u"four", std::u16string(900, u'd')), 4u);
  Open();
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 4}));
  EXPECT_TRUE(CurrentDB->DamagedRecords().empty());
}

// A delete whose clusters cannot go back on the stack fails and leaves the
// note whole: stored, on show and listed by its category.
TEST_F(BookDamageTest, DeleteThatFailsLeavesTheNoteWholeAndListed) {
  MakeBook();
  Bytes top(4);
  bookimage::Put32(top, 0, 0x7FFFFFFCu);
  Replace("notes/fsinf0", top);
  const bookimage::Image before = Image();
  Open();
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ThrownCode([&] { CurrentDB->DeleteNote(2, false); }), 21);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2}));
  EXPECT_EQ(Category(1).noteIds, (Ids{1, 2}));
  EXPECT_TRUE(NoteStored(2));
  Close();
  EXPECT_TRUE(Image() == before);
  Open();
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2}));
}

// The last id record torn: its note is reported, not dropped, and its id
// (which category 2 still lists) is not given to the next note.
TEST_F(BookDamageTest, TornIdRecordIsReportedAndItsIdNeverReused) {
  MakeBook();
  Bytes ids = bookimage::ReadFile(book + "/notes/xidbata");
  ASSERT_EQ(ids.size(), 48u);
  ids.resize(43);
  Replace("notes/xidbata", ids);
  Open();
  CurrentDB->SelectCategory(2);
  EXPECT_TRUE(RecordList->GetIds().empty());
  ASSERT_EQ(CurrentDB->DamagedRecords().size(), 1u);
  EXPECT_EQ(CurrentDB->DamagedRecords()[0].id, 3u);
  CurrentDB->FindNotes(SearchNote());
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2}));
  ASSERT_EQ(CurrentDB->DamagedRecords().size(), 1u);
  EXPECT_EQ(CurrentDB->DamagedRecords()[0].id, 3u);
  // Id 3 is given up (written as removed), the new note gets 4.
  EXPECT_EQ(AddNote(1, u"four"), 4u);
  EXPECT_EQ(Category(1).noteIds, (Ids{1, 2, 4}));
  EXPECT_EQ(StoredNoteIds(2), Ids{3});
  Open();
  CurrentDB->SelectCategory(2);
  EXPECT_TRUE(RecordList->GetIds().empty());
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2, 4}));
  EXPECT_EQ(Title(2), u"four");
}

// A book whose "fs" has room for one more cluster only: an add or a growing
// update fails with 23 (the book is full), and nothing of it is left.
TEST_F(BookDamageTest, FullBookFailsWith23AndKeepsNothingHalfWritten) {
  MakeBook();
  const long long room = (2147483647LL / 682) * 682 - 682;
  ASSERT_EQ(truncate((book + "/notes/fs").c_str(), room), 0);
  // "fs" is too big to compare whole: its length and the other files.
  auto others = [&] {
    bookimage::Image i = bookimage::Take(book + "/cat");
    for (const char* f : {"fsclsize", "fsinf0", "xtdata", "xidbata", "xidrbata"})
      i[std::string("notes/") + f] = bookimage::ReadFile(book + "/notes/" + f);
    return i;
  };
  const bookimage::Image before = others();
  Open();
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ThrownCode([&] { AddNote(1, u"big", std::u16string(2000, u'x')); }), 23);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2}));
  EXPECT_EQ(Category(1).noteIds, (Ids{1, 2}));
  RecordedNote grown;
  grown.CopyFrom(RecordList->At(0));
  grown.text = StringXP<char16_t>(std::u16string(2000, u'y'));
  EXPECT_EQ(ThrownCode([&] { CurrentDB->UpdateNote(grown); }), 23);
  EXPECT_EQ(std::u16string(RecordList->At(0).text.c_str()), u"alpha");
  Close();
  struct stat st;
  ASSERT_EQ(stat((book + "/notes/fs").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, room);
  EXPECT_TRUE(others() == before);
  // A note of one cluster still fits.
  Open();
  EXPECT_EQ(AddNote(1, u"small", u"s"), 4u);
}

// A write that fails (here: the journal cannot be made) is 24, never 23,
// and changes nothing.
TEST_F(BookDamageTest, FailedWriteIs24AndChangesNothing) {
  MakeBook();
  ASSERT_EQ(mkdir((book + "/fsjournal").c_str(), 0755), 0);
  const bookimage::Image before = Image();
  Open();
  EXPECT_EQ(ThrownCode([&] { AddNote(1, u"four", u"d"); }), 24);
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2}));
  EXPECT_EQ(ThrownCode([&] { CurrentDB->DeleteNote(1, false); }), 24);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2}));
  Close();
  EXPECT_TRUE(Image() == before);
  rmdir((book + "/fsjournal").c_str());
}

}  // namespace
