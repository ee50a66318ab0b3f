// The Lanternview executable: its arguments, joined by blanks, are the command line
// ("lanternview help/Help_English.htm NULL 0 600 700").
#include <cstdio>
#include <string>

#include "help_viewer/LanternviewStart.h"
#include "platform/ui/Application.h"
#include "platform/wx/NativeBackend.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  std::string error;
  if (!platform::UseNativeBackend(&error)) {
    std::fprintf(stderr, "Lanternview cannot start: %s\n",
                 error.empty() ? "there is no display to show its window on" : error.c_str());
    return 1;
  }
  int result = LanternviewStart(commandLine.c_str());
  Application->Reset();
  platform::ShutdownNativeBackend();
  return result;
}
