// The error log: an append-only text file of entries, each a ctime date line,
// "<source> line <n>: <message>" and an empty line, with CR LF line ends.
// A log file that cannot be opened makes the writer throw the integer 10.
#pragma once

#include <string>

// Appends one entry to the file at path.
void WriteErrorLog(std::string path, const char* source, unsigned int line, std::string message);

// Appends one entry whose source is "none" and whose line is 0.
void WriteErrorLogDefault(std::string path, std::string message);

// Appends one entry to ProgramFolder + "errorlog.txt" (the usual place).
void AppendErrorLog(const char* source, unsigned int line, const std::string& message);

// The entry text as it reaches the disk (date line from t), for tests and tools.
std::string FormatErrorLogEntry(long long t, const char* source, unsigned int line, const std::string& message);
