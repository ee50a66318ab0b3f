// Whole-file reads and writes and book folders on disk for the Application's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scrivtest {

// The whole file, "" when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the file with bytes.
inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// folder with empty stores and a book.cini of the caption and description.
inline void WriteBookFolder(const std::string& folder, const std::string& caption,
                            const std::string& description) {
  std::filesystem::create_directories(folder + "/cat");
  std::filesystem::create_directories(folder + "/notes");
  std::ofstream(folder + "/book.cini", std::ios::binary)
      << "CAPTION\r\n" << caption << "\r\nINDEX\r\n0\r\nDESCRIPTION\r\n" << description;
}

}  // namespace scrivtest
