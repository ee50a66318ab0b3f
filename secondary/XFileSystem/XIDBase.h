// XIDBase: the id index of a store folder. "xidbata" holds one 16-byte record
// per id (id k at (k - 1) * 16): first-cluster offset, id, name-node offset,
// active flag. "xidrbata" counts and lists the ids that were removed.
#pragma once

#include <cstdint>
#include <cstdio>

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

    explicit XIDBase(const char* folder);
    ~XIDBase();
    XIDBase(const XIDBase&) = delete;
    XIDBase& operator=(const XIDBase&) = delete;

    bool Put(uint32_t id, int32_t firstOffset, int32_t nodeOffset);
    int32_t Get(uint32_t id, bool wantNode);
    bool Remove(uint32_t id);
    uint32_t RecordCount();
    int32_t LastId();
    int32_t FreeCount();

private:
    int32_t ReadFreeCount();
    void WriteFreeCount(int32_t n);

    FILE* records = nullptr;
    FILE* removed = nullptr;
};
