// The note search: words of the phrases, letter case in several scripts,
// the four time bounds, the text-and-number list, searching the whole book
// and searching among the results.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <random>
#include <string>

#include "primary/DBScriv/TextFold.h"
#include "secondary/XFunc/GapParser.h"
#include "secondary/XFunc/XFunc.h"
#include "secondary/XFileSystem/XFileSystem.h"
#include "secondary/XFileSystem/XIDBase.h"
#include "tests/primary/DBScriv/BookFixture.h"
#include "tests/primary/DBScriv/BookImage.h"

namespace {

typedef std::vector<uint32_t> Ids;

bool Matches(const std::u16string& title, const std::u16string& text, const std::u16string& titlePhrase,
             const std::u16string& textPhrase, bool ignoreCase) {
  RecordedNote n;
  n.title = StringXP<char16_t>(title);
  n.text = StringXP<char16_t>(text);
  SearchNote c;
  c.titlePhrase = StringXP<char16_t>(titlePhrase);
  c.textPhrase = StringXP<char16_t>(textPhrase);
  c.ignoreCase = ignoreCase ? 1 : 0;
  return NoteMatches(n, c);
}

TEST(NoteMatchesTest, WordsOfThePhrases) {
  struct Case {
    const char16_t* title;
    const char16_t* text;
    const char16_t* titlePhrase;
    const char16_t* textPhrase;
    bool ignoreCase;
    bool kept;
  };
  const Case cases[] = {
      {u"The red fox", u"", u"red fox", u"", false, true},
      {u"red hen", u"", u"red fox", u"", false, false},
      {u"", u"", u"red fox", u"", false, true},  // an empty title drops nothing
      {u"fox red", u"", u"  red   fox ", u"", false, true},
      {u"redfoxes", u"", u"fox red", u"", false, true},  // inside longer words
      {u"red", u"", u"RED", u"", false, false},
      {u"red", u"", u"RED", u"", true, true},
      {u"x", u"<table><tr>", u"", u"table", false, true},  // markup is searched too
      {u"x", u"<p>a</p>", u"", u"table", false, false},
      {u"x", u"", u"", u"table", false, true},  // an empty page drops nothing
      {u"x", u"y", u"   ", u"", false, true},
      {u"привет мир", u"", u"привет", u"", false, true},
      {u"привет мир", u"", u"ПРИВЕТ", u"", false, false},
      {u"привет мир", u"", u"ПРИВЕТ", u"", true, true},
      {u"ПРИВЕТ", u"", u"привет", u"", true, true},
      {u"Ёлка и ёж", u"", u"ЁЖ ёлка", u"", true, true},
      {u"été à Paris", u"", u"ÉTÉ", u"", true, true},
      {u"Straße Œuvre", u"", u"œuvre", u"", true, true},
      {u"Ελληνικά", u"", u"ΕΛΛΗΝΙΚΆ", u"", true, true},
      {u"łódź", u"", u"ŁÓDŹ", u"", true, true},
      {u"Հայաստան", u"", u"ՀԱՅԱՍՏԱՆ", u"", true, true},
      {u"Ǎǎ Ӂӂ Ƴƴ", u"", u"ǍǍ ӁӁ ƳƳ", u"", true, true},
      {u"日本語のノート", u"", u"ノート", u"", true, true},
      {u"日本語", u"", u"ノート", u"", true, false},
      {u"a", u"Съешь же ещё этих мягких булок", u"", u"ЕЩЁ МЯГКИХ", true, true},
      {u"a", u"Съешь же ещё этих мягких булок", u"", u"ещё хлеба", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(Matches(c.title, c.text, c.titlePhrase, c.textPhrase, c.ignoreCase), c.kept);
  }
}

TEST(NoteMatchesTest, UpperCasingNeverSplitsCharacters) {
  EXPECT_EQ(UpperCaseNarrow("abc xyz"), "ABC XYZ");
  EXPECT_EQ(UpperCaseNarrow("привет ёж"), "ПРИВЕТ ЁЖ");
  EXPECT_EQ(UpperCaseNarrow("ÿ ß 1"), "Ÿ ß 1");
  // Bytes that are not UTF-8 stay as they are.
  EXPECT_EQ(UpperCaseNarrow(std::string("a\xFF\xC3", 3)), std::string("A\xFF\xC3", 3));
  // A capital letter of one script never matches a byte run in another.
  EXPECT_FALSE(Matches(u"Ѐ", u"", u"Р", u"", true));
}

// The word test on narrow text, as the search has always defined it: both
// texts in UTF-8 with U+0000 as a blank, upper-cased with ignore case, the
// phrase cut at blanks, each word a byte substring of the text.
bool NarrowHoldsWords(const std::u16string& text, const std::u16string& phrase, bool ignoreCase) {
  auto narrow = [](std::u16string units) {
    for (char16_t& u : units)
      if (u == 0) u = u' ';
    return WideToAnsi(units);
  };
  std::string h = narrow(text), p = narrow(phrase);
  if (ignoreCase) {
    h = UpperCaseNarrow(h);
    p = UpperCaseNarrow(p);
  }
  GapParser words(p, ' ');
  if (words.Items().empty() || h.empty()) return true;
  for (const std::string& w : words.Items())
    if (h.find(w) == std::string::npos) return false;
  return true;
}

// The search looks for the words in the UTF-16 units themselves; on random
// texts full of the awkward cases it keeps exactly the notes the narrow
// word test keeps: letters whose capitals lie in other blocks or scripts,
// U+0000 and blanks, U+FFFD, paired and lone surrogates, and texts long
// enough to run through the search's blocks of units with a word at any
// place, across their edges too.
TEST(NoteMatchesTest, SameResultAsTheNarrowWordTest) {
  const std::u16string pieces[] = {
      u"a", u"A", u"b", u"B", u"s", u"S", u"i", u"I", u" ", u"  ", std::u16string(1, u'\0'),
      u"я", u"Я", u"ё", u"Ё", u"ÿ", u"Ÿ", u"µ", u"Μ", u"μ", u"ı", u"ſ", u"ß", u"é", u"É",
      u"ς", u"σ", u"Σ", u"ａ", u"Ａ", u"\xFFFD", std::u16string(1, u'\xD83D'),
      std::u16string(1, u'\xDE00'), u"\xD83D\xDE00", u"<", u"&lt;", u"ǅ", u"ǆ"};
  const std::size_t nPieces = sizeof(pieces) / sizeof(pieces[0]);
  // Letters and their other case, to make words that match only with ignore case.
  const std::u16string lower = u"abisяёÿµéσａǆ", upper = u"ABISЯЁŸΜÉΣＡǄ";
  std::mt19937 random(20261217);
  auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  int kept = 0, dropped = 0;
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    const std::size_t length = below(4) == 0 ? below(8) : below(160);
    while (text.size() < length) text += pieces[below(nPieces)];
    std::u16string phrase;
    const std::size_t words = below(4);
    for (std::size_t w = 0; w < words; ++w) {
      std::u16string word;
      if (!text.empty() && below(3) != 0) {
        const std::size_t from = below(text.size());
        word = text.substr(from, 1 + below(std::min<std::size_t>(12, text.size() - from)));
      } else {
        for (std::size_t k = 1 + below(3); k > 0; --k) word += pieces[below(nPieces)];
      }
      for (char16_t& u : word) {
        if (below(2) == 0) continue;
        std::size_t at = lower.find(u);
        if (at != std::u16string::npos) u = upper[at];
        else if ((at = upper.find(u)) != std::u16string::npos) u = lower[at];
      }
      phrase += word;
      phrase += below(4) == 0 ? std::u16string(1, u'\0') : std::u16string(1 + below(2), u' ');
    }
    const bool ignoreCase = below(2) == 0;
    const bool expected = NarrowHoldsWords(text, phrase, ignoreCase);
    (expected ? kept : dropped) += 1;
    ASSERT_EQ(TextHoldsWords(text, phrase, ignoreCase), expected)
        << "round " << round << ", ignore case " << ignoreCase;
    // The same through the note test, with the page given apart.
    RecordedNote head;
    SearchNote c;
    c.textPhrase = StringXP<char16_t>(phrase);
    c.ignoreCase = ignoreCase ? 1 : 0;
    PreparedSearch search(c);
    ASSERT_EQ(search.Matches(head, text.data(), static_cast<uint32_t>(text.size())), expected) << "round " << round;
    c.titlePhrase = c.textPhrase;
    c.textPhrase = StringXP<char16_t>();
    head.title = StringXP<char16_t>(text);
    ASSERT_EQ(NoteMatches(head, c), expected) << "round " << round;
  }
  EXPECT_GT(kept, 2000);
  EXPECT_GT(dropped, 2000);
}

TEST(NoteMatchesTest, TimeBounds) {
  RecordedNote n;
  n.created = 1000;
  n.modified = 2000;
  struct Case {
    uint32_t createdFrom, createdTo, modifiedFrom, modifiedTo;
    bool kept;
  };
  const Case cases[] = {
      {0, 0xFFFFFFFF, 0, 0xFFFFFFFF, true}, {1000, 1000, 2000, 2000, true}, {1001, 0xFFFFFFFF, 0, 0xFFFFFFFF, false},
      {0, 999, 0, 0xFFFFFFFF, false},       {0, 0xFFFFFFFF, 2001, 0xFFFFFFFF, false},
      {0, 0xFFFFFFFF, 0, 1999, false},
  };
  for (const Case& c : cases) {
    SearchNote s;
    s.createdFrom = c.createdFrom;
    s.createdTo = c.createdTo;
    s.modifiedFrom = c.modifiedFrom;
    s.modifiedTo = c.modifiedTo;
    EXPECT_EQ(NoteMatches(n, s), c.kept) << (&c - cases);
  }
}

TEST(NoteMatchesTest, TextAndNumberList) {
  RecordedNote n;
  n.text = StringXP<char16_t>(u"page words");
  n.created = 5;
  SearchNote s;
  s.createdFrom = 100;  // drops the note by time
  s.textPhrase = StringXP<char16_t>(u"nothing");
  n.textNumbers.push_back(RecordedNote::TextNumber(StringXP<char16_t>(u"listed"), 1));
  EXPECT_TRUE(NoteMatches(n, s));  // a first number other than 0 keeps it whatever the criteria
  n.textNumbers[0].second = 0;
  EXPECT_FALSE(NoteMatches(n, s));
  s.createdFrom = 0;
  s.textPhrase = StringXP<char16_t>(u"listed");
  EXPECT_TRUE(NoteMatches(n, s));  // the first entry's text stands in for the page
  s.textPhrase = StringXP<char16_t>(u"page");
  EXPECT_FALSE(NoteMatches(n, s));
}

TEST_F(BookTest, FindNotesAndFindInResults) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  AddNote(1, u"Red fox", u"<p>quick brown</p>");    // 1
  AddNote(2, u"red hen", u"<p>slow brown</p>");     // 2
  AddNote(1, u"Привет", u"<p>быстрая лиса</p>");    // 3
  AddNote(2, u"blue fox", u"<p>quick grey</p>");    // 4
  // Changed long ago: note 5.
  {
    std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
    n->categoryId = 1;
    n->title = StringXP<char16_t>(u"old fox");
    n->modified = 1000;
    CurrentDB->AddNote(n.get());
  }
  SearchNote all;
  CurrentDB->FindNotes(all);
  EXPECT_EQ(RecordList->GetIds(), (Ids{1, 2, 3, 4, 5}));

  SearchNote c;
  c.titlePhrase = StringXP<char16_t>(u"fox");
  CurrentDB->FindNotes(c);
  EXPECT_EQ(RecordList->GetIds(), (Ids{1, 4, 5}));
  // Found notes come whole.
  EXPECT_EQ(std::u16string(RecordList->At(0).text.c_str()), u"<p>quick brown</p>");

  SearchNote q;
  q.textPhrase = StringXP<char16_t>(u"QUICK");
  q.ignoreCase = 1;
  CurrentDB->FindInResults(q);
  EXPECT_EQ(RecordList->GetIds(), (Ids{1, 4, 5}));  // note 5 has an empty page, which drops nothing

  SearchNote cyr;
  cyr.titlePhrase = StringXP<char16_t>(u"ПРИВЕТ");
  cyr.ignoreCase = 1;
  CurrentDB->FindNotes(cyr);
  EXPECT_EQ(RecordList->GetIds(), Ids{3});
  cyr.ignoreCase = 0;
  CurrentDB->FindNotes(cyr);
  EXPECT_TRUE(RecordList->GetIds().empty());

  const uint32_t now = static_cast<uint32_t>(time(nullptr));
  SearchNote week;
  week.modifiedFrom = now - 604800;
  week.modifiedTo = now + 60;
  CurrentDB->FindNotes(week);
  EXPECT_EQ(RecordList->GetIds(), (Ids{1, 2, 3, 4}));
  SearchNote future;
  future.createdFrom = now + 3600;
  CurrentDB->FindNotes(future);
  EXPECT_TRUE(RecordList->GetIds().empty());
  SearchNote past;
  past.createdTo = now - 3600;
  CurrentDB->FindNotes(past);
  EXPECT_TRUE(RecordList->GetIds().empty());
}

// A search reads a note's pictures and attachments only when it keeps the
// note; the notes it keeps still come whole.
TEST_F(BookTest, FoundNotesCarryTheirPicturesAndAttachments) {
  Open();
  AddCategory(u"A");
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
    n->categoryId = 1;
    n->title = StringXP<char16_t>(i == 1 ? u"kept" : u"other");
    RecordedNote::File f;
    f.first = StringXP<char16_t>(u"0.gif");
    f.second.Resize(2000);
    f.second.At(1999) = static_cast<unsigned char>(i + 1);
    n->files.push_back(f);
    n->attachments.resize(1);
    n->attachments[0].first = StringXP<char16_t>(u"a");
    if (i == 2) n->textNumbers.push_back(RecordedNote::TextNumber(StringXP<char16_t>(u"t"), 7));
    CurrentDB->AddNote(n.get());
  }
  SearchNote c;
  c.titlePhrase = StringXP<char16_t>(u"kept");
  CurrentDB->FindNotes(c);
  ASSERT_EQ(RecordList->GetIds(), (Ids{2, 3}));  // note 3 is kept by its list's first number
  for (uint32_t i = 0; i < 2; ++i) {
    const RecordedNote& n = RecordList->At(i);
    ASSERT_EQ(n.files.size(), 1u);
    EXPECT_EQ(n.files[0].second.Count(), 2000u);
    EXPECT_EQ(n.files[0].second.At(1999), static_cast<unsigned char>(n.id));
    ASSERT_EQ(n.attachments.size(), 1u);
    EXPECT_EQ(std::u16string(n.attachments[0].first.c_str()), u"a");
    EXPECT_FALSE(n.readStopped);
  }
}

// A search that looks at titles only passes the pages over, yet checks every
// cluster header of a page it passes: a note whose page chain is broken is
// reported as damaged, not found or left out quietly; the notes it keeps
// come back whole, pages and pictures, however long their pages are.
TEST_F(BookTest, TitleSearchChecksThePagesItPassesOver) {
  Open();
  AddCategory(u"A");
  std::u16string page;
  while (page.size() < 4000) page += u"<p>page words</p>";
  AddNote(1, u"first kept", page + u"1");   // note 1
  AddNote(1, u"passed over", page + u"2");  // note 2: its chain is broken below
  {
    std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
    n->categoryId = 1;
    n->title = StringXP<char16_t>(u"kept too");
    n->text = StringXP<char16_t>(page + u"3");
    RecordedNote::File f;
    f.first = StringXP<char16_t>(u"0.png");
    f.second.Resize(3000);
    for (uint32_t i = 0; i < 3000; ++i) f.second.At(i) = static_cast<unsigned char>(i * 7);
    n->files.push_back(f);
    CurrentDB->AddNote(n.get());  // note 3
  }
  SearchNote c;
  c.titlePhrase = StringXP<char16_t>(u"kept");
  CurrentDB->FindNotes(c);
  ASSERT_EQ(RecordList->GetIds(), (Ids{1, 3}));
  EXPECT_TRUE(CurrentDB->DamagedRecords().empty());
  EXPECT_EQ(std::u16string(RecordList->At(0).text.c_str()), page + u"1");
  EXPECT_EQ(std::u16string(RecordList->At(1).text.c_str()), page + u"3");
  ASSERT_EQ(RecordList->At(1).files.size(), 1u);
  ASSERT_EQ(RecordList->At(1).files[0].second.Count(), 3000u);
  EXPECT_EQ(RecordList->At(1).files[0].second.At(2999), static_cast<unsigned char>(2999 * 7));
  Close();

  // The fourth cluster of note 2 (inside its page) gets another class: the
  // chain no longer holds. Its first cluster comes from the id index.
  const bookimage::Bytes index = bookimage::ReadFile(book + "/notes/xidbata");
  ASSERT_GE(index.size(), 2 * XIDBase::RecordSize);
  const unsigned char* record = index.data() + XIDBase::RecordSize;
  const std::string fs = book + "/notes/fs";
  bookimage::Bytes bytes = bookimage::ReadFile(fs);
  int64_t at = static_cast<int32_t>(record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24);
  for (int k = 0; k < 3; ++k) {
    ASSERT_GE(at, 0);
    at = XFileSystem::DecodeHeader(bytes.data() + at).next;
  }
  ASSERT_GE(at, 0);
  ASSERT_LT(static_cast<size_t>(at) + XFileSystem::HeaderSize, bytes.size());
  bytes[static_cast<size_t>(at) + 2] ^= 1;
  bookimage::WriteFile(fs, bytes);

  Open();
  CurrentDB->FindNotes(c);
  EXPECT_EQ(RecordList->GetIds(), (Ids{1, 3}));
  ASSERT_EQ(CurrentDB->DamagedRecords().size(), 1u);
  EXPECT_EQ(CurrentDB->DamagedRecords()[0].id, 2u);
}

TEST_F(BookTest, FindInResultsSkipsDeletedNotes) {
  Open();
  AddCategory(u"A");
  AddCategory(u"B");
  AddNote(1, u"a", u"x");
  AddNote(2, u"b", u"x");
  AddNote(1, u"c", u"x");
  CurrentDB->FindNotes(SearchNote());
  RECORDS_TRANSACTION* before = RecordList;
  CurrentDB->DeleteNote(3, true);  // gone from the store, still on show
  CurrentDB->FindInResults(SearchNote());
  EXPECT_EQ(RecordList->GetIds(), (Ids{1, 2}));
  EXPECT_NE(RecordList, before);
  CurrentDB->DeleteCategory(2);
  CurrentDB->FindInResults(SearchNote());
  EXPECT_EQ(RecordList->GetIds(), Ids{1});
}

// Long pages read from the store: a word at every place across the store's
// clusters and the search's blocks is found, with and without letter case,
// and the kept notes come back with their pages whole.
TEST_F(BookTest, WordsAnywhereInLongStoredPages) {
  Open();
  AddCategory(u"A");
  std::vector<std::u16string> pages;
  for (int k = 0; k < 80; ++k) {
    std::u16string page;
    while (page.size() < 3000) page += u"<p>xyz qrs</p>";
    page.replace(300 + 5 * static_cast<std::size_t>(k), 9, k % 2 == 0 ? u"ёлка-tree" : u"ЁЛКА-TREE");
    pages.push_back(page);
    AddNote(1, u"page " + std::u16string(1, static_cast<char16_t>(u'0' + k % 10)), page);  // notes 1..80
  }
  // A U+0000 inside the page splits it as a blank does: note 81 holds
  // "ёлка", U+0000, "tree".
  std::u16string zero = pages[0];
  zero[300 + 4] = u'\0';
  AddNote(1, u"zero", zero);
  // The first entry of the text-and-number list stands in for the page: note 82.
  {
    std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
    n->categoryId = 1;
    n->title = StringXP<char16_t>(u"listed");
    n->text = StringXP<char16_t>(pages[0]);
    n->textNumbers.push_back(RecordedNote::TextNumber(StringXP<char16_t>(u"nothing here"), 0));
    CurrentDB->AddNote(n.get());
  }
  Ids even, all;
  for (uint32_t id = 1; id <= 80; ++id) {
    all.push_back(id);
    if (id % 2 == 1) even.push_back(id);
  }
  SearchNote c;
  c.textPhrase = StringXP<char16_t>(u"ёлка-tree");
  CurrentDB->FindNotes(c);
  EXPECT_EQ(RecordList->GetIds(), even);
  c.textPhrase = StringXP<char16_t>(u"Ёлка-Tree");
  c.ignoreCase = 1;
  CurrentDB->FindNotes(c);
  EXPECT_EQ(RecordList->GetIds(), all);
  for (uint32_t i = 0; i < RecordList->Count(); ++i) {
    const StringXP<char16_t>& text = RecordList->At(i).text;
    EXPECT_EQ(std::u16string(text.c_str(), text.Length()), pages[i]) << i;
  }
  c.textPhrase = StringXP<char16_t>(u"ЁЛКА TREE");
  CurrentDB->FindNotes(c);
  all.push_back(81);
  ASSERT_EQ(RecordList->GetIds(), all);
  const StringXP<char16_t>& z = RecordList->At(80).text;
  EXPECT_EQ(std::u16string(z.c_str(), z.Length()), zero);

  // A title search reads past the pages it does not look at, yet the notes
  // it keeps come whole, U+0000 and all.
  SearchNote t;
  t.titlePhrase = StringXP<char16_t>(u"ZERO");
  t.ignoreCase = 1;
  CurrentDB->FindNotes(t);
  ASSERT_EQ(RecordList->GetIds(), Ids{81});
  const StringXP<char16_t>& kept = RecordList->At(0).text;
  EXPECT_EQ(std::u16string(kept.c_str(), kept.Length()), zero);
  t.titlePhrase = StringXP<char16_t>(u"page 7");
  t.ignoreCase = 0;
  CurrentDB->FindNotes(t);
  EXPECT_EQ(RecordList->GetIds(), (Ids{8, 18, 28, 38, 48, 58, 68, 78}));
  CurrentDB->FindInResults(c);
  EXPECT_EQ(RecordList->GetIds(), (Ids{8, 18, 28, 38, 48, 58, 68, 78}));
  for (uint32_t i = 0; i < RecordList->Count(); ++i) {
    const RecordedNote& n = RecordList->At(i);
    EXPECT_EQ(std::u16string(n.text.c_str(), n.text.Length()), pages[n.id - 1]);
  }
}

}  // namespace
