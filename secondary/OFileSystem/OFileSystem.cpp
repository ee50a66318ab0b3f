// OFileSystem: folder and file utilities on POSIX calls.
#include "secondary/OFileSystem/OFileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/GapParser.h"
#include "secondary/XFunc/XFunc.h"

namespace {

// Lists, copies and deletes folder trees and resolves relative references. Each tree walk takes
// its names from ReadEntries and builds paths by plain appending, so folder paths must carry their
// trailing "/" from WithSlash before a walk begins. A folder copy passes the IsInside check first,
// then runs CopyTree, which hands each file through CopyFileUrl to CopyOneFile. Links are told
// apart by lstat: walks do not descend into a linked folder they meet. Most failures come back as
// false or a lower count; an unlistable folder in a listing is logged, and ResolveRelativePath
// throws a C string.
const char kSource[] = "secondary/OFileSystem/OFileSystem";

// An empty path becomes "/", the root, not the current folder.
std::string WithSlash(const std::string& p) {
  if (p.empty() || p.back() != '/') return p + "/";
  return p;
}

// The entries of a folder but "." and "..", sorted by name; false when the
// folder cannot be listed.
bool ReadEntries(const std::string& folder, std::vector<std::string>& names) {
  // Here an empty folder does mean the current one. Names are appended to the vector, so callers
  // pass an empty one.
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return false;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.push_back(e->d_name);
  }
  closedir(d);
  // By name, letter case aside (the order a Windows folder listing shows),
  // then by bytes so that the order is total.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      // toupper is undefined for negative values, hence the cast: bytes above 127 may be negative
      // as plain char.
      int ca = std::toupper(static_cast<unsigned char>(a[i]));
      int cb = std::toupper(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca < cb;
    }
    // Reached when one name is a prefix of the other, case aside: "ab" goes before "ABC". At equal
    // length the bytes decide, so "B" goes before "b".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  });
  return true;
}

// lstat does not follow a link, so a link to a folder gives false. The deleting walks rely on this
// to remove the link itself and leave its target's contents alone.
bool IsRealFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The extension is given without its dot and compared case-sensitively with what follows the last
// dot: "a.tar.gz" matches "gz" but not "tar.gz". A null extension matches every name, a name
// without a dot matches none.
bool ExtensionMatches(const std::string& name, const char* extension) {
  if (!extension) return true;
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  return name.compare(dot + 1, std::string::npos, extension) == 0;
}

// The absolute, normalised form of a path: the part that exists is
// resolved through its links, the rest is joined lexically.
std::string CanonicalPath(const std::string& path) {
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    char cwd[4096];
    // The empty result means failure; IsInside then answers true and the copy is refused.
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    abs = std::string(cwd) + "/" + abs;
  }
  GapParser parts(abs, '/');
  std::vector<std::string> comps;
  for (const std::string& c : parts.Items()) {
    if (c == ".") continue;
    if (c == "..") {
      // A ".." with nothing before it is dropped, so the path cannot climb above the root.
      if (!comps.empty()) comps.pop_back();
      continue;
    }
    comps.push_back(c);
  }
  // Resolve the longest prefix that exists.
  std::size_t exist = 0;
  std::string resolved = "/";
  // A copy's destination often does not exist yet, and realpath fails on a missing path, so
  // shorter prefixes are tried in turn. With /data/x a link to /srv/x and "new" missing,
  // /data/x/new fails at k = 3, k = 2 gives /srv/x, and the loop below appends "new": /srv/x/new.
  for (std::size_t k = comps.size(); k > 0; --k) {
    std::string prefix;
    for (std::size_t i = 0; i < k; ++i) prefix += "/" + comps[i];
    char* real = realpath(prefix.c_str(), nullptr);
    if (real) {
      resolved = real;
      free(real);
      exist = k;
      break;
    }
  }
  for (std::size_t i = exist; i < comps.size(); ++i) {
    if (resolved.back() != '/') resolved += "/";
    resolved += comps[i];
  }
  return resolved;
}

// True when inner is outer or lies inside it.
bool IsInside(const std::string& inner, const std::string& outer) {
  std::string a = CanonicalPath(inner), b = CanonicalPath(outer);
  if (a.empty() || b.empty()) return true;  // cannot tell: do not risk it
  if (a == b) return true;
  // Without the closing slash /a/bc would count as lying inside /a/b.
  std::string bs = b.back() == '/' ? b : b + "/";
  return a.compare(0, bs.size(), bs) == 0;
}

// With perStep zero each step adds 1 and step is ignored; otherwise step is added. A null progress
// turns reporting off.
void Advance(double* progress, unsigned char perStep, double step) {
  if (!progress) return;
  if (!perStep)
    *progress += 1;
  else if (step != 0)
    *progress += step;
}

// Both paths must end in "/". The result counts copied files only, while progress also advances
// once per subfolder, after its contents: two files plus a subfolder holding one file return 3 but
// move progress by 4 when perStep is 0.
uint32_t CopyTree(const std::string& source, const std::string& destination, double* progress,
                  unsigned char perStep, double step) {
  uint32_t count = 0;
  OFileSystem::CreatePath(destination);
  std::vector<std::string> names;
  if (!ReadEntries(source, names)) return 0;
  for (const std::string& name : names) {
    std::string from = source + name;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      count += CopyTree(from + "/", destination + name + "/", progress, perStep, step);
      Advance(progress, perStep, step);
    } else if (!S_ISLNK(st.st_mode) || !OFileSystem::IsDirectory(from)) {
      // A link to a file arrives here too and is copied as the contents of its target. A dangling
      // link fails to open and is not counted.
      if (OFileSystem::CopyFileUrl(from, destination + name, true)) {
        ++count;
        Advance(progress, perStep, step);
      }
    }
    // a link to a folder is passed over: following it could loop
  }
  return count;
}

// Decodes "%" followed by two hex digits and keeps everything else: "a%20b" becomes "a b", while
// "100%" and "+" stay as they are.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool CopyOneFile(const std::string& from, const std::string& to, bool overwrite) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat sst;
  if (fstat(in, &sst) != 0 || !S_ISREG(sst.st_mode)) {
    close(in);
    return false;
  }
  struct stat dst;
  // stat follows links, so a destination that is a link to the source is recognised as the same
  // file as well.
  if (stat(to.c_str(), &dst) == 0) {
    // Copying a file onto itself would truncate it.
    if (dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino) {
      close(in);
      return false;
    }
    if (!overwrite || S_ISDIR(dst.st_mode)) {
      close(in);
      return false;
    }
  }
  // Without overwrite, O_EXCL makes open fail if the file has appeared since the stat above. The
  // mode applies only to a newly created file; 0600 keeps it readable and writable for its owner,
  // so a 0444 source gives 0644 before the umask.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL),
                 (sst.st_mode & 0777) | 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  while (true) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    const char* p = buf;
    // write may take fewer bytes than asked, so the rest of the block is offered again from where
    // it stopped.
    while (n > 0) {
      ssize_t w = write(out, p, static_cast<std::size_t>(n));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      p += w;
      n -= w;
    }
    if (!ok) break;
  }
  close(in);
  // Some file systems report a failed write only at close, so its result counts too.
  if (close(out) != 0) ok = false;
  if (!ok) unlink(to.c_str());  // no half-copied file stays behind
  return ok;
}

// kind 1 lists files, 2 folders, 3 both; extension filters files only. A folder's entry comes
// before its contents, and a subfolder that cannot be listed is logged while the others go on.
void ListInto(const std::string& folderIn, std::vector<OFileSystem::ifile>& list, bool noRecurse, int kind,
              const char* extension) {
  std::string folder = WithSlash(folderIn);
  std::vector<std::string> names;
  if (!ReadEntries(folder, names)) {
    AppendErrorLog(kSource, 1020, folder + "*.*" + ": Не иннициализирован");
    return;
  }
  for (const std::string& name : names) {
    std::string path = folder + name;
    if (OFileSystem::IsDirectory(path)) {
      if (kind == 2 || kind == 3) {
        OFileSystem::ifile f;
        f.name = name;
        f.folder = folder;
        f.isFolder = true;
        list.push_back(f);
      }
      // A linked folder is listed above but not entered, so links that form a circle cannot
      // recurse endlessly.
      if (!noRecurse && IsRealFolder(path)) ListInto(path, list, noRecurse, kind, extension);
    } else if ((kind == 1 || kind == 3) && ExtensionMatches(name, extension)) {
      OFileSystem::ifile f;
      f.name = name;
      f.folder = folder;
      f.isFolder = false;
      list.push_back(f);
    }
  }
}

}  // namespace

OFileSystem::~OFileSystem() {
  // Negative entries hold no open descriptor.
  for (int fd : handles)
    if (fd >= 0) close(fd);
}

// stat follows links, so a link to a folder counts as a folder here, unlike in IsRealFolder.
bool OFileSystem::IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OFileSystem::PathExists(const std::string& path) {
  struct stat st;
  // lstat looks at the entry itself, so a dangling link exists too.
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool OFileSystem::CreatePath(const std::string& path, const void* /*attributes*/) {
  GapParser parts(path, '/');
  std::string cur = (!path.empty() && path[0] == '/') ? "/" : "";
  bool last = true;
  for (const std::string& c : parts.Items()) {
    cur += c + "/";
    // Failures on the way are passed over, since the upper folders usually exist already. Only the
    // last mkdir decides the result, so false may just mean that the folder was there before.
    last = mkdir(cur.c_str(), 0777) == 0;
  }
  return last;
}

bool OFileSystem::CopyFileUrl(const std::string& source, const std::string& destination, bool overwrite) {
  std::string c = ReplaceAll(source.c_str(), "\\\\", "\\", 0);
  // The lower-case copy serves only to recognise the prefix; the path itself is cut from source,
  // keeping its letter case.
  for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string file = source;
  bool url = false;
  // A file URL names an absolute path: keep its leading "/".
  if (c.find("file:///") != std::string::npos && source.size() >= 7) {
    file = source.substr(7);
    url = true;
  } else if ((c.find("file://") != std::string::npos || c.find("file:\\\\") != std::string::npos) &&
             source.size() >= 7) {
    file = source.substr(7);
    url = true;
  }
  if (url && !PathExists(file)) {
    // The name as written goes first, so a file really called "a%20b" is found before "a b". The
    // decoded form is used only if it exists.
    std::string decoded = PercentDecode(file);
    if (decoded != file && PathExists(decoded)) file = decoded;
  }
  return CopyOneFile(file, destination, overwrite);
}

uint32_t OFileSystem::CopyFolderTree(const std::string& source, const std::string& destination, double* progress,
                                     unsigned char perStep, double step) {
  // A destination inside the source would make the walk copy its own output. Unlike CopyFolder,
  // this puts the source's contents straight into destination.
  if (IsInside(destination, source)) return 0;
  return CopyTree(WithSlash(source), WithSlash(destination), progress, perStep, step);
}

uint32_t OFileSystem::CopyFolder(const std::string& sourceIn, const std::string& destinationIn, double* progress,
                                 unsigned char perStep, double step) {
  std::string source = WithSlash(sourceIn);
  std::string destination = WithSlash(destinationIn);
  GapParser parts(source, '/');
  std::string name = parts.Items().empty() ? std::string() : parts.Items().back();
  if (name == "." || name == "..") {
    // "." and ".." are no usable folder names, so the real one is taken from the resolved path.
    char* real = realpath(source.c_str(), nullptr);
    name.clear();
    if (real) {
      GapParser rp(real, '/');
      if (!rp.Items().empty()) name = rp.Items().back();
      free(real);
    }
  }
  if (name.empty()) return 0;  // the root has no name to copy under
  // Copying /a/docs to /b fills /b/docs/. Copying it to /a would give the source itself as target,
  // which the next check refuses.
  std::string target = destination + name + "/";
  if (IsInside(target, source)) return 0;
  CreatePath(destination);
  CreatePath(target);
  return CopyTree(source, target, progress, perStep, step);
}

bool OFileSystem::RemoveFile(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

bool OFileSystem::RemoveFolderTree(const std::string& folderIn) {
  std::string folder = WithSlash(folderIn);
  std::vector<std::string> names;
  // An unreadable folder can still be removed if it is empty; rmdir fails on one that is not.
  if (!ReadEntries(folder, names)) return rmdir(folder.c_str()) == 0;
  for (const std::string& name : names) {
    std::string path = folder + name;
    bool ok = IsRealFolder(path) ? RemoveFolderTree(path + "/") : RemoveFile(path);
    // Stops at the first failure; what was deleted before it stays deleted.
    if (!ok) return false;
  }
  return rmdir(folder.c_str()) == 0;
}

bool OFileSystem::DeletePath(const std::string& path) {
  // The test comes before WithSlash: an empty path is no folder and ends as false in RemoveFile
  // instead of turning into "/".
  if (IsRealFolder(path)) return RemoveFolderTree(WithSlash(path));
  // anything else, a link to a folder included, goes as a file
  return RemoveFile(path);
}

// Folders stay even when their names match. A null extension deletes every entry that is not a
// real folder, and failed deletions are not reported.
void OFileSystem::DeleteFilesByExtension(const std::string& folderIn, const char* extension, bool noRecurse) {
  std::string folder = WithSlash(folderIn);
  std::vector<std::string> names;
  if (!ReadEntries(folder, names)) return;
  for (const std::string& name : names) {
    std::string path = folder + name;
    if (IsRealFolder(path)) {
      if (!noRecurse) DeleteFilesByExtension(path, extension, noRecurse);
    } else if (ExtensionMatches(name, extension)) {
      RemoveFile(path);
    }
  }
}

void OFileSystem::ListFolder(const std::string& folder, std::vector<ifile>& list, bool noRecurse, int kind,
                             const char* extension) {
  ListInto(folder, list, noRecurse, kind, extension);
}

StringXP<char> OFileSystem::ResolveRelativePath(const char* baseIn, const char* referenceIn) {
  static const char kBounds[] = "Can't access element outside of boundaries";
  std::string base = baseIn ? baseIn : "";
  std::string ref = referenceIn ? referenceIn : "";
  // A reference with a colon, such as a URL or drive path, or with a leading "/" is already
  // absolute and returned unchanged.
  if (ref.find(':') != std::string::npos || (!ref.empty() && ref[0] == '/')) return StringXP<char>(ref);
  char style = base.find('/') != std::string::npos ? '/' : '\\';
  bool root = base == "/";
  if (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  // The base "/" is empty after losing its slash but still valid, hence the root flag; other empty
  // bases throw.
  if (base.empty() && !root) throw static_cast<const char*>(kBounds);
  std::size_t k = 0;
  while (true) {
    std::size_t idx = ref.find("..\\", k);
    if (idx == std::string::npos) idx = ref.find("../", 0);
    if (idx == std::string::npos) break;
    std::size_t sep = base.rfind('\\');
    if (sep == std::string::npos) sep = base.rfind('/');
    // More steps up than the base has levels give an empty string, not an exception.
    if (sep == std::string::npos) return StringXP<char>();
    // Skipping only the two dots keeps the separator for the join. Base "/a/b/" with "../c.html"
    // leaves "/c.html" and "/a", giving "/a/c.html".
    ref = ref.substr(idx + 2);
    base = base.substr(0, sep);
    k = idx;
  }
  // Each round leaves at least a separator, so only a reference that was empty from the start
  // throws here.
  if (ref.empty()) throw static_cast<const char*>(kBounds);
  if (ref[0] != style) ref.insert(ref.begin(), style);
  return StringXP<char>(base + ref);
}
