// Safe opening of addresses and program files with xdg-open (posix_spawn, one argument).
#include "platform/os/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <thread>

// Decides whether a target may be opened and hands the accepted form to an opener. ShellOpen picks
// the folder to check against, runs CheckShellTarget, and passes on only the argument that check
// produced, to the installed launcher or else to SpawnOpener. The launcher and the folder are
// process-wide state that later calls read afresh. ShellExecute wraps the same path and turns its
// result into a number.
extern char** environ;

namespace platform {

namespace {

ShellLauncher& Launcher() {
  static ShellLauncher launcher;
  return launcher;
}

std::string& ProgramFolderForShell() {
  static std::string folder;
  return folder;
}

// The executable's folder, the program folder unless one was set.
std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The prefix must be given in lower case, because only the characters of text are lowered before
// the comparison.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hex digits after it is copied as it stands: "%41%zz" becomes
    // "A%zz".
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]);
      int lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Returns an empty string when the path cannot be resolved, for instance because it does not
// exist; the caller takes that as a refusal.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return std::string();
  return buffer;
}

}  // namespace

ShellOpenCheck CheckShellTarget(const std::string& target, const std::string& programFolder,
                                std::string& argument) {
  // Cleared first, so that argument stays empty on every refusal.
  argument.clear();
  if (target.empty()) return ShellOpenCheck::Empty;
  for (unsigned char c : target)
    if (c < 0x20 || c == 0x7F) return ShellOpenCheck::BadCharacters;
  if ((StartsWithNoCase(target, "http://") && target.size() > 7) ||
      (StartsWithNoCase(target, "https://") && target.size() > 8) ||
      (StartsWithNoCase(target, "mailto:") && target.size() > 7)) {
    argument = target;
    return ShellOpenCheck::Ok;
  }
  std::string path;
  if (StartsWithNoCase(target, "file://")) {
    std::string rest = target.substr(7);
    // Drops only the 9 letters of the host and keeps the slash, so "localhost/opt/a" leaves
    // "/opt/a".
    if (StartsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
    size_t cut = rest.find_first_of("?#");
    // The query and fragment are cut before decoding, so that an encoded "%23" remains a "#" in
    // the file name.
    if (cut != std::string::npos) rest.erase(cut);
    path = PercentDecode(rest);
    // Checked again because decoding can bring in control characters: "%0A" passed the first loop
    // as plain text. A decoded zero byte would also end the path early in the C calls below.
    for (unsigned char c : path)
      if (c < 0x20 || c == 0x7F) return ShellOpenCheck::BadCharacters;
  } else if (target[0] == '/') {
    path = target;
  } else {
    return ShellOpenCheck::BadScheme;
  }
  if (path.empty() || path[0] != '/') return ShellOpenCheck::BadScheme;
  if (programFolder.empty()) return ShellOpenCheck::OutsideProgramFolder;
  std::string folder = RealPath(programFolder);
  std::string resolved = RealPath(path);
  if (folder.empty() || resolved.empty()) return ShellOpenCheck::OutsideProgramFolder;
  // Without the closing slash, a folder "/opt/app" would also match "/opt/app2/x" as a prefix.
  if (folder.back() != '/') folder += '/';
  if (resolved.compare(0, folder.size(), folder) != 0) return ShellOpenCheck::OutsideProgramFolder;
  struct stat st {};
  if (stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ShellOpenCheck::OutsideProgramFolder;
  argument = resolved;
  return ShellOpenCheck::Ok;
}

bool SpawnOpener(const std::string& program, const std::string& argument) {
  std::string arg0 = program;
  std::string arg1 = argument;
  // argv wants writable char pointers, hence the local copies of both strings.
  char* argv[] = {&arg0[0], &arg1[0], nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Reaps the child whenever it ends, without holding the caller up.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  // True means only that the child was started; its exit status is dropped by the waiting thread.
  return true;
}

ShellLauncher SetShellLauncher(ShellLauncher launcher) {
  ShellLauncher previous = std::move(Launcher());
  Launcher() = std::move(launcher);
  return previous;
}

void SetShellProgramFolder(const std::string& folder) { ProgramFolderForShell() = folder; }

bool ShellOpen(const std::string& target) {
  std::string argument;
  std::string folder = ProgramFolderForShell();
  if (folder.empty()) folder = ExecutableFolder();
  if (CheckShellTarget(target, folder, argument) != ShellOpenCheck::Ok) return false;
  if (Launcher()) return Launcher()(argument);
  return SpawnOpener("xdg-open", argument);
}

}  // namespace platform

int ShellExecute(const void* owner, const std::string& verb, const std::string& file,
                 const std::string& parameters, const std::string& directory, int show) {
  (void)owner;
  (void)parameters;
  (void)directory;
  (void)show;
  if (!verb.empty() && verb != "open") return 2;
  return platform::ShellOpen(file) ? 42 : 2;
}
