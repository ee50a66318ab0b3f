// Category and note payloads byte for byte against hand-built fixtures,
// reading back, damaged lengths, the note orders and the title escaping.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "primary/DBScriv/NoteCategory.h"
#include "primary/DBScriv/PersistedText.h"
#include "primary/DBScriv/RecordedNote.h"
#include "tests/primary/DBScriv/BookFixture.h"

namespace {

// Most tests here add an object to a store, pull the raw record back out through that store's own
// file wrapper, and compare or patch its bytes, so writing and reading are checked apart from each
// other. Integers are expected low byte first, texts as a count of 16-bit units followed by the
// units, and lists as a count followed by the entries. The later tests need no store and work on
// objects in memory: the orders used for sorting, and copies that must share nothing with their
// source.
typedef std::vector<unsigned char> Bytes;

// Works on two bare stores under the book's folder instead of an open book, so a test decides
// exactly which records exist and ids start at 1 in each store.
class RecordsTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    cat.reset(new XContainer(book + "/cat", 666));
    cat->factory = NewCategoryObject;
    notes.reset(new XContainer(book + "/notes", 666));
    notes->factory = NewNoteObject;
  }
  void TearDown() override {
    // The stores go first, so neither is still alive when the base fixture's teardown runs.
    cat.reset();
    notes.reset();
    BookTest::TearDown();
  }
  // The whole inner file of a record.
  static Bytes Record(XContainer& store, uint32_t id) {
    XFSWrapper& s = store.Storage();
    // EXPECT and not ASSERT, because ASSERT returns without a value and so only compiles in
    // functions returning void.
    EXPECT_TRUE(s.OpenById(id));
    Bytes b(s.Length());
    if (!b.empty()) s.Read(b.data(), static_cast<uint32_t>(b.size()));
    s.Close();
    return b;
  }
  static Bytes Payload(XContainer& store, uint32_t id) {
    Bytes b = Record(store, id);
    // Drops the 16-byte record header, so the fixtures list only what the object itself wrote. The
    // record must be at least 16 bytes long.
    return Bytes(b.begin() + 16, b.end());
  }
  // Replaces the whole inner file of a record (same length or longer).
  static void Overwrite(XContainer& store, uint32_t id, const Bytes& b) {
    XFSWrapper& s = store.Storage();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(s.OpenById(id));
    s.Write(b.data(), static_cast<uint32_t>(b.size()));
    s.Close();
  }
  std::unique_ptr<XContainer> cat, notes;
};

// The factories hand back a base pointer to a new object that the caller owns; the tests put it in
// a unique_ptr at once.
RecordedNote* NewNote() { return static_cast<RecordedNote*>(NewNoteObject()); }
NoteCategory* NewCategory() { return static_cast<NoteCategory*>(NewCategoryObject()); }

TEST_F(RecordsTest, CategoryPayloadIsByteExact) {
  std::unique_ptr<NoteCategory> a(NewCategory());
  a->caption = StringXP<char16_t>(u"A");
  EXPECT_EQ(cat->Add(*a), 1u);
  // 18 bytes: colour 4, caption length 4 and one unit of 2, description length 4, note id count 4.
  // Empty texts and lists still take their four count bytes.
  EXPECT_EQ(Payload(*cat, 1), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  Bytes rec = Record(*cat, 1);
  EXPECT_EQ(Bytes(rec.begin(), rec.begin() + 8), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));

  // Colour picked as the see-through key, a Cyrillic caption, a two-line
  // description and two notes.
  std::unique_ptr<NoteCategory> b(NewCategory());
  b->colour = CategoryColourToStore(0x008000);
  b->caption = StringXP<char16_t>(u"Дом");
  b->description = StringXP<char16_t>(u"a\r\nb");
  // The second id has four different bytes, so a wrong byte order would show: it must be stored as
  // 4, 3, 2, 1.
  b->noteIds = {7, 0x01020304};
  EXPECT_EQ(cat->Add(*b), 2u);
  EXPECT_EQ(Payload(*cat, 2), (Bytes{0x0A, 0x80, 0x00, 0x00,                          // colour 0x00800A
                                     3, 0, 0, 0, 0x14, 0x04, 0x3E, 0x04, 0x3C, 0x04,  // "Дом"
                                     4, 0, 0, 0, 'a', 0, 0x0D, 0, 0x0A, 0, 'b', 0,    // description
                                     2, 0, 0, 0, 7, 0, 0, 0, 4, 3, 2, 1}));           // note ids
  NoteCategory back;
  cat->GetById(2, back);
  EXPECT_EQ(back.colour, 0x00800Au);
  EXPECT_EQ(std::u16string(back.caption.c_str()), u"Дом");
  EXPECT_EQ(std::u16string(back.description.c_str()), u"a\r\nb");
  EXPECT_EQ(back.noteIds, (std::vector<uint32_t>{7, 0x01020304}));
}

TEST_F(RecordsTest, ColourRuleChangesOnlyTheKeyColour) {
  EXPECT_EQ(CategoryColourToStore(0x008000), 0x00800Au);
  // The replacement colour maps to itself, so passing a stored colour through the rule again does
  // not shift it further.
  EXPECT_EQ(CategoryColourToStore(0x00800A), 0x00800Au);
  EXPECT_EQ(CategoryColourToStore(0x00FF00), 0x00FF00u);
  EXPECT_EQ(CategoryColourToStore(0), 0u);
  // Shares its low 16 bits with the key colour 0x008000, so the rule has to compare the whole
  // value.
  EXPECT_EQ(CategoryColourToStore(0x018000), 0x018000u);
}

TEST_F(RecordsTest, NotePayloadsAreByteExact) {
  std::unique_ptr<RecordedNote> t(NewNote());
  t->categoryId = 1;
  t->title = StringXP<char16_t>(u"T");
  EXPECT_EQ(notes->Add(*t), 1u);
  // 26 bytes: category 4, title length 4 and one unit of 2, text length 4, then three list counts
  // of 4 bytes, all zero.
  EXPECT_EQ(Payload(*notes, 1),
            (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 0x54, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  std::unique_ptr<RecordedNote> f(NewNote());
  f->categoryId = 2;
  RecordedNote::File gif;
  gif.first = StringXP<char16_t>(u"a.gif");
  gif.second.Resize(3);
  std::memcpy(gif.second.Data(), "\x47\x49\x46", 3);
  f->files.push_back(gif);
  EXPECT_EQ(notes->Add(*f), 2u);
  // The two lengths inside a file entry count different things: the name's 5 is in 16-bit units,
  // so 10 bytes follow, while the block's 3 is in bytes.
  EXPECT_EQ(Payload(*notes, 2), (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // category, empty title and text
                                       0, 0, 0, 0,                          // empty text-and-number list
                                       1, 0, 0, 0, 5, 0, 0, 0, 'a', 0, '.', 0, 'g', 0, 'i', 0, 'f', 0,  //
                                       3, 0, 0, 0, 0x47, 0x49, 0x46,        // the file
                                       0, 0, 0, 0}));                       // no attachments
}

TEST_F(RecordsTest, NoteWithEveryListIsByteExactAndReadsBack) {
  std::unique_ptr<RecordedNote> n(NewNote());
  n->categoryId = 3;
  // The title is stored in its escaped form: 4 units become 1 + 4 + 1 + 4 = 10, the length
  // expected in the payload below.
  n->title = StringXP<char16_t>(EscapeNoteTitle(u"a<b>"));
  n->text = StringXP<char16_t>(u"я");
  n->textNumbers.push_back(RecordedNote::TextNumber(StringXP<char16_t>(u"k"), 0x0102));
  RecordedNote::File f;
  f.first = StringXP<char16_t>(u"p");
  f.second.Resize(1);
  f.second.At(0) = 0xFF;
  n->files.push_back(f);
  // An attachment is two texts and a byte block. The second text is left empty here, so four zero
  // bytes stand between the name "x" and the block length 2.
  RecordedNote::ATTACHEMENT a;
  a.first = StringXP<char16_t>(u"x");
  a.content.Resize(2);
  a.content.At(0) = 1;
  a.content.At(1) = 2;
  n->attachments.push_back(a);
  ASSERT_EQ(notes->Add(*n), 1u);
  EXPECT_EQ(Payload(*notes, 1),
            (Bytes{3, 0, 0, 0,                                                                 // category
                   10, 0, 0, 0, 'a', 0, '&', 0, 'l', 0, 't', 0, ';', 0, 'b', 0, '&', 0, 'g', 0,  //
                   't', 0, ';', 0,                                                             // "a&lt;b&gt;"
                   1, 0, 0, 0, 0x4F, 0x04,                                                     // "я"
                   1, 0, 0, 0, 1, 0, 0, 0, 'k', 0, 0x02, 0x01, 0, 0,                           // list before files
                   1, 0, 0, 0, 1, 0, 0, 0, 'p', 0, 1, 0, 0, 0, 0xFF,                           // files
                   1, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 2}));            // attachments

  // Reading into an object that holds longer lists leaves exactly the stored entries.
  RecordedNote back;
  back.files.resize(4);
  back.textNumbers.resize(3);
  back.attachments.resize(5);
  notes->GetById(1, back);
  EXPECT_EQ(back.id, 1u);
  EXPECT_EQ(back.categoryId, 3u);
  EXPECT_EQ(std::u16string(back.title.c_str()), u"a&lt;b&gt;");
  EXPECT_EQ(UnescapeNoteTitle(back.title.c_str()), u"a<b>");
  ASSERT_EQ(back.files.size(), 1u);
  EXPECT_EQ(back.files[0].second.Count(), 1u);
  ASSERT_EQ(back.textNumbers.size(), 1u);
  EXPECT_EQ(back.textNumbers[0].second, 0x0102u);
  ASSERT_EQ(back.attachments.size(), 1u);
  EXPECT_EQ(back.attachments[0].second.Length(), 0u);
  EXPECT_EQ(back.attachments[0].content.Count(), 2u);

  // A shorter rewrite leaves old bytes behind; reading takes only its fields.
  back.files.clear();
  back.attachments.clear();
  back.textNumbers.clear();
  // Update rewrites record 1, because GetById has put that id into the object. All three list
  // counts are now 0, and those zeros keep the reader away from the old entries' bytes behind
  // them.
  notes->Update(back);
  RecordedNote again;
  notes->GetById(1, again);
  EXPECT_TRUE(again.files.empty());
  EXPECT_TRUE(again.attachments.empty());
}

TEST_F(RecordsTest, TitleEscapingTouchesOnlyAngleBrackets) {
  // The ampersand is left as it is, and for the same reason unescaping below keeps "&amp;"
  // unchanged.
  EXPECT_EQ(EscapeNoteTitle(u"<a & b>"), u"&lt;a & b&gt;");
  EXPECT_EQ(EscapeNoteTitle(u"plain"), u"plain");
  EXPECT_EQ(UnescapeNoteTitle(u"&lt;&lt;x&gt; &amp;"), u"<<x> &amp;");
}

TEST_F(RecordsTest, TextWithZeroUnitsIsKeptWhole) {
  std::unique_ptr<RecordedNote> n(NewNote());
  // The length 12 (6 + 1 + 5) is given because a string built from the bare literal would end at
  // the zero unit. The checks below pass Length() along with c_str() for the same reason.
  const std::u16string text(u"before\0after", 12);
  n->text = StringXP<char16_t>(text);
  n->title = StringXP<char16_t>(std::u16string(u"t\0u", 3));
  ASSERT_EQ(notes->Add(*n), 1u);
  RecordedNote back;
  notes->GetById(1, back);
  EXPECT_EQ(std::u16string(back.text.c_str(), back.text.Length()), text);
  EXPECT_EQ(back.title.Length(), 3u);
  // Saved again, the note keeps every unit.
  notes->Update(back);
  RecordedNote again;
  notes->GetById(1, again);
  EXPECT_EQ(std::u16string(again.text.c_str(), again.text.Length()), text);
}

// Damaged lengths: each case changes one field of a stored note; reading it
// fails with a clear text and allocates nothing large.
TEST_F(RecordsTest, DamagedLengthsFailClearly) {
  struct Case {
    const char* what;
    std::size_t offset;  // in the record
    // Several values are chosen so that 32-bit arithmetic would wrap. A list entry takes at least
    // 8 bytes, so 0x20000000 files need 2^32 bytes, which wraps to 0 and would look as if it fits;
    // 0xFFFFFFF0 added to the block's offset 50 wraps to 34. The attachment count of 1000 wraps
    // nothing and is simply more than the record holds.
    uint32_t value;
  };
  // Record of the note below: header 16; category 16..19; title length 20;
  // title 24..25; text length 26; text 30..31; list count 32; file count 36;
  // file name length 40; name 44..45; block length 46; block 50; attachments 51.
  const Case cases[] = {
      {"title length", 20, 0x7FFFFFFF},  {"text length", 26, 0xFFFFFFFF},
      {"list count", 32, 0x40000000},    {"file count", 36, 0x20000000},
      {"block length", 46, 0xFFFFFFF0},  {"attachment count", 51, 1000},
  };
  std::unique_ptr<RecordedNote> sound(NewNote());
  const uint32_t soundId = notes->Add(*sound);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a newly added note, so exactly one field is wrong in the record being
    // read.
    std::unique_ptr<RecordedNote> n(NewNote());
    n->title = StringXP<char16_t>(u"t");
    n->text = StringXP<char16_t>(u"x");
    RecordedNote::File f;
    f.first = StringXP<char16_t>(u"p");
    f.second.Resize(1);
    n->files.push_back(f);
    const uint32_t id = notes->Add(*n);
    Bytes rec = Record(*notes, id);
    // Guards the offsets worked out by hand: the last field starts at 51 and takes 4 bytes. If the
    // layout changes, the test stops here instead of patching the wrong field.
    ASSERT_EQ(rec.size(), 55u);
    // Patches the field low byte first: 0x7FFFFFFF at offset 20 becomes FF FF FF 7F in bytes 20 to
    // 23. The record keeps its length, so only the inner count lies.
    for (int k = 0; k < 4; ++k) rec[c.offset + k] = static_cast<unsigned char>(c.value >> (8 * k));
    Overwrite(*notes, id, rec);
    RecordedNote back;
    try {
      // The failure must arrive as a const char*. An exception of another type, such as a failed
      // huge allocation, passes the handler below and fails the test.
      notes->GetById(id, back);
      ADD_FAILURE() << "no failure";
    } catch (const char* text) {
      EXPECT_STREQ(text, DamagedRecordText);
    }
    // The store is usable afterwards.
    RecordedNote fine;
    EXPECT_NO_THROW(notes->GetById(soundId, fine));
  }
}

TEST(NoteOrders, LessTitleComparesCodeUnits) {
  RecordedNote a, b;
  auto less = [&](const char16_t* x, const char16_t* y) {
    a.title = StringXP<char16_t>(x);
    b.title = StringXP<char16_t>(y);
    return LessTitle(a, b);
  };
  // Plain unit values decide, not the alphabet: "B" is 0x42 and "a" is 0x61, so capitals come
  // before small letters.
  EXPECT_TRUE(less(u"B", u"a"));
  EXPECT_TRUE(less(u"Ab", u"b"));
  // Equal titles must give false both ways round, as sorting needs a strict order.
  EXPECT_FALSE(less(u"b", u"b"));
  EXPECT_TRUE(less(u"", u"a"));
  EXPECT_TRUE(less(u"z", u"я"));
  EXPECT_TRUE(less(u"\xFFFE", u"\xFFFF"));  // unsigned units
  a.created = 5;
  // Read as a signed number this would be -16 and come before 5, so the check holds only for an
  // unsigned comparison.
  b.created = 0xFFFFFFF0u;
  EXPECT_TRUE(LessCreated(a, b));
  a.modified = 2;
  b.modified = 2;
  EXPECT_FALSE(LessModified(a, b));
}

TEST(NoteRecords, CopyFromCopiesEverythingButTheName) {
  RecordedNote a;
  a.id = 4;
  a.name = StringXP<char>("n");
  a.created = 1;
  a.modified = 2;
  a.categoryId = 3;
  a.title = StringXP<char16_t>(u"t");
  a.text = StringXP<char16_t>(u"x");
  a.files.resize(2);
  a.textNumbers.resize(1);
  a.attachments.resize(3);
  RecordedNote b;
  b.CopyFrom(a);
  EXPECT_EQ(b.id, 4u);
  EXPECT_TRUE(b.name.IsEmpty());
  EXPECT_EQ(b.created, 1u);
  EXPECT_EQ(b.modified, 2u);
  EXPECT_EQ(b.categoryId, 3u);
  EXPECT_EQ(b.files.size(), 2u);
  EXPECT_EQ(b.textNumbers.size(), 1u);
  EXPECT_EQ(b.attachments.size(), 3u);

  // Contents come over byte for byte, also into lists that held more,
  // longer or non-empty entries before.
  a.files[0].first = StringXP<char16_t>(u"a.gif");
  a.files[0].second.Resize(100000);
  // The pattern repeats only every 256 bytes, since 7 is odd, so bytes shifted by a smaller
  // distance would not compare equal.
  for (uint32_t i = 0; i < 100000; ++i) a.files[0].second.At(i) = static_cast<unsigned char>(i * 7 + 1);
  a.attachments[1].first = StringXP<char16_t>(u"f");
  a.attachments[1].second = StringXP<char16_t>(u"s");
  a.attachments[1].content.Resize(3);
  a.attachments[1].content.At(2) = 9;
  // This target starts with more entries than the source, and with 50 and 10 bytes in places where
  // the source has none; leftovers would show in the zero counts checked below. The other target,
  // b, already holds lists of the same sizes from the first copy.
  RecordedNote e;
  e.files.resize(4);
  e.files[1].second.Resize(50);
  e.attachments.resize(5);
  e.attachments[0].content.Resize(10);
  e.CopyFrom(a);
  b.CopyFrom(a);
  for (const RecordedNote* copy : {&b, &e}) {
    ASSERT_EQ(copy->files.size(), 2u);
    EXPECT_EQ(std::u16string(copy->files[0].first.c_str()), u"a.gif");
    ASSERT_EQ(copy->files[0].second.Count(), 100000u);
    EXPECT_EQ(std::memcmp(copy->files[0].second.Data(), a.files[0].second.Data(), 100000), 0);
    // The copy must own its bytes: with a shared buffer, editing the copy would change the source
    // too.
    EXPECT_NE(copy->files[0].second.Data(), a.files[0].second.Data());
    EXPECT_EQ(copy->files[1].second.Count(), 0u);
    ASSERT_EQ(copy->attachments.size(), 3u);
    EXPECT_EQ(copy->attachments[0].content.Count(), 0u);
    EXPECT_EQ(std::u16string(copy->attachments[1].first.c_str()), u"f");
    EXPECT_EQ(std::u16string(copy->attachments[1].second.c_str()), u"s");
    ASSERT_EQ(copy->attachments[1].content.Count(), 3u);
    EXPECT_EQ(copy->attachments[1].content.At(2), 9);
  }
  b.CopyFrom(b);  // copying onto itself changes nothing
  // A copy that emptied its target before reading the source would lose the picture here, as both
  // are the same object.
  ASSERT_EQ(b.files[0].second.Count(), 100000u);
  EXPECT_EQ(std::memcmp(b.files[0].second.Data(), a.files[0].second.Data(), 100000), 0);

  NoteCategory c;
  c.id = 9;
  c.colour = 0x123456;
  c.noteIds = {1, 2};
  c.caption = StringXP<char16_t>(u"c");
  // The transaction is a temporary that is gone after this statement, so the clone has to stand on
  // its own; the unique_ptr owns it.
  std::unique_ptr<XContainer::XObject> clone(CATEGORY_TRANSACTION(nullptr).Clone(c));
  const NoteCategory& d = static_cast<const NoteCategory&>(*clone);
  EXPECT_EQ(d.id, 9u);
  EXPECT_EQ(d.colour, 0x123456u);
  EXPECT_EQ(d.noteIds, (std::vector<uint32_t>{1, 2}));
}

}  // namespace
