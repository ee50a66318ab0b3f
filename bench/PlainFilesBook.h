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
  LoadTally ListCategory(int category) override;
  std::vector<std::uint64_t> ShownIds() const override;
  void GrowNote(std::uint64_t id, const Picture& extra) override;
  void ShrinkNote(std::uint64_t id) override;
  LoadTally Search(const std::string& word, bool inTitle) override;
  void DeleteNote(std::uint64_t id) override;

 private:
  struct Loaded {
    std::uint64_t id = 0;
    int category = 0;
    std::string title, text;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> pictures;
  };
  std::string NoteFolder(std::uint64_t id) const;
  void WriteCategory(int category);
  void WriteMeta(const std::string& folder, const Loaded& n, bool replace);
  bool LoadNote(std::uint64_t id, Loaded& n, bool withPictures);
  void LoadPictures(Loaded& n);
  std::size_t FindShown(std::uint64_t id) const;

  std::string folder_;
  std::vector<std::vector<std::uint64_t>> categories_;  // note ids of each category
  std::uint64_t nextId_ = 1;
  std::vector<Loaded> shown_;
};

}  // namespace bench

#endif
