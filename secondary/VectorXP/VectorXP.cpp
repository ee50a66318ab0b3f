// VectorXP: error-log entries and whole-file transfer of byte blocks.
#include "secondary/VectorXP/VectorXP.h"

#include <cstdio>

#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/XFunc.h"

namespace vectorxp_detail {

namespace {
const char kSource[] = "secondary/VectorXP/VectorXP";
const char kIoError[] = "File input-output error occurred";
}  // namespace

void Log(unsigned int line, const std::string& message) { AppendErrorLog(kSource, line, message); }

void Fail(unsigned int line, const char* message) {
  Log(line, message);
  throw message;
}

void LoadBytes(const char* path, std::string& bytes) {
  // ReadWholeFile refuses what cannot be opened, what is not a regular
  // file, what is larger than 32 bits can count, and short reads.
  if (!path || !ReadWholeFile(path, bytes)) Fail(424, kIoError);
}

void SaveBytes(const char* path, const unsigned char* data, uint32_t count) {
  FILE* f = path ? fopen(path, "w+b") : nullptr;
  if (!f) {
    Log(456, path ? path : "");
    Fail(458, kIoError);
  }
  bool ok = count == 0 || fwrite(data, 1, count, f) == count;
  ok = (fclose(f) == 0) && ok;
  if (!ok) Fail(458, kIoError);  // a short write is not a saved file
}

}  // namespace vectorxp_detail
