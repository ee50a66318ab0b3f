// XIDBase: the flat id table "xidbata" and the removed-id stack "xidrbata".
// Only whole records count: a file whose length is not a multiple of 16 (an
// append torn by a crash) keeps its earlier records where they are, and the
// next record is written over the torn tail instead of behind it.
// Every read and write goes straight to the descriptors (pread, pwrite,
// fstat), so each change is in the file when the call returns and nothing
// read earlier is trusted. A missing file reads as empty, and a removed-id
// stack torn before its count was complete as a zero count; both are made
// whole by the next write.
#include "secondary/XFileSystem/XIDBase.h"

#include "secondary/XFileSystem/LittleEndian.h"
#include "secondary/XFileSystem/StoreStream.h"
#include "secondary/XFileSystem/XFileSystem.h"

#include <string>
#include <unistd.h>

XIDBase::XIDBase(const char* folder, bool mayCreate)
{
    const std::string base = folder ? folder : "";
    records.SetPath(base + "/xidbata");
    removed.SetPath(base + "/xidrbata");
    const bool fresh = mayCreate && access(records.Path().c_str(), F_OK) != 0 &&
                       access(removed.Path().c_str(), F_OK) != 0;
    for (StoreFile* f : {&records, &removed})
        if (!f->Open(fresh) && (fresh || access(f->Path().c_str(), F_OK) == 0))
            throw static_cast<int>(XID_CANNOT_OPEN);
    if (fresh) {
        const unsigned char zero[4] = {0, 0, 0, 0};
        if (!storestream::WriteFully(removed.Fd(), 0, zero, 4))
            throw static_cast<int>(XID_CANNOT_OPEN);
    }
}

void XIDBase::AttachJournal(StoreJournal* journal)
{
    records.AttachJournal(journal);
    removed.AttachJournal(journal);
}

void XIDBase::Refresh()
{
    records.Refresh();
    removed.Refresh();
}

void XIDBase::BeginBatch()
{
    inBatch = true;
    cached = false;
}

void XIDBase::EndBatch()
{
    inBatch = false;
    cached = false;
    std::vector<unsigned char>().swap(copy);
}

bool XIDBase::LoadBatchCopy()
{
    if (!inBatch)
        return false;
    if (!cached) {
        Refresh();
        const int64_t length = records.Length();
        if (length < 0)
            return false;
        copy.resize(static_cast<size_t>(length));
        if (length > 0 && !records.ReadAt(0, copy.data(), copy.size()))
            return false;
        cached = true;
    }
    return true;
}

void XIDBase::Write(StoreFile& file, int64_t offset, const void* data, size_t n)
{
    cached = false;
    if (!file.WriteAt(offset, data, n))
        throw static_cast<int>(XFS_WRITE_FAILED);
}

uint32_t XIDBase::RecordCount()
{
    if (LoadBatchCopy())
        return static_cast<uint32_t>(copy.size() / RecordSize);
    Refresh();
    const int64_t length = records.Length();
    return length < 0 ? 0 : static_cast<uint32_t>(length / RecordSize);
}

int32_t XIDBase::LastId()
{
    const uint32_t count = RecordCount();
    if (count == 0)
        return -1;
    unsigned char b[RecordSize];
    if (!records.ReadAt(static_cast<int64_t>(count - 1) * RecordSize, b, RecordSize))
        return -1;
    return le::GetS32(b + 4);
}

int32_t XIDBase::FreeCount()
{
    Refresh();
    unsigned char b[4];
    if (!removed.ReadAt(0, b, 4))
        return 0;
    return le::GetS32(b);
}

// The count of the removed-id stack, checked against the entries its file holds.
int32_t XIDBase::ReadFreeCount()
{
    const int64_t length = removed.Length();
    unsigned char b[4];
    if (length < 4 || !removed.ReadAt(0, b, 4))
        return 0;
    const int32_t n = le::GetS32(b);
    if (n < 0 || 4 * (static_cast<int64_t>(n) + 1) > length)
        throw static_cast<int>(XID_DAMAGED);
    return n;
}

void XIDBase::WriteFreeCount(int32_t n)
{
    unsigned char b[4];
    le::PutS32(b, n);
    Write(removed, 0, b, 4);
}

void XIDBase::WriteRecord(uint32_t id, int32_t firstOffset, int32_t nodeOffset, int32_t active)
{
    unsigned char b[RecordSize];
    le::PutS32(b, firstOffset);
    le::PutS32(b + 4, static_cast<int32_t>(id));
    le::PutS32(b + 8, nodeOffset);
    le::PutS32(b + 12, active);
    Write(records, static_cast<int64_t>(id - 1) * RecordSize, b, RecordSize);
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
    WriteRecord(id, firstOffset, nodeOffset, 1);
    return id > count;
}

int32_t XIDBase::Get(uint32_t id, bool wantNode)
{
    // A record lies inside the record count exactly when all its 16 bytes
    // can be read, so the read itself is the count check.
    if (id == 0)
        return -1;
    const int64_t at = static_cast<int64_t>(id - 1) * RecordSize;
    if (LoadBatchCopy()) {
        if (at + RecordSize > static_cast<int64_t>(copy.size()))
            return -1;
        return le::GetS32(copy.data() + at + (wantNode ? 8 : 0));
    }
    Refresh();
    unsigned char b[RecordSize];
    if (!records.ReadAt(at, b, RecordSize))
        return -1;
    return le::GetS32(b + (wantNode ? 8 : 0));
}

// The record written as removed and the id pushed on the removed-id stack;
// the journal learns of all three ranges before the first is written.
void XIDBase::MarkRemoved(uint32_t id)
{
    const int32_t n = ReadFreeCount();
    const int64_t record = static_cast<int64_t>(id - 1) * RecordSize;
    const int64_t entry = 4 * (static_cast<int64_t>(n) + 1);
    if (!records.Prepare(record, RecordSize) || !removed.Prepare(entry, 4) || !removed.Prepare(0, 4))
        throw static_cast<int>(XFS_WRITE_FAILED);
    WriteRecord(id, -1, -1, 0);
    unsigned char b[4];
    le::PutS32(b, static_cast<int32_t>(id));
    Write(removed, entry, b, 4);
    WriteFreeCount(n + 1);
}

bool XIDBase::Remove(uint32_t id)
{
    if (id == 0 || id > RecordCount())
        return false;
    MarkRemoved(id);
    return true;
}

bool XIDBase::IsTorn(uint32_t id)
{
    int64_t length = 0;
    if (LoadBatchCopy()) {
        length = static_cast<int64_t>(copy.size());
    } else {
        Refresh();
        length = records.Length();
    }
    return length > 0 && length % RecordSize != 0 && static_cast<int64_t>(id) == length / RecordSize + 1;
}

void XIDBase::Skip(uint32_t id)
{
    if (id == 0)
        throw static_cast<int>(XID_ZERO);
    if (id != RecordCount() + 1)
        throw static_cast<int>(XID_GAP);
    MarkRemoved(id);
}

std::vector<int32_t> XIDBase::FirstOffsets()
{
    std::vector<int32_t> offsets;
    const uint32_t count = RecordCount();
    std::vector<unsigned char> all(static_cast<size_t>(count) * RecordSize);
    if (all.empty() || !records.ReadAt(0, all.data(), all.size()))
        return offsets;
    offsets.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t first = le::GetS32(all.data() + static_cast<size_t>(i) * RecordSize);
        if (first >= 0)
            offsets.push_back(first);
    }
    return offsets;
}
