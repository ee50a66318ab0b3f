// The open book: categories and notes added, changed, moved, deleted and
// sorted through DBScriv, with store and lists compared after every call,
// failures included; damaged records; notes holding U+0000.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "tests/primary/DBScriv/BookFixture.h"

namespace {

typedef std::vector<uint32_t> Ids;

// The stored note ids of every listed category equal the listed ones.
void ExpectCategoriesInStep(BookTest& t) {
  for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
    NoteCategory& c = CategoryList->At(i);
    EXPECT_EQ(t.StoredNoteIds(c.id), c.noteIds) << "category " << c.id;
  }
}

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
  EXPECT_EQ(RecordList->Count(), 0u);
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), Ids{1});
  EXPECT_EQ(CurrentDB->CurrentCategory(), 1u);
}

TEST_F(BookTest, MissingBookFolderFailsWithoutLists) {
  book = root + "/none";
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
  EXPECT_EQ(Thrown([&] { AddNote(7, u"x"); }), "Can't retrive the needed object");
  EXPECT_EQ(Thrown([&] { AddNote(0, u"x"); }), "Can't retrive ZERO-id object");
  EXPECT_EQ(CurrentDB->NotesStore().Storage().Count(), 0u);
  EXPECT_EQ(RecordList->Count(), 0u);
}

TEST_F(BookTest, AddNoteWhoseCategoryCannotBeStoredIsTakenBack) {
  Open();
  AddCategory(u"A");
  AddNote(1, u"kept");
  // The category record vanishes behind the book's back: its update fails.
  CurrentDB->CategoriesStore().RemoveById(1);
  EXPECT_EQ(Thrown([&] { AddNote(1, u"lost"); }), "XContainer object doesn't exist");
  EXPECT_FALSE(NoteStored(2));
  EXPECT_EQ(ListIds(RecordList), Ids{1});
  EXPECT_EQ(Category(1).noteIds, Ids{1});
}

TEST_F(BookTest, SelectCategorySkipsMissingNotesAndKeepsOrder) {
  Open();
  AddCategory(u"A");
  for (int i = 0; i < 4; ++i) AddNote(1, u"n");
  CurrentDB->DeleteNote(2, true);  // store only: id 2 stays in the category
  EXPECT_EQ(StoredNoteIds(1), (Ids{1, 2, 3, 4}));
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 3, 4}));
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
  EXPECT_EQ(RecordList->At(0).modified, back.modified);

  // A note that is not on show is refused before anything is written.
  RecordList->Clear();
  n.text = StringXP<char16_t>(u"other");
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
  EXPECT_EQ(Thrown([&] { CurrentDB->DeleteNote(1, false); }), "Can't retrive the needed object");
  EXPECT_FALSE(NoteStored(1));
  EXPECT_EQ(RecordList->Count(), 0u);
  EXPECT_NE(ErrorLog().find("primary/DBScriv/DBScriv line 521: Can't retrive the needed object"), std::string::npos);
}

TEST_F(BookTest, DeleteCategoryRemovesItsNotes) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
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
  EXPECT_EQ(Category(2).noteIds, (Ids{2, 1}));
  ExpectCategoriesInStep(*this);
  RecordedNote moved;
  CurrentDB->NotesStore().GetById(1, moved);
  EXPECT_EQ(moved.categoryId, 2u);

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
  CurrentDB->CategoriesStore().RemoveById(1);  // its update will fail
  EXPECT_EQ(Thrown([&] { CurrentDB->MoveNote(1, 2); }), "XContainer object doesn't exist");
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
  CurrentDB->SelectCategory(1);
  EXPECT_EQ(ListIds(RecordList), (Ids{1, 2, 3}));
}

TEST_F(BookTest, ZeroUnitsSurviveSaveAndReopen) {
  Open();
  AddCategory(u"A");
  const std::u16string text(u"<p>one\0two</p>", 14);
  AddNote(1, u"z", text);
  Open();
  CurrentDB->SelectCategory(1);
  RecordedNote n;
  n.CopyFrom(RecordList->At(0));
  EXPECT_EQ(std::u16string(n.text.c_str(), n.text.Length()), text);
  n.title = StringXP<char16_t>(u"renamed");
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
    Open();
    AddCategory(u"A");
    AddNote(1, u"one", u"alpha");
    AddNote(1, u"two", u"alpha");
    AddNote(1, u"three", u"alpha");
    AddNote(1, u"four", std::u16string(2000, u'a') + u" alpha");
    Close();
  }
  void Patch(const std::string& file, long offset, uint32_t value) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    f.seekp(offset);
    char b[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                 static_cast<char>(value >> 24)};
    f.write(b, 4);
  }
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
  ExpectOthersReadable(2, Ids{1, 3, 4});
}

TEST_F(DamagedBookTest, BrokenClusterChain) {
  MakeBook();
  // Note 4 spans several clusters; its first cluster's next link is bent.
  Patch(book + "/notes/fs", 3 * 682 + 8, 5);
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
  ASSERT_EQ(CurrentDB->DamagedRecords().size(), 1u);
  EXPECT_TRUE(CurrentDB->DamagedRecords()[0].isCategory);
  EXPECT_NE(CurrentDB->DamagedRecordsText().find("Category 2 can't be read"), std::string::npos);
}

TEST_F(BookTest, DestroyingAnOlderBookKeepsTheNewerLists) {
  Open();
  DBScriv* older = CurrentDB;
  CurrentDB = new DBScriv(StringXP<char>(book.c_str()));
  CATEGORY_TRANSACTION* lists = CategoryList;
  delete older;
  EXPECT_EQ(CategoryList, lists);
  EXPECT_NE(RecordList, nullptr);
}

}  // namespace
