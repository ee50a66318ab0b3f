// Every book operation is all or nothing when the program dies in the
// middle: for each operation, a child process runs it and is ended right
// before its k-th file write (and, again, in the middle of that write), for
// every k; the book reopened afterwards must show exactly what it showed
// before the operation or exactly what it shows after it, with nothing
// damaged, and take the next change.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>

#include "secondary/XFileSystem/StoreStream.h"
#include "tests/primary/DBScriv/BookFixture.h"
#include "tests/primary/DBScriv/BookImage.h"

namespace {

using bookimage::Bytes;

// The child process: how many writes are left before it dies, and whether
// the last one is torn in half.
long writesLeft = -1;
bool tearLast = false;
long writesSeen = 0;

void CountWrite(int, int64_t, const void*, size_t) { ++writesSeen; }

size_t bytesWritten = 0;
void CountBytes(int, int64_t, const void*, size_t n) { bytesWritten += n; }

void DieAtWrite(int fd, int64_t offset, const void* data, size_t n) {
  if (writesLeft-- > 0) return;
  if (tearLast && n > 1 && pwrite(fd, data, n / 2, static_cast<off_t>(offset)) < 0) _exit(4);
  _exit(3);
}

std::unique_ptr<RecordedNote> Note(uint32_t category, const std::u16string& title, size_t units,
                                   std::vector<size_t> pictures) {
  std::unique_ptr<RecordedNote> n(static_cast<RecordedNote*>(NewNoteObject()));
  n->categoryId = category;
  n->title = StringXP<char16_t>(title);
  std::u16string text;
  for (size_t i = 0; i < units; ++i) text += static_cast<char16_t>(u'a' + (i * 7 + units) % 26);
  n->text = StringXP<char16_t>(text);
  for (size_t k = 0; k < pictures.size(); ++k) {
    RecordedNote::File f;
    f.first = StringXP<char16_t>(std::u16string(1, static_cast<char16_t>(u'0' + k)) + u".png");
    f.second.Resize(static_cast<uint32_t>(pictures[k]));
    for (size_t i = 0; i < pictures[k]; ++i) f.second.Data()[i] = static_cast<unsigned char>(i * 13 + k + units);
    n->files.push_back(f);
  }
  return n;
}

// The note on show with the id, as the windows would pass it to UpdateNote.
RecordedNote Shown(DBScriv& db, uint32_t category, uint32_t id) {
  db.SelectCategory(category);
  RecordedNote n;
  n.CopyFrom(RecordList->At(RecordList->FindIndex(id)));
  return n;
}

struct Operation {
  const char* name;
  std::function<void(DBScriv&)> run;
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {"add a note with a picture",
       [](DBScriv& db) { db.AddNote(Note(1, u"new", 3000, {2000}).get()); }},
      {"grow a note and add a picture",
       [](DBScriv& db) {
         RecordedNote n = Shown(db, 1, 2);
         n.text = StringXP<char16_t>(std::u16string(6000, u'g'));
         n.files.push_back(Note(1, u"", 0, {2500})->files[0]);
         db.UpdateNote(n);
       }},
      {"shrink a note and drop a picture",
       [](DBScriv& db) {
         RecordedNote n = Shown(db, 1, 2);
         n.text = StringXP<char16_t>(u"short");
         n.files.pop_back();
         db.UpdateNote(n);
       }},
      {"change only a picture",
       [](DBScriv& db) {
         RecordedNote n = Shown(db, 1, 2);
         for (uint32_t i = 0; i < n.files[0].second.Count(); ++i) n.files[0].second.Data()[i] ^= 0x5A;
         db.UpdateNote(n);
       }},
      {"delete a note",
       [](DBScriv& db) {
         db.SelectCategory(1);
         db.DeleteNote(2, false);
       }},
      {"move a note",
       [](DBScriv& db) {
         db.SelectCategory(1);
         db.MoveNote(1, 2);
       }},
      {"add a category",
       [](DBScriv& db) {
         std::unique_ptr<NoteCategory> c(static_cast<NoteCategory*>(NewCategoryObject()));
         c->caption = StringXP<char16_t>(u"C");
         db.AddCategory(c.get());
       }},
      {"change a category",
       [](DBScriv& db) {
         NoteCategory c;
         c.CopyFrom(CategoryList->At(CategoryList->FindIndex(2)));
         c.caption = StringXP<char16_t>(u"B, renamed with a longer caption");
         c.description = StringXP<char16_t>(std::u16string(400, u'd'));
         c.colour = 0x123456;
         db.UpdateCategory(c);
       }},
      {"delete a category with its notes",
       [](DBScriv& db) { db.DeleteCategory(1); }},
  };
  return ops;
}

class KilledOperationTest : public BookTest {
 protected:
  // Categories 1 and 2; notes 1 (small) and 2 (several clusters, two
  // pictures) in category 1, note 3 in category 2; a deleted note 4 whose
  // clusters wait on the free stack, so that new clusters are taken from it.
  void MakeBook() {
    Open();
    AddCategory(u"A");
    AddCategory(u"B");
    CurrentDB->AddNote(Note(1, u"one", 40, {}).get());
    CurrentDB->AddNote(Note(1, u"two", 1500, {1200, 900}).get());
    CurrentDB->AddNote(Note(2, u"three", 200, {}).get());
    CurrentDB->AddNote(Note(2, u"four", 2500, {700}).get());
    CurrentDB->SelectCategory(2);
    CurrentDB->DeleteNote(4, false);
    Close();
    image = bookimage::Take(book);
  }
  std::string Shows() {
    Open();
    const std::string text = bookimage::BookText(*CurrentDB);
    Close();
    return text;
  }
  // Runs the operation in a child process that dies at write k (-1: never);
  // true when it died there.
  bool RunAndDie(const Operation& op, long k, bool tear) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      writesLeft = k;
      tearLast = tear;
      if (k >= 0) storestream::BeforeWrite = DieAtWrite;
      try {
        DBScriv db{StringXP<char>(book.c_str())};
        CurrentDB = &db;
        op.run(db);
        CurrentDB = nullptr;
      } catch (...) {
        _exit(5);
      }
      _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3) << "child status " << WEXITSTATUS(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
  }

  bookimage::Image image;
};

TEST_F(KilledOperationTest, EveryOperationIsAllOrNothing) {
  MakeBook();
  const std::string before = Shows();
  for (const Operation& op : Operations()) {
    // What the book shows after the operation, and how many writes it makes.
    bookimage::Lay(book, image);
    writesSeen = 0;
    storestream::BeforeWrite = CountWrite;
    Open();
    op.run(*CurrentDB);
    Close();
    storestream::BeforeWrite = nullptr;
    const long writes = writesSeen;
    const std::string after = Shows();
    ASSERT_NE(after, before) << op.name;
    ASSERT_GT(writes, 2) << op.name;
    // The child dies at write k for k = 0, 1, ... until it finishes first. The
    // count above is not the bound: blocks that would not change are not
    // written, and the note's time stamp (in seconds) may change or not.
    int sawBefore = 0, sawAfter = 0;
    bool finished = false;
    for (long k = 0; !finished; ++k) {
      ASSERT_LT(k, 4 * writes + 100) << op.name;
      for (bool tear : {false, true}) {
        bookimage::Lay(book, image);
        if (!RunAndDie(op, k, tear)) {
          finished = true;
          EXPECT_EQ(Shows(), after) << op.name << " finished before write " << k;
          break;
        }
        const std::string shown = Shows();
        if (shown == before)
          ++sawBefore;
        else if (shown == after)
          ++sawAfter;
        else
          ADD_FAILURE() << op.name << ": killed at write " << k << (tear ? " (torn)" : "") << " shows\n"
                        << shown << "instead of before:\n"
                        << before << "or after:\n"
                        << after;
        // The unfinished change was put back when the book was opened (a
        // journal left over holds nothing to put back).
        EXPECT_FALSE(StoreJournal::Recover(book + "/fsjournal")) << op.name << " write " << k;
        // And the book takes the next change.
        Open();
        const uint32_t id = CurrentDB->AddNote(Note(2, u"next", 900, {300}).get());
        Close();
        Open();
        CurrentDB->SelectCategory(2);
        EXPECT_EQ(RecordList->GetIds().back(), id) << op.name << " write " << k;
        EXPECT_TRUE(CurrentDB->DamagedRecords().empty()) << op.name << " write " << k;
        Close();
      }
    }
    std::cout << op.name << ": " << writes << " writes; killed before or inside each, the book showed what it "
              << "showed before " << sawBefore << " times and what it shows after " << sawAfter << " times\n";
    // Early deaths leave the book as it was, the last ones as it becomes.
    EXPECT_GT(sawBefore, 0) << op.name;
    EXPECT_GT(sawAfter, 0) << op.name;
  }
}

// Rewriting a note writes the blocks that change, not the whole note again
// with its old bytes in the journal: a new title on a note with 180 KB of
// pictures costs a few kilobytes, files and journal together. The note then
// reads back whole, and a change that reaches every block still writes all.
TEST_F(KilledOperationTest, UpdateWritesOnlyWhatChanges) {
  Open();
  AddCategory(u"A");
  const uint32_t id = CurrentDB->AddNote(Note(1, u"title", 20000, {90000, 90000}).get());
  Close();
  struct Change {
    const char* what;
    std::function<void(RecordedNote&)> apply;
    size_t most, least;
  };
  const std::vector<Change> changes = {
      {"same-length title", [](RecordedNote& n) { n.title = StringXP<char16_t>(u"TITLE"); }, 24 * 1024, 0},
      {"longer title",
       [](RecordedNote& n) { n.title = StringXP<char16_t>(u"a longer title, which moves everything after it"); },
       2 * 1024 * 1024, 2 * 220 * 1000},
  };
  for (const Change& c : changes) {
    Open();
    RecordedNote n = Shown(*CurrentDB, 1, id);
    c.apply(n);
    bytesWritten = 0;
    storestream::BeforeWrite = CountBytes;
    CurrentDB->UpdateNote(n);
    storestream::BeforeWrite = nullptr;
    Close();
    EXPECT_LE(bytesWritten, c.most) << c.what;
    EXPECT_GE(bytesWritten, c.least) << c.what;
    Open();
    EXPECT_EQ(bookimage::NoteText(Shown(*CurrentDB, 1, id)), bookimage::NoteText(n)) << c.what;
    EXPECT_TRUE(CurrentDB->DamagedRecords().empty()) << c.what;
    Close();
  }
}

// A journal cut short or damaged is put back as far as it holds whole
// records; one without a whole header is left alone and the book opens.
TEST_F(KilledOperationTest, TornOrForeignJournalNeverDamagesTheBook) {
  MakeBook();
  const std::string before = Shows();
  const std::vector<Bytes> journals = {
      Bytes{},
      Bytes{'S', 'C', 'R', 'V'},
      Bytes(16, 0),
      Bytes(40, 0xFF),
      Bytes{'S', 'C', 'R', 'V', 'J', 'N', 'L', '1', 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3},
  };
  for (const Bytes& j : journals) {
    bookimage::Lay(book, image);
    bookimage::WriteFile(book + "/fsjournal", j);
    EXPECT_EQ(Shows(), before);
    EXPECT_EQ(bookimage::ReadFile(book + "/fsjournal"), j);
  }
}

// Version 1 of the journal's checksum, as the journals of the program before
// version 2 were sealed: one chain of 4-byte steps over the salt and the bytes.
uint32_t Version1Checksum(uint32_t salt, const unsigned char* p, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ salt;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t w = static_cast<uint32_t>(p[i] | p[i + 1] << 8 | p[i + 2] << 16) | static_cast<uint32_t>(p[i + 3]) << 24;
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  uint32_t tail = 0;
  for (size_t k = 0; i + k < n; ++k) tail |= static_cast<uint32_t>(p[i + k]) << (8 * k);
  h = (h ^ tail ^ (static_cast<uint64_t>(n) << 32)) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

void PutLE(Bytes& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A program killed mid-operation before an update leaves a version 1
// journal ("SCRVJNL1"); the program of now still puts the book back from it.
TEST_F(KilledOperationTest, JournalOfTheEarlierVersionIsStillPutBack) {
  MakeBook();
  const std::string before = Shows();
  bookimage::Lay(book, image);
  const std::string fs = book + "/notes/fs";
  const Bytes old = bookimage::ReadFile(fs);
  ASSERT_GT(old.size(), 300u);
  // The unfinished operation: 200 bytes overwritten, the file grown.
  Bytes changed = old;
  for (size_t i = 50; i < 250; ++i) changed[i] ^= 0xA5;
  changed.resize(old.size() + 4096, 0x77);
  bookimage::WriteFile(fs, changed);

  const uint32_t salt = 0x5EED1234;
  Bytes j = {'S', 'C', 'R', 'V', 'J', 'N', 'L', '1'};
  PutLE(j, salt, 4);
  PutLE(j, Version1Checksum(salt, j.data(), 12), 4);
  auto seal = [&](size_t from) { PutLE(j, Version1Checksum(salt, j.data() + from, j.size() - from), 4); };
  size_t from = j.size();
  const std::string name = "notes/fs";
  j.push_back(1);
  PutLE(j, name.size(), 2);
  j.insert(j.end(), name.begin(), name.end());
  PutLE(j, old.size(), 8);
  seal(from);
  from = j.size();
  j.push_back(2);
  PutLE(j, 0, 2);
  PutLE(j, 50, 8);
  PutLE(j, 200, 4);
  j.insert(j.end(), old.begin() + 50, old.begin() + 250);
  seal(from);
  bookimage::WriteFile(book + "/fsjournal", j);

  EXPECT_EQ(Shows(), before);
  EXPECT_EQ(bookimage::ReadFile(fs), old);
}

// A journal whose records name a file outside the book's stores (a book
// from elsewhere) is not followed there: that file stays as it is.
TEST_F(KilledOperationTest, JournalNamingAFileOutsideTheStoresLeavesItAlone) {
  MakeBook();
  const std::string before = Shows();
  const std::string victim = root + "/victim";
  bookimage::WriteFile(victim, Bytes(100, 'v'));
  Bytes journal;
  {
    StoreJournal j(book + "/fsjournal");
    const int file = j.Register(victim);
    j.Begin();
    FILE* f = std::fopen(victim.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    j.Protect(file, fileno(f), 0, 100);
    j.Flush();
    std::fclose(f);
    // What putting it back would undo: the file changed and grown.
    bookimage::WriteFile(victim, Bytes(300, 'x'));
    journal = bookimage::ReadFile(book + "/fsjournal");
    j.Commit();
  }
  bookimage::WriteFile(book + "/fsjournal", journal);
  ASSERT_GT(bookimage::ReadFile(book + "/fsjournal").size(), 16u);
  EXPECT_EQ(Shows(), before);
  EXPECT_EQ(bookimage::ReadFile(victim), Bytes(300, 'x'));
}

// A journal that cannot be put back (a file it names cannot be written)
// keeps the book closed instead of showing it half changed.
TEST_F(KilledOperationTest, JournalThatCannotBePutBackKeepsTheBookClosed) {
  MakeBook();
  const std::string before = Shows();
  // Die in the middle of an update: the journal holds the note's old bytes.
  const Operation& grow = Operations()[1];
  bookimage::Lay(book, image);
  ASSERT_TRUE(RunAndDie(grow, 4, false));
  const Bytes journal = bookimage::ReadFile(book + "/fsjournal");
  ASSERT_GT(journal.size(), 16u);
  // The notes store moved away: the journal's "notes/fs" cannot be put back.
  ASSERT_EQ(rename((book + "/notes").c_str(), (book + "/moved").c_str()), 0);
  ASSERT_EQ(std::system(("touch '" + book + "/notes'").c_str()), 0);
  EXPECT_THROW(Open(), int);
  EXPECT_EQ(bookimage::ReadFile(book + "/fsjournal"), journal);
  unlink((book + "/notes").c_str());
  ASSERT_EQ(rename((book + "/moved").c_str(), (book + "/notes").c_str()), 0);
  // Back in place, the book opens as it was before the update.
  EXPECT_EQ(Shows(), before);
  EXPECT_EQ(access((book + "/fsjournal").c_str(), F_OK), -1);
}

}  // namespace
