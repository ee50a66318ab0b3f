// The note benchmark's book kept in SQLite: a notes table and a picture-blob table.
#ifndef BENCH_SQLITEBOOK_H
#define BENCH_SQLITEBOOK_H

#include "bench/BenchBook.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class SqliteBook : public BenchBook {
 public:
  ~SqliteBook() override;
  std::string Name() const override { return "SQLite"; }
  void Create(const std::string& folder, int categories) override;
  void Open(const std::string& folder) override;
  void Close() override;
  std::uint64_t AddNote(const GenNote& note) override;
  LoadTally ListCategory(int category) override;
  std::vector<std::uint64_t> ShownIds() const override;
  void GrowNote(std::uint64_t id, const Picture& extra) override;
  void ShrinkNote(std::uint64_t id) override;
  LoadTally Search(const std::string& word, bool inTitle) override;
  void DeleteNote(std::uint64_t id) override;

 private:
  struct Loaded {
    std::int64_t id = 0;
    std::int64_t category = 0;
    std::string title, text;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> pictures;
  };
  void Connect(const std::string& folder);
  void Exec(const char* sql);
  sqlite3_stmt* Statement(const char* sql);
  void Check(int rc, const char* what);
  void LoadPictures(Loaded& n);
  std::size_t FindShown(std::uint64_t id) const;

  sqlite3* db_ = nullptr;
  std::vector<std::int64_t> categories_;
  std::vector<Loaded> shown_;
};

}  // namespace bench

#endif
