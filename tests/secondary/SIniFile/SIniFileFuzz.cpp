// Fuzz target: a settings file of arbitrary bytes loads without crashing,
// and whatever it holds survives a save and a second load unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "secondary/SIniFile/SIniFile.h"
#include "secondary/XFunc/ProgramFolder.h"

namespace {
// Holds the one folder path that Folder fills on its first call and RemoveFolder reads at exit.
// The string is constructed before atexit is called, so it is destroyed only after RemoveFolder
// has run.
std::string& FolderName() {
  static std::string folder;
  return folder;
}

void RemoveFolder() {
  const std::string& d = FolderName();
  for (const char* n : {"a.cini", "b.cini", "errorlog.txt"}) unlink((d + n).c_str());
  rmdir(d.c_str());
}

// Makes the temporary folder on the first input and hands the same one to each later input in this
// process. ProgramFolder points there too, so the error log lands beside the two settings files.
std::string Folder() {
  std::string& folder = FolderName();
  if (folder.empty()) {
    char tmpl[] = "/tmp/scriv-inifuzz-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    folder = std::string(tmpl) + "/";
    ProgramFolder = folder;
    atexit(RemoveFolder);
  }
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string dir = Folder();
  std::string a = dir + "a.cini", b = dir + "b.cini";
  FILE* f = fopen(a.c_str(), "wb");
  if (!f) abort();
  // An empty input may come with a null pointer, so nothing is written then, but fopen has still
  // created the empty file that the constructor needs.
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  SIniFileClass first(a);
  first.SaveAs(b);
  SIniFileClass second(b);
  // The sizes are compared first, because the loops below index second with the bounds of first.
  if (first.Values().size() != second.Values().size() || first.Comments().size() != second.Comments().size())
    abort();
  for (size_t i = 0; i < first.Values().size(); ++i)
    if (first.Values()[i].key != second.Values()[i].key || first.Values()[i].value != second.Values()[i].value)
      abort();
  for (size_t i = 0; i < first.Comments().size(); ++i)
    if (first.Comments()[i].position != second.Comments()[i].position ||
        first.Comments()[i].line != second.Comments()[i].line)
      abort();
  // Removing the log after each input keeps it from growing over a long run. The append changes
  // only the local copy of the folder path.
  unlink(dir.append("errorlog.txt").c_str());
  return 0;
}
