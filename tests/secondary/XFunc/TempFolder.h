// Test helpers: a temporary folder (removed afterwards) that also serves as
// ProgramFolder while it lives, file helpers, and an independent builder of
// the error-log entries the libraries must write.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "secondary/XFunc/ProgramFolder.h"

namespace testing_support {

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/scriv-foundation-XXXXXX";
    char* d = mkdtemp(tmpl);
    if (!d) abort();
    path_ = std::string(d) + "/";
    saved_ = ProgramFolder;
    ProgramFolder = path_;
  }
  ~TempFolder() {
    ProgramFolder = saved_;
    nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  // The folder with a trailing "/".
  const std::string& Path() const { return path_; }
  std::string operator+(const std::string& rel) const { return path_ + rel; }
  std::string LogPath() const { return path_ + "errorlog.txt"; }
  std::string Log() const { return ReadAll(LogPath()); }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

 private:
  std::string path_;
  std::string saved_;
};

// One expected error-log entry.
struct LogEntry {
  std::string source;
  unsigned line;
  std::string message;
};

// The bytes of an entry written at time t, built from ctime independently
// of the library: date line, source, " line ", number, ": ", message, blank
// line, every line feed as CR LF.
inline std::string EntryBytes(time_t t, const LogEntry& e) {
  std::string text = std::string(ctime(&t)) + e.source + " line " + std::to_string(e.line) + ": " + e.message + "\n\n";
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// True when the log holds exactly these entries, each dated between t0 and t1.
inline bool LogHolds(const std::string& log, const std::vector<LogEntry>& entries, time_t t0, time_t t1) {
  std::size_t pos = 0;
  for (const LogEntry& e : entries) {
    bool found = false;
    for (time_t t = t0; t <= t1 && !found; ++t) {
      std::string bytes = EntryBytes(t, e);
      if (log.compare(pos, bytes.size(), bytes) == 0) {
        pos += bytes.size();
        found = true;
      }
    }
    if (!found) return false;
  }
  return pos == log.size();
}

}  // namespace testing_support
