// Small helpers over the C streams of a store folder: positioning with a
// check that the stream really got there, the length of an open file, and
// whole-field reads and writes at an offset, through the stream or straight
// on its descriptor. Every write straight on a descriptor (store files and
// the journal) goes through WriteFully, where tests can stop the program.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace storestream {

// Tests only: when set, called before every write that WriteFully makes,
// with what is about to be written (a test may end the process there).
inline void (*BeforeWrite)(int fd, int64_t offset, const void* data, size_t n) = nullptr;

// Writes n bytes at an offset of a descriptor; false on failure.
inline bool WriteFully(int fd, int64_t offset, const void* data, size_t n)
{
    if (offset < 0 || fd < 0)
        return false;
    if (BeforeWrite)
        BeforeWrite(fd, offset, data, n);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = pwrite(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// Reads up to n bytes at an offset of a descriptor; fewer only at the end of
// the file or on failure.
inline size_t ReadUpTo(int fd, int64_t offset, void* buffer, size_t n)
{
    if (offset < 0 || fd < 0)
        return 0;
    unsigned char* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done;
}

// Opens a file for update ("r+b"); when it does not exist, creates it. The
// creation is exclusive ("x"), so a file that exists but cannot be opened
// for update is never truncated by it.
inline FILE* OpenOrCreate(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        f = std::fopen(path.c_str(), "w+bx");
    return f;
}

// Opens an existing file for update, or for reading only when it may not be
// written (a read-only book); null when it does not exist or cannot be opened.
inline FILE* OpenExisting(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f && (errno == EACCES || errno == EROFS || errno == EPERM))
        f = std::fopen(path.c_str(), "rb");
    return f;
}

// Positions the stream; false when the position reached differs from the one asked for.
inline bool SeekTo(FILE* f, int64_t offset)
{
    if (offset < 0)
        return false;
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return static_cast<int64_t>(ftello(f)) == offset;
}

// Length of the open file in bytes; the stream position is left at the end.
inline int64_t Length(FILE* f)
{
    if (fseeko(f, 0, SEEK_END) != 0)
        return -1;
    return static_cast<int64_t>(ftello(f));
}

// Reads exactly n bytes at an offset; false on a failed seek or a short read.
inline bool ReadAt(FILE* f, int64_t offset, void* buffer, size_t n)
{
    if (!SeekTo(f, offset))
        return false;
    return n == 0 || std::fread(buffer, 1, n, f) == n;
}

// Writes n bytes at an offset; false on a failed seek or a short write.
inline bool WriteAt(FILE* f, int64_t offset, const void* data, size_t n)
{
    if (!SeekTo(f, offset))
        return false;
    return n == 0 || std::fwrite(data, 1, n, f) == n;
}

// The same on the descriptor of a stream whose own buffer never holds data
// (every write to it goes through these): no seek, no stream buffer.
inline int64_t DirectLength(FILE* f)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

inline bool DirectReadAt(FILE* f, int64_t offset, void* buffer, size_t n)
{
    return ReadUpTo(fileno(f), offset, buffer, n) == n;
}

inline bool DirectWriteAt(FILE* f, int64_t offset, const void* data, size_t n)
{
    return WriteFully(fileno(f), offset, data, n);
}

} // namespace storestream
