// OFileSystem: the operations on folders and files: copy a folder or a
// folder tree, copy one file (also from a "file:" reference), create every
// folder of a path, delete a file or a folder tree, delete the files of a
// folder by extension, test for a folder or any path, list a folder, and
// resolve a relative picture reference. Paths use "/"; folder arguments
// that say so end with "/". The operations are class-wide (static).
//
// Symbolic links are never followed into folders by the copies, deletions
// and recursive listings (a link is copied as the file it names, deleted as
// a link, listed as an entry without descending).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "secondary/StringXP/StringXP.h"

class OFileSystem {
 public:
  // One entry of a folder listing.
  struct ifile {
    std::string name;    // the entry's name without folder
    std::string folder;  // the listed folder with a trailing "/"
    bool isFolder = false;
    int32_t extra = 0;   // not filled by the listing
  };

  // Listing kinds.
  enum { ListFiles = 1, ListFolders = 2, ListBoth = 3 };

  OFileSystem() {}
  ~OFileSystem();  // closes every descriptor in handles
  OFileSystem(const OFileSystem&) = delete;
  OFileSystem& operator=(const OFileSystem&) = delete;

  // True for an existing folder (also through a link), false otherwise.
  static bool IsDirectory(const std::string& path);
  // True when the path names an existing entry (a dangling link included).
  static bool PathExists(const std::string& path);

  // Creates every folder of the path in turn; false when creating the last
  // one failed (also when it already existed), true otherwise.
  static bool CreatePath(const std::string& path, const void* attributes = nullptr);

  // Copies one file; the source may be a "file://" or "file:///" reference.
  // With overwrite false an existing destination is left and false given.
  static bool CopyFileUrl(const std::string& source, const std::string& destination, bool overwrite);

  // Copies the folder source into destination as a sub-folder of the same
  // name; returns the number of files copied. Refused (0, nothing created)
  // when the new folder would lie inside the source.
  static uint32_t CopyFolder(const std::string& source, const std::string& destination, double* progress = nullptr,
                             unsigned char perStep = 0, double step = 0);
  // Copies the tree under source (with "/") into destination (with "/");
  // returns the number of files copied. Refused (0, nothing created) when
  // destination is source or lies inside it.
  static uint32_t CopyFolderTree(const std::string& source, const std::string& destination,
                                 double* progress = nullptr, unsigned char perStep = 0, double step = 0);

  static bool RemoveFile(const std::string& path);
  // Removes the folder (with "/") and everything in it; false at the first
  // failure (what was deleted before stays deleted).
  static bool RemoveFolderTree(const std::string& folder);
  // A folder is removed with its tree, anything else as a file; false for a
  // path that does not exist.
  static bool DeletePath(const std::string& path);
  // Deletes the files of the folder (sub-folders searched unless noRecurse);
  // with an extension only names whose text after their last "." equals it
  // exactly. Folders stay.
  static void DeleteFilesByExtension(const std::string& folder, const char* extension, bool noRecurse);

  // Appends the folder's entries to list, sorted by name at each level, a
  // sub-folder's entries right after its own entry (unless noRecurse). A
  // folder that cannot be listed appends an error-log entry and nothing.
  static void ListFolder(const std::string& folder, std::vector<ifile>& list, bool noRecurse, int kind,
                         const char* extension);

  // A reference holding ":" or starting with "/" unchanged; otherwise the
  // reference joined to base, each "../" climbing one folder of base. The
  // empty text when it climbs above base's first folder. Throws "Can't
  // access element outside of boundaries" for an empty base or reference.
  static StringXP<char> ResolveRelativePath(const char* base, const char* reference);

  std::vector<int> handles;
};
