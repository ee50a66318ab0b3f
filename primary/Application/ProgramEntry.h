// The start-up of Scrivalon: the single-instance test, the program folder, the application
// object, the version check, the two windows and the message loop. The executable's main()
// chooses the native backend and calls ScrivalonEntry; tests call it on the headless one.
#pragma once

#include <string>

// The name of the single-instance lock.
extern const char kScrivalonInstanceName[];

// Runs Scrivalon; always 0. With singleInstance false the lock is not taken (tests, or a
// caller that has taken it already). A failure during start-up is shown in the standard
// exception box (an empty text for failures that are not the class library's) and ends it.
int ScrivalonEntry(bool singleInstance = true);

// The program folder of an executable path: up to and including its last "/" (empty without).
std::string ProgramFolderOf(const std::string& exePath);
