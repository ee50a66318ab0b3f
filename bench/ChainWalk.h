// Bare walks over a notes store's "fs", without the storage engine: the least work a
// search or a listing of DBScriv must do on one thread of this machine, timed in the
// same run as the real steps (the engine reads long runs of notes on several threads).
// The file is mapped read-only; each cluster header's class, fill and back link are
// checked, and a header that fails ends the walk of that note.
#ifndef BENCH_CHAINWALK_H
#define BENCH_CHAINWALK_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class ChainWalk {
 public:
  // storeFolder: the folder of a store ("fs", "fsclsize", "xidbata"), of a single
  // cluster class. Throws std::runtime_error when the files cannot be read or mapped.
  explicit ChainWalk(const std::string& storeFolder);
  ~ChainWalk();
  ChainWalk(const ChainWalk&) = delete;
  ChainWalk& operator=(const ChainWalk&) = delete;

  // Follows every stored note's chain as far as the cluster where its text-and-number
  // list begins (behind the title and the page), as a search for a title word must: the
  // headers a note's walk steps onto are asked for from memory when the walk reaches the
  // note. Returns the clusters stepped onto.
  std::uint64_t WalkToLists() const;
  // Follows the whole chain of each inner file of ids, copying every cluster's data
  // into a buffer of its own, as a listing that loads its notes whole must. The buffers
  // are kept from call to call, so the copies go to memory in use already. Returns the
  // bytes copied.
  std::uint64_t CopyWhole(const std::vector<std::uint64_t>& ids);

 private:
  std::int32_t First(std::uint64_t id) const;
  // The header of the cluster at `at` when it lies inside "fs", is of class 0, holds no
  // more than a cluster's data and links back to previous (-1: the first cluster); null
  // otherwise.
  const unsigned char* Cluster(std::int32_t at, std::int32_t previous) const;

  int fd_ = -1;
  const unsigned char* map_ = nullptr;
  std::int64_t length_ = 0;
  std::int64_t data_ = 0;  // data bytes of a cluster
  std::vector<unsigned char> index_;
  std::vector<std::vector<unsigned char>> copies_;
};

}  // namespace bench

#endif
