// ControlAccess: keeps other processes out of a store folder while this one
// has an inner file open, by an exclusive byte-range lock (an open file
// description lock) on the lock file beside the folder. The lock file is
// optional and never created: without it locking quietly does nothing.
#pragma once

#include <cstdint>
#include <string>

class ControlAccess {
public:
    // path: the lock file (empty: none is ever taken, for a view whose owner
    // holds the lock); slot: which 16 GiB region of it to lock (the storage
    // directory uses 0).
    ControlAccess(const char* path, int32_t slot);
    virtual ~ControlAccess();
    ControlAccess(const ControlAccess&) = delete;
    ControlAccess& operator=(const ControlAccess&) = delete;

    // wait 1: block until no other process holds the region; 0: give up at once.
    bool Lock(uint8_t wait);
    bool Unlock();
    bool IsLocked() const { return locked != 0; }
    const std::string& LockPath() const { return path; }

private:
    std::string path;
    int32_t region; // slot * 4: the high 32 bits of the region's start
    uint8_t locked = 0;
    int handle = -1;
};
