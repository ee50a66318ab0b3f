// Helpers of the damage and crash tests of a book: the bytes of every file of
// a book folder (taken and laid down again), the cluster chains of a store
// read straight from its files, and a canonical text of a note or of the
// whole book as DBScriv shows it, to compare books before and after.
#ifndef TESTS_PRIMARY_DBSCRIV_BOOKIMAGE_H
#define TESTS_PRIMARY_DBSCRIV_BOOKIMAGE_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "primary/DBScriv/DBScriv.h"
#include "primary/DBScriv/PersistedText.h"

namespace bookimage {

typedef std::vector<unsigned char> Bytes;

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline uint32_t Get32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Every file of a folder and its sub-folders, by path relative to it.
typedef std::map<std::string, Bytes> Image;

inline void Collect(const std::string& root, const std::string& rel, Image& out) {
  DIR* d = opendir((root + "/" + rel).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string r = rel.empty() ? name : rel + "/" + name;
    struct stat st;
    if (stat((root + "/" + r).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      Collect(root, r, out);
    else
      out[r] = ReadFile(root + "/" + r);
  }
  closedir(d);
}

inline Image Take(const std::string& folder) {
  Image image;
  Collect(folder, "", image);
  return image;
}

// Makes the folder hold exactly the files of the image (sub-folders must exist).
inline void Lay(const std::string& folder, const Image& image) {
  for (const auto& f : Take(folder))
    if (!image.count(f.first)) unlink((folder + "/" + f.first).c_str());
  for (const auto& f : image) WriteFile(folder + "/" + f.first, f.second);
}

// The cluster offsets of every inner file of a store, by id, followed from
// the id index through the next links of "fs" (clusters of 682 bytes).
inline std::map<uint32_t, std::vector<int64_t>> Chains(const Image& image, const std::string& store) {
  std::map<uint32_t, std::vector<int64_t>> chains;
  auto ids = image.find(store + "/xidbata");
  auto fs = image.find(store + "/fs");
  if (ids == image.end() || fs == image.end()) return chains;
  const Bytes& x = ids->second;
  const Bytes& f = fs->second;
  for (size_t at = 0; at + 16 <= x.size(); at += 16) {
    int64_t c = static_cast<int32_t>(Get32(x, at));
    const uint32_t id = static_cast<uint32_t>(at / 16 + 1);
    std::vector<int64_t>& chain = chains[id];
    while (c >= 0 && c + 682 <= static_cast<int64_t>(f.size()) && chain.size() <= f.size() / 682) {
      chain.push_back(c);
      c = static_cast<int32_t>(Get32(f, static_cast<size_t>(c) + 8));
    }
    if (chain.empty()) chains.erase(id);
  }
  return chains;
}

// A 64-bit digest of bytes: texts and pictures are compared by length and digest.
inline uint64_t Digest(const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 31;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

inline void Units(std::ostringstream& o, const StringXP<char16_t>& s) {
  o << s.Length() << ':' << std::hex << Digest(s.c_str(), 2 * static_cast<size_t>(s.Length())) << std::dec << ';';
}

inline void Block(std::ostringstream& o, const VectorXP<unsigned char>& b) {
  o << b.Count() << ':' << std::hex << Digest(b.Data(), b.Count()) << std::dec << ';';
}

// Every field of a note (times left out: they are stamped when stored).
inline std::string NoteText(const RecordedNote& n) {
  std::ostringstream o;
  o << "note " << n.id << " cat " << n.categoryId << ' ';
  Units(o, n.title);
  Units(o, n.text);
  for (const auto& e : n.textNumbers) {
    Units(o, e.first);
    o << e.second << ';';
  }
  o << "files ";
  for (const auto& f : n.files) {
    Units(o, f.first);
    Block(o, f.second);
  }
  o << "att ";
  for (const auto& a : n.attachments) {
    Units(o, a.first);
    Units(o, a.second);
    Block(o, a.content);
  }
  return o.str();
}

inline std::string CategoryText(const NoteCategory& c) {
  std::ostringstream o;
  o << "category " << c.id << " colour " << c.colour << ' ';
  Units(o, c.caption);
  Units(o, c.description);
  o << "ids";
  for (uint32_t id : c.noteIds) o << ' ' << id;
  return o.str();
}

// What the open book shows: every category in list order with its notes as
// SelectCategory lists them, then what a search of the whole book finds,
// then every record the loads reported damaged.
inline std::string BookText(DBScriv& db) {
  std::ostringstream o;
  std::vector<std::string> damaged;
  for (const auto& d : db.DamagedRecords()) damaged.push_back("damaged category " + std::to_string(d.id));
  for (uint32_t i = 0; i < CategoryList->Count(); ++i) {
    const NoteCategory& c = CategoryList->At(i);
    o << CategoryText(c) << '\n';
    db.SelectCategory(c.id);
    for (const auto& d : db.DamagedRecords()) damaged.push_back("damaged note " + std::to_string(d.id));
    for (uint32_t k = 0; k < RecordList->Count(); ++k) o << "  " << NoteText(RecordList->At(k)) << '\n';
  }
  db.FindNotes(SearchNote());
  o << "search";
  for (uint32_t id : RecordList->GetIds()) o << ' ' << id;
  o << '\n';
  for (const auto& d : db.DamagedRecords()) damaged.push_back("damaged note " + std::to_string(d.id));
  for (const std::string& d : damaged) o << d << '\n';
  return o.str();
}

}  // namespace bookimage

#endif
