// Lanternview's start-up: the command line names the help file, its folder (or "NULL" for the
// viewer's own folder), the topic and the window height and width; the help window shows that
// topic and is the program's only window.
#pragma once

#include <string>

// Runs Lanternview on the command-line text (words separated by blanks); always 0. A null
// text or fewer than five words end at once, silently.
int LanternviewStart(const char* commandLine);

// The help folder and file name the start-up derives from the first two words and the
// viewer's own folder.
void LanternviewHelpPaths(const std::string& fileWord, const std::string& folderWord,
                          const std::string& programFolder, std::string& folder, std::string& file);
