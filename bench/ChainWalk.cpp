// Bare walks over a notes store's "fs" (see ChainWalk.h).
#include "bench/ChainWalk.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "secondary/XFileSystem/BatchedFile.h"
#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFileSystem/XFileSystem.h"
#include "secondary/XFileSystem/XIDBase.h"

namespace bench {

namespace {

// A cluster header: used (16 bits), class, 0, previous, next, total.
const std::int64_t kHeader = XFileSystem::HeaderSize;
// An id index record: first cluster, id, node, active.
const std::uint64_t kRecord = XIDBase::RecordSize;
// The same number sets how much room WalkToLists demands behind a note's first cluster.
const int kAhead = 32;  // headers asked for when a note's walk begins
const std::int64_t kMapSpan = BatchedFile::kMapSpan;

std::vector<unsigned char> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Reads the cluster size and the whole id index into memory, then maps "fs". The index and the
// length are taken once, so notes stored later are not seen by this object.
ChainWalk::ChainWalk(const std::string& storeFolder) {
  const std::vector<unsigned char> geometry = Slurp(storeFolder + "/fsclsize");
  // The first four bytes hold the data size of a cluster. The fifth must be 0, the class that
  // Cluster demands of each header.
  if (geometry.size() < 5 || geometry[4] != 0) throw std::runtime_error("not a store of one cluster class");
  data_ = le::GetS32(geometry.data());
  index_ = Slurp(storeFolder + "/xidbata");
  fd_ = open((storeFolder + "/fs").c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) throw std::runtime_error("cannot open " + storeFolder + "/fs");
  length_ = st.st_size;
  // The mapping has a fixed span whatever the file's length. Touching pages beyond the file's end
  // raises SIGBUS, so the walks compare offsets with length_ before they read.
  void* m = mmap(nullptr, static_cast<std::size_t>(kMapSpan), PROT_READ, MAP_SHARED, fd_, 0);
  if (m == MAP_FAILED) throw std::runtime_error("cannot map " + storeFolder + "/fs");
  map_ = static_cast<const unsigned char*>(m);
}

ChainWalk::~ChainWalk() {
  if (map_) munmap(const_cast<unsigned char*>(map_), static_cast<std::size_t>(kMapSpan));
  if (fd_ >= 0) close(fd_);
}

// Ids count from 1, so id 1 has the record at byte 0. The result is a byte offset into "fs", or -1
// for id 0, an id beyond the index or a record whose active field is 0.
std::int32_t ChainWalk::First(std::uint64_t id) const {
  const std::uint64_t at = (id - 1) * kRecord;
  // For id 0 the subtraction wraps round, which does no harm because id is tested before the
  // offset is used.
  if (id == 0 || at + kRecord > index_.size() || le::GetS32(index_.data() + at + 12) == 0) return -1;
  return le::GetS32(index_.data() + at);
}

const unsigned char* ChainWalk::Cluster(std::int32_t at, std::int32_t previous) const {
  // The bounds come first, as the header may be read only when the whole cluster lies inside the
  // file. A negative offset is refused here too.
  if (at < 0 || at + kHeader + data_ > length_) return nullptr;
  const unsigned char* h = map_ + at;
  // The fill is read as a signed number, so 0x8000 and above turn negative and are refused below.
  const int used = static_cast<std::int16_t>(le::Get16(h));
  if (h[2] != 0 || used < 0 || used > data_ || (previous >= 0 && le::GetS32(h + 4) != previous)) return nullptr;
  return h;
}

std::uint64_t ChainWalk::WalkToLists() const {
  const std::int64_t step = kHeader + data_;
  std::uint64_t steps = 0;
  // The condition lets in only ids whose whole record lies in the index.
  for (std::uint64_t id = 1; id * kRecord <= index_.size(); ++id) {
    std::int32_t at = First(id);
    // Room is needed for the first cluster and the kAhead after it, 33 in all, so that each
    // prefetched address lies in the file. Notes that start nearer to the end are left out of the
    // count.
    if (at < 0 || at + step * (kAhead + 1) > length_) continue;
    // This bets on a note's clusters lying one behind the other. It is only a hint: the walk below
    // follows the stored links, so a scattered chain is slower but still counted correctly.
    for (int k = 1; k <= kAhead; ++k) __builtin_prefetch(map_ + at + k * step);
    // The record: id, name length, name, two times, then the note: category, title
    // (length in units, units), page (the same), the list. Title and page lengths are
    // taken from the first cluster (a note whose page length lies beyond it is skipped).
    const unsigned char* d = map_ + at + kHeader;
    const std::int64_t used = static_cast<std::int16_t>(le::Get16(map_ + at));
    const std::int64_t name = le::Get32(d + 4);
    // 8 bytes for id and name length, the name, 8 for the two times and 4 for the category: with
    // an empty name the title length stands at byte 20.
    const std::int64_t titleAt = 8 + name + 8 + 4;
    if (titleAt + 4 > used) continue;
    const std::int64_t pageAt = titleAt + 4 + 2 * static_cast<std::int64_t>(le::Get32(d + titleAt));
    if (pageAt + 4 > used) continue;
    const std::int64_t listAt = pageAt + 4 + 2 * static_cast<std::int64_t>(le::Get32(d + pageAt));
    // Counts as if each cluster before the list were full. With an empty name, a title of 10 units
    // and a page of 10000, pageAt is 44 and listAt 20048; with 4000 data bytes per cluster that
    // makes 20048 / 4000 + 1 = 6 clusters.
    const std::int64_t clusters = listAt / data_ + 1;
    std::int32_t previous = -1;
    for (std::int64_t k = 0; k < clusters; ++k) {
      const unsigned char* h = Cluster(at, previous);
      if (!h) break;
      // Only headers that passed the check are counted, so a broken chain adds the part before the
      // break.
      ++steps;
      previous = at;
      at = le::GetS32(h + 8);
    }
  }
  return steps;
}

std::uint64_t ChainWalk::CopyWhole(const std::vector<std::uint64_t>& ids) {
  const std::int64_t step = kHeader + data_;
  std::uint64_t copied = 0;
  if (copies_.size() < ids.size()) copies_.resize(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::int32_t at = First(ids[i]);
    if (at < 0 || at + step > length_) continue;
    const std::int64_t total = le::GetS32(map_ + at + 12);
    // A total larger than the file cannot be right, and refusing it here keeps the resize below
    // from asking for that much memory.
    if (total < 0 || total > length_) continue;
    std::vector<unsigned char>& bytes = copies_[i];
    // Buffers grow but never shrink, so after a shorter note old bytes may remain behind its
    // total.
    if (bytes.size() < static_cast<std::size_t>(total)) bytes.resize(static_cast<std::size_t>(total));
    std::int64_t filled = 0;
    std::int32_t previous = -1;
    while (filled < total) {
      const unsigned char* h = Cluster(at, previous);
      if (!h) break;
      const std::int64_t used = static_cast<std::int16_t>(le::Get16(h));
      // Keeps the copy inside the buffer: with a total of 5000 and 4000 bytes copied, a cluster
      // claiming 1200 ends the walk.
      if (used > total - filled) break;
      std::memcpy(bytes.data() + filled, h + kHeader, static_cast<std::size_t>(used));
      filled += used;
      previous = at;
      at = le::GetS32(h + 8);
    }
    copied += static_cast<std::uint64_t>(filled);
  }
  return copied;
}

}  // namespace bench
