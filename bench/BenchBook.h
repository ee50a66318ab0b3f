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

// One generated note, the same for every stored form.
struct GenNote {
  int category = 0;         // index 0 .. categories - 1
  std::string title;        // UTF-8
  std::string html;         // UTF-8, about 10 KB
  std::vector<Picture> pictures;
};

// What a loaded note weighs, to check that every form read the same thing.
struct LoadTally {
  std::size_t notes = 0;
  std::uint64_t bytes = 0;  // title + text (as UTF-8) + picture bytes
  void Add(std::size_t titleBytes, std::size_t textBytes, std::uint64_t pictureBytes) {
    ++notes;
    bytes += titleBytes + textBytes + pictureBytes;
  }
};

// A book in one stored form. Ids are the form's own note ids.
class BenchBook {
 public:
  virtual ~BenchBook() = default;
  virtual std::string Name() const = 0;
  // Makes a new empty book in folder (which does not exist yet), opened.
  virtual void Create(const std::string& folder, int categories) = 0;
  virtual void Open(const std::string& folder) = 0;
  virtual void Close() = 0;
  // Called untimed before AddNote with the same note: a form may build its
  // own in-memory representation of the note here (as the windows hold it
  // before they store it), so that only the storing is timed.
  virtual void Prepare(const GenNote& note) { (void)note; }
  virtual std::uint64_t AddNote(const GenNote& note) = 0;
  // Loads every note of a category whole (title, page, pictures) into memory,
  // in the category's order, and keeps them as the notes on show.
  virtual LoadTally ListCategory(int category) = 0;
  // Ids of the notes on show.
  virtual std::vector<std::uint64_t> ShownIds() const = 0;
  // Rewrites a note on show with one more picture.
  virtual void GrowNote(std::uint64_t id, const Picture& extra) = 0;
  // Rewrites a note on show without its last picture.
  virtual void ShrinkNote(std::uint64_t id) = 0;
  // Every note whose title (or page) holds the word, loaded whole.
  virtual LoadTally Search(const std::string& word, bool inTitle) = 0;
  // Deletes a note on show from the book and from its category.
  virtual void DeleteNote(std::uint64_t id) = 0;
  // Called between timed calls: lets a form drop what it keeps in memory for
  // the windows (DBScriv's list on show grows with every added note).
  virtual void Trim() {}
};

// Sum of the blocks allocated to every file under a folder (what du reports).
std::uint64_t DiskUsage(const std::string& folder);
void RemoveTree(const std::string& folder);
void MakeFolder(const std::string& folder);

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
