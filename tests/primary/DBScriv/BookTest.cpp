// The open book: categories and notes added, changed, moved, deleted and
// sorted through DBScriv, with store and lists compared after every call,
// failures included; damaged records; notes holding U+0000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "primary/DBScriv/NoteReadAhead.h"
#include "tests/primary/DBScriv/BookFixture.h"
#include "tests/primary/DBScriv/BookImage.h"

namespace {

// Runs a real book folder on disk through CurrentDB and checks that what DBScriv shows agrees with
// what its two stores hold. A typical test opens the book, makes categories and notes through the
// fixture, provokes one change or failure, then compares CategoryList, RecordList and the records
// read back from the stores. Opening again drops the lists in memory, so whatever is seen
// afterwards came from the files. The damage tests close the book before they edit its files, then
// reopen it and expect one report per spoiled record with the rest still usable. Ids start at 1
// and follow the order of adding, which the expected lists rely on.
typedef std::vector<uint32_t> Ids;

// The stored note ids of every listed category equal the listed ones.
void ExpectCategoriesInStep(BookTest& t) {
  // The vectors are compared as they stand, so a different order of the same ids fails too.
  for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
    NoteCategory& c = CategoryList->At(i);
    EXPECT_EQ(t.StoredNoteIds(c.id), c.noteIds) << "category " << c.id;
  }
}

// Turns what a call throws into text, so a test can compare it in one line: a thrown string gives
// its own words, a thrown 23 gives "code 23", and no throw gives "". Other exception types pass
// through and fail the test.
std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const char* text) {
    return text;
  } catch (int code) {
    return "code " + std::to_string(code);
  }
  return "";
}

// Categories and notes are numbered apart: the first of each gets id 1.
TEST_F(BookTest, NewBookIsEmptyAndGetsFirstIds) {
  Open();
  EXPECT_EQ(CategoryList->Count(), 0u);
  EXPECT_EQ(RecordList->Count(), 0u);
  EXPECT_EQ(CurrentDB->CurrentCategory(), 0u);
  EXPECT_EQ(AddCategory(u"One"), 1u);
  EXPECT_EQ(AddNote(1, u"first"), 1u);
  EXPECT_EQ(StoredNoteIds(1), Ids{1});
  EXPECT_EQ(Category(1).noteIds, Ids{1});
  EXPECT_EQ(ListIds(RecordList), Ids{1});

  // Reopened: the category comes back from the store.
  Open();
  ASSERT_EQ(CategoryList->Count(), 1u);
  EXPECT_EQ(std::u16string(CategoryList->At(0).caption.c_str()), u"One");
  // Opening loads the categories only; the notes of a category are listed once SelectCategory asks
  // for them.
  EXPECT_EQ(RecordList->Count(), 0u);
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), Ids{1});
  EXPECT_EQ(CurrentDB->CurrentCategory(), 1u);
}

TEST_F(BookTest, MissingBookFolderFailsWithoutLists) {
  book = root + "/none";
  // Open sets CurrentDB to null before it constructs the new book, so after the throw it is still
  // null and TearDown has nothing to delete. The root folder is unchanged and is removed as usual.
  EXPECT_ANY_THROW(Open());
  EXPECT_EQ(CategoryList, nullptr);
  EXPECT_EQ(RecordList, nullptr);
}

TEST_F(BookTest, AddNoteJoinsSearchResultsAndItsCategory) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  AddNote(1, u"one");
  AddNote(2, u"two");
  CurrentDB->FindNotes(SearchNote());
  // With 0 as the current category the list on show belongs to no single category, so note 3 is
  // appended to it although it goes into category 1.
  CurrentDB->SetCurrentCategory(0);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2}));
  EXPECT_EQ(AddNote(1, u"three"), 3u);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2, 3}));
  EXPECT_EQ(Category(1).noteIds, (Ids{1, 3}));
  ExpectCategoriesInStep(*this);
}

TEST_F(BookTest, AddNoteToUnlistedCategoryStoresNothing) {
  Open();
  AddCategory(u"A");
  // Id 7 is merely unlisted, while 0 is refused as an id, hence the two different messages.
  EXPECT_EQ(Thrown([&] { AddNote(7, u"x"); }), "Can't retrive the needed object");
  EXPECT_EQ(Thrown([&] { AddNote(0, u"x"); }), "Can't retrive ZERO-id object");
  // Storage().Count() does not fall when a record is removed (DeleteCategoryRemovesItsNotes shows
  // this), so 0 means that no note was written even for a moment.
  EXPECT_EQ(CurrentDB->NotesStore().Storage().Count(), 0u);
  EXPECT_EQ(RecordList->Count(), 0u);
}

TEST_F(BookTest, AddNoteWhoseCategoryCannotBeStoredIsTakenBack) {
  Open();
  AddCategory(u"A");
  AddNote(1, u"kept");
  // The category record vanishes behind the book's back: its update fails.
  CurrentDB->CategoriesStore().RemoveById(1);
  // CategoryList still holds category 1, so the add passes the lookup and fails only at the
  // category's update. The caller gets the error of that update.
  EXPECT_EQ(Thrown([&] { AddNote(1, u"lost"); }), "XContainer object doesn't exist");
  // The lost note would have had id 2, the next after the kept one.
  EXPECT_FALSE(NoteStored(2));
  EXPECT_EQ(ListIds(RecordList), Ids{1});
  EXPECT_EQ(Category(1).noteIds, Ids{1});
}

// The new-note dialog hands its note over: that very note is listed, as a
// copy would be, and stored as the pointer form stores it. A failure lists
// nothing and frees the note.
TEST_F(BookTest, HandedOverNoteIsListedItselfAndStoredAsACopyWouldBe) {
  Open();
  AddCategory(u"A");
  int made = 0;
  // Builds equal notes apart from the name, which is numbered per call. Text (4000 bytes) and
  // picture (5000 bytes) are both longer than one 682-byte cluster, and the 7 in the last byte
  // shows up a picture that was cut short.
  auto make = [&made](uint32_t category) {
    std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
    n->categoryId = category;
    n->title = StringXP<char16_t>(u"handed");
    n->text = StringXP<char16_t>(std::u16string(2000, u'h'));
    n->files.resize(1);
    n->files[0].first = StringXP<char16_t>(u"0.jpg");
    n->files[0].second.Resize(5000);
    n->files[0].second.Data()[4999] = 7;
    n->name = StringXP<char>(("given " + std::to_string(++made)).c_str());
    return n;
  };
  std::unique_ptr<RecordedNote> note = make(1);
  // The address is taken before the move empties the unique_ptr. It serves only to show that the
  // listed note is the same object and not a copy.
  const RecordedNote* handed = note.get();
  EXPECT_EQ(CurrentDB->AddNote(std::move(note)), 1u);
  ASSERT_EQ(RecordList->Count(), 1u);
  EXPECT_EQ(&RecordList->At(0), handed);
  EXPECT_EQ(RecordList->At(0).id, 1u);
  EXPECT_NE(RecordList->At(0).created, 0u);
  // The name given by the caller does not stay on the listed note.
  EXPECT_TRUE(RecordList->At(0).name.IsEmpty());
  EXPECT_EQ(Category(1).noteIds, Ids{1});
  ExpectCategoriesInStep(*this);

  // The pointer form stores the same note the same way.
  std::unique_ptr<RecordedNote> copy = make(1);
  EXPECT_EQ(CurrentDB->AddNote(copy.get()), 2u);
  // Selecting the category reads both notes from the store again, so the loop below compares what
  // was written and not the object handed over.
  CurrentDB->SelectCategory(1);
  ASSERT_EQ(RecordList->Count(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const RecordedNote& n = RecordList->At(i);
    EXPECT_EQ(std::u16string(n.text.c_str(), n.text.Length()), std::u16string(2000, u'h'));
    ASSERT_EQ(n.files.size(), 1u);
    EXPECT_EQ(n.files[0].second.Count(), 5000u);
    EXPECT_EQ(n.files[0].second.Data()[4999], 7);
  }

  // Failures: an unlisted category (nothing stored), a category record that
  // cannot be updated (the note's store write taken back).
  EXPECT_EQ(Thrown([&] { CurrentDB->AddNote(make(7)); }), "Can't retrive the needed object");
  CurrentDB->CategoriesStore().RemoveById(1);
  EXPECT_EQ(Thrown([&] { CurrentDB->AddNote(make(1)); }), "XContainer object doesn't exist");
  // Two notes are stored by now, so the failed one would have been note 3.
  EXPECT_FALSE(NoteStored(3));
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2}));
}

TEST_F(BookTest, SelectCategorySkipsMissingNotesAndKeepsOrder) {
  Open();
  AddCategory(u"A");
  for (int i = 0; i < 4; ++i) AddNote(1, u"n");
  CurrentDB->DeleteNote(2, true);  // store only: id 2 stays in the category
  EXPECT_EQ(StoredNoteIds(1), (Ids{1, 2, 3, 4}));
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 3, 4}));
  // A note that is gone from the store is passed over silently; only one that is there but can't
  // be read counts as damaged.
  EXPECT_TRUE(CurrentDB->DamagedRecords().empty());
  // An unlisted id changes nothing.
  EXPECT_EQ(Thrown([&] { CurrentDB->SelectCategory(9); }), "Can't retrive the needed object");
  EXPECT_EQ(CurrentDB->CurrentCategory(), 1u);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 3, 4}));
}

TEST_F(BookTest, UpdateCategoryAndNote) {
  Open();
  AddCategory(u"A");
  AddNote(1, u"n");
  // The change is made on a copy, so the listed category can only show it if UpdateCategory puts
  // it there.
  NoteCategory c;
  c.CopyFrom(Category(1));
  c.caption = StringXP<char16_t>(u"Renamed");
  c.colour = 0x0000FF;
  CurrentDB->UpdateCategory(c);
  NoteCategory stored;
  CurrentDB->CategoriesStore().GetById(1, stored);
  EXPECT_EQ(std::u16string(stored.caption.c_str()), u"Renamed");
  EXPECT_EQ(std::u16string(Category(1).caption.c_str()), u"Renamed");
  EXPECT_EQ(Category(1).colour, 0x0000FFu);

  RecordedNote n;
  n.CopyFrom(RecordList->At(0));
  n.text = StringXP<char16_t>(u"<p>new</p>");
  CurrentDB->UpdateNote(n);
  RecordedNote back;
  CurrentDB->NotesStore().GetById(1, back);
  EXPECT_EQ(std::u16string(back.text.c_str()), u"<p>new</p>");
  EXPECT_EQ(std::u16string(RecordList->At(0).text.c_str()), u"<p>new</p>");
  // The time stamped on saving must be the same in the store and in the list.
  EXPECT_EQ(RecordList->At(0).modified, back.modified);

  // A note that is not on show is refused before anything is written.
  RecordList->Clear();
  n.text = StringXP<char16_t>(u"other");
  // The refusal has to come before the store write, or the store would hold a text that no list
  // shows; the read below proves the old text is still there.
  EXPECT_EQ(Thrown([&] { CurrentDB->UpdateNote(n); }), "Can't retrive the needed object");
  CurrentDB->NotesStore().GetById(1, back);
  EXPECT_EQ(std::u16string(back.text.c_str()), u"<p>new</p>");
}

TEST_F(BookTest, DeleteNoteLeavesStoreListAndCategory) {
  Open();
  AddCategory(u"A");
  AddNote(1, u"a");
  AddNote(1, u"b");
  AddNote(1, u"c");
  CurrentDB->SelectCategory(1);
  // With false the note leaves the store, the list on show and its category; with true, as used in
  // other tests, only the store.
  CurrentDB->DeleteNote(2, false);
  EXPECT_FALSE(NoteStored(2));
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 3}));
  EXPECT_EQ(Category(1).noteIds, (Ids{1, 3}));
  ExpectCategoriesInStep(*this);
  EXPECT_EQ(AddNote(1, u"d"), 4u);  // ids are never re-used
}

TEST_F(BookTest, DeleteNoteItsCategoryDoesNotListIsLogged) {
  Open();
  AddCategory(u"A");
  AddNote(1, u"a");
  NoteCategory c;
  c.CopyFrom(Category(1));
  c.noteIds.clear();
  CurrentDB->UpdateCategory(c);
  // The category no longer names note 1, so taking it out of there fails. By then the note has
  // left the store and the list, and that is not undone.
  EXPECT_EQ(Thrown([&] { CurrentDB->DeleteNote(1, false); }), "Can't retrive the needed object");
  EXPECT_FALSE(NoteStored(1));
  EXPECT_EQ(RecordList->Count(), 0u);
  // The whole entry is matched, the position included, so the expected text must change along with
  // the one DBScriv logs.
  EXPECT_NE(ErrorLog().find("primary/DBScriv/DBScriv line 521: Can't retrive the needed object"), std::string::npos);
}

TEST_F(BookTest, DeleteCategoryRemovesItsNotes) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  // The two categories are interleaved on purpose: category 1 owns 3 and 5, category 2 owns 1, 2
  // and 4. A delete that went by position instead of id would hit the wrong notes.
  AddNote(2, u"x");   // 1
  AddNote(2, u"y");   // 2
  AddNote(1, u"a3");  // 3
  AddNote(2, u"z");   // 4
  AddNote(1, u"a5");  // 5
  CurrentDB->SelectCategory(1);
  const uint32_t notesBefore = CurrentDB->NotesStore().Storage().Count();
  const uint32_t catsBefore = CurrentDB->CategoriesStore().Storage().Count();
  CurrentDB->DeleteCategory(1);
  EXPECT_EQ(CurrentDB->CurrentCategory(), 0u);
  EXPECT_EQ(ListIds(CategoryList), Ids{2});
  EXPECT_FALSE(NoteStored(3));
  EXPECT_FALSE(NoteStored(5));
  EXPECT_TRUE(NoteStored(1));
  EXPECT_EQ(RecordList->Count(), 0u);  // the deleted notes left the list on show too
  // Removed records still count, which keeps their ids taken: the next note gets 6 although two of
  // the five are gone.
  EXPECT_EQ(CurrentDB->NotesStore().Storage().Count(), notesBefore);
  EXPECT_EQ(CurrentDB->CategoriesStore().Storage().Count(), catsBefore);
  EXPECT_EQ(AddNote(2, u"w"), 6u);
  Open();
  EXPECT_EQ(ListIds(CategoryList), Ids{2});
}

// An id list naming a note that is gone, or one note twice, still removes
// every other note of the category.
TEST_F(BookTest, DeleteCategoryWithMissingAndRepeatedIdsOrphansNothing) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  for (int i = 0; i < 5; ++i) AddNote(1, u"a");  // 1..5
  AddNote(2, u"b");                              // 6
  CurrentDB->DeleteNote(2, true);                // gone from the store, still listed
  NoteCategory c;
  c.CopyFrom(Category(1));
  // Note 2 is already deleted, 3 stands twice and 99 was never stored. Each makes one removal find
  // nothing, and notes 4 and 5 come after them, so stopping at the first miss would leave those
  // two behind.
  c.noteIds = {1, 2, 3, 3, 99, 4, 5};
  CurrentDB->UpdateCategory(c);
  EXPECT_NO_THROW(CurrentDB->DeleteCategory(1));
  for (uint32_t id : {1u, 3u, 4u, 5u}) EXPECT_FALSE(NoteStored(id)) << id;
  EXPECT_TRUE(NoteStored(6));
  EXPECT_EQ(ListIds(CategoryList), Ids{2});
  // Nothing of category 1 is left anywhere in the book.
  CurrentDB->FindNotes(SearchNote());
  EXPECT_EQ(ListIds(RecordList), Ids{6});
}

TEST_F(BookTest, MoveNote) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  AddNote(1, u"a");
  AddNote(2, u"b");
  AddNote(1, u"c");
  CurrentDB->SelectCategory(1);
  CurrentDB->MoveNote(1, 1);  // into its own category: nothing changes
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 3}));
  EXPECT_EQ(Category(1).noteIds, (Ids{1, 3}));

  CurrentDB->MoveNote(1, 2);
  EXPECT_EQ(ListIds(RecordList), Ids{3});
  EXPECT_EQ(Category(1).noteIds, Ids{3});
  // The moved id goes to the end of the target's list; it is not sorted in, hence 2 before 1.
  EXPECT_EQ(Category(2).noteIds, (Ids{2, 1}));
  ExpectCategoriesInStep(*this);
  RecordedNote moved;
  CurrentDB->NotesStore().GetById(1, moved);
  EXPECT_EQ(moved.categoryId, 2u);

  // After the move the list on show holds only note 3, so note 2 can't be moved from here even
  // though it is stored.
  EXPECT_EQ(Thrown([&] { CurrentDB->MoveNote(2, 1); }), "Can't retrive the needed object");  // not on show
}

TEST_F(BookTest, MoveNoteItsCategoryDoesNotListChangesNothing) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  AddNote(1, u"a");
  NoteCategory c;
  c.CopyFrom(Category(1));
  c.noteIds.clear();
  // Now category 1 disowns the note both in the store and in CategoryList, while RecordList still
  // shows it, so the move gets as far as the source category.
  CurrentDB->UpdateCategory(c);
  EXPECT_EQ(Thrown([&] { CurrentDB->MoveNote(1, 2); }), "Can't retrive the needed object");
  EXPECT_NE(ErrorLog().find("primary/DBScriv/DBScriv line 475: "), std::string::npos);
  EXPECT_TRUE(Category(2).noteIds.empty());
  EXPECT_TRUE(StoredNoteIds(2).empty());
  RecordedNote n;
  CurrentDB->NotesStore().GetById(1, n);
  EXPECT_EQ(n.categoryId, 1u);
  EXPECT_EQ(ListIds(RecordList), Ids{1});
}

TEST_F(BookTest, MoveNoteWhoseSourceCannotBeStoredIsUndone) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  AddNote(1, u"a");
  // Only the stored record goes; category 1 stays in CategoryList and still names the note, so the
  // move fails at the store and not at the lookup.
  CurrentDB->CategoriesStore().RemoveById(1);  // its update will fail
  EXPECT_EQ(Thrown([&] { CurrentDB->MoveNote(1, 2); }), "XContainer object doesn't exist");
  // Target list, stored target and the note's own categoryId must all be as before, or the note
  // would be listed twice or point to a category that does not list it.
  EXPECT_TRUE(Category(2).noteIds.empty());
  EXPECT_TRUE(StoredNoteIds(2).empty());
  RecordedNote n;
  CurrentDB->NotesStore().GetById(1, n);
  EXPECT_EQ(n.categoryId, 1u);
  EXPECT_EQ(ListIds(RecordList), Ids{1});
}

TEST_F(BookTest, SortsChangeOnlyTheListOnShow) {
  Open();
  AddCategory(u"A");
  AddNote(1, u"b");
  AddNote(1, u"A");
  AddNote(1, u"a");
  CurrentDB->SelectCategory(1);
  // The times are set on the listed notes only and are never saved. Notes 1, 2, 3 get created 30,
  // 10, 20, so ascending order is 2, 3, 1; modified 1, 3, 2 gives 1, 3, 2.
  RecordList->At(0).created = 30;
  RecordList->At(1).created = 10;
  RecordList->At(2).created = 20;
  RecordList->At(0).modified = 1;
  RecordList->At(1).modified = 3;
  RecordList->At(2).modified = 2;
  CurrentDB->SortByName();
  EXPECT_EQ(Title(0), u"A");
  EXPECT_EQ(Title(1), u"a");
  EXPECT_EQ(Title(2), u"b");
  CurrentDB->SortByCreated();
  EXPECT_EQ(ListIds(RecordList), (Ids{2, 3, 1}));
  CurrentDB->SortByModified();
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 3, 2}));
  EXPECT_EQ(StoredNoteIds(1), (Ids{1, 2, 3}));
  // Selecting again reads the stored order, which undoes the sort on show.
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2, 3}));
}

TEST_F(BookTest, ZeroUnitsSurviveSaveAndReopen) {
  Open();
  AddCategory(u"A");
  // The length is given because the constructor would otherwise stop at the zero: 3 + 3 + 1 + 3 +
  // 4 = 14 units.
  const std::u16string text(u"<p>one\0two</p>", 14);
  AddNote(1, u"z", text);
  Open();
  CurrentDB->SelectCategory(1);
  RecordedNote n;
  n.CopyFrom(RecordList->At(0));
  EXPECT_EQ(std::u16string(n.text.c_str(), n.text.Length()), text);
  n.title = StringXP<char16_t>(u"renamed");
  // Only the title changes, but the text goes through another load and save, so a zero lost on
  // either way would shorten it below 14.
  CurrentDB->UpdateNote(n);
  Open();
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(RecordList->At(0).text.Length(), 14u);
  // The words behind the zero are found too.
  SearchNote c;
  c.textPhrase = StringXP<char16_t>(u"two");
  CurrentDB->FindNotes(c);
  EXPECT_EQ(ListIds(RecordList), Ids{1});
}

// Damaged records: each damage spoils one note; the book opens, the other
// notes list and search as before, and the damaged one is reported.
class DamagedBookTest : public BookTest {
 protected:
  // Three one-cluster notes 1..3 and a long note 4 in category 1.
  void MakeBook() {
    // Notes 1 to 3 fill one cluster each, so note n starts at (n - 1) * 682 in "fs" and note 4 at
    // 2046. Every text contains "alpha", so a search for it should find each note that can be
    // read.
    Open();
    AddCategory(u"A");
    AddNote(1, u"one", u"alpha");
    AddNote(1, u"two", u"alpha");
    AddNote(1, u"three", u"alpha");
    AddNote(1, u"four", std::u16string(2000, u'a') + u" alpha");
    Close();
  }
  // Overwrites four bytes in place, lowest byte first: 0x7FFFFFF0 is written as F0 FF FF 7F.
  // Opening for both reading and writing keeps the rest of the file. The book must be closed.
  void Patch(const std::string& file, long offset, uint32_t value) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    f.seekp(offset);
    char b[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                 static_cast<char>(value >> 24)};
    f.write(b, 4);
  }
  // Checks the whole promise for one damaged note: the others list and search, the damage is
  // reported once to the user and in the log, and adding still works. The ids are taken by value
  // because note 5 is appended to them at the end.
  void ExpectOthersReadable(uint32_t damagedId, Ids expected) {
    Open();
    ASSERT_EQ(CategoryList->Count(), 1u);
    CurrentDB->SelectCategory(1);
    EXPECT_EQ(ListIds(RecordList), expected);
    ASSERT_EQ(CurrentDB->DamagedRecords().size(), 1u);
    EXPECT_EQ(CurrentDB->DamagedRecords()[0].id, damagedId);
    EXPECT_NE(CurrentDB->DamagedRecordsText().find("Note " + std::to_string(damagedId) + " can't be read"),
              std::string::npos);
    EXPECT_NE(ErrorLog().find("Note " + std::to_string(damagedId) + " in "), std::string::npos);
    SearchNote c;
    c.textPhrase = StringXP<char16_t>(u"alpha");
    CurrentDB->FindNotes(c);
    EXPECT_EQ(ListIds(RecordList), expected);
    // The book keeps working: a new note is stored and listed.
    CurrentDB->SelectCategory(1);
    // The damaged note keeps its id, so the new one is 5 and not a reused number.
    EXPECT_EQ(AddNote(1, u"five"), 5u);
    CurrentDB->SelectCategory(1);
    expected.push_back(5);
    EXPECT_EQ(ListIds(RecordList), expected);
  }
};

TEST_F(DamagedBookTest, TextLengthPastTheRecord) {
  MakeBook();
  // Note 2 is the second cluster of "fs" (682 bytes each); its title length
  // stands 16 (cluster header) + 20 bytes in.
  Patch(book + "/notes/fs", 682 + 16 + 20, 0x7FFFFFF0);
  // The patch lands at 682 + 16 + 20 = 718. A title of that length can't fit in the record, so the
  // note has to be rejected as a whole.
  ExpectOthersReadable(2, Ids{1, 3, 4});
}

TEST_F(DamagedBookTest, BrokenClusterChain) {
  MakeBook();
  // Note 4 spans several clusters; its first cluster's next link is bent.
  Patch(book + "/notes/fs", 3 * 682 + 8, 5);
  // The next link is 8 bytes into the cluster header. Clusters start at multiples of 682, so 5
  // leads to none of them.
  ExpectOthersReadable(4, Ids{1, 2, 3});
}

TEST_F(DamagedBookTest, DamagedCategoryLeavesTheOthers) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  AddCategory(u"C");
  Close();
  Patch(book + "/cat/fs", 682 + 16 + 20, 0xFFFFFFFF);  // caption length of category 2
  Open();
  EXPECT_EQ(ListIds(CategoryList), (Ids{1, 3}));
  // Categories are read when the book opens, so the damage is known before anything is selected.
  ASSERT_EQ(CurrentDB->DamagedRecords().size(), 1u);
  EXPECT_TRUE(CurrentDB->DamagedRecords()[0].isCategory);
  EXPECT_NE(CurrentDB->DamagedRecordsText().find("Category 2 can't be read"), std::string::npos);
}

// A long list or search is read on several threads. What the book shows is
// what reading the notes one after another shows: the list's order, whole
// notes, missing notes passed over, and each damaged note reported once, in
// the order the list meets it, with one error-log entry.
class ManyNotesTest : public DamagedBookTest {
 protected:
  static const uint32_t kNotes = 400;
  // Takes a note id and hides the fixture's Title, which takes a list index. Every seventh title
  // ends in "kept", for the title search.
  static std::u16string Title(uint32_t i) {
    std::u16string t = u"note " + Utf16(i);
    if (i % 7 == 0) t += u" kept";
    return t;
  }
  // The page follows from the id alone, so a mix-up between notes is noticed. It has at least 1500
  // + 3 * i units, that is over 3000 bytes, so each note has the second cluster that Damage needs.
  // Every fifth page contains "alpha".
  static std::u16string Page(uint32_t i) {
    std::u16string p = i % 5 == 0 ? u"<p>alpha</p>" : u"<p>beta</p>";
    while (p.size() < 1500 + 3 * i) p += u"<p>words of note " + Utf16(i) + u"</p>";
    return p;
  }
  static std::u16string Utf16(uint32_t i) {
    const std::string n = std::to_string(i);
    return std::u16string(n.begin(), n.end());
  }
  // The cast keeps the low eight bits: note 3 starts with 93, 100, 107.
  static unsigned char PictureByte(uint32_t note, uint32_t k) { return static_cast<unsigned char>(note * 31 + k * 7); }
  void AddAll() {
    for (uint32_t i = 1; i <= kNotes; ++i) {
      std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
      n->categoryId = 1;
      n->title = StringXP<char16_t>(Title(i));
      n->text = StringXP<char16_t>(Page(i));
      if (i % 3 == 0) {
        RecordedNote::File f;
        f.first = StringXP<char16_t>(u"p.png");
        f.second.Resize(2000 + i);
        for (uint32_t k = 0; k < f.second.Count(); ++k) f.second.At(k) = PictureByte(i, k);
        n->files.push_back(f);
      }
      // Titles, pages and pictures are all worked out from the id, so the ids must run from 1 in
      // step with the loop; this needs a book without earlier notes.
      ASSERT_EQ(CurrentDB->AddNote(n.get()), i);
    }
  }
  // The second cluster of the note (inside its page) gets another class.
  void Damage(uint32_t id) {
    // The id index has one record per note, in id order, beginning with the offset of its first
    // cluster. With records of 16 bytes, note 37 is found at 36 * 16 = 576. The files are edited
    // directly, so the book must be closed.
    const bookimage::Bytes index = bookimage::ReadFile(book + "/notes/xidbata");
    ASSERT_GE(index.size(), id * XIDBase::RecordSize);
    const unsigned char* r = index.data() + (id - 1) * XIDBase::RecordSize;
    const std::string fs = book + "/notes/fs";
    bookimage::Bytes bytes = bookimage::ReadFile(fs);
    // The top byte is widened to unsigned before the shift, as 128 or more shifted by 24 would not
    // fit an int. The result is signed because a negative offset means there is no cluster.
    const int32_t first = static_cast<int32_t>(r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24);
    ASSERT_GE(first, 0);
    const int32_t second = XFileSystem::DecodeHeader(bytes.data() + first).next;
    ASSERT_GE(second, 0);
    // Flipping one bit always changes the byte, whatever it held, and leaves the file's length and
    // links alone.
    bytes[static_cast<size_t>(second) + 2] ^= 1;
    bookimage::WriteFile(fs, bytes);
  }
  void ExpectWhole(uint32_t index) {
    const RecordedNote& n = RecordList->At(index);
    EXPECT_EQ(std::u16string(n.title.c_str(), n.title.Length()), Title(n.id));
    EXPECT_EQ(std::u16string(n.text.c_str(), n.text.Length()), Page(n.id));
    ASSERT_EQ(n.files.size(), n.id % 3 == 0 ? 1u : 0u) << n.id;
    if (n.files.empty()) return;
    const auto& picture = n.files[0].second;
    ASSERT_EQ(picture.Count(), 2000 + n.id);
    // One flag for the whole picture gives a single failure instead of one for each wrong byte.
    bool same = true;
    for (uint32_t k = 0; k < picture.Count(); ++k) same = same && picture.At(k) == PictureByte(n.id, k);
    EXPECT_TRUE(same) << "picture of note " << n.id;
  }
  static Ids DamagedIds() {
    Ids ids;
    for (const auto& d : CurrentDB->DamagedRecords()) ids.push_back(d.id);
    return ids;
  }
  // The words after the number belong to the pattern, so entries of note 370 are not counted for
  // 37.
  size_t LogEntries(uint32_t id) {
    const std::string log = ErrorLog();
    const std::string entry = "Note " + std::to_string(id) + " in ";
    size_t count = 0;
    for (size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1)) ++count;
    return count;
  }
};

TEST_F(ManyNotesTest, ReadAsOneAfterAnother) {
  // hardware_concurrency may be 1, or 0 when it is not known; several threads can't be demanded
  // then, but the rest of the test still holds.
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GE(NotesReadAhead::ThreadsFor(kNotes), 2u);
  }
  Open();
  AddCategory(u"A");
  AddAll();
  // The category lists its notes backwards; two are gone from the store.
  NoteCategory c;
  c.CopyFrom(Category(1));
  // Listing backwards makes list order differ from id order, so notes shown by id, or in the order
  // the threads finish, would fail the comparison.
  std::reverse(c.noteIds.begin(), c.noteIds.end());
  CurrentDB->UpdateCategory(c);
  CurrentDB->DeleteNote(100, true);
  CurrentDB->DeleteNote(300, true);
  Close();
  const Ids damagedNotes{37, 211, 389};
  for (uint32_t id : damagedNotes) Damage(id);

  auto readable = [&](uint32_t id) {
    return id != 100 && id != 300 && std::find(damagedNotes.begin(), damagedNotes.end(), id) == damagedNotes.end();
  };
  Open();
  CurrentDB->SelectCategory(1);
  Ids listed;
  // The id is unsigned, so the loop has to end on reaching 0, before it could wrap round.
  for (uint32_t id = kNotes; id >= 1; --id)
    if (readable(id)) listed.push_back(id);
  ASSERT_EQ(ListIds(RecordList), listed);
  for (uint32_t i = 0; i < RecordList->Count(); ++i) ExpectWhole(i);
  // Damage is reported in the order the category lists the notes, here from high to low; the
  // searches below go by id and report 37 first.
  EXPECT_EQ(DamagedIds(), (Ids{389, 211, 37}));
  // Counted before the searches, which read the damaged notes again.
  for (uint32_t id : damagedNotes) EXPECT_EQ(LogEntries(id), 1u) << id;

  struct Case {
    const char16_t* title;
    const char16_t* text;
    uint32_t every;
  };
  // Each phrase goes with the step of the ids that contain it: "kept" in every 7th title, "alpha"
  // in every 5th page, "note" in every title.
  for (const Case& k : {Case{u"kept", u"", 7}, Case{u"", u"alpha", 5}, Case{u"note", u"", 1}}) {
    SearchNote s;
    s.titlePhrase = StringXP<char16_t>(k.title);
    s.textPhrase = StringXP<char16_t>(k.text);
    CurrentDB->FindNotes(s);
    Ids found;
    for (uint32_t id = 1; id <= kNotes; ++id)
      if (id % k.every == 0 && readable(id)) found.push_back(id);
    ASSERT_EQ(ListIds(RecordList), found);
    for (uint32_t i = 0; i < RecordList->Count(); ++i) ExpectWhole(i);
    // None of 37, 211 and 389 is a multiple of 7 or 5, yet all are reported each time: a search
    // reports a note it can't read even if its phrase would not have matched.
    EXPECT_EQ(DamagedIds(), damagedNotes);
  }
}

TEST_F(BookTest, DestroyingAnOlderBookKeepsTheNewerLists) {
  Open();
  DBScriv* older = CurrentDB;
  // Assigned without Close, so both books are alive at once and the shared list pointers now
  // belong to the newer one.
  CurrentDB = new DBScriv(StringXP<char>(book.c_str()));
  CATEGORY_TRANSACTION* lists = CategoryList;
  // The older book must not clear CategoryList and RecordList, since they are no longer its own.
  // TearDown then deletes the newer book through CurrentDB.
  delete older;
  EXPECT_EQ(CategoryList, lists);
  EXPECT_NE(RecordList, nullptr);
}

}  // namespace
