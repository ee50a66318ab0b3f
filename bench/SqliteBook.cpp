// The note benchmark's book kept in SQLite (WAL, synchronous=NORMAL): a notes
// table and a picture-blob table, each call one transaction.
#include "bench/SqliteBook.h"

#include <sqlite3.h>

#include <ctime>
#include <stdexcept>

namespace bench {

namespace {
struct Stmt {
  sqlite3_stmt* s;
  ~Stmt() { sqlite3_finalize(s); }
};
}  // namespace

SqliteBook::~SqliteBook() { Close(); }

void SqliteBook::Check(int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db_));
}

void SqliteBook::Exec(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), sql); }

sqlite3_stmt* SqliteBook::Statement(const char* sql) {
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), sql);
  return s;
}

void SqliteBook::Create(const std::string& folder, int categories) {
  MakeFolder(folder);
  Connect(folder);
  Exec("CREATE TABLE categories(id INTEGER PRIMARY KEY, caption TEXT, description TEXT, colour INTEGER,"
       " created INTEGER, modified INTEGER)");
  Exec("CREATE TABLE notes(id INTEGER PRIMARY KEY, category INTEGER, title TEXT, text TEXT,"
       " created INTEGER, modified INTEGER)");
  Exec("CREATE INDEX notes_category ON notes(category, id)");
  Exec("CREATE TABLE pictures(id INTEGER PRIMARY KEY, note INTEGER, name TEXT, content BLOB)");
  Exec("CREATE INDEX pictures_note ON pictures(note, id)");
  for (int i = 0; i < categories; ++i) {
    Stmt st{Statement("INSERT INTO categories(caption, description, colour, created, modified)"
                    " VALUES(?, '', 0, ?, ?)")};
    std::string caption = "Category " + std::to_string(i + 1);
    sqlite3_bind_text(st.s, 1, caption.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.s, 2, time(nullptr));
    sqlite3_bind_int64(st.s, 3, time(nullptr));
    Check(sqlite3_step(st.s), "insert category");
    categories_.push_back(sqlite3_last_insert_rowid(db_));
  }
}

void SqliteBook::Connect(const std::string& folder) {
  Close();
  std::string path = folder + "/book.sqlite";
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
  categories_.clear();
}

void SqliteBook::Open(const std::string& folder) {
  Connect(folder);
  Stmt st{Statement("SELECT id FROM categories ORDER BY id")};
  while (sqlite3_step(st.s) == SQLITE_ROW) categories_.push_back(sqlite3_column_int64(st.s, 0));
}

void SqliteBook::Close() {
  shown_.clear();
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

std::uint64_t SqliteBook::AddNote(const GenNote& note) {
  Exec("BEGIN");
  Stmt st{Statement("INSERT INTO notes(category, title, text, created, modified) VALUES(?, ?, ?, ?, ?)")};
  sqlite3_bind_int64(st.s, 1, categories_.at(note.category));
  sqlite3_bind_text(st.s, 2, note.title.data(), static_cast<int>(note.title.size()), SQLITE_STATIC);
  sqlite3_bind_text(st.s, 3, note.html.data(), static_cast<int>(note.html.size()), SQLITE_STATIC);
  sqlite3_bind_int64(st.s, 4, time(nullptr));
  sqlite3_bind_int64(st.s, 5, time(nullptr));
  Check(sqlite3_step(st.s), "insert note");
  std::int64_t id = sqlite3_last_insert_rowid(db_);
  Stmt pic{Statement("INSERT INTO pictures(note, name, content) VALUES(?, ?, ?)")};
  for (const Picture& p : note.pictures) {
    sqlite3_reset(pic.s);
    sqlite3_bind_int64(pic.s, 1, id);
    sqlite3_bind_text(pic.s, 2, p.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_blob(pic.s, 3, p.content->data(), static_cast<int>(p.content->size()), SQLITE_STATIC);
    Check(sqlite3_step(pic.s), "insert picture");
  }
  Exec("COMMIT");
  return static_cast<std::uint64_t>(id);
}

void SqliteBook::LoadPictures(Loaded& n) {
  Stmt st{Statement("SELECT name, content FROM pictures WHERE note = ? ORDER BY id")};
  sqlite3_bind_int64(st.s, 1, n.id);
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(st.s, 0);
    const unsigned char* blob = static_cast<const unsigned char*>(sqlite3_column_blob(st.s, 1));
    int size = sqlite3_column_bytes(st.s, 1);
    n.pictures.emplace_back(std::string(reinterpret_cast<const char*>(name)),
                            std::vector<unsigned char>(blob, blob + size));
  }
}

static std::uint64_t PictureBytes(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& p) {
  std::uint64_t b = 0;
  for (auto& x : p) b += x.second.size();
  return b;
}

LoadTally SqliteBook::ListCategory(int category) {
  shown_.clear();
  LoadTally t;
  Exec("BEGIN");
  Stmt st{Statement("SELECT id, category, title, text FROM notes WHERE category = ? ORDER BY id")};
  sqlite3_bind_int64(st.s, 1, categories_.at(category));
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    Loaded n;
    n.id = sqlite3_column_int64(st.s, 0);
    n.category = sqlite3_column_int64(st.s, 1);
    n.title = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
    n.text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 3));
    LoadPictures(n);
    t.Add(n.title.size(), n.text.size(), PictureBytes(n.pictures));
    shown_.push_back(std::move(n));
  }
  Exec("COMMIT");
  return t;
}

std::vector<std::uint64_t> SqliteBook::ShownIds() const {
  std::vector<std::uint64_t> ids;
  for (auto& n : shown_) ids.push_back(static_cast<std::uint64_t>(n.id));
  return ids;
}

std::size_t SqliteBook::FindShown(std::uint64_t id) const {
  for (std::size_t i = 0; i < shown_.size(); ++i)
    if (static_cast<std::uint64_t>(shown_[i].id) == id) return i;
  throw std::runtime_error("note not on show");
}

void SqliteBook::GrowNote(std::uint64_t id, const Picture& extra) {
  Loaded& n = shown_[FindShown(id)];
  Exec("BEGIN");
  Stmt up{Statement("UPDATE notes SET text = ?, modified = ? WHERE id = ?")};
  sqlite3_bind_text(up.s, 1, n.text.data(), static_cast<int>(n.text.size()), SQLITE_STATIC);
  sqlite3_bind_int64(up.s, 2, time(nullptr));
  sqlite3_bind_int64(up.s, 3, n.id);
  Check(sqlite3_step(up.s), "update note");
  Stmt pic{Statement("INSERT INTO pictures(note, name, content) VALUES(?, ?, ?)")};
  sqlite3_bind_int64(pic.s, 1, n.id);
  sqlite3_bind_text(pic.s, 2, extra.name.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_blob(pic.s, 3, extra.content->data(), static_cast<int>(extra.content->size()), SQLITE_STATIC);
  Check(sqlite3_step(pic.s), "insert picture");
  Exec("COMMIT");
  n.pictures.emplace_back(extra.name, *extra.content);
}

void SqliteBook::ShrinkNote(std::uint64_t id) {
  Loaded& n = shown_[FindShown(id)];
  if (n.pictures.empty()) return;
  Exec("BEGIN");
  Stmt del{Statement("DELETE FROM pictures WHERE id = (SELECT max(id) FROM pictures WHERE note = ?)")};
  sqlite3_bind_int64(del.s, 1, n.id);
  Check(sqlite3_step(del.s), "delete picture");
  Stmt up{Statement("UPDATE notes SET text = ?, modified = ? WHERE id = ?")};
  sqlite3_bind_text(up.s, 1, n.text.data(), static_cast<int>(n.text.size()), SQLITE_STATIC);
  sqlite3_bind_int64(up.s, 2, time(nullptr));
  sqlite3_bind_int64(up.s, 3, n.id);
  Check(sqlite3_step(up.s), "update note");
  Exec("COMMIT");
  n.pictures.pop_back();
}

LoadTally SqliteBook::Search(const std::string& word, bool inTitle) {
  shown_.clear();
  LoadTally t;
  Exec("BEGIN");
  Stmt st{Statement(inTitle ? "SELECT id, category, title, text FROM notes WHERE instr(title, ?) > 0 ORDER BY id"
                          : "SELECT id, category, title, text FROM notes WHERE instr(text, ?) > 0 ORDER BY id")};
  sqlite3_bind_text(st.s, 1, word.c_str(), -1, SQLITE_STATIC);
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    Loaded n;
    n.id = sqlite3_column_int64(st.s, 0);
    n.category = sqlite3_column_int64(st.s, 1);
    n.title = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
    n.text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 3));
    LoadPictures(n);
    t.Add(n.title.size(), n.text.size(), PictureBytes(n.pictures));
    shown_.push_back(std::move(n));
  }
  Exec("COMMIT");
  return t;
}

void SqliteBook::DeleteNote(std::uint64_t id) {
  std::size_t i = FindShown(id);
  Exec("BEGIN");
  Stmt dp{Statement("DELETE FROM pictures WHERE note = ?")};
  sqlite3_bind_int64(dp.s, 1, static_cast<std::int64_t>(id));
  Check(sqlite3_step(dp.s), "delete pictures");
  Stmt dn{Statement("DELETE FROM notes WHERE id = ?")};
  sqlite3_bind_int64(dn.s, 1, static_cast<std::int64_t>(id));
  Check(sqlite3_step(dn.s), "delete note");
  Exec("COMMIT");
  shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace bench
