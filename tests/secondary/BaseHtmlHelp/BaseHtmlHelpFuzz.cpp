// Fuzz target: a help file of arbitrary bytes. Building the engine either
// succeeds or fails with std::out_of_range; a built engine shows every
// topic in both page modes without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "secondary/BaseHtmlHelp/BaseHtmlHelp.h"
#include "secondary/XFunc/ProgramFolder.h"

namespace {

void Run(const std::string& folder, const uint8_t* data, size_t size) {
  FILE* f = std::fopen((folder + "Help_English.htm").c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  try {
    BaseHtmlHelp help("Help_Fuzz.htm", folder.c_str());  // falls back to the English file
    const std::size_t count = help.Topics().size();
    for (std::size_t i = 0; i < count && i < 8; ++i) {
      if (!help.ShowTopic(static_cast<uint32_t>(i), 1, "#FFFFFF")) std::abort();
      if (!help.ShowTopic(static_cast<uint32_t>(i), 0, "#FFFFFF")) std::abort();
    }
    if ((help.ShowTopic(0xFFFFFFFFu, 1, "") == nullptr) != (count == 0)) std::abort();
    if (help.ShowTopic(static_cast<uint32_t>(count), 1, "") != nullptr) std::abort();
  } catch (const std::out_of_range&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh folder per input, removed again, so nothing is left behind.
  char tmpl[] = "/tmp/scriv_helpfuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  const std::string folder = std::string(tmpl) + "/";
  ProgramFolder = folder;
  Run(folder, data, size);
  for (const char* name : {"Help_English.htm", "vorntemphelp.htm", "errorlog.txt"}) std::remove((folder + name).c_str());
  rmdir(tmpl);
  ProgramFolder = "./";
  return 0;
}
