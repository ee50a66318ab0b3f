// XIDBase: the id index of a store folder. "xidbata" holds one 16-byte record
// per id (id k at (k - 1) * 16): first-cluster offset, id, name-node offset,
// active flag. "xidrbata" counts and lists the ids that were removed.
#pragma once

#include "secondary/XFileSystem/StoreFile.h"

#include <cstdint>
#include <vector>

class StoreJournal;

// Failure codes of the id index (thrown as int).
enum XIDBaseError : int {
    XID_CANNOT_OPEN = 3001, // "xidbata" or "xidrbata" can be neither opened nor created
    XID_GAP = 3002,         // an id more than one past the last id
    XID_ZERO = 3003,        // id 0
    XID_DAMAGED = 3010      // the removed-id count does not fit its file
};

class XIDBase {
public:
    static const int RecordSize = 16;

    // mayCreate: the folder may be a new store (both files are made when
    // neither exists); otherwise a missing file is made by the first write.
    explicit XIDBase(const char* folder, bool mayCreate = true);
    XIDBase(const XIDBase&) = delete;
    XIDBase& operator=(const XIDBase&) = delete;

    bool Put(uint32_t id, int32_t firstOffset, int32_t nodeOffset);
    int32_t Get(uint32_t id, bool wantNode);
    bool Remove(uint32_t id);
    uint32_t RecordCount();
    int32_t LastId();
    int32_t FreeCount();

    // True for the id just past the whole records when "xidbata" ends in a
    // torn part of that id's record.
    bool IsTorn(uint32_t id);
    // Gives up the id just past the last whole record: it is written as
    // removed (over a torn tail) and pushed on the removed-id stack.
    void Skip(uint32_t id);
    // The first-cluster offsets of every record that has one.
    std::vector<int32_t> FirstOffsets();

    void AttachJournal(StoreJournal* journal);

    // Between BeginBatch and EndBatch "xidbata" is read once and lookups
    // are answered from that copy; any write lets it go.
    void BeginBatch();
    void EndBatch();

private:
    void Refresh();
    int32_t ReadFreeCount();
    void WriteFreeCount(int32_t n);
    void MarkRemoved(uint32_t id);
    void WriteRecord(uint32_t id, int32_t firstOffset, int32_t nodeOffset, int32_t active);
    void Write(StoreFile& file, int64_t offset, const void* data, size_t n);

    // The batch's copy of "xidbata" (while cached).
    bool LoadBatchCopy();

    StoreFile records;
    StoreFile removed;
    bool inBatch = false;
    bool cached = false;
    std::vector<unsigned char> copy;
};
