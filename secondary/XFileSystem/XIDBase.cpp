// XIDBase: the flat id table "xidbata" and the removed-id stack "xidrbata".
// Only whole records count: a file whose length is not a multiple of 16 (an
// append torn by a crash) keeps its earlier records where they are, and the
// next record is written over the torn tail instead of behind it.
// Every read and write goes straight to the descriptors (pread, pwrite,
// fstat), so each change is in the file when the call returns and nothing
// read earlier is trusted.
#include "secondary/XFileSystem/XIDBase.h"

#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFileSystem/StoreStream.h"

#include <string>

XIDBase::XIDBase(const char* folder)
{
    const std::string base = folder ? folder : "";
    records = storestream::OpenOrCreate(base + "/xidbata");
    if (!records)
        throw static_cast<int>(XID_CANNOT_OPEN);
    removed = storestream::OpenOrCreate(base + "/xidrbata");
    if (!removed) {
        std::fclose(records);
        records = nullptr;
        throw static_cast<int>(XID_CANNOT_OPEN);
    }
    // A new removed-id stack (or one torn before its count was complete) starts at zero.
    if (storestream::Length(removed) < 4) {
        unsigned char zero[4] = {0, 0, 0, 0};
        storestream::WriteAt(removed, 0, zero, 4);
        std::fflush(removed);
    }
}

XIDBase::~XIDBase()
{
    if (records)
        std::fclose(records);
    if (removed)
        std::fclose(removed);
}

uint32_t XIDBase::RecordCount()
{
    const int64_t length = storestream::DirectLength(records);
    return length < 0 ? 0 : static_cast<uint32_t>(length / RecordSize);
}

int32_t XIDBase::LastId()
{
    const uint32_t count = RecordCount();
    if (count == 0)
        return -1;
    unsigned char b[RecordSize];
    if (!storestream::DirectReadAt(records, static_cast<int64_t>(count - 1) * RecordSize, b, RecordSize))
        return -1;
    return le::GetS32(b + 4);
}

int32_t XIDBase::FreeCount()
{
    unsigned char b[4];
    if (!storestream::DirectReadAt(removed, 0, b, 4))
        return 0;
    return le::GetS32(b);
}

// The count of the removed-id stack, checked against the entries its file holds.
int32_t XIDBase::ReadFreeCount()
{
    const int64_t length = storestream::DirectLength(removed);
    unsigned char b[4];
    if (!storestream::DirectReadAt(removed, 0, b, 4))
        throw static_cast<int>(XID_DAMAGED);
    const int32_t n = le::GetS32(b);
    if (n < 0 || 4 * (static_cast<int64_t>(n) + 1) > length)
        throw static_cast<int>(XID_DAMAGED);
    return n;
}

void XIDBase::WriteFreeCount(int32_t n)
{
    unsigned char b[4];
    le::PutS32(b, n);
    storestream::DirectWriteAt(removed, 0, b, 4);
}

bool XIDBase::Put(uint32_t id, int32_t firstOffset, int32_t nodeOffset)
{
    if (id == 0)
        throw static_cast<int>(XID_ZERO);
    // Ids are added without gaps. The record count is what the file really
    // holds; the id field of a record is not trusted for that.
    const uint32_t count = RecordCount();
    if (static_cast<uint64_t>(id) > static_cast<uint64_t>(count) + 1)
        throw static_cast<int>(XID_GAP);
    if (id <= count) {
        // Re-using an id takes one id off the removed count (never below zero).
        const int32_t n = ReadFreeCount();
        if (n > 0)
            WriteFreeCount(n - 1);
    }
    unsigned char b[RecordSize];
    le::PutS32(b, firstOffset);
    le::PutS32(b + 4, static_cast<int32_t>(id));
    le::PutS32(b + 8, nodeOffset);
    le::PutS32(b + 12, 1);
    const int64_t at = static_cast<int64_t>(id - 1) * RecordSize;
    storestream::DirectWriteAt(records, at, b, RecordSize);
    return id > count;
}

int32_t XIDBase::Get(uint32_t id, bool wantNode)
{
    // A record lies inside the record count exactly when all its 16 bytes
    // can be read, so the read itself is the count check.
    if (id == 0)
        return -1;
    unsigned char b[RecordSize];
    if (!storestream::DirectReadAt(records, static_cast<int64_t>(id - 1) * RecordSize, b, RecordSize))
        return -1;
    return le::GetS32(b + (wantNode ? 8 : 0));
}

bool XIDBase::Remove(uint32_t id)
{
    if (id == 0 || id > RecordCount())
        return false;
    const int32_t n = ReadFreeCount();
    unsigned char b[RecordSize];
    le::PutS32(b, -1);
    le::PutS32(b + 4, static_cast<int32_t>(id));
    le::PutS32(b + 8, -1);
    le::PutS32(b + 12, 0);
    storestream::DirectWriteAt(records, static_cast<int64_t>(id - 1) * RecordSize, b, RecordSize);
    le::PutS32(b, static_cast<int32_t>(id));
    storestream::DirectWriteAt(removed, 4 * (static_cast<int64_t>(n) + 1), b, 4);
    WriteFreeCount(n + 1);
    return true;
}
