// The note benchmark's book kept in SQLite: a notes table and a picture-blob table, set up as
// a competent user would (statements prepared once, WAL), in one of four modes.
#ifndef BENCH_SQLITEBOOK_H
#define BENCH_SQLITEBOOK_H

#include "bench/BenchBook.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class SqliteBook : public BenchBook {
 public:
  // syncOff: synchronous=OFF instead of NORMAL (both in WAL mode); mmap: mmap_size set large
  // enough for the whole book.
  SqliteBook(bool syncOff, bool mmap) : syncOff_(syncOff), mmap_(mmap) {}
  ~SqliteBook() override;
  std::string Name() const override;
  void Create(const std::string& folder, int categories) override;
  void Open(const std::string& folder) override;
  void Close() override;
  std::uint64_t AddNote(const GenNote& note) override;
  void ListCategory(int category) override;
  void Search(const std::string& word, bool inTitle) override;
  LoadTally Tally() const override { return TallyOf(shown_); }
  std::vector<std::uint64_t> ShownIds() const override { return IdsOf(shown_); }
  void GrowNote(std::uint64_t id, const Picture& extra) override;
  void ShrinkNote(std::uint64_t id) override;
  void DeleteNote(std::uint64_t id) override;
  void Trim() override { shown_.clear(); }

 private:
  // The statements, prepared when the book is opened and reset after each use.
  enum Query {
    kBegin,
    kCommit,
    kInsertCategory,
    kCategories,
    kInsertNote,
    kInsertPicture,
    kCategoryNotes,
    kCategoryPictures,
    kTitleSearch,
    kTextSearch,
    kPicturesOf,
    kUpdateText,
    kDeleteLastPicture,
    kDeletePictures,
    kDeleteNote,
    kQueries
  };
  void Connect(const std::string& folder, bool create);
  void Exec(const char* sql);
  sqlite3_stmt* Use(Query q);
  void Step(sqlite3_stmt* s, const char* what);
  void Check(int rc, const char* what);
  void InsertPicture(std::int64_t note, const std::pair<std::string, std::vector<unsigned char>>& picture);
  // The note's page and modified time rewritten.
  void UpdateText(const LoadedNote& n);
  void ReadNotes(sqlite3_stmt* s);
  void ReadPictures(sqlite3_stmt* s);

  bool syncOff_;
  bool mmap_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statements_[kQueries] = {};
  std::vector<std::int64_t> categories_;
  std::vector<LoadedNote> shown_;
};

}  // namespace bench

#endif
