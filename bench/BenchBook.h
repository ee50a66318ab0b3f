// The interface that each stored form of a book offers the note benchmark,
// the generated notes it is fed with, and small file and clock helpers.
#ifndef BENCH_BENCHBOOK_H
#define BENCH_BENCHBOOK_H

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// One picture kept with a note: its bare file name and its bytes.
struct Picture {
  std::string name;
  const std::vector<unsigned char>* content = nullptr;  // shared, never freed by a note
};

// One generated note, the same for every stored form: what a user typed (UTF-8) and the
// picture files the page shows.
struct GenNote {
  int category = 0;         // index 0 .. categories - 1
  std::string title;        // UTF-8
  std::string html;         // UTF-8, about 10 KB
  std::vector<Picture> pictures;
};

// What the notes on show weigh, to check that every form loaded the same thing.
struct LoadTally {
  std::size_t notes = 0;
  std::uint64_t bytes = 0;  // title + text (as UTF-8) + picture bytes
  void Add(std::size_t titleBytes, std::size_t textBytes, std::uint64_t pictureBytes) {
    ++notes;
    bytes += titleBytes + textBytes + pictureBytes;
  }
};

// A note in memory as a program on SQLite or on plain files holds it (UTF-8 texts).
struct LoadedNote {
  std::int64_t id = 0;
  std::int64_t category = 0;  // the form's own category id or index
  std::string title, text;
  std::vector<std::pair<std::string, std::vector<unsigned char>>> pictures;
};
// The note as such a program makes it when it saves: the typed texts and the pictures read
// from their files.
LoadedNote MakeLoaded(const GenNote& note, std::int64_t category);
LoadTally TallyOf(const std::vector<LoadedNote>& notes);
std::vector<std::uint64_t> IdsOf(const std::vector<LoadedNote>& notes);
// The index of the note with the id; throws when it is not among the notes.
std::size_t IndexOf(const std::vector<LoadedNote>& notes, std::uint64_t id);

// A book in one stored form. Ids are the form's own note ids.
//
// Every form does the work a user waits for: a note is made in the form's own memory from
// what the user typed and the picture files (DBScriv: UTF-16 texts and byte blocks), stored,
// and kept among the notes on show, as the windows show a new note next; listing and
// searching load the kept notes whole (title, page, pictures) into the notes on show.
class BenchBook {
 public:
  virtual ~BenchBook() = default;
  virtual std::string Name() const = 0;
  // Makes a new empty book in folder (which does not exist yet), opened.
  virtual void Create(const std::string& folder, int categories) = 0;
  virtual void Open(const std::string& folder) = 0;
  virtual void Close() = 0;
  virtual std::uint64_t AddNote(const GenNote& note) = 0;
  // Loads every note of a category whole, in the category's order, as the notes on show.
  virtual void ListCategory(int category) = 0;
  // Every note whose title (or page) holds the word, loaded whole, as the notes on show.
  virtual void Search(const std::string& word, bool inTitle) = 0;
  // What the notes on show weigh (not part of any timed step).
  virtual LoadTally Tally() const = 0;
  // Ids of the notes on show.
  virtual std::vector<std::uint64_t> ShownIds() const = 0;
  // Rewrites a note on show with one more picture.
  virtual void GrowNote(std::uint64_t id, const Picture& extra) = 0;
  // Rewrites a note on show without its last picture.
  virtual void ShrinkNote(std::uint64_t id) = 0;
  // Deletes a note on show from the book and from its category.
  virtual void DeleteNote(std::uint64_t id) = 0;
  // Lets go of the notes on show (as the windows do when another list replaces them; the
  // notes on show grow with every added note).
  virtual void Trim() = 0;
};

// Sum of the blocks allocated to every file under a folder (what du reports).
std::uint64_t DiskUsage(const std::string& folder);
// The length of one file; 0 when it does not exist.
std::uint64_t FileLength(const std::string& path);
void RemoveTree(const std::string& folder);
void MakeFolder(const std::string& folder);
// Writes every file under the folder to the disk and drops its pages from the page cache
// (posix_fadvise POSIX_FADV_DONTNEED), so that the next reads come from the disk.
void DropFromPageCache(const std::string& folder);

// UTF-8 <-> UTF-16 for the generated (valid) texts.
std::u16string Utf8To16(const std::string& s);
std::string Utf16To8(const std::u16string& s);

class Stopwatch {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() {
    total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double Seconds() const { return total_; }
  void Reset() { total_ = 0; }

 private:
  std::chrono::steady_clock::time_point start_;
  double total_ = 0;
};

}  // namespace bench

#endif
