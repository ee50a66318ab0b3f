// Opening a document or address with the desktop (in place of the shell's "open"): only
// http, https and mailto addresses and files inside the program folder are opened, by
// posix_spawn of xdg-open with the target as one argument; no shell ever sees it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Why a target is refused (or OK).
enum class ShellOpenCheck { Ok, Empty, BadScheme, OutsideProgramFolder, BadCharacters };

// Checks a target: "http://", "https://" and "mailto:" addresses (scheme in any case), "file://"
// URLs and plain paths of existing files inside programFolder (after resolving "..", symbolic
// links included). Control characters refuse any target; a target starting with "-" is never
// a path. On Ok, argument is what is handed to the opener (a file URL becomes its local path).
ShellOpenCheck CheckShellTarget(const std::string& target, const std::string& programFolder,
                                std::string& argument);

// Starts program with exactly one argument (argv = {program, argument}) by posix_spawnp,
// without waiting for it; false when it cannot be started.
bool SpawnOpener(const std::string& program, const std::string& argument);

// What opens an accepted target: by default SpawnOpener("xdg-open", argument). Headless mode
// installs a recorder; tests may name another program.
using ShellLauncher = std::function<bool(const std::string& argument)>;
ShellLauncher SetShellLauncher(ShellLauncher launcher);

// The program folder against which file targets are checked (until set: the executable's folder).
void SetShellProgramFolder(const std::string& folder);

// Opens target when it passes the check; false when refused or it could not be started.
bool ShellOpen(const std::string& target);

}  // namespace platform

constexpr int SW_SHOWNORMAL_SHELL = 1;
// The program's call: only the "open" verb (or an empty verb) acts; parameters and folder are
// not used. Returns a value above 32 on success, 2 (file not found) when refused or not started.
int ShellExecute(const void* owner, const std::string& verb, const std::string& file,
                 const std::string& parameters, const std::string& directory, int show);
