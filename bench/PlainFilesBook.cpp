// The note benchmark's book as plain files: <book>/notes/<id>/ holds "meta"
// (category, times, title, picture names), "page.html" and the pictures;
// <book>/categories/<n> lists the ids of category n. Every file is written
// under a temporary name and renamed into place; a new note's folder is
// filled under a temporary name and renamed as a whole.
#include "bench/PlainFilesBook.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

// Creates the file or empties an old one, then writes until nothing is left, since write may take
// fewer bytes than it was given. Nothing is synced, so the data may still be only in the page
// cache on return.
void WriteAll(const std::string& path, const void* data, std::size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t w = write(fd, p, size);
    if (w <= 0) {
      close(fd);
      throw std::runtime_error("write failed: " + path);
    }
    p += w;
    size -= static_cast<std::size_t>(w);
  }
  close(fd);
}

// Write to path + ".tmp", then rename over path.
void WriteReplace(const std::string& path, const void* data, std::size_t size) {
  // The temporary file stands in the same folder because rename replaces a file in one step only
  // within a file system. A reader finds the old content or the new, never a part.
  std::string tmp = path + ".tmp";
  WriteAll(tmp, data, size);
  if (rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("rename failed: " + path);
}

// The whole file into out (a std::string or a byte vector).
template <class Buffer>
bool ReadAll(const std::string& path, Buffer& out) {
  // False means that the file could not be opened. An empty file gives true and an empty buffer.
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  fstat(fd, &st);
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t r = read(fd, reinterpret_cast<char*>(out.data()) + got, out.size() - got);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  // If reading stopped early, the buffer is cut to what arrived and the result is still true.
  out.resize(got);
  close(fd);
  return true;
}

}  // namespace

std::string PlainFilesBook::NoteFolder(std::uint64_t id) const {
  return folder_ + "/notes/" + std::to_string(id);
}

void PlainFilesBook::Create(const std::string& folder, int categories) {
  MakeFolder(folder);
  MakeFolder(folder + "/notes");
  MakeFolder(folder + "/categories");
  // Must be set before WriteCategory, which builds its path from it.
  folder_ = folder;
  categories_.assign(static_cast<std::size_t>(categories), {});
  // Empty categories get a file as well, because Open finds out how many there are by looking for
  // these files.
  for (int i = 0; i < categories; ++i) WriteCategory(i);
  nextId_ = 1;
}

void PlainFilesBook::Open(const std::string& folder) {
  Close();
  folder_ = folder;
  categories_.clear();
  // The first number without a file ends the loop, so the files must run from 0 without a gap.
  for (int i = 0;; ++i) {
    std::string text;
    if (!ReadAll(folder + "/categories/" + std::to_string(i), text)) break;
    std::vector<std::uint64_t> ids;
    std::istringstream in(text);
    std::uint64_t id;
    while (in >> id) ids.push_back(id);
    categories_.push_back(std::move(ids));
  }
  nextId_ = 1;
  if (DIR* d = opendir((folder + "/notes").c_str())) {
    while (dirent* e = readdir(d)) {
      // Reads leading digits only: "." gives 0, while a leftover "12.tmp" or "12.del" gives 12, so
      // its number is not handed out again.
      std::uint64_t id = strtoull(e->d_name, nullptr, 10);
      if (id >= nextId_) nextId_ = id + 1;
    }
    closedir(d);
  }
}

// There is nothing to flush, as each change writes its files before it returns.
void PlainFilesBook::Close() { shown_.clear(); }

// Rewrites the whole list, so the cost of adding or deleting a note grows with the size of its
// category. A category out of range throws from at().
void PlainFilesBook::WriteCategory(int category) {
  std::string text;
  for (std::uint64_t id : categories_.at(static_cast<std::size_t>(category))) text += std::to_string(id) + "\n";
  WriteReplace(folder_ + "/categories/" + std::to_string(category), text.data(), text.size());
}

// One value per line: category, two times, title, then a picture name on each further line.
// LoadNote and Search find the title by its place as the fourth line, so a title or name must not
// hold a line break.
void PlainFilesBook::WriteMeta(const std::string& folder, const LoadedNote& n, bool replace) {
  std::string meta = std::to_string(n.category) + "\n" + std::to_string(time(nullptr)) + "\n" +
                     std::to_string(time(nullptr)) + "\n" + n.title + "\n";
  for (auto& p : n.pictures) meta += p.first + "\n";
  // A new note's folder still has its temporary name, so its "meta" can be written directly; in a
  // folder already in place it has to be swapped in.
  if (replace)
    WriteReplace(folder + "/meta", meta.data(), meta.size());
  else
    WriteAll(folder + "/meta", meta.data(), meta.size());
}

std::uint64_t PlainFilesBook::AddNote(const GenNote& note) {
  LoadedNote n = MakeLoaded(note, note.category);
  // The number is used up before anything is written, so an add that fails leaves a gap rather
  // than a number used twice.
  n.id = static_cast<std::int64_t>(nextId_++);

  std::string final = NoteFolder(static_cast<std::uint64_t>(n.id));
  std::string tmp = final + ".tmp";
  MakeFolder(tmp);
  for (auto& p : n.pictures) WriteAll(tmp + "/" + p.first, p.second.data(), p.second.size());
  WriteAll(tmp + "/page.html", n.text.data(), n.text.size());
  WriteMeta(tmp, n, false);
  // The note appears under its final name with all its files at once. The category list follows
  // after, so it does not name a folder that is not there yet.
  if (rename(tmp.c_str(), final.c_str()) != 0) throw std::runtime_error("rename failed: " + final);
  std::uint64_t id = static_cast<std::uint64_t>(n.id);
  categories_.at(static_cast<std::size_t>(note.category)).push_back(id);
  WriteCategory(note.category);
  // This moves n away, which is why id was taken from it before.
  shown_.push_back(std::move(n));
  return id;
}

// Without withPictures the note gets its picture names with empty contents; LoadPictures must then
// fill them before the note is shown or tallied. False means that "meta" or the page could not be
// opened, and n may be partly filled by then.
bool PlainFilesBook::LoadNote(std::uint64_t id, LoadedNote& n, bool withPictures) {
  std::string folder = NoteFolder(id);
  std::string meta;
  if (!ReadAll(folder + "/meta", meta)) return false;
  std::istringstream in(meta);
  std::string line;
  n.id = static_cast<std::int64_t>(id);
  std::getline(in, line);
  n.category = atoi(line.c_str());
  // The two time lines are read only to get past them.
  std::getline(in, line);
  std::getline(in, line);
  std::getline(in, n.title);
  n.pictures.clear();
  while (std::getline(in, line))
    if (!line.empty()) n.pictures.emplace_back(line, std::vector<unsigned char>());
  if (!ReadAll(folder + "/page.html", n.text)) return false;
  if (withPictures) LoadPictures(n);
  return true;
}

void PlainFilesBook::LoadPictures(LoadedNote& n) {
  std::string folder = NoteFolder(static_cast<std::uint64_t>(n.id));
  // A picture that cannot be opened keeps empty contents and the note stays, so the loss shows
  // only in the tally.
  for (auto& p : n.pictures) ReadAll(folder + "/" + p.first, p.second);
}

void PlainFilesBook::ListCategory(int category) {
  shown_.clear();
  for (std::uint64_t id : categories_.at(static_cast<std::size_t>(category))) {
    LoadedNote n;
    // An id whose folder is gone is passed over and the rest of the category still loads.
    if (!LoadNote(id, n, true)) continue;
    shown_.push_back(std::move(n));
  }
}

// The picture is written first and "meta" last, so "meta" never names a file that is not there
// yet. The shown note changes along with the files, and an id not on show throws from IndexOf
// before anything is written.
void PlainFilesBook::GrowNote(std::uint64_t id, const Picture& extra) {
  LoadedNote& n = shown_[IndexOf(shown_, id)];
  std::string folder = NoteFolder(id);
  WriteReplace(folder + "/" + extra.name, extra.content->data(), extra.content->size());
  n.pictures.emplace_back(extra.name, *extra.content);
  WriteReplace(folder + "/page.html", n.text.data(), n.text.size());
  WriteMeta(folder, n, true);
}

void PlainFilesBook::ShrinkNote(std::uint64_t id) {
  LoadedNote& n = shown_[IndexOf(shown_, id)];
  if (n.pictures.empty()) return;
  std::string folder = NoteFolder(id);
  // A copy, because pop_back destroys the name that unlink needs at the end.
  std::string gone = n.pictures.back().first;
  n.pictures.pop_back();
  WriteReplace(folder + "/page.html", n.text.data(), n.text.size());
  // The reverse order of GrowNote: "meta" stops naming the picture before its file is removed.
  WriteMeta(folder, n, true);
  unlink((folder + "/" + gone).c_str());
}

void PlainFilesBook::Search(const std::string& word, bool inTitle) {
  shown_.clear();
  std::vector<std::uint64_t> all;
  for (auto& c : categories_) all.insert(all.end(), c.begin(), c.end());
  // The lists were joined category by category; sorting gives the hits in the order of their ids.
  std::sort(all.begin(), all.end());
  for (std::uint64_t id : all) {
    LoadedNote n;
    if (inTitle) {
      // The title stands in "meta"; the page is read only for a kept note.
      std::string meta;
      if (!ReadAll(NoteFolder(id) + "/meta", meta)) continue;
      std::istringstream in(meta);
      std::string line;
      // Passes the category and the two times, so that the next line read is the title.
      for (int k = 0; k < 3; ++k) std::getline(in, line);
      std::getline(in, line);
      // Compares bytes, so case matters. Only a hit goes on to LoadNote, which reads "meta" a
      // second time.
      if (line.find(word) == std::string::npos) continue;
      if (!LoadNote(id, n, true)) continue;
    } else {
      // Each page has to be read here, but the large picture files are read only for the hits.
      if (!LoadNote(id, n, false)) continue;
      // Searches the raw HTML, tags and title element included.
      if (n.text.find(word) == std::string::npos) continue;
      LoadPictures(n);
    }
    shown_.push_back(std::move(n));
  }
}

void PlainFilesBook::DeleteNote(std::uint64_t id) {
  std::size_t i = IndexOf(shown_, id);
  // Taken from the shown note, which therefore has to stay in shown_ until the end.
  int category = static_cast<int>(shown_[i].category);
  std::string folder = NoteFolder(id);
  std::string gone = folder + ".del";
  // The rename takes the note away in one step, while RemoveTree deletes file by file and could
  // stop halfway. Until the list is rewritten the category still names the id, which ListCategory
  // and Search pass over.
  if (rename(folder.c_str(), gone.c_str()) != 0) throw std::runtime_error("rename failed: " + folder);
  RemoveTree(gone);
  auto& ids = categories_.at(static_cast<std::size_t>(category));
  ids.erase(std::find(ids.begin(), ids.end(), id));
  WriteCategory(category);
  shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace bench
