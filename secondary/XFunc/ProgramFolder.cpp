// The program-wide ProgramFolder, "./" until the program entry replaces it.
#include "secondary/XFunc/ProgramFolder.h"

std::string ProgramFolder = "./";
