// BatchedFile: the reads and writes of one store file during one call of the
// clustered host file. Reads are served from a read-ahead window; writes are
// collected as a few byte ranges and handed to the file together when the
// call ends (Flush), so a chain of clusters written in one call reaches the
// file in one system call instead of one per header and data area. Reads see
// the collected writes, so the result is the same as writing at once. The
// owner decides how long what was read stays valid: Forget drops the window
// and the length, ForgetLength only the length, ForgetWindow only the window.
//
// Direct files (the flushing and unbuffered modes, whose stream never holds
// data of their own) go through pread/pwrite/fstat on the descriptor; the
// other modes keep using the C stream and its buffering. A direct file may
// be guarded by its StoreFile: the file is then made when it is missing and
// every range is recorded by the journal before it is written. While the
// journal records, the blocks of a range that hold what the file holds
// already are not written (nor recorded): a note rewritten with one picture
// more writes the blocks that changed, not the whole note twice over. A file that
// does not exist reads as empty.
//
// A direct file may also be read through a read-only shared mapping (see
// AllowMapping): bytes the file holds, as far as its length measured by the
// owner's call, are then copied straight from the page cache with no system
// call, or looked at in place (Peek). The mapping never reaches bytes past
// that length, where a mapped page could not be read.

#pragma once

#include "secondary/XFileSystem/StoreFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class BatchedFile {
public:
    // Writes held back beyond these go to the file at once.
    static constexpr size_t kMaxSegments = 8;
    static constexpr size_t kMaxPendingBytes = size_t(8) << 20;
    // The largest read-ahead window.
    static constexpr size_t kMaxWindow = size_t(256) << 10;
    // What a mapping spans: a store file's offsets are signed 32-bit numbers,
    // so the file can grow within it without the mapping being made again.
    static constexpr int64_t kMapSpan = int64_t(1) << 31;

    BatchedFile();
    ~BatchedFile();
    BatchedFile(BatchedFile&&) noexcept;
    BatchedFile& operator=(BatchedFile&&) noexcept;
    BatchedFile(const BatchedFile&) = delete;
    BatchedFile& operator=(const BatchedFile&) = delete;

    // Another stream (or none) forgets everything about the old one.
    void Attach(FILE* stream, bool directIo);
    // Direct files only: writes go through the store file's Prepare.
    void Guard(StoreFile* storeFile) { guard = storeFile; }
    // Direct files only: reads may go through a mapping, made when first needed.
    void AllowMapping() { mappingAllowed = true; }
    // Before many reads: the mapping is used only when most of a sample of
    // the file's pages is in the page cache. Otherwise the reads go through
    // pread, which the kernel reads ahead of; a page fault for each page
    // not in memory would be several times slower.
    void MapOnlyWhenCached();
    // True when reads are served from the mapping.
    bool ReadsMapped() const { return mapping && !bypassMapping; }

    // Nothing read before is trusted any more.
    void Forget()
    {
        ForgetWindow();
        ForgetLength();
    }
    // The file's length is measured again when next asked for.
    void ForgetLength()
    {
        length = -1;
        fileLength = -1;
    }
    void ForgetWindow()
    {
        windowSize = 0;
        windowStart = -1;
    }

    // Reads exactly n bytes at an offset; false when the file (with the
    // collected writes) does not hold them. Up to `ahead` more bytes behind
    // them are read into the window for the reads that follow.
    bool Read(int64_t offset, void* buffer, size_t n, size_t ahead = 0);
    // The bytes [offset, offset + n) as they stand, in place, when a
    // collected write or the mapping holds them whole; null otherwise (then
    // Read them). Valid until the next write, flush or forget.
    const unsigned char* Peek(int64_t offset, size_t n)
    {
        // The common case first: nothing collected, the bytes in the mapping.
        const int64_t end = offset + static_cast<int64_t>(n);
        if (pending.empty() && mapping && !bypassMapping && offset >= 0 && end <= fileLength && end <= kMapSpan)
            return mapping.get() + offset;
        return PeekSlow(offset, n);
    }
    // True when the file (with the collected writes) holds [offset, offset + n).
    bool Holds(int64_t offset, size_t n)
    {
        return offset >= 0 && Length() >= offset + static_cast<int64_t>(n);
    }

    // Collects a write; false when writes had to go to the file and failed.
    bool Write(int64_t offset, const void* data, size_t n);

    // Has the guard make the file and record every collected range (while
    // its journal records, the blocks that would not change are dropped
    // first); false when the file cannot be made.
    bool PrepareAll();
    // Hands every collected write to the file; false when one failed.
    // Collected writes that cannot be protected are dropped, never written later.
    bool Flush();
    // Drops every collected write.
    void Discard();

    bool HasPending() const { return !pending.empty(); }
    // True when a collected write touches [offset, offset + n).
    bool PendingIn(int64_t offset, size_t n) const;
    // True when the window or a collected write holds all of [offset, offset + n),
    // which proves that the file (with the collected writes) reaches that far.
    bool Covers(int64_t offset, size_t n) const;
    // Length of the file with the collected writes; measured once until forgotten.
    int64_t Length();
    // The same when it is known without measuring; -1 otherwise.
    int64_t KnownLength() const { return length; }

private:
    struct Segment {
        int64_t start = 0;
        std::vector<unsigned char> bytes;
        int64_t End() const { return start + static_cast<int64_t>(bytes.size()); }
    };
    struct Unmap {
        void operator()(unsigned char* p) const;
    };

    const unsigned char* PeekSlow(int64_t offset, size_t n);
    // True when no range other than pending[i] overlaps or touches [lo, hi).
    bool NoOtherTouches(size_t i, int64_t lo, int64_t hi) const;
    // Copies the part of [at, at + n) that falls inside a buffer starting at base.
    static void Overlay(unsigned char* target, size_t size, int64_t base, int64_t at, const unsigned char* p,
                        size_t n);
    // The mapping's bytes [offset, offset + n) when the file holds them.
    const unsigned char* Mapped(int64_t offset, size_t n);
    // A byte vector for a new range, reusing the capacity of earlier ones.
    std::vector<unsigned char> TakeBuffer();
    // Keeps the capacity of a flushed range's bytes for a later range.
    void Recycle(std::vector<unsigned char>& bytes);
    // Drops from the pending ranges the blocks that hold what the file holds
    // already, and hands the journal the old bytes of the rest.
    void DropUnchanged();
    size_t RawRead(int64_t offset, unsigned char* buffer, size_t n);
    bool RawWrite(int64_t offset, const unsigned char* data, size_t n);

    FILE* file = nullptr;
    int fd = -1;
    bool direct = false;
    StoreFile* guard = nullptr;
    // The read-ahead window: windowSize bytes of the file from windowStart.
    std::unique_ptr<unsigned char[]> window;
    size_t windowCapacity = 0;
    size_t windowSize = 0;
    int64_t windowStart = -1;
    // Length with the collected writes, and the file's own (both -1: not measured).
    int64_t length = -1;
    int64_t fileLength = -1;
    bool mappingAllowed = false;
    // The file is not in the page cache: reads leave the mapping alone.
    bool bypassMapping = false;
    bool mappingTried = false;
    std::unique_ptr<unsigned char, Unmap> mapping;
    std::vector<Segment> pending;
    size_t pendingBytes = 0;
    // The journal has recorded every pending range (PrepareAll ran since the
    // last write).
    bool prepared = false;
    // Byte vectors of flushed ranges, kept for the next ones.
    std::vector<std::vector<unsigned char>> spare;
    // What the file holds under a pending range, read by DropUnchanged when
    // the file is not mapped.
    std::unique_ptr<unsigned char[]> old;
    size_t oldCapacity = 0;
};
