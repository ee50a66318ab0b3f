// BatchedFile: call-scoped reads, the read-only mapping, and collected writes
// of one store file (see BatchedFile.h).
#include "secondary/XFileSystem/BatchedFile.h"

#include "secondary/XFileSystem/StoreStream.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Spare byte vectors kept for the next collected writes, and the largest kept.
const size_t kSpareBuffers = 4;
const size_t kLargestSpare = size_t(16) << 20;
// Pages of a file looked at to tell whether it is in the page cache.
const int64_t kResidencySamples = 32;

} // namespace

// The length given to munmap has to be the one Mapped passed to mmap, so it is the full kMapSpan
// and not the length of the file.
void BatchedFile::Unmap::operator()(unsigned char* p) const
{
    if (p)
        munmap(p, static_cast<size_t>(kMapSpan));
}

BatchedFile::BatchedFile() = default;
BatchedFile::~BatchedFile() = default;
BatchedFile::BatchedFile(BatchedFile&&) noexcept = default;
BatchedFile& BatchedFile::operator=(BatchedFile&&) noexcept = default;

// Only the mapping belongs to the old descriptor and is dropped here. Collected writes, the window
// and the cached lengths stay, because PrepareAll attaches a new stream in the middle of a flush
// and the ranges still have to be written to it.
void BatchedFile::Attach(FILE* stream, bool directIo)
{
    mapping.reset();
    mappingTried = false;
    bypassMapping = false;
    file = stream;
    direct = directIo;
    fd = stream ? fileno(stream) : -1;
}

void BatchedFile::MapOnlyWhenCached()
{
    // Cleared before the call below, since Mapped returns null while it is set and an earlier
    // verdict could then never be revised.
    bypassMapping = false;
    if (!Mapped(0, 1))
        return;
    // A file read a while ago may have lost a few pages to other programs:
    // those few cost a page fault each, every other read stays a copy. Only
    // when more than a quarter of the samples are gone do the reads go
    // through pread.
    static const int64_t page = sysconf(_SC_PAGESIZE);
    // Pages the file really fills, rounded up: 10000 bytes with 4096-byte pages give 3. At least
    // one exists here, because Mapped(0, 1) fails for an empty file.
    const int64_t pages = (std::min(fileLength, kMapSpan) + page - 1) / page;
    const int64_t samples = std::min<int64_t>(pages, kResidencySamples);
    int64_t missing = 0;
    for (int64_t i = 0; i < samples; ++i) {
        unsigned char resident = 0;
        // Spreads the samples from the first page to the last: with 100 pages and 32 samples, i =
        // 1 gives page 3 and i = 31 gives page 99. The division comes before the multiplication by
        // page, so the address stays page-aligned as mincore requires. The max avoids dividing by
        // zero for a single sample.
        const int64_t at = (pages - 1) * i / std::max<int64_t>(samples - 1, 1) * page;
        if (mincore(mapping.get() + at, 1, &resident) != 0 || (resident & 1) == 0)
            ++missing;
    }
    // With 32 samples, 8 missing pages still keep the mapping and 9 switch it off. A failed
    // mincore counts as a missing page.
    bypassMapping = missing * 4 > samples;
}

// Gives a pointer straight into the file's bytes, or null when the caller has to read another way.
// It does not look at collected writes, so callers rule out an overlap with pending first.
const unsigned char* BatchedFile::Mapped(int64_t offset, size_t n)
{
    if (!mappingAllowed || bypassMapping || !direct || fd < 0 || offset < 0)
        return nullptr;
    const int64_t end = offset + static_cast<int64_t>(n);
    if (end > kMapSpan)
        return nullptr;
    if (fileLength < 0 && Length() < 0)
        return nullptr;
    // The mapping spans kMapSpan bytes whatever the file's size, and touching a page past the
    // file's end raises SIGBUS. The test therefore uses fileLength, what the file itself holds,
    // and not length, which also counts collected writes.
    if (end > fileLength)
        return nullptr;
    if (!mapping) {
        // One attempt per attached stream: after a failed mmap, later calls return at once until
        // Attach clears the flag.
        if (mappingTried || sizeof(void*) < 8)
            return nullptr;
        mappingTried = true;
        void* p = mmap(nullptr, static_cast<size_t>(kMapSpan), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED)
            return nullptr;
        mapping.reset(static_cast<unsigned char*>(p));
    }
    return mapping.get() + offset;
}

// Sources are tried from newest to cheapest: one collected range holding everything, the mapping,
// the window, and last a real read that refills the window with up to ahead extra bytes. False
// means that fewer than n bytes could be had, and buffer is then left untouched.
bool BatchedFile::Read(int64_t offset, void* buffer, size_t n, size_t ahead)
{
    if (offset < 0)
        return false;
    if (n == 0)
        return true;
    const int64_t end = offset + static_cast<int64_t>(n);
    for (const Segment& s : pending) {
        if (offset >= s.start && end <= s.End()) {
            std::memcpy(buffer, s.bytes.data() + (offset - s.start), n);
            return true;
        }
    }
    // A range only partly collected lies in neither place whole, so everything is written out
    // first and the file then answers. Flush empties pending, which is why the loop must not go on
    // after it.
    for (const Segment& s : pending) {
        if (offset < s.End() && end > s.start) {
            if (!Flush())
                return false;
            break;
        }
    }
    if (const unsigned char* m = pending.empty() ? Peek(offset, n) : Mapped(offset, n)) {
        std::memcpy(buffer, m, n);
        return true;
    }
    if (windowStart >= 0 && offset >= windowStart && end <= windowStart + static_cast<int64_t>(windowSize)) {
        std::memcpy(buffer, window.get() + (offset - windowStart), n);
        return true;
    }
    const size_t want = n + std::min(ahead, kMaxWindow);
    if (want > windowCapacity) {
        window.reset(new unsigned char[want]);
        windowCapacity = want;
    }
    // A read near the end of the file may return less than wanted; windowSize records what really
    // arrived, and later window hits are checked against it.
    windowSize = RawRead(offset, window.get(), want);
    windowStart = offset;
    // Collected writes behind the bytes asked for win over the file's.
    for (const Segment& s : pending)
        Overlay(window.get(), windowSize, windowStart, s.start, s.bytes.data(), s.bytes.size());
    if (windowSize < n)
        return false;
    std::memcpy(buffer, window.get(), n);
    return true;
}

// A partial overlap returns null instead of flushing, so a peek never writes. A pointer into a
// collected range holds only until pending changes.
const unsigned char* BatchedFile::PeekSlow(int64_t offset, size_t n)
{
    if (offset < 0)
        return nullptr;
    const int64_t end = offset + static_cast<int64_t>(n);
    for (const Segment& s : pending) {
        if (offset >= s.start && end <= s.End())
            return s.bytes.data() + (offset - s.start);
        if (offset < s.End() && end > s.start)
            return nullptr;
    }
    return Mapped(offset, n);
}

void BatchedFile::Recycle(std::vector<unsigned char>& bytes)
{
    if (spare.size() < kSpareBuffers && bytes.capacity() <= kLargestSpare)
        spare.push_back(std::move(bytes));
}

// clear keeps the capacity, so a reused buffer can often be filled without a new allocation.
std::vector<unsigned char> BatchedFile::TakeBuffer()
{
    std::vector<unsigned char> b;
    if (!spare.empty()) {
        b.swap(spare.back());
        spare.pop_back();
        b.clear();
    }
    return b;
}

// Collects the bytes instead of writing them. Ranges in pending never overlap or touch one
// another, which lets Read, Covers and PeekSlow test one range at a time.
bool BatchedFile::Write(int64_t offset, const void* data, size_t n)
{
    if (offset < 0)
        return false;
    if (n == 0)
        return true;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    const int64_t end = offset + static_cast<int64_t>(n);
    // Any new bytes may lie outside the ranges the guard was asked about, so PrepareAll has to run
    // again.
    prepared = false;
    // Keeps the window equal to the newest content; otherwise a later window hit would return the
    // old bytes.
    if (windowStart >= 0)
        Overlay(window.get(), windowSize, windowStart, offset, p, n);
    if (length >= 0 && end > length)
        length = end;
    // Merge with every range it overlaps or touches.
    bool merged = false;
    for (size_t i = 0; i < pending.size(); ++i) {
        Segment& s = pending[i];
        if (offset >= s.start && offset <= s.End() && NoOtherTouches(i, offset, end)) {
            // The common cases: inside a range or continuing it.
            // Bytes past the range's end are appended, never zero-filled first.
            const size_t at = static_cast<size_t>(offset - s.start);
            // For a range [100, 200) and 100 bytes written at 150, at is 50 and inside is 50: 50
            // bytes are replaced, 50 appended, and the range ends at 250.
            const size_t inside = std::min(n, s.bytes.size() - at);
            std::memcpy(s.bytes.data() + at, p, inside);
            if (inside < n) {
                pendingBytes += n - inside;
                s.bytes.insert(s.bytes.end(), p + inside, p + n);
            }
            merged = true;
            break;
        }
    }
    if (!merged) {
        int64_t lo = offset, hi = end;
        std::vector<Segment> keep;
        std::vector<Segment> join;
        // Writing [10, 20) between [0, 10) and [20, 30) joins both into [0, 30). One pass is
        // enough although lo and hi grow, because a joined range touches no other pending range.
        for (Segment& s : pending) {
            if (s.start <= hi && s.End() >= lo) {
                lo = std::min(lo, s.start);
                hi = std::max(hi, s.End());
                join.push_back(std::move(s));
            } else {
                keep.push_back(std::move(s));
            }
        }
        Segment m;
        m.start = lo;
        m.bytes = TakeBuffer();
        if (join.empty())
            m.bytes.assign(p, p + n);
        else
            m.bytes.resize(static_cast<size_t>(hi - lo));
        // Old bytes go in first and the new ones over them, so the latest write wins. Every joined
        // range meets the new one, so no gap is left unfilled.
        for (Segment& s : join) {
            std::memcpy(m.bytes.data() + (s.start - lo), s.bytes.data(), s.bytes.size());
            Recycle(s.bytes);
        }
        if (!join.empty())
            std::memcpy(m.bytes.data() + (offset - lo), p, n);
        keep.push_back(std::move(m));
        pending.swap(keep);
        pendingBytes = 0;
        for (const Segment& s : pending)
            pendingBytes += s.bytes.size();
    }
    // A write can thus return false for a failed flush, and the ranges collected earlier are then
    // gone as well.
    if (pending.size() > kMaxSegments || pendingBytes > kMaxPendingBytes)
        return Flush();
    return true;
}

// Gets the guard's consent for every collected range before the file is changed. It does nothing
// without a guard, in stream mode, or when nothing was written since the last success.
bool BatchedFile::PrepareAll()
{
    if (!guard || !direct || prepared)
        return true;
    if (fd >= 0 && guard->Journalled())
        DropUnchanged();
    for (const Segment& s : pending)
        if (!guard->Prepare(s.start, s.bytes.size()))
            return false;
    // The guard may just have made the file.
    if (guard->Stream() != file)
        Attach(guard->Stream(), direct);
    prepared = true;
    return true;
}

// Pending ranges are compared with the file in blocks of this many bytes,
// counted from the file's start.
static constexpr int64_t kCompareBlock = 4096;

// Cuts the collected ranges down to the blocks that differ from the file and hands the old bytes
// of those blocks to the guard. A range equal to the file yields no runs and disappears.
void BatchedFile::DropUnchanged()
{
    std::vector<Segment> kept;
    for (Segment& s : pending) {
        const size_t n = s.bytes.size();
        // What the file holds there: looked at in the mapping when it has
        // one, else read.
        size_t have = 0;
        const unsigned char* before = nullptr;
        if (fileLength >= 0 && s.start < fileLength) {
            have = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), fileLength - s.start));
            before = Mapped(s.start, have);
        }
        if (!before) {
            if (oldCapacity < n) {
                old.reset(new unsigned char[n]);
                oldCapacity = n;
            }
            have = storestream::ReadUpTo(fd, s.start, old.get(), n);
            before = old.get();
        }
        // Runs of changed blocks, [from, to) within the range; the part past
        // the file's end is always written.
        std::vector<std::pair<size_t, size_t>> runs;
        auto changed = [&runs](size_t from, size_t to) {
            if (!runs.empty() && runs.back().second == from)
                runs.back().second = to;
            else
                runs.emplace_back(from, to);
        };
        size_t at = 0;
        while (at < have) {
            // Blocks follow file offsets, not the range's start: for a range starting at 5000 the
            // first block ends at 8192, 3192 bytes into the range.
            const size_t blockEnd = std::min(
                have, static_cast<size_t>(((s.start + static_cast<int64_t>(at)) / kCompareBlock + 1) * kCompareBlock -
                                          s.start));
            if (std::memcmp(s.bytes.data() + at, before + at, blockEnd - at) != 0)
                changed(at, blockEnd);
            at = blockEnd;
        }
        if (have < n)
            changed(have, n);
        // Must happen within this pass, since before may point into the old buffer, which the next
        // range reuses. Only bytes the file already has are kept, so a run reaching past its end
        // is clipped at have.
        for (const auto& r : runs)
            if (r.first < have)
                guard->Keep(s.start + static_cast<int64_t>(r.first), before + r.first,
                            std::min(r.second, have) - r.first);
        if (runs.size() == 1 && runs[0].first == 0 && runs[0].second == n) {
            kept.push_back(std::move(s));
            continue;
        }
        for (const auto& r : runs) {
            Segment piece;
            piece.start = s.start + static_cast<int64_t>(r.first);
            piece.bytes = TakeBuffer();
            piece.bytes.assign(s.bytes.begin() + static_cast<long>(r.first), s.bytes.begin() + static_cast<long>(r.second));
            kept.push_back(std::move(piece));
        }
        Recycle(s.bytes);
    }
    pending.swap(kept);
}

bool BatchedFile::Flush()
{
    if (pending.empty())
        return true;
    bool ok = false;
    // The order matters: the guard prepares and its journal is flushed before the first RawWrite
    // replaces old bytes. If either throws, the collected writes are dropped and the exception
    // passes on.
    try {
        ok = PrepareAll();
        if (ok && guard && direct)
            guard->FlushJournal();
    } catch (...) {
        Discard();
        Forget();
        throw;
    }
    // After the first failure no further range is written, and fileLength grows only for ranges
    // that were written whole.
    for (const Segment& s : pending) {
        ok = ok && RawWrite(s.start, s.bytes.data(), s.bytes.size());
        if (ok && fileLength >= 0)
            fileLength = std::max(fileLength, s.End());
    }
    Discard();
    // What was not written is in neither the file nor the window.
    if (!ok)
        Forget();
    return ok;
}

void BatchedFile::Discard()
{
    for (Segment& s : pending)
        Recycle(s.bytes);
    pending.clear();
    pendingBytes = 0;
    prepared = false;
}

bool BatchedFile::PendingIn(int64_t offset, size_t n) const
{
    const int64_t end = offset + static_cast<int64_t>(n);
    for (const Segment& s : pending)
        if (s.start < end && offset < s.End())
            return true;
    return false;
}

bool BatchedFile::Covers(int64_t offset, size_t n) const
{
    const int64_t end = offset + static_cast<int64_t>(n);
    if (windowStart >= 0 && offset >= windowStart && end <= windowStart + static_cast<int64_t>(windowSize))
        return true;
    for (const Segment& s : pending)
        if (offset >= s.start && end <= s.End())
            return true;
    return false;
}

// Sets two values: fileLength is what the file holds, length also counts collected writes. A
// 1000-byte file with a pending range [1200, 1300) gives 1000 and 1300. A failed measurement is
// not cached, so the next call tries again.
int64_t BatchedFile::Length()
{
    if (length < 0) {
        int64_t measured = -1;
        if (!file) {
            measured = 0;
        } else if (direct) {
            struct stat st;
            if (fstat(fd, &st) == 0)
                measured = static_cast<int64_t>(st.st_size);
        } else {
            measured = storestream::Length(file);
        }
        if (measured < 0)
            return -1;
        fileLength = measured;
        for (const Segment& s : pending)
            measured = std::max(measured, s.End());
        length = measured;
    }
    return length;
}

// The comparisons include equality, so a range that merely ends where another starts counts as
// touching and Write takes the joining path.
bool BatchedFile::NoOtherTouches(size_t i, int64_t lo, int64_t hi) const
{
    for (size_t j = 0; j < pending.size(); ++j)
        if (j != i && pending[j].start <= hi && pending[j].End() >= lo)
            return false;
    return true;
}

// Copies only the part both ranges share: with base 100, size 50 and 100 bytes at 120, the 30
// bytes for 120 to 150 go to target + 20.
void BatchedFile::Overlay(unsigned char* target, size_t size, int64_t base, int64_t at, const unsigned char* p,
                          size_t n)
{
    const int64_t lo = std::max(base, at);
    const int64_t hi = std::min(base + static_cast<int64_t>(size), at + static_cast<int64_t>(n));
    if (lo < hi)
        std::memcpy(target + (lo - base), p + (lo - at), static_cast<size_t>(hi - lo));
}

// Failure and end of file look alike here: both show only as a count below n.
size_t BatchedFile::RawRead(int64_t offset, unsigned char* buffer, size_t n)
{
    if (!file)
        return 0;
    if (!direct) {
        if (!storestream::SeekTo(file, offset))
            return 0;
        return std::fread(buffer, 1, n, file);
    }
    return storestream::ReadUpTo(fd, offset, buffer, n);
}

// Without a stream nothing can be written, so for a file not yet made PrepareAll must first have
// attached the one from the guard.
bool BatchedFile::RawWrite(int64_t offset, const unsigned char* data, size_t n)
{
    if (!file)
        return false;
    if (!direct)
        return storestream::WriteAt(file, offset, data, n);
    return storestream::WriteFully(fd, offset, data, n);
}
