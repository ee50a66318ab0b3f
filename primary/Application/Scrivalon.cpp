// The Scrivalon executable: a second copy ends at once and silently; otherwise the native
// backend starts on the X11 display (or the program says that there is no display) and the
// start-up runs. The command line is not read.
#include <cstdio>
#include <string>

#include "platform/os/Heap.h"
#include "platform/ui/Application.h"
#include "platform/wx/NativeBackend.h"
#include "primary/Application/ProgramEntry.h"
#include "secondary/XFunc/XFunc.h"

int main() {
  if (!IsFirstInstance(kScrivalonInstanceName)) return 0;
  platform::KeepFreedMemoryForNextLists();
  std::string error;
  if (!platform::UseNativeBackend(&error)) {
    std::fprintf(stderr, "Scrivalon cannot start: %s\n",
                 error.empty() ? "there is no display to show its windows on" : error.c_str());
    return 1;
  }
  int result = ScrivalonEntry(false);
  // The forms go before the toolkit does.
  Application->Reset();
  platform::ShutdownNativeBackend();
  return result;
}
