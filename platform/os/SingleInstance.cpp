// Single-instance lock through flock on a per-user lock file.
#include "platform/os/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string SingleInstanceLockPath(const char* name) {
  std::string safe;
  for (const char* p = name ? name : ""; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == '.';
    safe.push_back(ok ? c : '_');
  }
  if (safe.empty() || safe == "." || safe == "..") safe = "_" + safe;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string dir = runtime;
    if (dir.back() != '/') dir += '/';
    return dir + safe + ".lock";
  }
  return "/tmp/" + safe + "-" + std::to_string(static_cast<unsigned long>(getuid())) + ".lock";
}

bool AcquireSingleInstanceLock(const char* name) {
  std::string path = SingleInstanceLockPath(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st;
  // A file planted by another user in a shared folder is not ours to trust.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    close(fd);
    return false;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    close(fd);
    return false;
  }
  return true;  // fd stays open on purpose: the lock is held until exit
}

}  // namespace platform
