// OFileSystem on real folders under a temporary folder: creating paths,
// copying files, folders and trees (never into themselves), removing,
// deleting by extension, sorted listings, and resolving references.
#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "secondary/OFileSystem/OFileSystem.h"
#include "tests/secondary/XFunc/TempFolder.h"

using testing_support::LogHolds;
using testing_support::TempFolder;

namespace {
// Runs the OFileSystem functions against real files in a TempFolder that each test creates for
// itself, then checks return values and what is left on disk. MakeTree builds the shared sample of
// four files, and Listing flattens a folder's content into strings that can be compared in one
// step. Several tests build on their own earlier steps, such as copying a second time over the
// first result, so the order of lines within a test matters.
typedef OFileSystem FS;

void Put(const std::string& path, const std::string& text = "x") { TempFolder::WriteAll(path, text); }

std::vector<std::string> Listing(const std::string& folder, bool noRecurse, int kind, const char* ext,
                                 const std::string& strip) {
  std::vector<FS::ifile> list;
  FS::ListFolder(folder, list, noRecurse, kind, ext);
  std::vector<std::string> out;
  // Only the length of strip is used, so it must be the listed folder with its trailing slash. For
  // "/t/book/" the file a.htm in notes then becomes "notes/a.htm", and folders get a slash to tell
  // them from files.
  for (const FS::ifile& f : list)
    out.push_back(f.folder.substr(strip.size()) + f.name + (f.isFolder ? "/" : ""));
  return out;
}

// A small book-like tree: book/book.cini, book/cat/fs, book/notes/a.htm, book/notes/pics/p.gif
std::string MakeTree(const TempFolder& tmp) {
  std::string b = tmp + "book/";
  // One call makes book, notes and pics, as missing parents are created on the way.
  EXPECT_TRUE(FS::CreatePath(b + "notes/pics/"));
  EXPECT_TRUE(FS::CreatePath(b + "cat"));
  Put(b + "book.cini", "CAPTION\r\nB\r\n");
  // The content starts with a zero byte, so without the length 3 the string would be empty and the
  // copy tests would prove nothing about binary data.
  Put(b + "cat/fs", std::string("\0\1\2", 3));
  Put(b + "notes/a.htm", "<html>");
  Put(b + "notes/pics/p.gif", "GIF89a");
  return b;
}
}  // namespace

TEST(OFileSystem, CreatePathMakesEveryFolder) {
  TempFolder tmp;
  std::string p = tmp + "x/y/z/";
  EXPECT_TRUE(FS::CreatePath(p));
  EXPECT_TRUE(FS::IsDirectory(tmp + "x"));
  EXPECT_TRUE(FS::IsDirectory(tmp + "x/y/z"));
  // False therefore does not mean that the folder is absent; callers that only need it to exist
  // have to check IsDirectory.
  EXPECT_FALSE(FS::CreatePath(p));  // the last folder exists
  EXPECT_TRUE(FS::CreatePath(tmp + "Program Files/q"));
  EXPECT_TRUE(FS::IsDirectory(tmp + "Program Files/q/"));
  Put(tmp + "file");
  // A regular file in the middle of the path cannot be turned into a folder.
  EXPECT_FALSE(FS::CreatePath(tmp + "file/sub"));
}

TEST(OFileSystem, IsDirectoryAndPathExists) {
  TempFolder tmp;
  Put(tmp + "f");
  EXPECT_FALSE(FS::IsDirectory(tmp + "missing"));
  EXPECT_FALSE(FS::PathExists(tmp + "missing"));
  EXPECT_FALSE(FS::IsDirectory(tmp + "f"));
  EXPECT_TRUE(FS::PathExists(tmp + "f"));
  EXPECT_TRUE(FS::IsDirectory(tmp.Path()));
  EXPECT_FALSE(FS::PathExists(""));
}

TEST(OFileSystem, CopyFileUrlTakesPlainPathsAndFileUrls) {
  TempFolder tmp;
  Put(tmp + "a.gif", "GIF");
  EXPECT_TRUE(FS::CopyFileUrl("file://" + tmp.Path() + "a.gif", tmp + "b.gif", true));
  EXPECT_EQ(TempFolder::ReadAll(tmp + "b.gif"), "GIF");
  // The scheme is recognised in either case.
  EXPECT_TRUE(FS::CopyFileUrl("FILE://" + tmp.Path() + "a.gif", tmp + "c.gif", true));
  EXPECT_TRUE(FS::CopyFileUrl(tmp + "a.gif", tmp + "d.gif", false));
  Put(tmp + "my pic.gif", "SPACE");
  // Percent escapes are decoded in file URLs: "my%20pic.gif" has to find the file with a space in
  // its name.
  EXPECT_TRUE(FS::CopyFileUrl("file://" + tmp.Path() + "my%20pic.gif", tmp + "e.gif", true));
  EXPECT_EQ(TempFolder::ReadAll(tmp + "e.gif"), "SPACE");

  Put(tmp + "keep.gif", "OLD");
  // The last argument permits overwriting. Without it an existing target makes the copy fail and
  // keeps its old bytes.
  EXPECT_FALSE(FS::CopyFileUrl(tmp + "a.gif", tmp + "keep.gif", false));
  EXPECT_EQ(TempFolder::ReadAll(tmp + "keep.gif"), "OLD");
  EXPECT_TRUE(FS::CopyFileUrl(tmp + "a.gif", tmp + "keep.gif", true));
  EXPECT_EQ(TempFolder::ReadAll(tmp + "keep.gif"), "GIF");

  EXPECT_FALSE(FS::CopyFileUrl(tmp + "missing.gif", tmp + "f.gif", true));
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(FS::PathExists(tmp + "f.gif"));
  EXPECT_FALSE(FS::CopyFileUrl(tmp.Path(), tmp + "g", true));  // a folder is not copied as a file
  // A file copied onto itself stays whole.
  EXPECT_FALSE(FS::CopyFileUrl(tmp + "a.gif", tmp + "a.gif", true));
  // Opening the target for writing before noticing that both names are the same file would have
  // emptied the source.
  EXPECT_EQ(TempFolder::ReadAll(tmp + "a.gif"), "GIF");
}

TEST(OFileSystem, CopyFolderCopiesIntoASubfolderOfTheSameName) {
  TempFolder tmp;
  std::string b = MakeTree(tmp);
  double progress = 0;
  // The result counts files only, and the copy lands in out/book, not in out itself.
  EXPECT_EQ(FS::CopyFolder(tmp + "book", tmp + "out", &progress, 0, 0), 4u);
  EXPECT_EQ(TempFolder::ReadAll(tmp + "out/book/book.cini"), "CAPTION\r\nB\r\n");
  EXPECT_EQ(TempFolder::ReadAll(tmp + "out/book/cat/fs"), std::string("\0\1\2", 3));
  EXPECT_EQ(TempFolder::ReadAll(tmp + "out/book/notes/pics/p.gif"), "GIF89a");
  // The folders counted are cat, notes and notes/pics; the top folder book is not.
  EXPECT_EQ(progress, 4 + 3);  // four files and three folders
  double stepped = 0;
  // Unlike CopyFolder, this puts the content straight into the target, without a book level.
  EXPECT_EQ(FS::CopyFolderTree(b, tmp + "tree/", &stepped, 1, 0.5), 4u);
  // The same seven entries at 0.5 each give 3.5.
  EXPECT_EQ(stepped, 3.5);
  EXPECT_EQ(TempFolder::ReadAll(tmp + "tree/notes/a.htm"), "<html>");
  // Copying again overwrites.
  Put(b + "notes/a.htm", "<new>");
  EXPECT_EQ(FS::CopyFolderTree(b, tmp + "tree/"), 4u);
  EXPECT_EQ(TempFolder::ReadAll(tmp + "tree/notes/a.htm"), "<new>");
  EXPECT_EQ(FS::CopyFolderTree(tmp + "missing/", tmp + "t2/"), 0u);
}

TEST(OFileSystem, CopyingAFolderIntoItselfIsRefused) {
  TempFolder tmp;
  std::string b = MakeTree(tmp);
  EXPECT_EQ(FS::CopyFolderTree(b, b + "notes/copy/"), 0u);
  // The refusal has to come before the target folder is created, or an empty copy would remain in
  // the source.
  EXPECT_FALSE(FS::PathExists(b + "notes/copy"));
  EXPECT_EQ(FS::CopyFolderTree(b, b), 0u);
  // The folder x does not exist. Once the dot parts are reduced the target is book/notes/y, which
  // lies inside the source.
  EXPECT_EQ(FS::CopyFolderTree(b, tmp + "book/./x/../notes/y/"), 0u);
  EXPECT_FALSE(FS::PathExists(b + "notes/y"));
  EXPECT_EQ(FS::CopyFolder(b, b + "cat"), 0u);  // would land in book/cat/book
  EXPECT_FALSE(FS::PathExists(b + "cat/book"));
  // CopyFolder appends the source's own name, so copying book into its parent targets book again.
  EXPECT_EQ(FS::CopyFolder(b, tmp.Path()), 0u);  // onto itself
  // Through a link to the source, too.
  ASSERT_EQ(symlink(b.c_str(), (tmp + "alias").c_str()), 0);
  // The two paths share no prefix as text, so the check has to compare the folders behind the
  // links.
  EXPECT_EQ(FS::CopyFolderTree(tmp + "alias/", b + "inner/"), 0u);
  EXPECT_FALSE(FS::PathExists(b + "inner"));
  // A sibling whose name only starts like the source is fine.
  EXPECT_EQ(FS::CopyFolderTree(b, tmp + "book2/"), 4u);
}

TEST(OFileSystem, LinksAreNotFollowedIntoFolders) {
  TempFolder tmp;
  std::string b = MakeTree(tmp);
  FS::CreatePath(tmp + "outside/");
  Put(tmp + "outside/precious", "keep");
  ASSERT_EQ(symlink((tmp + "outside").c_str(), (b + "link").c_str()), 0);
  // This link points back to the top of the tree, so a walk that followed it would never come to
  // an end.
  ASSERT_EQ(symlink(b.c_str(), (b + "notes/loop").c_str()), 0);
  EXPECT_EQ(FS::CopyFolderTree(b, tmp + "copy/"), 4u);  // no loop, links to folders passed over
  std::vector<std::string> listed = Listing(b, false, 3, nullptr, b);
  // Links to folders are listed as folders, but nothing below them appears.
  EXPECT_EQ(listed, (std::vector<std::string>{"book.cini", "cat/", "cat/fs", "link/", "notes/", "notes/a.htm",
                                                "notes/loop/", "notes/pics/", "notes/pics/p.gif"}));
  EXPECT_TRUE(FS::DeletePath(b + "link"));  // the link goes, not what it names
  // The loop link is still in the tree here and must be removed as a link, without being entered.
  EXPECT_TRUE(FS::RemoveFolderTree(b));
  EXPECT_FALSE(FS::PathExists(b));
  EXPECT_EQ(TempFolder::ReadAll(tmp + "outside/precious"), "keep");
}

TEST(OFileSystem, RemovingFilesAndTrees) {
  TempFolder tmp;
  std::string b = MakeTree(tmp);
  EXPECT_TRUE(FS::RemoveFile(b + "book.cini"));
  EXPECT_FALSE(FS::RemoveFile(b + "book.cini"));
  EXPECT_FALSE(FS::RemoveFile(b + "cat"));  // a folder is no file
  // DeletePath takes a folder with all its content, here including pics, and below it also takes a
  // single file.
  EXPECT_TRUE(FS::DeletePath(b + "notes"));
  EXPECT_FALSE(FS::PathExists(b + "notes"));
  EXPECT_FALSE(FS::DeletePath(b + "notes"));
  EXPECT_TRUE(FS::DeletePath(b + "cat/fs"));
  EXPECT_TRUE(FS::RemoveFolderTree(b));
  EXPECT_FALSE(FS::PathExists(b));
  EXPECT_FALSE(FS::RemoveFolderTree(b));
}

TEST(OFileSystem, DeleteFilesByExtensionMatchesExactly) {
  TempFolder tmp;
  std::string t = tmp + "temp/";
  FS::CreatePath(t + "sub/");
  // Only a.htm and x.y.htm match: the text after the last dot must equal the extension, case
  // included. The file named htm has no dot and so no extension.
  for (const char* n : {"a.htm", "b.HTM", "c.html", "htm", "x.y.htm"}) Put(t + n);
  Put(t + "sub/d.htm");
  FS::DeleteFilesByExtension(t, "htm", true);
  EXPECT_EQ(Listing(t, false, 3, nullptr, t),
            (std::vector<std::string>{"b.HTM", "c.html", "htm", "sub/", "sub/d.htm"}));
  // With false the subfolders are searched too, and the folder may be given without its trailing
  // slash.
  FS::DeleteFilesByExtension(tmp + "temp", "htm", false);
  EXPECT_FALSE(FS::PathExists(t + "sub/d.htm"));
  // A null extension matches every file, even htm without a dot, while the folders stay.
  FS::DeleteFilesByExtension(t, nullptr, false);
  EXPECT_EQ(Listing(t, false, 3, nullptr, t), (std::vector<std::string>{"sub/"}));
}

TEST(OFileSystem, ListFolderIsSortedByNameWithKindsAndRecursion) {
  TempFolder tmp;
  std::string d = tmp + "data/";
  FS::CreatePath(d + "book9/cat/");
  FS::CreatePath(d + "Book1/");
  FS::CreatePath(d + "apple/");
  Put(d + "book9/book.cini");
  Put(d + "readme.txt");
  Put(d + "Book1/book.cini");
  // Kind 2 lists folders only. Sorting ignores case; by byte value Book1 would come before apple.
  EXPECT_EQ(Listing(d, true, 2, nullptr, d), (std::vector<std::string>{"apple/", "Book1/", "book9/"}));
  EXPECT_EQ(Listing(tmp + "data", true, 1, nullptr, d), (std::vector<std::string>{"readme.txt"}));
  // Each folder is followed directly by its own content, before the next name of the same level.
  EXPECT_EQ(Listing(d, false, 3, nullptr, d),
            (std::vector<std::string>{"apple/", "Book1/", "Book1/book.cini", "book9/", "book9/book.cini",
                                      "book9/cat/", "readme.txt"}));
  // Kind 1 leaves folders out of the list but still descends into them, otherwise neither file
  // would be found.
  EXPECT_EQ(Listing(d, false, 1, "cini", d), (std::vector<std::string>{"Book1/book.cini", "book9/book.cini"}));
  std::vector<FS::ifile> list;
  FS::ListFolder(d, list, true, 2, nullptr);
  ASSERT_EQ(list.size(), 3u);
  // The folder member holds the containing folder with its slash, so folder + name is the full
  // path.
  EXPECT_EQ(list[0].folder, d);
  EXPECT_TRUE(list[0].isFolder);
}

TEST(OFileSystem, ListingAMissingFolderLogsAndAddsNothing) {
  TempFolder tmp;
  std::vector<FS::ifile> list;
  // The clock is read before and after the call because the log entry's time can only be checked
  // against a range.
  time_t t0 = time(nullptr);
  FS::ListFolder(tmp + "localization", list, false, 3, nullptr);
  time_t t1 = time(nullptr);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(LogHolds(tmp.Log(),
                       {{"secondary/OFileSystem/OFileSystem", 1020,
                         tmp.Path() + "localization/*.*: Не иннициализирован"}},
                       t0, t1))
      << tmp.Log();
}

TEST(OFileSystem, ResolveRelativePath) {
  struct Case {
    const char* base;
    const char* ref;
    const char* result;
  } cases[] = {
      {"C:\\notes\\temp\\", "..\\img\\a.gif", "C:\\notes\\img\\a.gif"},
      {"C:/x/y", "b.gif", "C:/x/y/b.gif"},
      {"C:\\x", "C:\\a.gif", "C:\\a.gif"},
      {"C:", "..\\a.gif", ""},
      {"/home/u/Scrivalon/temp/", "../img/a.gif", "/home/u/Scrivalon/img/a.gif"},
      {"/a/b/c", "../../img/a.gif", "/a/img/a.gif"},
      {"/a/b/", "/abs/pic.gif", "/abs/pic.gif"},
      {"/a/b/", "http://x/y.gif", "http://x/y.gif"},
      {"/a/b/", "/", "/"},
      {"/", "p.gif", "/p.gif"},
  };
  // A base counts as a folder even without a trailing slash, so "C:/x/y" and "b.gif" give
  // "C:/x/y/b.gif". Each ".." drops one level: "/a/b/c" with two of them leaves "/a". Climbing
  // above a drive gives an empty string, and absolute paths or URLs come back unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.ref);
    EXPECT_EQ(FS::ResolveRelativePath(c.base, c.ref).ToStdString(), c.result);
  }
  // The function throws a plain character pointer, which a handler for std::exception would not
  // catch.
  auto thrown = [](const char* base, const char* ref) -> std::string {
    try {
      FS::ResolveRelativePath(base, ref);
    } catch (const char* text) {
      return text;
    }
    return "(nothing thrown)";
  };
  // An empty base or reference throws, in contrast to climbing too far, which only returns an
  // empty result.
  EXPECT_EQ(thrown("", "a.gif"), "Can't access element outside of boundaries");
  EXPECT_EQ(thrown("/a/", ""), "Can't access element outside of boundaries");
}
