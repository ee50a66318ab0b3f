// ControlAccess: OFD byte-range locks (F_OFD_SETLK / F_OFD_SETLKW). Every
// process locks the same region, [region * 2^32, + 4 * 2^32), of the same
// file, so the lock acts as a whole-file mutex between processes. OFD locks
// belong to the open file, so two objects in one process exclude each other
// too, and closing the file releases the lock.
#include "secondary/XFileSystem/ControlAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool SetLock(int fd, short type, int32_t region, bool wait)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(static_cast<int64_t>(region) << 32);
    fl.l_len = static_cast<off_t>(int64_t(4) << 32);
    fl.l_pid = 0;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

ControlAccess::ControlAccess(const char* lockPath, int32_t slot)
    : path(lockPath ? lockPath : ""), region(slot * 4)
{
}

ControlAccess::~ControlAccess()
{
    Unlock();
}

bool ControlAccess::Lock(uint8_t wait)
{
    if (locked)
        return true;
    if (path.empty())
        return false;
    // Open existing only: the lock file is never created here.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_SYNC);
    if (fd < 0)
        return false;
    if (!SetLock(fd, F_WRLCK, region, wait == 1)) {
        ::close(fd);
        return false;
    }
    handle = fd;
    locked = 1;
    return true;
}

bool ControlAccess::Unlock()
{
    if (!locked)
        return true;
    const bool ok = SetLock(handle, F_UNLCK, region, false);
    ::close(handle);
    handle = -1;
    locked = 0;
    return ok;
}
