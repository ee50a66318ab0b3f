// The note benchmark's book kept in SQLite (WAL, synchronous NORMAL or OFF, with or without
// mmap_size): a notes table and a picture-blob table. Every statement is prepared once when
// the book opens and reused; each call that writes is one transaction; the pictures of the
// notes a listing or a search loads come in one query.
#include "bench/SqliteBook.h"

#include <sqlite3.h>

#include <ctime>
#include <stdexcept>

namespace bench {

namespace {

// SQLite's largest default mmap_size: the whole book fits.
const char* const kMmapPragma = "PRAGMA mmap_size=2147418112";

// The order must match enum Query, because Connect prepares kSql[q] into statements_[q] and Use
// looks it up by the same number. A new statement goes at the same place in both lists. Two
// entries span two lines as adjacent literals that the compiler joins.
const char* const kSql[] = {
    "BEGIN",
    "COMMIT",
    "INSERT INTO categories(caption, description, colour, created, modified) VALUES(?1, '', 0, ?2, ?2)",
    "SELECT id FROM categories ORDER BY id",
    "INSERT INTO notes(category, title, text, created, modified) VALUES(?1, ?2, ?3, ?4, ?4)",
    "INSERT INTO pictures(note, name, content) VALUES(?1, ?2, ?3)",
    "SELECT id, category, title, text FROM notes WHERE category = ?1 ORDER BY id",
    "SELECT p.note, p.name, p.content FROM notes n JOIN pictures p ON p.note = n.id"
    " WHERE n.category = ?1 ORDER BY n.id, p.id",
    "SELECT id, category, title, text FROM notes WHERE instr(title, ?1) > 0 ORDER BY id",
    "SELECT id, category, title, text FROM notes WHERE instr(text, ?1) > 0 ORDER BY id",
    "SELECT note, name, content FROM pictures WHERE note IN (SELECT value FROM json_each(?1))"
    " ORDER BY note, id",
    "UPDATE notes SET text = ?1, modified = ?2 WHERE id = ?3",
    "DELETE FROM pictures WHERE id = (SELECT max(id) FROM pictures WHERE note = ?1)",
    "DELETE FROM pictures WHERE note = ?1",
    "DELETE FROM notes WHERE id = ?1",
};
// A forgotten comma would silently join two statements into one text and shift all that follow;
// the count catches that, but not a wrong order. The number is written out because kQueries is
// private to the class.
static_assert(sizeof kSql / sizeof kSql[0] == 15, "one text per statement");

}  // namespace

SqliteBook::~SqliteBook() { Close(); }

// The four results are "SQLite normal", "SQLite normal+mmap", "SQLite off" and "SQLite off+mmap".
// The benchmark's tables find their base column by the exact text "SQLite normal" and the others
// by the prefix, so a change here must be made there too.
std::string SqliteBook::Name() const {
  return std::string("SQLite ") + (syncOff_ ? "off" : "normal") + (mmap_ ? "+mmap" : "");
}

// OK comes from opening, binding and preparing, DONE and ROW from stepping. The message is the
// connection's latest error, so call this before any other SQLite call on db_.
void SqliteBook::Check(int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db_));
}

void SqliteBook::Exec(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), sql); }

// The reset comes first because SQLite refuses to bind to a statement that is still running. A
// reset keeps the old bindings, so they are cleared too; otherwise pointers bound with
// SQLITE_STATIC by the last caller would linger. The statement stays owned by statements_.
sqlite3_stmt* SqliteBook::Use(Query q) {
  sqlite3_stmt* s = statements_[q];
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return s;
}

// For statements that return no rows: a single step runs them to the end.
void SqliteBook::Step(sqlite3_stmt* s, const char* what) {
  Check(sqlite3_step(s), what);
  sqlite3_reset(s);
}

// Closes any book already open, so Create and Open can follow one another on the same object. The
// synchronous and mmap settings belong to the connection, not the file, and are therefore made at
// each opening. The tables must exist before the statements are prepared, since preparing resolves
// table and column names.
void SqliteBook::Connect(const std::string& folder, bool create) {
  Close();
  std::string path = folder + "/book.sqlite";
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  Exec("PRAGMA journal_mode=WAL");
  Exec(syncOff_ ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL");
  if (mmap_) Exec(kMmapPragma);
  if (create) {
    Exec("CREATE TABLE categories(id INTEGER PRIMARY KEY, caption TEXT, description TEXT, colour INTEGER,"
         " created INTEGER, modified INTEGER)");
    Exec("CREATE TABLE notes(id INTEGER PRIMARY KEY, category INTEGER, title TEXT, text TEXT,"
         " created INTEGER, modified INTEGER)");
    // Holds a category's notes already in id order, so listing them needs no sort.
    Exec("CREATE INDEX notes_category ON notes(category, id)");
    Exec("CREATE TABLE pictures(id INTEGER PRIMARY KEY, note INTEGER, name TEXT, content BLOB)");
    // Serves both the pictures of a note in id order and the max(id) lookup that finds its last
    // picture.
    Exec("CREATE INDEX pictures_note ON pictures(note, id)");
  }
  for (int q = 0; q < kQueries; ++q)
    Check(sqlite3_prepare_v3(db_, kSql[q], -1, SQLITE_PREPARE_PERSISTENT, &statements_[q], nullptr), kSql[q]);
  categories_.clear();
}

void SqliteBook::Create(const std::string& folder, int categories) {
  MakeFolder(folder);
  Connect(folder, true);
  for (int i = 0; i < categories; ++i) {
    sqlite3_stmt* s = Use(kInsertCategory);
    std::string caption = "Category " + std::to_string(i + 1);
    // SQLite copies the caption here, as the string dies at the end of each round while the
    // binding stays until the next Use.
    sqlite3_bind_text(s, 1, caption.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, time(nullptr));
    Step(s, "insert category");
    categories_.push_back(sqlite3_last_insert_rowid(db_));
  }
}

// Reading in id order gives categories_ the order in which Create filled it, so a category number
// means the same row after re-opening.
void SqliteBook::Open(const std::string& folder) {
  Connect(folder, false);
  sqlite3_stmt* s = Use(kCategories);
  while (sqlite3_step(s) == SQLITE_ROW) categories_.push_back(sqlite3_column_int64(s, 0));
  sqlite3_reset(s);
}

// Statements go before the connection, because sqlite3_close refuses while any is left
// unfinalized. Finalizing a null pointer does nothing, so a second call has no effect.
void SqliteBook::Close() {
  shown_.clear();
  for (sqlite3_stmt*& s : statements_) {
    sqlite3_finalize(s);
    s = nullptr;
  }
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

// Name and content are bound without a copy, so p must stay alive and unchanged until Step
// returns.
void SqliteBook::InsertPicture(std::int64_t note, const std::pair<std::string, std::vector<unsigned char>>& p) {
  sqlite3_stmt* s = Use(kInsertPicture);
  sqlite3_bind_int64(s, 1, note);
  sqlite3_bind_text(s, 2, p.first.data(), static_cast<int>(p.first.size()), SQLITE_STATIC);
  sqlite3_bind_blob(s, 3, p.second.data(), static_cast<int>(p.second.size()), SQLITE_STATIC);
  Step(s, "insert picture");
}

void SqliteBook::UpdateText(const LoadedNote& n) {
  sqlite3_stmt* s = Use(kUpdateText);
  sqlite3_bind_text(s, 1, n.text.data(), static_cast<int>(n.text.size()), SQLITE_STATIC);
  sqlite3_bind_int64(s, 2, time(nullptr));
  sqlite3_bind_int64(s, 3, n.id);
  Step(s, "update note");
}

std::uint64_t SqliteBook::AddNote(const GenNote& note) {
  // note.category is a position in categories_, not a row id; at() throws on a bad one before the
  // transaction begins.
  LoadedNote n = MakeLoaded(note, categories_.at(static_cast<std::size_t>(note.category)));

  Step(Use(kBegin), "begin");
  sqlite3_stmt* s = Use(kInsertNote);
  sqlite3_bind_int64(s, 1, n.category);
  sqlite3_bind_text(s, 2, n.title.data(), static_cast<int>(n.title.size()), SQLITE_STATIC);
  sqlite3_bind_text(s, 3, n.text.data(), static_cast<int>(n.text.size()), SQLITE_STATIC);
  sqlite3_bind_int64(s, 4, time(nullptr));
  Step(s, "insert note");
  // Must be read before the pictures go in, since each insert replaces the connection's last row
  // id.
  n.id = sqlite3_last_insert_rowid(db_);
  for (auto& p : n.pictures) InsertPicture(n.id, p);
  Step(Use(kCommit), "commit");
  std::uint64_t id = static_cast<std::uint64_t>(n.id);
  shown_.push_back(std::move(n));
  return id;
}

// The rows (id, category, title, text) of s, in order, as the notes on show.
void SqliteBook::ReadNotes(sqlite3_stmt* s) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    LoadedNote n;
    n.id = sqlite3_column_int64(s, 0);
    n.category = sqlite3_column_int64(s, 1);
    n.title.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)),
                   static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
    n.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)),
                  static_cast<std::size_t>(sqlite3_column_bytes(s, 3)));
    shown_.push_back(std::move(n));
  }
  // The loop ends with DONE or an error code, and only the error throws.
  Check(rc, "read notes");
  sqlite3_reset(s);
}

// The rows (note, name, content) of s, ordered by note as the notes on show are, each put
// with its note.
void SqliteBook::ReadPictures(sqlite3_stmt* s) {
  // A merge of two lists in ascending note id, so at only moves forward. With notes 3, 7, 9 on
  // show and picture rows for 3, 3, 9, at stays 0 for two rows, then passes 7 and stops at 2.
  std::size_t at = 0;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::int64_t note = sqlite3_column_int64(s, 0);
    while (at < shown_.size() && shown_[at].id < note) ++at;
    // This row's note lies beyond the last one on show, so no later row can match. rc is still
    // SQLITE_ROW then, which the check after the loop allows for.
    if (at == shown_.size()) break;
    if (shown_[at].id != note) continue;
    const unsigned char* name = sqlite3_column_text(s, 1);
    const unsigned char* blob = static_cast<const unsigned char*>(sqlite3_column_blob(s, 2));
    int size = sqlite3_column_bytes(s, 2);
    // Copies are made because SQLite's column pointers hold only until the next step.
    shown_[at].pictures.emplace_back(
        std::string(reinterpret_cast<const char*>(name), static_cast<std::size_t>(sqlite3_column_bytes(s, 1))),
        std::vector<unsigned char>(blob, blob + size));
  }
  if (rc != SQLITE_ROW) Check(rc, "read pictures");
  sqlite3_reset(s);
}

void SqliteBook::ListCategory(int category) {
  shown_.clear();
  std::int64_t id = categories_.at(static_cast<std::size_t>(category));
  // The transaction makes both queries read the same state of the book, so the pictures belong to
  // the notes just read.
  Step(Use(kBegin), "begin");
  sqlite3_stmt* s = Use(kCategoryNotes);
  sqlite3_bind_int64(s, 1, id);
  ReadNotes(s);
  s = Use(kCategoryPictures);
  sqlite3_bind_int64(s, 1, id);
  ReadPictures(s);
  Step(Use(kCommit), "commit");
}

void SqliteBook::Search(const std::string& word, bool inTitle) {
  shown_.clear();
  Step(Use(kBegin), "begin");
  sqlite3_stmt* s = Use(inTitle ? kTitleSearch : kTextSearch);
  sqlite3_bind_text(s, 1, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
  ReadNotes(s);
  if (!shown_.empty()) {
    // A JSON array lets one prepared statement take any number of ids. Notes 4 and 17 give
    // "[4,17,", and the last comma then becomes the closing bracket. With no notes that would
    // overwrite the opening bracket, hence the test above.
    std::string ids = "[";
    for (const LoadedNote& n : shown_) ids += std::to_string(n.id) + ",";
    ids.back() = ']';
    s = Use(kPicturesOf);
    sqlite3_bind_text(s, 1, ids.data(), static_cast<int>(ids.size()), SQLITE_STATIC);
    ReadPictures(s);
  }
  Step(Use(kCommit), "commit");
}

void SqliteBook::GrowNote(std::uint64_t id, const Picture& extra) {
  LoadedNote& n = shown_[IndexOf(shown_, id)];
  n.pictures.emplace_back(extra.name, *extra.content);
  Step(Use(kBegin), "begin");
  UpdateText(n);
  // Binds the copy held in shown_, which stays in place until the insert is done.
  InsertPicture(n.id, n.pictures.back());
  Step(Use(kCommit), "commit");
}

void SqliteBook::ShrinkNote(std::uint64_t id) {
  LoadedNote& n = shown_[IndexOf(shown_, id)];
  // Without a picture nothing is written, not even the modified time.
  if (n.pictures.empty()) return;
  Step(Use(kBegin), "begin");
  sqlite3_stmt* del = Use(kDeleteLastPicture);
  sqlite3_bind_int64(del, 1, n.id);
  Step(del, "delete picture");
  UpdateText(n);
  Step(Use(kCommit), "commit");
  // Pictures are kept in id order, so the last in memory is the row with the highest id, the one
  // just deleted.
  n.pictures.pop_back();
}

void SqliteBook::DeleteNote(std::uint64_t id) {
  std::size_t i = IndexOf(shown_, id);
  Step(Use(kBegin), "begin");
  // The tables declare no foreign key, so deleting a note would leave its pictures behind; they
  // are deleted explicitly in the same transaction.
  sqlite3_stmt* dp = Use(kDeletePictures);
  sqlite3_bind_int64(dp, 1, static_cast<std::int64_t>(id));
  Step(dp, "delete pictures");
  sqlite3_stmt* dn = Use(kDeleteNote);
  sqlite3_bind_int64(dn, 1, static_cast<std::int64_t>(id));
  Step(dn, "delete note");
  Step(Use(kCommit), "commit");
  shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace bench
