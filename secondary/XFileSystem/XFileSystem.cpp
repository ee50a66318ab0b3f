// XFileSystem: clusters, chains and free stacks of the host file "fs".
// Every value read from disk (geometry, header fields, stack tops and
// entries, link offsets) is checked against what the files can hold before
// it is used, so a damaged store gives a failure code, never an overrun.
#include "secondary/XFileSystem/XFileSystem.h"

#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFileSystem/StoreJournal.h"
#include "secondary/XFileSystem/StoreStream.h"
#include "secondary/XFunc/XFunc.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace {

const char* const kSource = "secondary/XFileSystem/XFileSystem";
const char* const kCannotMount = "Файловая система не может быть смонтирована";
const char* const kDamaged = "Файловая система повреждена";
const char* const kNoCluster = "Кластер не существует";
const char* const kClusterSize = "Размер кластера превышен";
const char* const kStartClass = "Стартовый кластер неустановленного типа";
const char* const kStartPosition = "Позиция стартового кластера неустановлена";
const char* const kBrokenLink = "Связь между кластерами нарушена";
const char* const kStackDamaged = "Информация о файловой системе повреждена";
const char* const kHeaderDamaged = "Заголовок кластера повреждён";
const char* const kFull = "Файловая система переполнена";
const char* const kWriteFailed = "Запись в файл файловой системы не удалась";

const int64_t kMaxOffset = std::numeric_limits<int32_t>::max();
// How many clusters ahead a chain is fetched into the processor's cache.
const int64_t kPrefetchClusters = 32;
// The 16-bit "used" field must be able to count every byte of a cluster.
const int64_t kMaxClusterData = std::numeric_limits<int16_t>::max();

bool GeometryFits(int32_t base, uint8_t maxClass)
{
    if (base <= 0 || maxClass > 30)
        return false;
    return (static_cast<int64_t>(base) << maxClass) <= kMaxClusterData;
}

bool FileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

} // namespace

void XFileSystem::EncodeHeader(const ClusterHeader& h, unsigned char* b)
{
    le::Put16(b, static_cast<uint16_t>(h.used));
    b[2] = h.cls;
    b[3] = 0;
    le::PutS32(b + 4, h.previous);
    le::PutS32(b + 8, h.next);
    le::PutS32(b + 12, h.total);
}

XFileSystem::ClusterHeader XFileSystem::DecodeHeader(const unsigned char* b)
{
    ClusterHeader h;
    h.used = static_cast<int16_t>(le::Get16(b));
    h.cls = b[2];
    h.previous = le::GetS32(b + 4);
    h.next = le::GetS32(b + 8);
    h.total = le::GetS32(b + 12);
    return h;
}

void XFileSystem::Fail(int code, const char* message, unsigned line)
{
    SetFileSystemError(std::string(message), kSource, line);
    throw code;
}

// The geometry of a new store, in a geometry file opened with fopen's mode.
void XFileSystem::StoreGeometry(const char* mode)
{
    if (!GeometryFits(baseClusterSize, maximumClass))
        Fail(XFS_MOUNT, kDamaged, __LINE__);
    FILE* f = std::fopen(geometryFile.Path().c_str(), mode);
    if (!f)
        Fail(XFS_MOUNT, kCannotMount, __LINE__);
    unsigned char g[5];
    le::PutS32(g, baseClusterSize);
    g[4] = maximumClass;
    const bool ok = std::fwrite(g, 1, 5, f) == 5;
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed)
        Fail(XFS_MOUNT, kCannotMount, __LINE__);
}

XFileSystem::XFileSystem(const char* folderPath, uint8_t mode, int32_t bufSize, int32_t base, uint8_t maxClass,
                         bool mayCreate)
    : baseClusterSize(base), maximumClass(maxClass), bufferMode(mode), bufferSize(bufSize),
      folder(folderPath ? folderPath : "")
{
    Close();
    geometryFile.SetPath(folder + "/fsclsize");
    hostFile.SetPath(folder + "/fs");
    // A new store: it holds no cluster and no stack yet (only the geometry may
    // be there already).
    const bool fresh = mayCreate && !FileExists(hostFile.Path()) && !FileExists(folder + "/fsinf0");
    // Geometry: the stored values always win over the arguments.
    unsigned char g[5];
    if (baseClusterSize == -1 || maximumClass == 255) {
        if (!geometryFile.Open(false))
            Fail(XFS_MOUNT, kCannotMount, __LINE__);
        const bool ok = geometryFile.ReadAt(0, g, 5);
        geometryFile.Close();
        if (!ok)
            Fail(XFS_MOUNT, kDamaged, __LINE__);
        baseClusterSize = le::GetS32(g);
        maximumClass = g[4];
    } else if (geometryFile.Open(false)) {
        const int64_t length = geometryFile.Length();
        const bool ok = length == 5 && geometryFile.ReadAt(0, g, 5);
        geometryFile.Close();
        if (ok) {
            baseClusterSize = le::GetS32(g);
            maximumClass = g[4];
        } else if (fresh && length == 0) {
            // A new store whose making was cut short between making the
            // geometry file and writing its five bytes (one write): nothing
            // is stored yet, so it is made again.
            StoreGeometry("w+b");
        } else {
            Fail(XFS_MOUNT, kDamaged, __LINE__);
        }
    } else if (FileExists(geometryFile.Path())) {
        Fail(XFS_MOUNT, kCannotMount, __LINE__);
    } else if (fresh) {
        StoreGeometry("w+bx");
    } else {
        // An existing store that lost its geometry: the arguments serve, and
        // the first write stores them.
        geometryMissing = true;
    }
    if (!GeometryFits(baseClusterSize, maximumClass))
        Fail(XFS_MOUNT, kDamaged, __LINE__);
    stackFiles.resize(static_cast<size_t>(maximumClass) + 1);
    for (unsigned k = 0; k <= maximumClass; ++k)
        stackFiles[k].reset(new StoreFile(folder + "/fsinf" + UIntToString(k, false)));
    stackBuffers.resize(stackFiles.size());
    stackIO.resize(stackFiles.size());
    OpenFiles(fresh);
    zeros.assign(static_cast<size_t>(ClusterSize(maximumClass)) + HeaderSize, 0);
}

// Opens "fs" and the stacks that exist; a new store makes them (each stack
// with its zero top). A file that exists but cannot be opened is refused,
// never made afresh over the old one.
void XFileSystem::OpenFiles(bool fresh)
{
    std::vector<StoreFile*> files{&hostFile};
    for (auto& f : stackFiles)
        files.push_back(f.get());
    for (StoreFile* f : files)
        if (!f->Open(fresh) && (fresh || FileExists(f->Path())))
            Fail(XFS_MOUNT, kCannotMount, __LINE__);
    AttachFile(hostFile, &hostBuffer, hostIO);
    for (size_t k = 0; k < stackFiles.size(); ++k) {
        StoreFile& s = *stackFiles[k];
        AttachFile(s, &stackBuffers[k], stackIO[k]);
        if (fresh && s.Length() < 4) {
            const unsigned char zero[4] = {0, 0, 0, 0};
            if (!storestream::WriteAt(s.Stream(), 0, zero, 4) || std::fflush(s.Stream()) != 0)
                Fail(XFS_MOUNT, kCannotMount, __LINE__);
        }
    }
}

void XFileSystem::AttachFile(StoreFile& file, std::vector<char>* ownBuffer, BatchedFile& io)
{
    if (file.Exists())
        ApplyMode(file.Stream(), ownBuffer);
    io.Attach(file.Stream(), Direct());
    io.Guard(Direct() ? &file : nullptr);
    if (Direct() && &io == &hostIO)
        io.AllowMapping();
    io.Forget();
}

// A file that is missing is made before the first write to it is collected.
void XFileSystem::MakeMissing(StoreFile& file, std::vector<char>* ownBuffer, BatchedFile& io)
{
    if (file.Exists())
        return;
    if (!file.Prepare(0, 0))
        Fail(XFS_WRITE_FAILED, kWriteFailed, __LINE__);
    AttachFile(file, ownBuffer, io);
}

void XFileSystem::AttachJournal(StoreJournal* j)
{
    if (!Direct())
        return;
    journal = j;
    journalGeneration = j ? j->Generation() : 0;
    geometryFile.AttachJournal(j);
    hostFile.AttachJournal(j);
    for (auto& f : stackFiles)
        f->AttachJournal(j);
}

void XFileSystem::SetLiveFileSource(std::function<std::vector<int32_t>()> source)
{
    liveFileSource = std::move(source);
    liveHeadsKnown = false;
}

void XFileSystem::ApplyMode(FILE* f, std::vector<char>* ownBuffer)
{
    if (bufferMode == 0) {
        setvbuf(f, nullptr, _IONBF, 0);
    } else if ((bufferMode == 3 || bufferMode == 4) && bufferSize > 0) {
        ownBuffer->assign(static_cast<size_t>(bufferSize), 0);
        setvbuf(f, ownBuffer->data(), _IOFBF, ownBuffer->size());
    }
}

uint32_t XFileSystem::ClusterSize(uint8_t cls) const
{
    return static_cast<uint32_t>(baseClusterSize) << cls;
}

uint8_t XFileSystem::ClassForSize(uint32_t n) const
{
    for (unsigned k = 0; k < maximumClass; ++k)
        if (ClusterSize(static_cast<uint8_t>(k)) >= n)
            return static_cast<uint8_t>(k);
    return maximumClass;
}

int64_t XFileSystem::HostLength()
{
    return hostIO.Length();
}

// What was read of "fs" stays valid while the same inner file is open (the
// storage directory holds the store's lock from open to close, and this
// object's own writes keep the window up to date); Close drops it. The
// lengths and the stacks are read afresh in every call. When the journal
// has put files back since the last call, every file is opened afresh and
// nothing known about them is kept.
void XFileSystem::BeginCall()
{
    if (journal && journal->Generation() != journalGeneration) {
        journalGeneration = journal->Generation();
        Close();
        geometryFile.Refresh();
        hostFile.Refresh();
        AttachFile(hostFile, &hostBuffer, hostIO);
        for (size_t k = 0; k < stackFiles.size(); ++k) {
            stackFiles[k]->Refresh();
            AttachFile(*stackFiles[k], &stackBuffers[k], stackIO[k]);
        }
        geometryMissing = !FileExists(geometryFile.Path());
        geometryState = Unchecked;
        liveHeadsKnown = false;
    }
    if (batchDepth == 0)
        hostIO.ForgetLength();
    for (BatchedFile& s : stackIO)
        s.Forget();
    readAhead = 0;
}

void XFileSystem::BeginBatch()
{
    if (batchDepth++ == 0) {
        hostIO.ForgetLength();
        hostIO.MapOnlyWhenCached();
    }
}

void XFileSystem::EndBatch()
{
    if (batchDepth > 0 && --batchDepth == 0)
        hostIO.ForgetLength();
}

// The journal learns of every range of every file first, in one record
// write; then the files get their writes.
void XFileSystem::EndCall()
{
    bool any = hostIO.HasPending();
    for (BatchedFile& s : stackIO)
        any = any || s.HasPending();
    if (!any)
        return;
    bool ok = hostIO.PrepareAll();
    for (BatchedFile& s : stackIO)
        ok = ok && s.PrepareAll();
    ok = ok && hostIO.Flush();
    for (BatchedFile& s : stackIO)
        ok = s.Flush() && ok;
    if (!ok)
        Fail(XFS_WRITE_FAILED, kWriteFailed, __LINE__);
}

void XFileSystem::FlushQuietly()
{
    try {
        hostIO.Flush();
    } catch (...) {
    }
    for (BatchedFile& s : stackIO) {
        try {
            s.Flush();
        } catch (...) {
        }
    }
}

// Runs the body of a public call: whatever it wrote has reached the files
// when the call returns, also when it fails part of the way.
template <class Body> auto XFileSystem::InCall(Body body) -> decltype(body())
{
    BeginCall();
    try {
        auto result = body();
        EndCall();
        return result;
    } catch (...) {
        FlushQuietly();
        throw;
    }
}

void XFileSystem::HostWrite(int64_t offset, const void* data, size_t n)
{
    if (offset < 0)
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
    MakeMissing(hostFile, &hostBuffer, hostIO);
    if (!hostIO.Write(offset, data, n))
        Fail(XFS_WRITE_FAILED, kWriteFailed, __LINE__);
}

void XFileSystem::StackWrite(BatchedFile& s, int64_t offset, int32_t value)
{
    const size_t k = static_cast<size_t>(&s - stackIO.data());
    MakeMissing(*stackFiles.at(k), &stackBuffers[k], s);
    unsigned char b[4];
    le::PutS32(b, value);
    if (!s.Write(offset, b, 4))
        Fail(XFS_WRITE_FAILED, kWriteFailed, __LINE__);
}

// The geometry in use must be what the clusters of "fs" were laid out with:
// its length a sum of whole clusters of the stated classes, and the first
// two clusters' headers sensible under it. A geometry they contradict
// refuses every write, before anything is written.
void XFileSystem::EnsureWritable()
{
    if (geometryState == Unchecked)
        geometryState = GeometryFitsHost() ? Fits : Contradicted;
    if (geometryState == Contradicted)
        Fail(XFS_MOUNT, kDamaged, __LINE__);
    if (geometryMissing) {
        unsigned char g[5];
        le::PutS32(g, baseClusterSize);
        g[4] = maximumClass;
        const bool ok = geometryFile.WriteAt(0, g, 5);
        geometryFile.Close();
        if (!ok)
            Fail(XFS_WRITE_FAILED, kWriteFailed, __LINE__);
        geometryMissing = false;
    }
}

bool XFileSystem::GeometryFitsHost()
{
    const int64_t length = HostLength();
    if (length < 0)
        return false;
    if (length == 0)
        return true;
    const int64_t base = baseClusterSize;
    if (maximumClass == 0) {
        if (length % (HeaderSize + base) != 0)
            return false;
    } else {
        // m clusters of data sizes base * 2^k: length - 16m must be a multiple
        // of base, between m and m * 2^max bases. Multiples repeat within
        // base steps of m, so looking that far from the least m is enough.
        const int64_t least = (length + HeaderSize + (base << maximumClass) - 1) / (HeaderSize + (base << maximumClass));
        const int64_t most = length / (HeaderSize + base);
        bool found = false;
        for (int64_t m = least; m <= most && m <= least + base && !found; ++m)
            found = (length - HeaderSize * m) % base == 0;
        if (!found)
            return false;
    }
    if (!HeaderParses(0, length))
        return false;
    ClusterHeader first;
    ReadHeader(first, 0);
    const int64_t second = HeaderSize + static_cast<int64_t>(ClusterSize(first.cls));
    return second >= length || HeaderParses(second, length);
}

bool XFileSystem::HeaderParses(int64_t offset, int64_t length)
{
    if (offset + HeaderSize > length)
        return false;
    ClusterHeader h;
    ReadHeader(h, static_cast<int32_t>(offset));
    return h.cls <= maximumClass && h.used >= 0 && static_cast<uint32_t>(h.used) <= ClusterSize(h.cls) &&
           offset + HeaderSize + ClusterSize(h.cls) <= length;
}

// With one class every cluster was appended whole, so every cluster lies at
// a multiple of its size; with more classes nothing is known.
bool XFileSystem::OnGrid(int64_t offset) const
{
    return maximumClass != 0 || offset % (HeaderSize + static_cast<int64_t>(ClusterSize(0))) == 0;
}

void XFileSystem::KnowLiveFiles()
{
    if (liveHeadsKnown)
        return;
    liveHeads.clear();
    if (liveFileSource)
        liveHeads = liveFileSource();
    std::sort(liveHeads.begin(), liveHeads.end());
    liveHeadsKnown = true;
}

bool XFileSystem::IsLiveHead(int32_t offset) const
{
    return offset == firstOffset || std::binary_search(liveHeads.begin(), liveHeads.end(), offset);
}

void XFileSystem::AddLiveHead(int32_t offset)
{
    if (liveHeadsKnown)
        liveHeads.insert(std::upper_bound(liveHeads.begin(), liveHeads.end(), offset), offset);
}

void XFileSystem::DropLiveHead(int32_t offset)
{
    if (!liveHeadsKnown)
        return;
    auto it = std::lower_bound(liveHeads.begin(), liveHeads.end(), offset);
    if (it != liveHeads.end() && *it == offset)
        liveHeads.erase(it);
}

// A live inner file is read from its first cluster on, and every step
// checks that the next cluster links back; so a cluster belongs to one
// exactly when its back links, each confirmed by the forward link, lead to
// a live first cluster. Back links that leave "fs", disagree with the
// forward link, or run in a circle belong to no inner file that can be read.
bool XFileSystem::InLiveFile(int32_t offset, ClusterHeader h, uint8_t cls)
{
    const int64_t length = HostLength();
    const int64_t size = HeaderSize + static_cast<int64_t>(ClusterSize(cls));
    int64_t steps = length / (HeaderSize + static_cast<int64_t>(ClusterSize(0))) + 1;
    int32_t at = offset;
    for (;;) {
        if (IsLiveHead(at))
            return true;
        const int32_t previous = h.previous;
        if (previous < 0 || steps-- <= 0 || previous + size > length)
            return false;
        ClusterHeader p;
        ReadHeader(p, previous);
        if (p.next != at || p.cls != cls)
            return false;
        at = previous;
        h = p;
    }
}

void XFileSystem::CheckClusterOffset(int64_t offset, uint8_t cls, int code, const char* message, unsigned line)
{
    if (cls > maximumClass || offset < 0)
        Fail(code, message, line);
    const int64_t end = offset + HeaderSize + static_cast<int64_t>(ClusterSize(cls));
    // Bytes just read from the file need no measuring of it.
    const int64_t known = hostIO.KnownLength();
    if (known >= 0 ? end > known && !hostIO.Covers(offset, static_cast<size_t>(end - offset))
                   : !hostIO.Covers(offset, static_cast<size_t>(end - offset)) && end > HostLength())
        Fail(code, message, line);
}

void XFileSystem::Close()
{
    ClusterHeader closed;
    closed.used = -1;
    closed.cls = 255;
    closed.previous = -1;
    closed.next = -1;
    closed.total = -1;
    firstHeader = closed;
    currentHeader = closed;
    currentOffset = -1;
    firstOffset = -1;
    position = -1;
    currentStart = 0;
    if (batchDepth == 0)
        hostIO.Forget();
    else
        hostIO.ForgetWindow();
}

void XFileSystem::CheckOpen()
{
    if (firstOffset < 0 || currentOffset < 0)
        Fail(XFS_NO_START, kStartPosition, __LINE__);
    if (firstHeader.cls == 255 || firstHeader.cls > maximumClass)
        Fail(XFS_NO_START, kStartClass, __LINE__);
}

void XFileSystem::ReadHeader(ClusterHeader& header, int32_t offset, size_t ahead)
{
    unsigned char b[HeaderSize];
    if (!hostIO.Read(offset, b, HeaderSize, ahead))
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
    header = DecodeHeader(b);
}

void XFileSystem::WriteHeader(const ClusterHeader& header, int32_t offset)
{
    currentOffset = offset;
    currentHeader = header;
    unsigned char b[HeaderSize];
    EncodeHeader(header, b);
    HostWrite(offset, b, HeaderSize);
}

// Reads a header of the open chain: the cluster must lie inside "fs" and
// carry the chain's class and a "used" its data area can hold.
void XFileSystem::ReadChainHeader(ClusterHeader& header, int32_t offset, uint8_t cls, size_t ahead)
{
    // The header is read (with what lies ahead) before the cluster is
    // measured against "fs": both failures give the same code.
    if (offset < 0 || cls > maximumClass)
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
    if (const unsigned char* p = hostIO.Peek(offset, HeaderSize))
        header = DecodeHeader(p);
    else
        ReadHeader(header, offset, ahead);
    CheckClusterOffset(offset, cls, XFS_NO_CLUSTER, kNoCluster, __LINE__);
    if (header.cls != cls || header.used < 0 || static_cast<uint32_t>(header.used) > ClusterSize(cls))
        Fail(XFS_HEADER_DAMAGED, kHeaderDamaged, __LINE__);
}

// The bytes of a write, taken in order from its pieces.
class XFileSystem::PieceReader {
public:
    PieceReader(const Piece* pieces, size_t count) : piece(pieces), end(pieces + count) {}
    // Hands the next n bytes to take(bytes, length), in as few runs as the
    // pieces allow; the pieces hold at least n more bytes.
    template <class Take>
    void Next(uint32_t n, Take take)
    {
        while (n > 0) {
            while (piece != end && used == piece->length) {
                ++piece;
                used = 0;
            }
            const uint32_t k = std::min(n, piece->length - used);
            take(static_cast<const unsigned char*>(piece->data) + used, k);
            used += k;
            n -= k;
        }
    }

private:
    const Piece* piece;
    const Piece* end;
    uint32_t used = 0;
};

void XFileSystem::WriteCurrentData(const unsigned char* data, uint32_t n)
{
    const Piece one{data, n};
    PieceReader from(&one, 1);
    WriteCurrentPieces(from, n);
}

void XFileSystem::WriteCurrentPieces(PieceReader& from, uint32_t n)
{
    if (currentOffset == -1)
        Fail(XFS_NO_START, kStartPosition, __LINE__);
    if (firstHeader.cls == 255)
        Fail(XFS_NO_START, kStartClass, __LINE__);
    if (n > ClusterSize(firstHeader.cls))
        Fail(XFS_CLUSTER_SIZE, kClusterSize, __LINE__);
    int64_t at = static_cast<int64_t>(currentOffset) + HeaderSize;
    from.Next(n, [&](const unsigned char* bytes, uint32_t k) {
        HostWrite(at, bytes, k);
        at += k;
    });
}

void XFileSystem::ReadCurrentData(unsigned char* buffer, uint32_t from, uint32_t n, size_t ahead)
{
    if (n == 0)
        return;
    if (!hostIO.Read(static_cast<int64_t>(currentOffset) + HeaderSize + from, buffer, n, ahead))
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
}

// The top of a stack, checked against the entries its file holds. A stack
// file that is missing, or torn before its top was complete, is empty; the
// next push writes it whole.
int32_t XFileSystem::StackTop(BatchedFile& s)
{
    unsigned char b[4];
    if (!s.Read(0, b, 4))
        return 0;
    const int64_t top = le::GetS32(b);
    if (top == 0)
        return 0;
    if (top < 0 || top % 4 != 0 || top + 4 > s.Length())
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    return static_cast<int32_t>(top);
}

void XFileSystem::PushFree(int32_t offset, uint8_t cls)
{
    BatchedFile& s = stackIO.at(cls);
    const int64_t top = StackTop(s);
    // More entries than "fs" can have clusters: only a damaged top gets here.
    if (top + 8 > kMaxOffset)
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    StackWrite(s, top + 4, offset);
    StackWrite(s, 0, static_cast<int32_t>(top + 4));
}

void XFileSystem::CheckFree()
{
    CheckOpen();
    InCall([&] {
        EnsureWritable();
        StackTop(stackIO.at(firstHeader.cls));
        return true;
    });
}

// A cluster comes from the free stack of its class or from the end of "fs".
// Neither may be a cluster of a live inner file: a stack entry (and the
// successor it brings back onto the stack) must lie on a cluster of its
// class that no live inner file reaches, and the end of a cut "fs" must not
// be where the id index still has an inner file begin.
int32_t XFileSystem::AllocateCluster()
{
    const uint8_t cls = firstHeader.cls;
    if (cls == 255 || cls > maximumClass)
        Fail(XFS_NO_START, kStartClass, __LINE__);
    KnowLiveFiles();
    // The top is read first: taking from an empty stack costs no more than that.
    BatchedFile& s = stackIO.at(cls);
    const int32_t top = StackTop(s);
    if (top == 0) {
        const int64_t end = HostLength();
        const int64_t size = static_cast<int64_t>(ClusterSize(cls)) + HeaderSize;
        if (end < 0)
            Fail(XFS_WRITE_FAILED, kWriteFailed, __LINE__);
        if (end + size > kMaxOffset)
            Fail(XFS_FULL, kFull, __LINE__);
        if (IsLiveHead(static_cast<int32_t>(end)))
            Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
        HostWrite(end, zeros.data(), static_cast<size_t>(size));
        return static_cast<int32_t>(end);
    }
    unsigned char entry[4];
    if (!s.Read(top, entry, 4))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    const int32_t p = le::GetS32(entry);
    // The cluster leaves the stack and its successor, when it has one, takes
    // its slot: the stack changes once, after the checks. A cluster that
    // fails them is off the stack all the same, never to be offered again.
    unsigned char raw[HeaderSize];
    ClusterHeader h;
    try {
        // A stack entry must name a cluster of this class inside "fs".
        if (!OnGrid(p))
            Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
        CheckClusterOffset(p, cls, XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
        if (!hostIO.Read(p, raw, HeaderSize, readAhead))
            Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
        h = DecodeHeader(raw);
        if (h.cls != cls || InLiveFile(p, h, cls))
            Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
        if (h.next != -1) {
            ClusterHeader n;
            ReadChainHeader(n, h.next, cls, readAhead);
            if (n.previous != p)
                Fail(XFS_BROKEN_LINK, kBrokenLink, __LINE__);
            if (!OnGrid(h.next) || InLiveFile(h.next, n, cls))
                Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
        }
    } catch (...) {
        StackWrite(s, 0, top - 4);
        throw;
    }
    if (h.next != -1)
        StackWrite(s, top, h.next);
    else
        StackWrite(s, 0, top - 4);
    // What a free cluster's data area held is never read again: an
    // operation undone needs only its header back, which was just read.
    if (!hostIO.PendingIn(p, HeaderSize))
        hostFile.Keep(p, raw, HeaderSize);
    hostFile.Forgo(static_cast<int64_t>(p) + HeaderSize, ClusterSize(cls));
    return p;
}

int32_t XFileSystem::Create(uint32_t sizeHint)
{
    Close();
    position = 0;
    firstHeader = ClusterHeader();
    firstHeader.used = 0;
    firstHeader.cls = ClassForSize(sizeHint);
    firstHeader.previous = -1;
    firstHeader.next = -1;
    firstHeader.total = 0;
    try {
        return InCall([&] {
            EnsureWritable();
            const int32_t offset = AllocateCluster();
            firstOffset = offset;
            currentStart = 0;
            WriteHeader(firstHeader, offset);
            AddLiveHead(offset);
            return offset;
        });
    } catch (...) {
        Close();
        throw;
    }
}

bool XFileSystem::Open(int32_t offset)
{
    Close();
    try {
        return InCall([&] { return OpenAt(offset); });
    } catch (...) {
        Close();
        throw;
    }
}

bool XFileSystem::OpenAt(int32_t offset)
{
    // The first cluster: inside "fs", a known class, and a length the
    // clusters of "fs" could hold at all. Its data area (of a class-0
    // cluster at least) is read with the header: the first reads want it.
    if (offset < 0 || static_cast<int64_t>(offset) + HeaderSize > HostLength())
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
    ClusterHeader h;
    ReadHeader(h, offset, ClusterSize(0));
    if (h.cls > maximumClass)
        Fail(XFS_HEADER_DAMAGED, kHeaderDamaged, __LINE__);
    ReadChainHeader(h, offset, h.cls);
    const int64_t d = ClusterSize(h.cls);
    const int64_t capacity = (HostLength() / (HeaderSize + d)) * d;
    if (h.total < 0 || h.total > capacity)
        Fail(XFS_HEADER_DAMAGED, kHeaderDamaged, __LINE__);
    firstHeader = h;
    currentHeader = h;
    currentOffset = offset;
    firstOffset = offset;
    position = 0;
    currentStart = 0;
    return true;
}

bool XFileSystem::Free()
{
    CheckOpen();
    return InCall([&] {
        EnsureWritable();
        PushFree(firstOffset, firstHeader.cls);
        DropLiveHead(firstOffset);
        return true;
    });
}

void XFileSystem::Advance()
{
    if (currentHeader.next == -1)
        Fail(XFS_BROKEN_LINK, kBrokenLink, __LINE__);
    ClusterHeader h;
    ReadChainHeader(h, currentHeader.next, firstHeader.cls, readAhead);
    if (h.previous != currentOffset)
        Fail(XFS_BROKEN_LINK, kBrokenLink, __LINE__);
    currentOffset = currentHeader.next;
    currentHeader = h;
    currentStart += ClusterSize(firstHeader.cls);
}

void XFileSystem::ChainNew()
{
    const int32_t q = AllocateCluster();
    currentHeader.next = q;
    if (currentOffset == firstOffset)
        firstHeader.next = q;
    WriteHeader(currentHeader, currentOffset);
    ClusterHeader h = currentHeader;
    h.used = 0;
    h.previous = currentOffset;
    h.next = -1;
    WriteHeader(h, q);
    currentStart += ClusterSize(firstHeader.cls);
}

bool XFileSystem::AppendClusters(PieceReader& from, uint32_t bytes)
{
    const uint8_t cls = firstHeader.cls;
    if (bytes == 0 || currentHeader.next != -1 || cls == 255 || cls > maximumClass)
        return false;
    if (StackTop(stackIO.at(cls)) != 0)
        return false;
    KnowLiveFiles();
    const uint32_t d = ClusterSize(cls);
    const int64_t size = static_cast<int64_t>(d) + HeaderSize;
    const int64_t count = (static_cast<int64_t>(bytes) + d - 1) / d;
    const int64_t end = HostLength();
    if (end < 0)
        Fail(XFS_WRITE_FAILED, kWriteFailed, __LINE__);
    // What AllocateCluster checks of each cluster it would add, checked for
    // all of them before anything is written.
    if (end + count * size > kMaxOffset)
        Fail(XFS_FULL, kFull, __LINE__);
    for (int64_t k = 0; k < count; ++k)
        if (IsLiveHead(static_cast<int32_t>(end + k * size)))
            Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);

    const int32_t first = static_cast<int32_t>(end);
    currentHeader.next = first;
    if (currentOffset == firstOffset)
        firstHeader.next = first;
    WriteHeader(currentHeader, currentOffset);
    ClusterHeader h = currentHeader;
    uint32_t left = bytes;
    for (int64_t k = 0; k < count; ++k) {
        const int32_t at = static_cast<int32_t>(end + k * size);
        const uint32_t used = std::min(left, d);
        h.used = static_cast<int16_t>(used);
        h.previous = currentOffset;
        h.next = k + 1 < count ? static_cast<int32_t>(at + size) : -1;
        WriteHeader(h, at);
        WriteCurrentPieces(from, used);
        // The data area past the last byte, as a new cluster has it.
        if (used < d)
            HostWrite(static_cast<int64_t>(at) + HeaderSize + used, zeros.data(), d - used);
        left -= used;
    }
    currentStart += count * d;
    return true;
}

bool XFileSystem::Write(const void* data, uint32_t length)
{
    const Piece one{data, length};
    return WriteGather(&one, 1);
}

bool XFileSystem::WriteGather(const Piece* pieces, size_t count)
{
    CheckOpen();
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += pieces[i].length;
    if (sum == 0)
        return true;
    // No inner file reaches this far (WriteAt fails the same way for less).
    if (sum > static_cast<uint64_t>(kMaxOffset))
        Fail(XFS_FULL, kFull, __LINE__);
    const uint32_t length = static_cast<uint32_t>(sum);
    return InCall([&] {
        EnsureWritable();
        PieceReader from(pieces, count);
        return WriteAt(from, length);
    });
}

bool XFileSystem::WriteAt(PieceReader& from, uint32_t length)
{
    const uint32_t d = ClusterSize(firstHeader.cls);
    const int64_t total = firstHeader.total;
    const int64_t pos = position == -2 ? total : position;
    if (pos < 0 || pos + static_cast<int64_t>(length) > kMaxOffset)
        Fail(XFS_FULL, kFull, __LINE__);
    // Clusters reused or stepped onto are read ahead as far as this write goes.
    readAhead = std::min<size_t>(BatchedFile::kMaxWindow,
                                 (static_cast<size_t>(length) / d + 2) * (HeaderSize + static_cast<size_t>(d)));

    if (position == -2) {
        position = static_cast<int32_t>(total);
        if (static_cast<uint32_t>(currentHeader.used) == d)
            ChainNew();
    }
    // The current cluster must be the one that holds the byte at the position.
    if (currentStart != (pos / d) * d)
        Fail(XFS_BROKEN_LINK, kBrokenLink, __LINE__);

    std::vector<unsigned char> scratch(static_cast<size_t>(d) + 1, 0);
    // Set when the rest of the write went into clusters added at the end of "fs".
    bool appended = false;
    // On to the cluster after the current one, with `remaining` bytes still to write:
    // the chain's next, or new clusters at the end of "fs" taking them all, or one
    // new cluster chained (from a free stack, most often).
    auto onward = [&](uint32_t remaining) {
        if (currentHeader.next != -1)
            Advance();
        else if (AppendClusters(from, remaining))
            appended = true;
        else
            ChainNew();
    };
    uint32_t n = 0;
    const uint32_t o = static_cast<uint32_t>(pos % d);
    if (o != 0) {
        n = std::min(length, d - o);
        ReadCurrentData(scratch.data(), 0, static_cast<uint32_t>(currentHeader.used));
        unsigned char* into = scratch.data() + o;
        from.Next(n, [&](const unsigned char* bytes, uint32_t k) {
            std::memcpy(into, bytes, k);
            into += k;
        });
        if (pos + n >= total)
            currentHeader.used = static_cast<int16_t>(o + n);
        WriteHeader(currentHeader, currentOffset);
        WriteCurrentData(scratch.data(), static_cast<uint32_t>(currentHeader.used));
        if (n < length)
            onward(length - n);
    }
    const uint32_t full = appended ? 0 : (length - n) / d;
    const uint32_t rest = appended ? 0 : (length - n) % d;
    for (uint32_t i = 0; i < full; ++i) {
        currentHeader.used = static_cast<int16_t>(d);
        WriteHeader(currentHeader, currentOffset);
        WriteCurrentPieces(from, d);
        if (i + 1 == full && rest == 0)
            break;
        onward((full - i - 1) * d + rest);
        if (appended)
            break;
    }
    if (rest > 0 && !appended) {
        if (pos + n + static_cast<int64_t>(full) * d + rest >= total)
            currentHeader.used = static_cast<int16_t>(rest);
        WriteHeader(currentHeader, currentOffset);
        WriteCurrentPieces(from, rest);
    }
    const int64_t end = pos + length;
    if (end >= total) {
        // The length lives in the first cluster, whose header is written back
        // without becoming the current one: the current header keeps the
        // total it had, and clusters chained from it later copy that value.
        ClusterHeader first;
        ReadHeader(first, firstOffset);
        first.total = static_cast<int32_t>(end);
        unsigned char b[HeaderSize];
        EncodeHeader(first, b);
        HostWrite(firstOffset, b, HeaderSize);
        firstHeader = first;
        position = -2;
    } else {
        position = static_cast<int32_t>(end);
        if (end % d == 0 && currentHeader.next != -1)
            Advance();
    }
    return true;
}

uint32_t XFileSystem::Read(void* buffer, uint32_t length)
{
    if (position == -2 || position < 0 || length == 0 || firstOffset < 0)
        return 0;
    return InCall([&] { return ReadAt(buffer, length); });
}

uint32_t XFileSystem::Skip(uint32_t length)
{
    return Read(nullptr, length);
}

uint32_t XFileSystem::ReadAt(void* bufferOut, uint32_t length)
{
    unsigned char* buffer = static_cast<unsigned char*>(bufferOut);
    const uint32_t d = ClusterSize(firstHeader.cls);
    const int64_t total = firstHeader.total;
    const int64_t pos = position;
    const int64_t want = std::min<int64_t>(length, std::max<int64_t>(0, total - pos));
    int64_t copied = 0;
    // Where the cluster holding the next byte begins in the inner file (most
    // often the current cluster: no division needed), and how many clusters
    // the read needs after the one holding its first byte.
    int64_t start = pos >= currentStart && pos - currentStart < d ? currentStart : (pos / d) * d;
    const int64_t first = pos - start;
    int64_t clustersAfter = want <= 0 || first + want <= d ? 0 : (first + want - 1) / d;
    if (clustersAfter > 0 && currentStart == start)
        PrefetchChain(std::min<int64_t>(clustersAfter, kPrefetchClusters));
    while (copied < want) {
        if (currentStart < start)
            Advance();
        if (currentStart != start)
            Fail(XFS_BROKEN_LINK, kBrokenLink, __LINE__);
        const uint32_t o = static_cast<uint32_t>(pos + copied - start);
        const uint32_t k = static_cast<uint32_t>(std::min<int64_t>(want - copied, d - o));
        // The cluster must hold every byte up to the length of the inner file.
        if (o + k > static_cast<uint32_t>(currentHeader.used))
            Fail(XFS_HEADER_DAMAGED, kHeaderDamaged, __LINE__);
        // The clusters this read still needs usually follow this one in
        // "fs": read them with it, headers included.
        readAhead = static_cast<size_t>(std::min<int64_t>(
            BatchedFile::kMaxWindow, (d - o - k) + clustersAfter * (HeaderSize + static_cast<int64_t>(d))));
        if (buffer)
            ReadCurrentData(buffer + copied, o, k, readAhead);
        else if (!hostIO.Holds(static_cast<int64_t>(currentOffset) + HeaderSize + o, k))
            Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
        copied += k;
        start += d;
        --clustersAfter;
    }
    // Bytes asked for beyond the end of the inner file come back as zeros.
    if (want < length && buffer)
        std::memset(buffer + want, 0, static_cast<size_t>(length - want));
    const int64_t end = pos + length;
    if (end >= total) {
        position = -2;
    } else {
        position = static_cast<int32_t>(end);
        if (static_cast<uint32_t>(end) % d == 0 && currentHeader.next != -1)
            Advance();
    }
    return length;
}

// A chain's clusters mostly lie one after another in "fs": the headers a
// read is about to step onto are asked for at once, so that they arrive
// together instead of one after the other. Only a hint: nothing is read.
void XFileSystem::PrefetchChain(int64_t clusters)
{
    const int64_t step = HeaderSize + static_cast<int64_t>(ClusterSize(firstHeader.cls));
    if (const unsigned char* p = hostIO.Peek(currentOffset, static_cast<size_t>(step * (clusters + 1))))
        for (int64_t i = 1; i <= clusters; ++i)
            __builtin_prefetch(p + i * step);
}
