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
    Sync(host);
    return storestream::Length(host);
}

void XFileSystem::CheckClusterOffset(int64_t offset, uint8_t cls, int code, const char* message, unsigned line)
{
    if (cls > maximumClass || offset < 0 ||
        offset + HeaderSize + static_cast<int64_t>(ClusterSize(cls)) > HostLength())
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
}

void XFileSystem::CheckOpen()
{
    if (firstOffset < 0 || currentOffset < 0)
        Fail(XFS_NO_START, kStartPosition, __LINE__);
    if (firstHeader.cls == 255 || firstHeader.cls > maximumClass)
        Fail(XFS_NO_START, kStartClass, __LINE__);
}

void XFileSystem::ReadHeader(ClusterHeader& header, int32_t offset)
{
    unsigned char b[HeaderSize];
    Sync(host);
    if (!storestream::SeekTo(host, offset))
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
    if (std::fread(b, 1, HeaderSize, host) != static_cast<size_t>(HeaderSize))
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
    header = DecodeHeader(b);
}

void XFileSystem::WriteHeader(const ClusterHeader& header, int32_t offset)
{
    currentOffset = offset;
    currentHeader = header;
    unsigned char b[HeaderSize];
    EncodeHeader(header, b);
    Sync(host);
    if (!storestream::SeekTo(host, offset))
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
    if (std::fwrite(b, 1, HeaderSize, host) != static_cast<size_t>(HeaderSize))
        Fail(XFS_FULL, kFull, __LINE__);
    Sync(host);
}

// Reads a header of the open chain: the cluster must lie inside "fs" and
// carry the chain's class and a "used" its data area can hold.
void XFileSystem::ReadChainHeader(ClusterHeader& header, int32_t offset, uint8_t cls)
{
    CheckClusterOffset(offset, cls, XFS_NO_CLUSTER, kNoCluster, __LINE__);
    ReadHeader(header, offset);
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
    Sync(host);
    if (!storestream::SeekTo(host, static_cast<int64_t>(currentOffset) + HeaderSize))
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
    if (n > 0 && std::fwrite(data, 1, n, host) != n)
        Fail(XFS_FULL, kFull, __LINE__);
    Sync(host);
}

void XFileSystem::ReadCurrentData(unsigned char* buffer, uint32_t from, uint32_t n)
{
    if (n == 0)
        return;
    Sync(host);
    if (!storestream::ReadAt(host, static_cast<int64_t>(currentOffset) + HeaderSize + from, buffer, n))
        Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
}

void XFileSystem::PushFree(int32_t offset, uint8_t cls)
{
    FILE* s = stacks.at(cls);
    unsigned char b[4];
    Sync(s);
    const int64_t length = storestream::Length(s);
    if (!storestream::ReadAt(s, 0, b, 4))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    const int32_t top = le::GetS32(b);
    if (top < 0 || top % 4 != 0 || (top > 0 && top + 4 > length))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    if (static_cast<int64_t>(top) + 8 > kMaxOffset)
        Fail(XFS_FULL, kFull, __LINE__);
    le::PutS32(b, offset);
    if (!storestream::SeekTo(s, static_cast<int64_t>(top) + 4))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    if (std::fwrite(b, 1, 4, s) != 4)
        Fail(XFS_FULL, kFull, __LINE__);
    Sync(s);
    le::PutS32(b, top + 4);
    if (!storestream::WriteAt(s, 0, b, 4))
        Fail(XFS_FULL, kFull, __LINE__);
    Sync(s);
}

int32_t XFileSystem::PopFree(uint8_t cls)
{
    FILE* s = stacks.at(cls);
    unsigned char b[4];
    Sync(s);
    const int64_t length = storestream::Length(s);
    if (!storestream::ReadAt(s, 0, b, 4))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    const int32_t top = le::GetS32(b);
    if (top == 0)
        return -1;
    if (top < 0 || top % 4 != 0 || top + 4 > length)
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    if (!storestream::ReadAt(s, top, b, 4))
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    const int32_t entry = le::GetS32(b);
    le::PutS32(b, top - 4);
    if (!storestream::WriteAt(s, 0, b, 4))
        Fail(XFS_FULL, kFull, __LINE__);
    Sync(s);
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
        std::vector<unsigned char> blank(static_cast<size_t>(size), 0);
        if (!storestream::WriteAt(host, end, blank.data(), blank.size()))
            Fail(XFS_FULL, kFull, __LINE__);
        Sync(host);
        return static_cast<int32_t>(end);
    }
    // A stack entry must name a cluster of this class inside "fs".
    CheckClusterOffset(p, cls, XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    ClusterHeader h;
    ReadHeader(h, p);
    if (h.cls != cls)
        Fail(XFS_STACK_DAMAGED, kStackDamaged, __LINE__);
    if (h.next == -1)
        return p;
    ClusterHeader n;
    ReadChainHeader(n, h.next, cls);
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
        const int32_t offset = AllocateCluster();
        firstOffset = offset;
        currentStart = 0;
        WriteHeader(firstHeader, offset);
        return offset;
    } catch (...) {
        Close();
        throw;
    }
}

bool XFileSystem::Open(int32_t offset)
{
    Close();
    try {
        // The first cluster: inside "fs", a known class, and a length the
        // clusters of "fs" could hold at all.
        if (offset < 0 || static_cast<int64_t>(offset) + HeaderSize > HostLength())
            Fail(XFS_NO_CLUSTER, kNoCluster, __LINE__);
        ClusterHeader h;
        ReadHeader(h, offset);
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
    } catch (...) {
        Close();
        throw;
    }
}

bool XFileSystem::Free()
{
    CheckOpen();
    PushFree(firstOffset, firstHeader.cls);
    return true;
}

void XFileSystem::Advance()
{
    if (currentHeader.next == -1)
        Fail(XFS_BROKEN_LINK, kBrokenLink, __LINE__);
    ClusterHeader h;
    ReadChainHeader(h, currentHeader.next, firstHeader.cls);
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

bool XFileSystem::Write(const void* dataIn, uint32_t length)
{
    CheckOpen();
    if (length == 0)
        return true;
    const unsigned char* data = static_cast<const unsigned char*>(dataIn);
    const uint32_t d = ClusterSize(firstHeader.cls);
    const int64_t total = firstHeader.total;
    const int64_t pos = position == -2 ? total : position;
    if (pos < 0 || pos + static_cast<int64_t>(length) > kMaxOffset)
        Fail(XFS_FULL, kFull, __LINE__);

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
        Sync(host);
        if (!storestream::WriteAt(host, firstOffset, b, HeaderSize))
            Fail(XFS_FULL, kFull, __LINE__);
        Sync(host);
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

uint32_t XFileSystem::Read(void* bufferOut, uint32_t length)
{
    if (position == -2 || position < 0 || length == 0 || firstOffset < 0)
        return 0;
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
        ReadCurrentData(buffer + copied, o, k);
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
