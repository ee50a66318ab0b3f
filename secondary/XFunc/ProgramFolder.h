// ProgramFolder: the folder of the running program with a trailing "/".
// Every path of the program (and the error log) is built on it as
// ProgramFolder + relative name. It is "./" until the program entry sets it.
#pragma once

#include <string>

extern std::string ProgramFolder;
