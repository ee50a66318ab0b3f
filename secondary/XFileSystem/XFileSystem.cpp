// XFileSystem: clusters, chains and free stacks of the host file "fs".
// Every value read from disk (geometry, header fields, stack tops and
// entries, link offsets) is checked against what the files can hold before
// it is used, so a damaged store gives a failure code, never an overrun.
#include "secondary/XFileSystem/XFileSystem.h"

#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFileSystem/StoreStream.h"
#include "secondary/XFunc/XFunc.h"

#include <algorithm>
#include <cstring>
#include <limits>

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

const int64_t kMaxOffset = std::numeric_limits<int32_t>::max();
// The 16-bit "used" field must be able to count every byte of a cluster.
const int64_t kMaxClusterData = std::numeric_limits<int16_t>::max();

bool GeometryFits(int32_t base, uint8_t maxClass)
{
    if (base <= 0 || maxClass > 30)
        return false;
    return (static_cast<int64_t>(base) << maxClass) <= kMaxClusterData;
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

XFileSystem::XFileSystem(const char* folderPath, uint8_t mode, int32_t bufSize, int32_t base, uint8_t maxClass)
    : baseClusterSize(base), maximumClass(maxClass), bufferMode(mode), bufferSize(bufSize),
      folder(folderPath ? folderPath : "")
{
    Close();
    try {
        // Geometry: the stored values always win over the arguments.
        const std::string geometryPath = folder + "/fsclsize";
        unsigned char g[5];
        if (baseClusterSize == -1 || maximumClass == 255) {
            FILE* f = std::fopen(geometryPath.c_str(), "r+b");
            if (!f)
                Fail(XFS_MOUNT, kCannotMount, __LINE__);
            const bool ok = std::fread(g, 1, 5, f) == 5;
            std::fclose(f);
            if (!ok)
                Fail(XFS_MOUNT, kDamaged, __LINE__);
            baseClusterSize = le::GetS32(g);
            maximumClass = g[4];
        } else {
            FILE* f = std::fopen(geometryPath.c_str(), "r+b");
            if (f) {
                const bool ok = storestream::Length(f) == 5 && storestream::ReadAt(f, 0, g, 5);
                std::fclose(f);
                if (!ok)
                    Fail(XFS_MOUNT, kDamaged, __LINE__);
                baseClusterSize = le::GetS32(g);
                maximumClass = g[4];
            } else {
                if (!GeometryFits(baseClusterSize, maximumClass))
                    Fail(XFS_MOUNT, kDamaged, __LINE__);
                f = std::fopen(geometryPath.c_str(), "w+bx");
                if (!f)
                    Fail(XFS_MOUNT, kCannotMount, __LINE__);
                le::PutS32(g, baseClusterSize);
                g[4] = maximumClass;
                const bool ok = std::fwrite(g, 1, 5, f) == 5;
                const bool closed = std::fclose(f) == 0;
                if (!ok || !closed)
                    Fail(XFS_MOUNT, kCannotMount, __LINE__);
            }
        }
        if (!GeometryFits(baseClusterSize, maximumClass))
            Fail(XFS_MOUNT, kDamaged, __LINE__);

        host = storestream::OpenOrCreate(folder + "/fs");
        if (!host)
            Fail(XFS_MOUNT, kCannotMount, __LINE__);
        ApplyMode(host, &hostBuffer);
        hostIO.Attach(host, Direct());

        stacks.reserve(static_cast<size_t>(maximumClass) + 1);
        stackBuffers.resize(static_cast<size_t>(maximumClass) + 1);
        for (unsigned k = 0; k <= maximumClass; ++k) {
            FILE* s = storestream::OpenOrCreate(folder + "/fsinf" + UIntToString(k, false));
            if (!s)
                Fail(XFS_MOUNT, kCannotMount, __LINE__);
            stacks.push_back(s);
            ApplyMode(s, &stackBuffers[k]);
            // A new stack (or one torn before its top was complete) starts empty.
            if (storestream::Length(s) < 4) {
                unsigned char zero[4] = {0, 0, 0, 0};
                if (!storestream::WriteAt(s, 0, zero, 4))
                    Fail(XFS_MOUNT, kCannotMount, __LINE__);
                Sync(s);
            }
        }
        stackIO.resize(stacks.size());
        for (size_t k = 0; k < stacks.size(); ++k)
            stackIO[k].Attach(stacks[k], Direct());
        zeros.assign(static_cast<size_t>(ClusterSize(maximumClass)) + HeaderSize, 0);
    } catch (...) {
        for (FILE* s : stacks)
            std::fclose(s);
        stacks.clear();
        if (host)
            std::fclose(host);
        host = nullptr;
        throw;
    }
}

XFileSystem::~XFileSystem()
{
    for (FILE* s : stacks)
        std::fclose(s);
    if (host)
        std::fclose(host);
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

void XFileSystem::Sync(FILE* f)
{
    if (bufferMode == 2 || bufferMode == 3)
        std::fflush(f);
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
// lengths and the stacks are read afresh in every call.
void XFileSystem::BeginCall()
{
    hostIO.ForgetLength();
    for (BatchedFile& s : stackIO)
        s.Forget();
    readAhead = 0;
}

void XFileSystem::EndCall()
{
    bool ok = hostIO.Flush();
    for (BatchedFile& s : stackIO)
        ok = s.Flush() && ok;
    if (!ok)
        Fail(XFS_FULL, kFull, __LINE__);
}

void XFileSystem::FlushQuietly()
{
    hostIO.Flush();
    for (BatchedFile& s : stackIO)
        s.Flush();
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
    if (!hostIO.Write(offset, data, n))
        Fail(XFS_FULL, kFull, __LINE__);
}

void XFileSystem::StackWrite(BatchedFile& s, int64_t offset, int32_t value)
{
    unsigned char b[4];
    le::PutS32(b, value);
    if (!s.Write(offset, b, 4))
        Fail(XFS_FULL, kFull, __LINE__);
}

void XFileSystem::CheckClusterOffset(int64_t offset, uint8_t cls, int code, const char* message, unsigned line)
{
    if (cls > maximumClass || offset < 0)
        Fail(code, message, line);
    const size_t size = HeaderSize + static_cast<size_t>(ClusterSize(cls));
    // Bytes just read from the file need no measuring of it.
    if (!hostIO.Covers(offset, size) && offset + static_cast<int64_t>(size) > HostLength())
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
    hostIO.Forget();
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
    ReadHeader(header, offset, ahead);
    CheckClusterOffset(offset, cls, XFS_NO_CLUSTER, kNoCluster, __LINE__);
    if (header.cls != cls || header.used < 0 || static_cast<uint32_t>(header.used) > ClusterSize(cls))
        Fail(XFS_HEADER_DAMAGED, kHeaderDamaged, __LINE__);
}

void XFileSystem::WriteCurrentData(const unsigned char* data, uint32_t n)
{
    if (currentOffset == -1)
        Fail(XFS_NO_START, kStartPosition, __LINE__);
    if (firstHeader.cls == 255)
        Fail(XFS_NO_START, kStartClass, __LINE__);
    if (n > ClusterSize(firstHeader.cls))
        Fail(XFS_CLUSTER_SIZE, kClusterSize, __LINE__);
    HostWrite(static_cast<int64_t>(currentOffset) + HeaderSize, data, n);
}

void XFileSystem::ReadCurrentData(unsigned char* buffer, uint32_t from, uint32_t n, size_t ahead)
{
    if (n == 0)
        return;
    if (!hostIO.Read(static_cast<int64_t>(currentOffset) + HeaderSize + from, buffer, n, ahead))
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
}

void XFileSystem::PushFree(int32_t offset, uint8_t cls)
{
    BatchedFile& s = stackIO.at(cls);
    unsigned char b[4];
    if (!s.Read(0, b, 4))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    const int32_t top = le::GetS32(b);
    if (top < 0 || top % 4 != 0 || (top > 0 && top + 4 > s.Length()))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    if (static_cast<int64_t>(top) + 8 > kMaxOffset)
        Fail(XFS_FULL, kFull, __LINE__);
    StackWrite(s, static_cast<int64_t>(top) + 4, offset);
    StackWrite(s, 0, top + 4);
}

// The top is read first: taking from an empty stack costs no more than that.
int32_t XFileSystem::PopFree(uint8_t cls)
{
    BatchedFile& s = stackIO.at(cls);
    unsigned char b[4];
    if (!s.Read(0, b, 4))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    const int32_t top = le::GetS32(b);
    if (top == 0)
        return -1;
    if (top < 0 || top % 4 != 0 || top + 4 > s.Length())
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    if (!s.Read(top, b, 4))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    const int32_t entry = le::GetS32(b);
    StackWrite(s, 0, top - 4);
    return entry;
}

int32_t XFileSystem::AllocateCluster()
{
    const uint8_t cls = firstHeader.cls;
    if (cls == 255 || cls > maximumClass)
        Fail(XFS_NO_START, kStartClass, __LINE__);
    const int32_t p = PopFree(cls);
    if (p == -1) {
        const int64_t end = HostLength();
        const int64_t size = static_cast<int64_t>(ClusterSize(cls)) + HeaderSize;
        if (end < 0 || end + size > kMaxOffset)
            Fail(XFS_FULL, kFull, __LINE__);
        HostWrite(end, zeros.data(), static_cast<size_t>(size));
        return static_cast<int32_t>(end);
    }
    // A stack entry must name a cluster of this class inside "fs".
    CheckClusterOffset(p, cls, XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    ClusterHeader h;
    ReadHeader(h, p, readAhead);
    if (h.cls != cls)
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    if (h.next == -1)
        return p;
    ClusterHeader n;
    ReadChainHeader(n, h.next, cls, readAhead);
    if (n.previous != p)
        Fail(XFS_BROKEN_LINK, kBrokenLink, __LINE__);
    PushFree(h.next, cls);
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
            const int32_t offset = AllocateCluster();
            firstOffset = offset;
            currentStart = 0;
            WriteHeader(firstHeader, offset);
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
        PushFree(firstOffset, firstHeader.cls);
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

bool XFileSystem::Write(const void* data, uint32_t length)
{
    CheckOpen();
    if (length == 0)
        return true;
    return InCall([&] { return WriteAt(data, length); });
}

bool XFileSystem::WriteAt(const void* dataIn, uint32_t length)
{
    const unsigned char* data = static_cast<const unsigned char*>(dataIn);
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
    uint32_t n = 0;
    const uint32_t o = static_cast<uint32_t>(pos % d);
    if (o != 0) {
        n = std::min(length, d - o);
        ReadCurrentData(scratch.data(), 0, static_cast<uint32_t>(currentHeader.used));
        std::memcpy(scratch.data() + o, data, n);
        if (pos + n >= total)
            currentHeader.used = static_cast<int16_t>(o + n);
        WriteHeader(currentHeader, currentOffset);
        WriteCurrentData(scratch.data(), static_cast<uint32_t>(currentHeader.used));
        if (n < length) {
            if (currentHeader.next != -1)
                Advance();
            else
                ChainNew();
        }
    }
    const uint32_t full = (length - n) / d;
    const uint32_t rest = (length - n) % d;
    for (uint32_t i = 0; i < full; ++i) {
        currentHeader.used = static_cast<int16_t>(d);
        WriteHeader(currentHeader, currentOffset);
        WriteCurrentData(data + n + static_cast<size_t>(i) * d, d);
        if (i + 1 == full && rest == 0)
            break;
        if (currentHeader.next != -1)
            Advance();
        else
            ChainNew();
    }
    if (rest > 0) {
        if (pos + n + static_cast<int64_t>(full) * d + rest >= total)
            currentHeader.used = static_cast<int16_t>(rest);
        WriteHeader(currentHeader, currentOffset);
        WriteCurrentData(data + n + static_cast<size_t>(full) * d, rest);
    }
    const int64_t end = pos + length;
    if (end >= total) {
        // The length lives in the first cluster; the current cluster stays.
        ClusterHeader first;
        ReadHeader(first, firstOffset);
        first.total = static_cast<int32_t>(end);
        unsigned char b[HeaderSize];
        EncodeHeader(first, b);
        HostWrite(firstOffset, b, HeaderSize);
        firstHeader = first;
        if (currentOffset == firstOffset)
            currentHeader.total = first.total;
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

uint32_t XFileSystem::ReadAt(void* bufferOut, uint32_t length)
{
    unsigned char* buffer = static_cast<unsigned char*>(bufferOut);
    const uint32_t d = ClusterSize(firstHeader.cls);
    const int64_t total = firstHeader.total;
    const int64_t pos = position;
    const int64_t want = std::min<int64_t>(length, std::max<int64_t>(0, total - pos));
    int64_t copied = 0;
    while (copied < want) {
        const int64_t p = pos + copied;
        const int64_t start = (p / d) * d;
        if (currentStart < start)
            Advance();
        if (currentStart != start)
            Fail(XFS_BROKEN_LINK, kBrokenLink, __LINE__);
        const uint32_t o = static_cast<uint32_t>(p - start);
        const uint32_t k = static_cast<uint32_t>(std::min<int64_t>(want - copied, d - o));
        // The cluster must hold every byte up to the length of the inner file.
        if (o + k > static_cast<uint32_t>(currentHeader.used))
            Fail(XFS_HEADER_DAMAGED, kHeaderDamaged, __LINE__);
        // The clusters this read still needs usually follow this one in
        // "fs": read them with it, headers included.
        const int64_t after = want - copied - k;
        const int64_t clusters = (after + d - 1) / d;
        readAhead = static_cast<size_t>(std::min<int64_t>(
            BatchedFile::kMaxWindow, (d - o - k) + clusters * (HeaderSize + static_cast<int64_t>(d))));
        ReadCurrentData(buffer + copied, o, k, readAhead);
        copied += k;
    }
    // Bytes asked for beyond the end of the inner file come back as zeros.
    if (want < length)
        std::memset(buffer + want, 0, static_cast<size_t>(length - want));
    const int64_t end = pos + length;
    if (end >= total) {
        position = -2;
    } else {
        position = static_cast<int32_t>(end);
        if (end % d == 0 && currentHeader.next != -1)
            Advance();
    }
    return length;
}
