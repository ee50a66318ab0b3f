// The start-up of Scrivalon: the single-instance test, the program folder, the application
// object, the version check, the two windows and the message loop. The executable's main()
// chooses the native backend and calls ScrivalonEntry; tests call it on the headless one.
#pragma once

#include <exception>
#include <optional>
#include <string>

// The name of the single-instance lock.
extern const char kScrivalonInstanceName[];

// Runs Scrivalon; always 0. With singleInstance false the lock is not taken (tests, or a
// caller that has taken it already). A failure during start-up is shown in the standard
// exception box (an empty text for failures that are not the class library's) and ends it.
int ScrivalonEntry(bool singleInstance = true);

// The text of the exception box for a failure of the store that the user must understand: a
// book that has reached the largest size its format allows (the store's code 23) gives
// DBookFullStr. Nothing for any other failure, which the box shows as usual. The program entry
// installs it as the application's exception translator.
std::optional<std::string> StoreFailureText(std::exception_ptr failure);

// The program folder of an executable path: up to and including its last "/" (empty without).
std::string ProgramFolderOf(const std::string& exePath);
