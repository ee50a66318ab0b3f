// The note benchmark's book kept as plain files: a folder per note, every file
// written to a temporary name and renamed into place.
#ifndef BENCH_PLAINFILESBOOK_H
#define BENCH_PLAINFILESBOOK_H

#include "bench/BenchBook.h"

namespace bench {

class PlainFilesBook : public BenchBook {
 public:
  std::string Name() const override { return "Plain files"; }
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
  std::string NoteFolder(std::uint64_t id) const;
  void WriteCategory(int category);
  void WriteMeta(const std::string& folder, const LoadedNote& n, bool replace);
  bool LoadNote(std::uint64_t id, LoadedNote& n, bool withPictures);
  void LoadPictures(LoadedNote& n);

  std::string folder_;
  std::vector<std::vector<std::uint64_t>> categories_;  // note ids of each category
  std::uint64_t nextId_ = 1;
  std::vector<LoadedNote> shown_;
};

}  // namespace bench

#endif
