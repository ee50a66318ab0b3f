// BatchedFile: the reads and writes of one store file during one call of the
// clustered host file. Reads are served from a read-ahead window; writes are
// collected as a few byte ranges and handed to the file together when the
// call ends (Flush), so a chain of clusters written in one call reaches the
// file in one system call instead of one per header and data area. Reads see
// the collected writes, so the result is the same as writing at once. The
// owner decides how long what was read stays valid: Forget drops the window
// and the length, ForgetLength only the length.
//
// Direct files (the flushing and unbuffered modes, whose stream never holds
// data of its own) go through pread/pwrite/fstat on the descriptor; the
// other modes keep using the C stream and its buffering. A direct file may
// be guarded by its StoreFile: the file is then made when it is missing and
// every range is recorded by the journal before it is written. A file that
// does not exist reads as empty.
#pragma once

#include "secondary/XFileSystem/StoreFile.h"
#include "secondary/XFileSystem/StoreStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class BatchedFile {
public:
    // Writes held back beyond these go to the file at once.
    static constexpr size_t kMaxSegments = 8;
    static constexpr size_t kMaxPendingBytes = size_t(8) << 20;
    // The largest read-ahead window.
    static constexpr size_t kMaxWindow = size_t(256) << 10;

    void Attach(FILE* stream, bool directIo)
    {
        file = stream;
        direct = directIo;
        fd = stream ? fileno(stream) : -1;
    }

    // Direct files only: writes go through the store file's Prepare.
    void Guard(StoreFile* storeFile) { guard = storeFile; }

    // Nothing read before is trusted any more.
    void Forget()
    {
        windowSize = 0;
        windowStart = -1;
        length = -1;
    }

    // The file's length is measured again when next asked for.
    void ForgetLength() { length = -1; }

    // Reads exactly n bytes at an offset; false when the file (with the
    // collected writes) does not hold them. Up to `ahead` more bytes behind
    // them are read into the window for the reads that follow.
    bool Read(int64_t offset, void* buffer, size_t n, size_t ahead = 0)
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
        for (const Segment& s : pending) {
            if (offset < s.End() && end > s.start) {
                if (!Flush())
                    return false;
                break;
            }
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

    // Collects a write; false when writes had to go to the file and failed.
    bool Write(int64_t offset, const void* data, size_t n)
    {
        if (offset < 0)
            return false;
        if (n == 0)
            return true;
        const unsigned char* p = static_cast<const unsigned char*>(data);
        const int64_t end = offset + static_cast<int64_t>(n);
        // What the file holds there, when the window has it, goes to the
        // journal now: it need not be read back before the write.
        if (guard && direct && windowStart >= 0 && offset >= windowStart &&
            end <= windowStart + static_cast<int64_t>(windowSize) && !PendingIn(offset, n))
            guard->Keep(offset, window.get() + (offset - windowStart), n);
        if (windowStart >= 0)
            Overlay(window.get(), windowSize, windowStart, offset, p, n);
        if (length >= 0 && end > length)
            length = end;
        // Merge with every range it overlaps or touches.
        int64_t lo = offset, hi = end;
        bool merged = false;
        for (size_t i = 0; i < pending.size(); ++i) {
            Segment& s = pending[i];
            if (offset >= s.start && offset <= s.End() && NoOtherTouches(i, offset, end)) {
                // The common cases: inside a range or continuing it.
                const size_t at = static_cast<size_t>(offset - s.start);
                if (at + n > s.bytes.size()) {
                    pendingBytes += at + n - s.bytes.size();
                    s.bytes.resize(at + n);
                }
                std::memcpy(s.bytes.data() + at, p, n);
                merged = true;
                break;
            }
        }
        if (!merged) {
            std::vector<Segment> keep;
            std::vector<Segment> join;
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
            m.bytes.assign(static_cast<size_t>(hi - lo), 0);
            for (const Segment& s : join)
                std::memcpy(m.bytes.data() + (s.start - lo), s.bytes.data(), s.bytes.size());
            std::memcpy(m.bytes.data() + (offset - lo), p, n);
            keep.push_back(std::move(m));
            pending.swap(keep);
            pendingBytes = 0;
            for (const Segment& s : pending)
                pendingBytes += s.bytes.size();
        }
        if (pending.size() > kMaxSegments || pendingBytes > kMaxPendingBytes)
            return Flush();
        return true;
    }

    // Has the guard make the file and record every collected range; false
    // when the file cannot be made.
    bool PrepareAll()
    {
        if (!guard || !direct)
            return true;
        for (const Segment& s : pending)
            if (!guard->Prepare(s.start, s.bytes.size()))
                return false;
        Attach(guard->Stream(), direct);
        return true;
    }

    // Hands every collected write to the file; false when one failed.
    // Collected writes that cannot be protected are dropped, never written later.
    bool Flush()
    {
        if (pending.empty())
            return true;
        bool ok = false;
        try {
            ok = PrepareAll();
            if (ok && guard && direct)
                guard->FlushJournal();
        } catch (...) {
            Discard();
            Forget();
            throw;
        }
        for (const Segment& s : pending)
            ok = ok && RawWrite(s.start, s.bytes.data(), s.bytes.size());
        Discard();
        return ok;
    }

    // Drops every collected write.
    void Discard()
    {
        pending.clear();
        pendingBytes = 0;
    }

    bool HasPending() const { return !pending.empty(); }

    // True when a collected write touches [offset, offset + n).
    bool PendingIn(int64_t offset, size_t n) const
    {
        const int64_t end = offset + static_cast<int64_t>(n);
        for (const Segment& s : pending)
            if (s.start < end && offset < s.End())
                return true;
        return false;
    }

    // True when the window or a collected write holds all of [offset, offset + n),
    // which proves that the file (with the collected writes) reaches that far.
    bool Covers(int64_t offset, size_t n) const
    {
        const int64_t end = offset + static_cast<int64_t>(n);
        if (windowStart >= 0 && offset >= windowStart && end <= windowStart + static_cast<int64_t>(windowSize))
            return true;
        for (const Segment& s : pending)
            if (offset >= s.start && end <= s.End())
                return true;
        return false;
    }

    // Length of the file with the collected writes; measured once per call.
    int64_t Length()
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
            for (const Segment& s : pending)
                measured = std::max(measured, s.End());
            length = measured;
        }
        return length;
    }

private:
    struct Segment {
        int64_t start = 0;
        std::vector<unsigned char> bytes;
        int64_t End() const { return start + static_cast<int64_t>(bytes.size()); }
    };

    // True when no range other than pending[i] overlaps or touches [lo, hi).
    bool NoOtherTouches(size_t i, int64_t lo, int64_t hi) const
    {
        for (size_t j = 0; j < pending.size(); ++j)
            if (j != i && pending[j].start <= hi && pending[j].End() >= lo)
                return false;
        return true;
    }

    // Copies the part of [at, at + n) that falls inside a buffer starting at base.
    static void Overlay(unsigned char* target, size_t size, int64_t base, int64_t at, const unsigned char* p,
                        size_t n)
    {
        const int64_t lo = std::max(base, at);
        const int64_t hi = std::min(base + static_cast<int64_t>(size), at + static_cast<int64_t>(n));
        if (lo < hi)
            std::memcpy(target + (lo - base), p + (lo - at), static_cast<size_t>(hi - lo));
    }

    size_t RawRead(int64_t offset, unsigned char* buffer, size_t n)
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

    bool RawWrite(int64_t offset, const unsigned char* data, size_t n)
    {
        if (!file)
            return false;
        if (!direct)
            return storestream::WriteAt(file, offset, data, n);
        return storestream::WriteFully(fd, offset, data, n);
    }

    FILE* file = nullptr;
    int fd = -1;
    bool direct = false;
    StoreFile* guard = nullptr;
    // The read-ahead window: windowSize bytes of the file from windowStart.
    std::unique_ptr<unsigned char[]> window;
    size_t windowCapacity = 0;
    size_t windowSize = 0;
    int64_t windowStart = -1;
    int64_t length = -1;
    std::vector<Segment> pending;
    size_t pendingBytes = 0;
};
