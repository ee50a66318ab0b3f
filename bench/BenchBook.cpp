// File, folder and text helpers shared by the stored forms of the note benchmark.
#include "bench/BenchBook.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/os/CodePage.h"

namespace bench {

// The result owns copies of the picture bytes, so it no longer depends on the generator's pool.
// The id stays 0 here; the caller sets it once it has picked a number.
LoadedNote MakeLoaded(const GenNote& note, std::int64_t category) {
  LoadedNote n;
  n.category = category;
  n.title = note.title;
  n.text = note.html;
  for (const Picture& p : note.pictures) n.pictures.emplace_back(p.name, *p.content);
  return n;
}

// Picture names and categories are not counted. A title of 10 bytes, a page of 10000 and two
// pictures of 102400 add 214810 bytes.
LoadTally TallyOf(const std::vector<LoadedNote>& notes) {
  LoadTally t;
  for (const LoadedNote& n : notes) {
    std::uint64_t pictures = 0;
    for (auto& p : n.pictures) pictures += p.second.size();
    t.Add(n.title.size(), n.text.size(), pictures);
  }
  return t;
}

std::vector<std::uint64_t> IdsOf(const std::vector<LoadedNote>& notes) {
  std::vector<std::uint64_t> ids;
  for (const LoadedNote& n : notes) ids.push_back(static_cast<std::uint64_t>(n.id));
  return ids;
}

// A linear scan that gives a position, not a lasting handle: erasing an earlier note shifts it.
std::size_t IndexOf(const std::vector<LoadedNote>& notes, std::uint64_t id) {
  for (std::size_t i = 0; i < notes.size(); ++i)
    if (static_cast<std::uint64_t>(notes[i].id) == id) return i;
  throw std::runtime_error("note not on show");
}

// Walks the tree by recursion and counts each subfolder's own blocks too, but not those of the top
// folder. A folder that cannot be opened counts 0. Because of lstat a symbolic link counts as
// itself and is never followed.
std::uint64_t DiskUsage(const std::string& folder) {
  std::uint64_t total = 0;
  DIR* d = opendir(folder.c_str());
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    std::string path = folder + "/" + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    // st_blocks is in units of 512 bytes whatever the block size of the file system: a file of 1
    // byte in one 4096-byte block has 8 units and counts 4096.
    total += static_cast<std::uint64_t>(st.st_blocks) * 512u;
    if (S_ISDIR(st.st_mode)) total += DiskUsage(path);
  }
  closedir(d);
  return total;
}

// An empty file and a missing one both give 0. Unlike DiskUsage this follows symbolic links.
std::uint64_t FileLength(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

namespace {

void DropFiles(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    std::string path = folder + "/" + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      DropFiles(path);
      continue;
    }
    // Opening a FIFO for reading would block until a writer came, so only regular files are
    // opened.
    if (!S_ISREG(st.st_mode)) continue;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    // Offset 0 with length 0 means the whole file up to its end.
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  closedir(d);
}

}  // namespace

void DropFromPageCache(const std::string& folder) {
  // Pages still to be written cannot be dropped: the file system writes everything first, in
  // one go (one sync per file would cost a journal commit each).
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    // This flushes the whole file system that holds the folder, not just the folder, so other
    // unwritten data there adds to the time.
    syncfs(fd);
    close(fd);
  }
  DropFiles(folder);
}

// Goes depth first, since rmdir takes only an empty folder. Failures are not reported: whatever
// cannot be removed stays. A path that does not open as a folder is unlinked as a file.
void RemoveTree(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) {
    unlink(folder.c_str());
    return;
  }
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    std::string path = folder + "/" + e->d_name;
    struct stat st;
    // With lstat a link to a folder is not seen as a folder, so the link itself is unlinked and
    // its target is left alone.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      RemoveTree(path);
    else
      unlink(path.c_str());
  }
  closedir(d);
  rmdir(folder.c_str());
}

// A folder that is there already is accepted. Only the last part of the path is made, so parents
// must be made first.
void MakeFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot create folder " + folder);
}

std::u16string Utf8To16(const std::string& s) {
  std::u16string out;
  // UTF-16 never needs more units than UTF-8 needs bytes, so this reserve is enough.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int n;
    // The leading bits of the first byte give the length n, and each further byte adds six bits.
    // The bytes D0 BB give 0x10, then 0x10 << 6 | 0x3B = 0x43B. Anything that is not one, two or
    // three bytes long is taken as four, which holds only for valid text.
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // Code points above 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits
      // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16To8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Joins a pair back into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    // The second unit is used up here, hence the extra step of i.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    platform::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace bench
