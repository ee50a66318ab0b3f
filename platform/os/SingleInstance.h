// Single-instance lock: a per-user flock on a file named after the given
// lock name, held by the process until it ends (released by the kernel,
// also after a crash).
#pragma once

#include <string>

namespace platform {

// The lock file used for a name: $XDG_RUNTIME_DIR/<name>.lock when that
// folder is set and exists, else /tmp/<name>-<uid>.lock. Characters of the
// name other than letters, digits, '-', '_' and '.' become '_'.
std::string SingleInstanceLockPath(const char* name);

// Takes the lock for the name. True when this call got it; false when any
// holder (another process, or an earlier call in this process) has it, or
// when the lock file cannot be opened or locked. The descriptor is never
// closed: the lock lasts until the process ends.
bool AcquireSingleInstanceLock(const char* name);

}  // namespace platform
