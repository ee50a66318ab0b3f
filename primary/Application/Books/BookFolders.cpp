// Book folders and their book.cini: names, the new-book file, records, import, export checks and
// deletion.
#include "primary/Application/Books/BookFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "secondary/OFileSystem/OFileSystem.h"
#include "secondary/SIniFile/SIniFile.h"
#include "secondary/Technical/Technical.h"
#include "secondary/XFunc/XFunc.h"

// Creates, reads, imports, exports and deletes book folders under data/. New and imported books
// are assembled in a staging folder under temp/ and renamed into data/ once complete; deletion
// goes the other way, out of data/ first and then erased. When a rename fails with EXDEV, each of
// these falls back to working directly in data/. Descriptions are encoded before they are stored
// and decoded after they are read, so a CR LF never splits a value in book.cini.
const char BookFolders::LineBreakMarker[] = "+CRN758465CRN+";

namespace {

// The folder path made absolute and free of "." and ".." and links, when it exists; else the
// path itself with a trailing "/" removed.
std::string RealFolder(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  // The size test in the loop keeps a lone "/" from shrinking to an empty path.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The comparison is purely textual, so both paths must be in the same form; the callers pass
// RealFolder results. The added "/" makes the match end at a folder boundary: with outer
// "/data/book1" the prefix is "/data/book1/", so "/data/book12" does not count as inside.
bool SameOrInside(const std::string& inner, const std::string& outer) {
  if (inner == outer) return true;
  std::string prefix = outer;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  return inner.compare(0, prefix.size(), prefix) == 0;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// Joined without a separator, so ProgramFolder must end in "/" itself. The result ends in "/" too,
// and callers append a name directly.
std::string BookFolders::DataFolder() { return ProgramFolder + "data/"; }

// A path that ends in "/" gives an empty name, so callers strip the trailing slash first.
std::string BookFolders::LastComponent(const std::string& folder) {
  size_t slash = folder.find_last_of('/');
  return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// Digits are added to a taken name, not replaced: if "book17" exists and the next number is 4,
// "book174" is tried. Nothing is created here, so the name is not reserved, and the makers test
// the final folder again just before the move.
std::string BookFolders::NewFolderName() {
  std::string name = "book" + UIntToString(RandomNumber());
  while (OFileSystem::PathExists(DataFolder() + name)) name += UIntToString(RandomNumber());
  return name;
}

// A failure can leave part of the folders behind; the callers delete the folder they passed in.
bool BookFolders::CreateStoreFolders(const std::string& folder) {
  if (!OFileSystem::CreatePath(folder + "/cat/")) return false;
  return OFileSystem::CreatePath(folder + "/notes/");
}

std::string BookFolders::EncodeDescription(const std::string& description) {
  return ReplaceAll(description, std::string("\r\n"), std::string(LineBreakMarker), 0);
}

std::string BookFolders::DecodeDescription(const std::string& stored) {
  return ReplaceAll(stored, std::string(LineBreakMarker), std::string("\r\n"), 0);
}

std::string BookFolders::WrapDescription(const std::string& description) {
  return WrapText(StringXP<char>(description.c_str()), 50).c_str();
}

std::string BookFolders::NewBookIniText(const std::string& caption, int32_t index,
                                        const std::string& description) {
  std::string text = "CAPTION\r\n";
  text += SIniFileClass::EncodeValue(caption);
  text += "\r\nINDEX\r\n";
  text += IntToString(index);
  text += "\r\nDESCRIPTION\r\n";
  // CR LF pairs become markers first, so EncodeValue only has to deal with what remains.
  text += SIniFileClass::EncodeValue(EncodeDescription(description));
  return text;
}

bool BookFolders::WriteNewBookIni(const std::string& folder, const std::string& caption, int32_t index,
                                  const std::string& description) {
  FILE* f = std::fopen((folder + "/book.cini").c_str(), "wb");
  if (!f) return false;
  std::string text = NewBookIniText(caption, index, description);
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered bytes may reach the disk only on closing, so a full disk can show up here after
  // fwrite reported success.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

bool BookFolders::CreateBook(const std::string& caption, int32_t index, const std::string& description,
                             std::string& folder) {
  const std::string name = NewFolderName();
  const std::string finalFolder = DataFolder() + name;
  const std::string staging = ProgramFolder + "temp/new-" + name;
  OFileSystem::DeletePath(staging);
  // data/ itself is made when it is missing, as making the book's folders would.
  if (!OFileSystem::IsDirectory(DataFolder())) OFileSystem::CreatePath(DataFolder());
  // The steps run left to right and stop at the first failure. The final folder is tested last
  // because rename can replace an existing empty directory without an error.
  bool ok = CreateStoreFolders(staging) && WriteNewBookIni(staging, caption, index, description) &&
            !OFileSystem::PathExists(finalFolder);
  if (ok) {
    if (std::rename(staging.c_str(), finalFolder.c_str()) != 0) {
      // A rename cannot cross file systems, so the book is then written again straight into data/.
      // errno must be read before any other call can change it.
      ok = errno == EXDEV && CreateStoreFolders(finalFolder) &&
           WriteNewBookIni(finalFolder, caption, index, description);
      if (!ok) OFileSystem::DeletePath(finalFolder);
    }
  }
  OFileSystem::DeletePath(staging);
  // The caller's folder is set only on success and keeps its old value otherwise.
  if (ok) folder = finalFolder;
  return ok;
}

// The casts matter for bytes above 127: as signed chars they would be negative, pass the test for
// 32 or less, and UTF-8 letters would be cut off. For "  A b " begin stops at 2 and end at 5,
// giving "A b"; text of blanks only gives an empty string.
std::string BookFolders::TrimText(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

TFormScrivalon::book BookFolders::ReadRecord(const std::string& listedFolder, const std::string& name) {
  std::string folder = listedFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  SIniFileClass ini(folder + name + "/book.cini");
  std::string description = WrapDescription(DecodeDescription(ini.GetString("DESCRIPTION")));
  int32_t index = ini.GetInt("INDEX");
  std::string caption = ini.GetString("CAPTION");
  // listedFolder only locates the file to read; the record's folder is built from DataFolder().
  return TFormScrivalon::book(caption, index, description, DataFolder() + name);
}

bool BookFolders::LooksLikeBook(const std::string& folder) {
  std::string path = WithoutTrailingSlash(folder) + "/book.cini";
  if (!OFileSystem::PathExists(path) || OFileSystem::IsDirectory(path)) return false;
  // An exception while reading means the folder does not count as a book.
  try {
    SIniFileClass ini(path);
    for (const SIniFileClass::inivalues& v : ini.Values())
      if (v.key == "INDEX") return true;
  } catch (...) {
  }
  return false;
}

BookFolders::ImportResult BookFolders::ImportBook(const std::string& chosen, int32_t index,
                                                  TFormScrivalon::book& record) {
  const std::string name = NewFolderName();
  const std::string finalFolder = DataFolder() + name;
  // The copy is built under temp/ and moved into data/ as a whole.
  const std::string staging = ProgramFolder + "temp/import-" + name;
  OFileSystem::DeletePath(staging);
  if (!CreateStoreFolders(staging)) {
    OFileSystem::DeletePath(staging);
    return ImportFoldersFailed;
  }
  const std::string source = WithoutTrailingSlash(chosen);
  bool ok = false;
  // The staging folder already exists, so RealFolder can resolve it, links included. If it lay
  // inside the source, the copy would run into its own output. Exceptions are caught so that the
  // staging folder is still removed below.
  try {
    // A folder that is no book is refused before anything is copied.
    if (LooksLikeBook(source) && !SameOrInside(RealFolder(staging), RealFolder(source))) {
      uint32_t copied = OFileSystem::CopyFolderTree(source + "/", staging + "/");
      if (copied > 0 && OFileSystem::PathExists(staging + "/book.cini")) {
        SIniFileClass ini(staging + "/book.cini");
        // INDEX is changed in the staged copy, so the source book keeps its own number.
        ini.SetInt("INDEX", index);
        ini.Save();
        std::string description = DecodeDescription(ini.GetString("DESCRIPTION"));
        std::string caption = ini.GetString("CAPTION");
        if (!OFileSystem::IsDirectory(DataFolder())) OFileSystem::CreatePath(DataFolder());
        if (!OFileSystem::PathExists(finalFolder)) {
          if (std::rename(staging.c_str(), finalFolder.c_str()) == 0) {
            ok = true;
          } else if (errno == EXDEV) {
            // temp/ on another file system: copy across, and remove a partial copy.
            ok = CreateStoreFolders(finalFolder) &&
                 OFileSystem::CopyFolderTree(staging + "/", finalFolder + "/") > 0 &&
                 OFileSystem::PathExists(finalFolder + "/book.cini");
            if (!ok) OFileSystem::DeletePath(finalFolder);
          }
          if (ok) record = TFormScrivalon::book(caption, index, description, finalFolder);
        }
      }
    }
  } catch (...) {
    ok = false;
  }
  OFileSystem::DeletePath(staging);
  // A failure after the staging folders were made, a failed copy or move included, is reported as
  // ImportNotABook.
  return ok ? ImportDone : ImportNotABook;
}

bool BookFolders::ExportIntoOwnFolder(const std::string& bookFolder, const std::string& target) {
  const std::string book = RealFolder(bookFolder);
  const std::string into = RealFolder(target);
  if (SameOrInside(into, book)) return true;
  // The copy lands at target + "/" + name: when that is the book folder itself, the copy would
  // replace the book with itself.
  const std::string landing = RealFolder(WithoutTrailingSlash(target) + "/" + LastComponent(WithoutTrailingSlash(bookFolder)));
  // Example: for the book data/book5 and the target data, the first test is false, but the landing
  // path data/book5 equals the book, so the export is refused.
  return landing == book;
}

bool BookFolders::ExportBook(const std::string& bookFolder, const std::string& target) {
  std::vector<OFileSystem::ifile> entries;
  OFileSystem::ListFolder(WithoutTrailingSlash(bookFolder) + "/", entries, false, OFileSystem::ListFiles, nullptr);
  // Only entries that are not folders are counted, and the count is taken before the copy starts.
  uint32_t files = 0;
  for (const OFileSystem::ifile& e : entries)
    if (!e.isFolder) ++files;
  return OFileSystem::CopyFolder(bookFolder, target) >= files;
}

bool BookFolders::DeleteBook(const std::string& bookFolder) {
  const std::string folder = WithoutTrailingSlash(bookFolder);
  if (!OFileSystem::IsDirectory(folder)) return false;
  OFileSystem::CreatePath(ProgramFolder + "temp/");
  std::string parked = ProgramFolder + "temp/deleted-" + LastComponent(folder);
  while (OFileSystem::PathExists(parked)) parked += UIntToString(RandomNumber());
  if (std::rename(folder.c_str(), parked.c_str()) != 0) {
    // temp/ on another file system: delete in place.
    if (errno != EXDEV) return false;
    return OFileSystem::DeletePath(folder);
  }
  // The result is ignored on purpose: the book has already left data/, so the caller can drop its
  // record.
  OFileSystem::DeletePath(parked);
  return true;
}
