// XFSWrapper: the storage directory. One store folder holding any number of
// inner files, each addressed by a positive id and optionally by a name; the
// clustered host file, the name index and the id index put together, guarded
// by the lock on the lock file beside the folder (folder + "lock"). A folder
// without any store file becomes a new store; in an existing one, opening
// makes or changes nothing (a missing file is made by the first write).
#pragma once

#include "secondary/XFileSystem/ControlAccess.h"
#include "secondary/XFileSystem/XBinaryTree.h"
#include "secondary/XFileSystem/XFileSystem.h"
#include "secondary/XFileSystem/XIDBase.h"

#include <cstdint>
#include <string>

// Failure codes of the storage directory (thrown as int).
enum XFSWrapperError : int {
    XFSW_OPEN_BY_ID = 3003,   // an inner file is open already
    XFSW_OPEN_BY_NAME = 3004, // an inner file is open already
    XFSW_NOTHING_OPEN = 3005, // Delete with no inner file open
    XFSW_NOT_REMOVED = 3008   // an index refused the removal
};

class XFSWrapper : public ControlAccess {
public:
    enum State : uint8_t { OpenById_ = 0, OpenByName_ = 1, Closed = 3 };

    // reader: a view of an existing store for reading while another
    // XFSWrapper of this process holds a batch of it (and so its lock): it
    // makes no file and takes no lock of its own.
    XFSWrapper(const char* folder, uint8_t bufferMode, int32_t bufferSize, int32_t baseClusterSize,
               uint8_t maximumClass, bool reader = false);
    ~XFSWrapper() override;

    bool CreateById(uint32_t id, uint32_t sizeHint, bool failIfExists);
    bool CreateByName(const char* name, uint32_t id, uint32_t sizeHint, bool failIfExists);
    bool OpenById(uint32_t id);
    bool OpenByName(const char* name);
    uint32_t Read(void* buffer, uint32_t length);
    // Moves past length bytes of the open inner file as Read would (with the
    // same checks and failures), without copying them.
    uint32_t Skip(uint32_t length);
    bool Write(const void* data, uint32_t length);
    // As Write of the pieces' bytes joined, without joining them.
    bool WriteGather(const XFileSystem::Piece* pieces, size_t count);
    bool Delete();
    bool Close();
    uint32_t Count();

    // True when the id index ends in a torn part of this id's record: the
    // inner file is there no more, but its id was given out.
    bool IsTornId(uint32_t id);
    // Gives up the next id (Count() + 1) without an inner file: it is
    // recorded as removed, so the id after it comes next.
    void SkipId();

    // A run of calls on many inner files, such as reading every note a list
    // or a search loads: the lock is taken once for the whole run (not at
    // every open) and released at its end, and what the store's indexes and
    // the length of "fs" are is read once, not for every inner file. Batches
    // nest; Close inside one leaves the lock to EndBatch.
    void BeginBatch();
    void EndBatch();

    // Every write of the store is first recorded by the journal (null: none).
    void AttachJournal(StoreJournal* journal);

    // Length of the open inner file in bytes (0 when none is open), and the
    // bytes left between the read position and its end: readers of stored
    // records check lengths they read against this before allocating.
    uint32_t Length() const;
    uint32_t Remaining() const;
    uint8_t CurrentState() const { return state; }

private:
    // Closes the inner file and releases the lock after a failure, so that
    // one bad record does not leave the directory open for every later call.
    void Abandon();
    // Takes the lock and opens the inner file at the cluster lookup() finds: false (lock
    // released) when it finds none (-1); busyCode thrown (lock released) when a file is open
    // already; on success remember() notes how the file was opened. Any other failure
    // abandons the file before it travels on.
    template <class Lookup, class Remember>
    bool OpenFound(Lookup lookup, int busyCode, Remember remember);
    // For a create, after an Open* call that found the file (found): false (lock released)
    // when the create must fail, else the old file is deleted to make room; true when not found.
    bool MakeRoom(bool found, bool failIfExists);
    // The lock, taken and released here outside a batch only.
    void Acquire();
    bool Release();

    bool fresh; // a new store: its files were made
    int32_t currentCluster = -1;
    uint8_t state = Closed;
    uint32_t currentId = 0;
    std::string currentName;
    XFileSystem host;
    XBinaryTree names;
    XIDBase ids;
    int batchDepth = 0;
};
