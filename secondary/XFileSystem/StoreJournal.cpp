// StoreJournal: recording, committing and putting back (see StoreJournal.h).
#include "secondary/XFileSystem/StoreJournal.h"

#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFileSystem/StoreStream.h"
#include "secondary/XFileSystem/XFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMagic[8] = {'S', 'C', 'R', 'V', 'J', 'N', 'L', '1'};
const size_t kHeader = 16;
const size_t kMaxBytesRecord = size_t(1) << 20;
// A journal kept between operations is cut back when one made it this long.
const int64_t kKeepAtMost = int64_t(1) << 20;

enum RecordKind : unsigned char { FileRecord = 1, BytesRecord = 2 };

uint32_t Checksum(uint32_t salt, const unsigned char* p, size_t n)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ salt;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        h = (h ^ le::Get32(p + i)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    uint32_t tail = 0;
    for (size_t k = 0; i + k < n; ++k)
        tail |= static_cast<uint32_t>(p[i + k]) << (8 * k);
    h = (h ^ tail ^ (static_cast<uint64_t>(n) << 32)) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

void Put64(std::vector<unsigned char>& b, int64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i)));
}

int64_t Get64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return static_cast<int64_t>(v);
}

void Put16(std::vector<unsigned char>& b, uint16_t v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& b, uint32_t v)
{
    unsigned char x[4];
    le::Put32(x, v);
    b.insert(b.end(), x, x + 4);
}

[[noreturn]] void Fail()
{
    throw static_cast<int>(XFS_WRITE_FAILED);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool ReadWhole(int fd, std::vector<unsigned char>& out)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t r = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    out.resize(done);
    return true;
}

uint32_t NewSalt()
{
    static uint32_t counter = 0;
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<uint32_t>(t.tv_nsec) ^ (static_cast<uint32_t>(t.tv_sec) * 2654435761u) ^
           (static_cast<uint32_t>(getpid()) << 16) ^ (++counter * 0x9E3779B9u);
}

} // namespace

StoreJournal::StoreJournal(const std::string& journalPath) : path(journalPath), folder(FolderOf(journalPath)) {}

StoreJournal::~StoreJournal()
{
    if (active) {
        try {
            Rollback();
        } catch (...) {
        }
    }
    if (fd >= 0) {
        ::close(fd);
        if (!pending)
            ::unlink(path.c_str());
    }
}

int StoreJournal::Register(const std::string& filePath)
{
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].fullPath == filePath)
            return static_cast<int>(i);
    FileState f;
    f.fullPath = filePath;
    const std::string prefix = folder + "/";
    f.name = filePath.compare(0, prefix.size(), prefix) == 0 ? filePath.substr(prefix.size()) : filePath;
    files.push_back(f);
    return static_cast<int>(files.size() - 1);
}

void StoreJournal::Begin()
{
    if (pending) {
        // A rollback that could not be finished is finished first.
        std::vector<unsigned char> data;
        if (fd < 0 || !ReadWhole(fd, data) || !Replay(path, data))
            Fail();
        ++generation;
        Invalidate();
        pending = false;
    }
    active = true;
    headerWritten = false;
    salt = NewSalt();
    nextRecord = 0;
    end = kHeader;
    buffer.clear();
    for (FileState& f : files) {
        f.seen = false;
        f.saved.clear();
        f.fd = -1;
    }
}

void StoreJournal::Append(const std::vector<unsigned char>& record)
{
    buffer.insert(buffer.end(), record.begin(), record.end());
    unsigned char c[4];
    le::Put32(c, Checksum(salt, record.data(), record.size()));
    buffer.insert(buffer.end(), c, c + 4);
}

void StoreJournal::Protect(int file, int storeFd, int64_t offset, size_t n)
{
    if (!active || file < 0 || static_cast<size_t>(file) >= files.size())
        return;
    FileState& f = files[static_cast<size_t>(file)];
    f.fd = storeFd;
    if (!f.seen) {
        f.oldLength = -1;
        if (storeFd >= 0) {
            struct stat st;
            if (fstat(storeFd, &st) != 0)
                Fail();
            f.oldLength = static_cast<int64_t>(st.st_size);
        }
        f.seen = true;
        f.record = nextRecord++;
        std::vector<unsigned char> r;
        r.push_back(FileRecord);
        Put16(r, static_cast<uint16_t>(std::min<size_t>(f.name.size(), 0xFFFF)));
        r.insert(r.end(), f.name.begin(), f.name.begin() + std::min<size_t>(f.name.size(), 0xFFFF));
        Put64(r, f.oldLength);
        Append(r);
    }
    const int64_t lo = std::max<int64_t>(offset, 0);
    const int64_t hi = std::min<int64_t>(offset + static_cast<int64_t>(n), f.oldLength);
    if (lo >= hi)
        return;
    // Old bytes of the parts of [lo, hi) not recorded yet.
    int64_t at = lo;
    auto it = f.saved.upper_bound(at);
    if (it != f.saved.begin() && std::prev(it)->second > at)
        at = std::prev(it)->second;
    while (at < hi) {
        auto next = f.saved.lower_bound(at);
        const int64_t gapEnd = (next == f.saved.end() || next->first > hi) ? hi : next->first;
        for (int64_t from = at; from < gapEnd;) {
            const size_t count = static_cast<size_t>(std::min<int64_t>(gapEnd - from, kMaxBytesRecord));
            std::vector<unsigned char> r;
            r.reserve(15 + count);
            r.push_back(BytesRecord);
            Put16(r, f.record);
            Put64(r, from);
            Put32(r, static_cast<uint32_t>(count));
            const size_t head = r.size();
            r.resize(head + count);
            size_t done = 0;
            while (done < count) {
                const ssize_t got = pread(storeFd, r.data() + head + done, count - done, static_cast<off_t>(from + done));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    Fail();
                done += static_cast<size_t>(got);
            }
            Append(r);
            from += static_cast<int64_t>(count);
        }
        if (next == f.saved.end() || next->first >= hi)
            break;
        at = std::max(at, next->second);
    }
    // Remember [lo, hi) as recorded, merged with what it touches.
    int64_t mlo = lo, mhi = hi;
    it = f.saved.upper_bound(mlo);
    if (it != f.saved.begin() && std::prev(it)->second >= mlo)
        --it;
    while (it != f.saved.end() && it->first <= mhi) {
        mlo = std::min(mlo, it->first);
        mhi = std::max(mhi, it->second);
        it = f.saved.erase(it);
    }
    f.saved[mlo] = mhi;
}

void StoreJournal::Flush()
{
    if (!active || buffer.empty())
        return;
    if (fd < 0) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            Fail();
    }
    if (!headerWritten) {
        std::vector<unsigned char> all(kMagic, kMagic + 8);
        Put32(all, salt);
        Put32(all, Checksum(salt, all.data(), all.size()));
        all.insert(all.end(), buffer.begin(), buffer.end());
        if (!storestream::WriteFully(fd, 0, all.data(), all.size()))
            Fail();
        headerWritten = true;
        end = static_cast<int64_t>(all.size());
    } else {
        if (!storestream::WriteFully(fd, end, buffer.data(), buffer.size()))
            Fail();
        end += static_cast<int64_t>(buffer.size());
    }
    buffer.clear();
}

void StoreJournal::Invalidate()
{
    const unsigned char zeros[kHeader] = {};
    if (fd < 0 || !storestream::WriteFully(fd, 0, zeros, kHeader))
        Fail();
}

void StoreJournal::Commit()
{
    if (!active)
        return;
    buffer.clear();
    if (headerWritten) {
        Invalidate();
        if (end > kKeepAtMost && ftruncate(fd, 0) != 0) {
            // A long journal kept is harmless: its header is zeros.
        }
    }
    active = false;
    headerWritten = false;
}

void StoreJournal::Rollback()
{
    if (!active && !pending)
        return;
    buffer.clear();
    const bool written = headerWritten || pending;
    active = false;
    headerWritten = false;
    if (!written)
        return;
    ++generation;
    std::vector<unsigned char> data;
    if (fd < 0 || !ReadWhole(fd, data) || !Replay(path, data)) {
        pending = true;
        Fail();
    }
    try {
        Invalidate();
    } catch (...) {
        pending = true;
        throw;
    }
    pending = false;
}

bool StoreJournal::Replay(const std::string& journalPath, const std::vector<unsigned char>& j)
{
    if (j.size() < kHeader || std::memcmp(j.data(), kMagic, 8) != 0)
        return false;
    const uint32_t salt = le::Get32(j.data() + 8);
    if (Checksum(salt, j.data(), 12) != le::Get32(j.data() + 12))
        return false;
    struct File {
        std::string path;
        int64_t oldLength;
    };
    struct Bytes {
        size_t file;
        int64_t offset;
        const unsigned char* data;
        size_t count;
    };
    std::vector<File> fileRecords;
    std::vector<Bytes> bytesRecords;
    const std::string base = FolderOf(journalPath);
    size_t at = kHeader;
    for (;;) {
        const size_t left = j.size() - at;
        if (left < 1)
            break;
        const unsigned char* p = j.data() + at;
        size_t size = 0;
        if (p[0] == FileRecord) {
            if (left < 3)
                break;
            const size_t nameLength = le::Get16(p + 1);
            size = 3 + nameLength + 8;
        } else if (p[0] == BytesRecord) {
            if (left < 15)
                break;
            size = 15 + static_cast<size_t>(le::Get32(p + 11));
        } else {
            break;
        }
        if (left < size + 4 || Checksum(salt, p, size) != le::Get32(p + size))
            break;
        if (p[0] == FileRecord) {
            const size_t nameLength = le::Get16(p + 1);
            std::string name(reinterpret_cast<const char*>(p + 3), nameLength);
            if (name.empty() || name[0] != '/')
                name = base + "/" + name;
            fileRecords.push_back(File{name, Get64(p + 3 + nameLength)});
        } else {
            const size_t file = le::Get16(p + 1);
            if (file >= fileRecords.size())
                break;
            bytesRecords.push_back(Bytes{file, Get64(p + 3), p + 15, static_cast<size_t>(le::Get32(p + 11))});
        }
        at += size + 4;
    }
    std::vector<int> fds(fileRecords.size(), -1);
    bool ok = true;
    auto open = [&](size_t i) {
        if (fds[i] < 0)
            fds[i] = ::open(fileRecords[i].path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        return fds[i];
    };
    for (auto r = bytesRecords.rbegin(); r != bytesRecords.rend(); ++r) {
        const int f = open(r->file);
        if (f < 0 || !storestream::WriteFully(f, r->offset, r->data, r->count))
            ok = false;
    }
    for (size_t i = 0; i < fileRecords.size(); ++i) {
        if (fileRecords[i].oldLength < 0) {
            if (fds[i] >= 0) {
                ::close(fds[i]);
                fds[i] = -1;
            }
            if (::unlink(fileRecords[i].path.c_str()) != 0 && errno != ENOENT)
                ok = false;
        } else {
            const int f = open(i);
            if (f < 0 || ftruncate(f, static_cast<off_t>(fileRecords[i].oldLength)) != 0)
                ok = false;
        }
    }
    for (int f : fds)
        if (f >= 0)
            ::close(f);
    if (!ok)
        Fail();
    return true;
}

bool StoreJournal::Recover(const std::string& journalPath)
{
    const int f = ::open(journalPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0)
        return false;
    std::vector<unsigned char> data;
    const bool read = ReadWhole(f, data);
    ::close(f);
    if (!read)
        Fail();
    if (!Replay(journalPath, data))
        return false;
    if (::unlink(journalPath.c_str()) != 0) {
        const int w = ::open(journalPath.c_str(), O_WRONLY | O_CLOEXEC);
        const unsigned char zeros[kHeader] = {};
        const bool cleared = w >= 0 && storestream::WriteFully(w, 0, zeros, kHeader);
        if (w >= 0)
            ::close(w);
        if (!cleared)
            Fail();
    }
    return true;
}
