// StoreJournal: recording, committing and putting back (see StoreJournal.h).
#include "secondary/XFileSystem/StoreJournal.h"

#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFileSystem/StoreStream.h"
#include "secondary/XFileSystem/XFileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Journals are written as version 2. A version 1 journal, left by a program
// killed before the change of checksum, is still put back.
const char kMagic[8] = {'S', 'C', 'R', 'V', 'J', 'N', 'L', '2'};
const char kMagicVersion1[8] = {'S', 'C', 'R', 'V', 'J', 'N', 'L', '1'};
// 8 bytes of magic, 4 of salt and 4 of checksum over the first 12.
const size_t kHeader = 16;
const size_t kMaxBytesRecord = size_t(1) << 20;
// A journal kept between operations is cut back when one made it this long.
const int64_t kKeepAtMost = int64_t(1) << 20;

// Each record ends with a 4-byte checksum. FileRecord: kind, 2-byte name length, name, 8-byte old
// length. BytesRecord: kind, 2-byte number of the file record, 8-byte offset, 4-byte count, then
// the old bytes, so 15 bytes come before the data. Zero is no kind, so a zeroed stretch ends the
// parsing.
enum RecordKind : unsigned char { FileRecord = 1, BytesRecord = 2 };

using ChecksumFunction = uint32_t (*)(uint32_t salt, const unsigned char* p, size_t n);

const uint64_t kStep = 0xFF51AFD7ED558CCDull;
const uint64_t kSeed = 0x9E3779B97F4A7C15ull;

// Mixes one more word into a chain.
inline uint64_t Step(uint64_t h, uint64_t w)
{
    h = (h ^ w) * kStep;
    return h ^ (h >> 29);
}

// The end of both versions: the chain h takes p[i..n) in 4-byte steps, then
// the last bytes and the length.
uint32_t Finish(uint64_t h, const unsigned char* p, size_t i, size_t n)
{
    for (; i + 4 <= n; i += 4)
        h = Step(h, le::Get32(p + i));
    // The 0 to 3 bytes left over become one word: with i = 0 and n = 7, one step takes bytes 0 to
    // 3 and the tail bytes 4 to 6. The length goes into the high half, so that zero bytes added at
    // the end still count.
    uint32_t tail = 0;
    for (size_t k = 0; i + k < n; ++k)
        tail |= static_cast<uint32_t>(p[i + k]) << (8 * k);
    h = (h ^ tail ^ (static_cast<uint64_t>(n) << 32)) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

// Version 1: one chain of 4-byte steps. Each step waits for the last one's
// multiplication, which made checking the old bytes of a rewritten note most
// of an update's time.
uint32_t ChecksumVersion1(uint32_t salt, const unsigned char* p, size_t n)
{
    return Finish(kSeed ^ salt, p, 0, n);
}

// Version 2: four independent chains of 8-byte steps over each 32 bytes,
// folded into one at the end, which then goes on as in version 1.
uint32_t Checksum(uint32_t salt, const unsigned char* p, size_t n)
{
    uint64_t lane[4] = {kSeed ^ salt, 0xC2B2AE3D27D4EB4Full ^ salt, 0x165667B19E3779F9ull ^ salt,
                        0x85EBCA77C2B2AE63ull ^ salt};
    // For n = 70 the loop takes 64 bytes and Finish the other 6: one 4-byte step and a tail of
    // two. Below 32 bytes the lanes are folded in with nothing but their seeds.
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k)
            lane[k] = Step(lane[k], static_cast<uint64_t>(le::Get32(p + i + 8 * k)) |
                                        static_cast<uint64_t>(le::Get32(p + i + 8 * k + 4)) << 32);
    uint64_t h = kSeed ^ salt;
    for (int k = 0; k < 4; ++k)
        h = Step(h, lane[k]);
    return Finish(h, p, i, n);
}

void Put64(std::vector<unsigned char>& b, int64_t v)
{
    // The old length -1 of a file that did not exist is stored as eight 0xFF bytes and comes back
    // from Get64 as -1.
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
    out.resize(storestream::ReadUpTo(fd, 0, out.data(), out.size()));
    return true;
}

// The only files a journal may name: a store file in a folder beside the
// journal ("notes/fs"). Anything else (a path going elsewhere) ends the
// journal there, so that a journal from outside cannot touch other files.
bool StoreFileName(const std::string& name)
{
    const size_t slash = name.find('/');
    if (slash == 0 || slash == std::string::npos || name.find('/', slash + 1) != std::string::npos)
        return false;
    for (size_t i = 0; i < slash; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])) && name[i] != '_' && name[i] != '-')
            return false;
    const std::string file = name.substr(slash + 1);
    if (file == "fsclsize" || file == "fs" || file == "xtdata" || file == "xidbata" || file == "xidrbata")
        return true;
    return file.size() > 5 && file.compare(0, 5, "fsinf") == 0 &&
           file.find_first_not_of("0123456789", 5) == std::string::npos;
}

uint32_t NewSalt()
{
    static uint32_t counter = 0;
    static const uint32_t process = static_cast<uint32_t>(getpid()) << 16;
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<uint32_t>(t.tv_nsec) ^ (static_cast<uint32_t>(t.tv_sec) * 2654435761u) ^ process ^
           (++counter * 0x9E3779B9u);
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
    // The journal keeps the name relative to its own folder, which Replay puts in front again:
    // with folder "a", "a/notes/fs" is kept as "notes/fs".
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
    // The journal file is written again from offset 0 without being emptied, so records of an
    // earlier operation can lie behind the new ones. They were sealed with another salt, and
    // Replay stops at them because their checksum does not fit.
    salt = NewSalt();
    nextRecord = 0;
    end = 0;
    ClearBuffer();
    for (FileState& f : files) {
        f.seen = false;
        f.saved.clear();
    }
}

// Until the header is in the file, the buffer begins with room for it.
void StoreJournal::ClearBuffer()
{
    if (buffer.capacity() > static_cast<size_t>(kKeepAtMost))
        std::vector<unsigned char>().swap(buffer);
    buffer.assign(headerWritten ? 0 : kHeader, 0);
}

// The record begun at `from` in the buffer gets its checksum.
void StoreJournal::Seal(size_t from)
{
    Put32(buffer, Checksum(salt, buffer.data() + from, buffer.size() - from));
}

// Marks [lo, hi) as recorded, merged with the ranges it overlaps or touches
// (most often it continues the range recorded last, which then grows in place).
void StoreJournal::Remember(FileState& f, int64_t lo, int64_t hi)
{
    // The saved ranges, start to end, neither overlap nor touch. upper_bound finds the first one
    // starting behind lo, so only the one before it can reach lo. With [0, 100) and [200, 300)
    // saved, adding [100, 200) grows the first to 200 and then swallows the second: [0, 300)
    // remains.
    auto it = f.saved.upper_bound(lo);
    if (it != f.saved.begin() && std::prev(it)->second >= lo) {
        auto grown = std::prev(it);
        if (grown->second >= hi)
            return;
        grown->second = hi;
        while (it != f.saved.end() && it->first <= grown->second) {
            grown->second = std::max(grown->second, it->second);
            it = f.saved.erase(it);
        }
        return;
    }
    while (it != f.saved.end() && it->first <= hi) {
        hi = std::max(hi, it->second);
        it = f.saved.erase(it);
    }
    f.saved.emplace_hint(it, lo, hi);
}

StoreJournal::FileState* StoreJournal::See(int file, int storeFd)
{
    if (!active || file < 0 || static_cast<size_t>(file) >= files.size())
        return nullptr;
    FileState& f = files[static_cast<size_t>(file)];
    // First touch in this operation. The length has to be taken before the operation changes the
    // file, since putting back sets the file to this length again.
    if (!f.seen) {
        f.oldLength = -1;
        if (storeFd >= 0) {
            struct stat st;
            if (fstat(storeFd, &st) != 0)
                Fail();
            f.oldLength = static_cast<int64_t>(st.st_size);
        }
        f.seen = true;
        // Replay knows files by the order of their file records, so the number must be taken
        // exactly when the record is appended, ahead of the bytes records that use it.
        f.record = nextRecord++;
        const size_t from = buffer.size();
        const size_t nameLength = std::min<size_t>(f.name.size(), 0xFFFF);
        buffer.push_back(FileRecord);
        Put16(buffer, static_cast<uint16_t>(nameLength));
        buffer.insert(buffer.end(), f.name.begin(), f.name.begin() + static_cast<long>(nameLength));
        Put64(buffer, f.oldLength);
        Seal(from);
    }
    return &f;
}

void StoreJournal::Forgo(int file, int storeFd, int64_t offset, size_t n)
{
    // The range is marked as recorded without any bytes: later Protect and Keep calls skip it, and
    // a rollback leaves there whatever the operation wrote. The file record is still made, so the
    // length is put back.
    FileState* f = See(file, storeFd);
    if (f && n > 0)
        Remember(*f, offset, offset + static_cast<int64_t>(n));
}

void StoreJournal::Protect(int file, int storeFd, int64_t offset, size_t n)
{
    Record(file, storeFd, offset, n, nullptr);
}

void StoreJournal::Keep(int file, int storeFd, int64_t offset, const void* bytes, size_t n)
{
    Record(file, storeFd, offset, n, static_cast<const unsigned char*>(bytes));
}

// Records the old bytes of the parts of [offset, offset + n) inside the old
// length not recorded yet: from `known` (the bytes of the whole range) when
// given, else read from the file.
void StoreJournal::Record(int file, int storeFd, int64_t offset, size_t n, const unsigned char* known)
{
    FileState* fp = See(file, storeFd);
    if (!fp)
        return;
    FileState& f = *fp;
    // Bytes past the old length need no record, as putting back cuts them off: with length 100,
    // [80, 150) becomes [80, 100). For a file that did not exist, hi is at most -1 and nothing is
    // recorded.
    const int64_t lo = std::max<int64_t>(offset, 0);
    const int64_t hi = std::min<int64_t>(offset + static_cast<int64_t>(n), f.oldLength);
    if (lo >= hi)
        return;
    int64_t at = lo;
    auto it = f.saved.upper_bound(at);
    if (it != f.saved.begin() && std::prev(it)->second > at)
        at = std::prev(it)->second;
    if (at >= hi)
        return; // all of it recorded already
    // Walks the gaps between the saved ranges, because those may already hold the operation's own
    // writes. With [10, 20) and [30, 40) saved, [15, 50) starts at 20, records [20, 30), jumps to
    // 40 and records [40, 50).
    while (at < hi) {
        auto next = f.saved.lower_bound(at);
        const int64_t gapEnd = (next == f.saved.end() || next->first > hi) ? hi : next->first;
        for (int64_t from = at; from < gapEnd;) {
            const size_t count = static_cast<size_t>(std::min<int64_t>(gapEnd - from, kMaxBytesRecord));
            const size_t start = buffer.size();
            buffer.push_back(BytesRecord);
            Put16(buffer, f.record);
            Put64(buffer, from);
            Put32(buffer, static_cast<uint32_t>(count));
            const size_t head = buffer.size();
            // The known bytes begin at the offset as passed in, not at the clipped lo, hence the
            // index from - offset.
            if (known) {
                buffer.insert(buffer.end(), known + (from - offset), known + (from - offset) + count);
            } else {
                buffer.resize(head + count);
                if (storestream::ReadUpTo(storeFd, from, buffer.data() + head, count) != count)
                    Fail();
            }
            Seal(start);
            from += static_cast<int64_t>(count);
        }
        if (next == f.saved.end() || next->first >= hi)
            break;
        at = std::max(at, next->second);
    }
    // This has to follow the loop, which looks for gaps in the saved ranges; marked earlier, the
    // whole range would count as recorded.
    Remember(f, lo, hi);
}

void StoreJournal::Flush()
{
    const size_t headerRoom = headerWritten ? 0 : kHeader;
    if (!active || buffer.size() <= headerRoom)
        return;
    if (fd < 0) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            Fail();
    }
    if (!headerWritten) {
        std::memcpy(buffer.data(), kMagic, 8);
        le::Put32(buffer.data() + 8, salt);
        le::Put32(buffer.data() + 12, Checksum(salt, buffer.data(), 12));
    }
    // When this fails, buffer and end are unchanged, so another Flush writes the same bytes to the
    // same place.
    if (!storestream::WriteFully(fd, end, buffer.data(), buffer.size()))
        Fail();
    // Set before ClearBuffer, which would otherwise leave room for a second header in the middle
    // of the records.
    headerWritten = true;
    end += static_cast<int64_t>(buffer.size());
    ClearBuffer();
}

void StoreJournal::Invalidate()
{
    // A zero magic matches neither version, so Replay refuses the journal. This one write ends an
    // operation: before it the journal can put the files back, after it their new contents stand.
    const unsigned char zeros[kHeader] = {};
    if (fd < 0 || !storestream::WriteFully(fd, 0, zeros, kHeader))
        Fail();
}

void StoreJournal::Commit()
{
    if (!active)
        return;
    // Without a header in the file there is nothing to invalidate. If Invalidate throws, active is
    // still set and the operation can still be rolled back.
    if (headerWritten) {
        Invalidate();
        if (end > kKeepAtMost && ftruncate(fd, 0) != 0) {
            // A long journal kept is harmless: its header is zeros.
        }
    }
    active = false;
    headerWritten = false;
    ClearBuffer();
}

void StoreJournal::Rollback()
{
    if (!active && !pending)
        return;
    // When nothing was flushed, StoreFile::WriteAt has not changed a file yet, since it flushes
    // first, and dropping the buffer is enough.
    const bool written = headerWritten || pending;
    active = false;
    headerWritten = false;
    ClearBuffer();
    if (!written)
        return;
    // Raised before the files are touched, so that StoreFile::Refresh reopens them even when
    // putting back fails.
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

// False means that the header is not that of a usable journal and no file was touched; a throw
// means that putting back was tried and did not fully succeed. Offsets and lengths are absolute,
// so a second run over the same journal gives the same files.
bool StoreJournal::Replay(const std::string& journalPath, const std::vector<unsigned char>& j)
{
    if (j.size() < kHeader)
        return false;
    ChecksumFunction checksum = nullptr;
    if (std::memcmp(j.data(), kMagic, 8) == 0)
        checksum = Checksum;
    else if (std::memcmp(j.data(), kMagicVersion1, 8) == 0)
        checksum = ChecksumVersion1;
    else
        return false;
    const uint32_t salt = le::Get32(j.data() + 8);
    if (checksum(salt, j.data(), 12) != le::Get32(j.data() + 12))
        return false;
    struct File {
        std::string path;
        int64_t oldLength;
    };
    struct Bytes {
        size_t file;
        int64_t offset;
        // Points into j, which must stay unchanged until the writes below are done.
        const unsigned char* data;
        size_t count;
    };
    std::vector<File> fileRecords;
    std::vector<Bytes> bytesRecords;
    const std::string base = FolderOf(journalPath);
    size_t at = kHeader;
    // The first record that is cut short or does not check ends the list without an error. A torn
    // tail is what a crash during Flush leaves, and the store write it was meant for comes only
    // after that Flush.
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
        if (left < size + 4 || checksum(salt, p, size) != le::Get32(p + size))
            break;
        if (p[0] == FileRecord) {
            const size_t nameLength = le::Get16(p + 1);
            const std::string name(reinterpret_cast<const char*>(p + 3), nameLength);
            const int64_t oldLength = Get64(p + 3 + nameLength);
            if (!StoreFileName(name) || oldLength < -1)
                break;
            fileRecords.push_back(File{base + "/" + name, oldLength});
        } else {
            const size_t file = le::Get16(p + 1);
            const int64_t offset = Get64(p + 3);
            if (file >= fileRecords.size() || offset < 0)
                break;
            bytesRecords.push_back(Bytes{file, offset, p + 15, static_cast<size_t>(le::Get32(p + 11))});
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
    // Newest first: should two records cover the same bytes, the one recorded earlier is written
    // last, and its older contents are what remains.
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
            // A file that is gone already is the wanted result, which also lets a replay be
            // repeated.
            if (::unlink(fileRecords[i].path.c_str()) != 0 && errno != ENOENT)
                ok = false;
        } else {
            const int f = open(i);
            // Done after the writes, so that it settles the length: a file grown from 100 to 180
            // bytes is 100 long again.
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
    // Also false for a committed journal, whose header is zeros; that file is left where it is. If
    // Replay throws, the journal stays for another try.
    if (!Replay(journalPath, data))
        return false;
    // A journal that cannot be deleted must not be replayed later over newer contents, so its
    // header is zeroed instead; if that fails too, the caller learns of it by the throw.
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
