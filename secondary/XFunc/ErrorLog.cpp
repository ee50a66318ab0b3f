// The error log writer.
#include "secondary/XFunc/ErrorLog.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "secondary/XFunc/ProgramFolder.h"
#include "secondary/XFunc/XFunc.h"

std::string FormatErrorLogEntry(long long t, const char* source, unsigned int line, const std::string& message) {
  time_t tt = static_cast<time_t>(t);
  char buf[64];
  struct tm tmv;
  std::string date;
  if (localtime_r(&tt, &tmv) && asctime_r(&tmv, buf)) {
    date = buf;  // 24 characters and a line feed, as ctime gives it
  } else {
    date = "??? ??? ?? ??:??:?? ????\n";
  }
  std::string entry = date + (source ? source : "") + " line " + UIntToString(line, false) + ": " + message + "\n\n";
  // The log is a text file with CR LF line ends: every line feed of the
  // entry (also inside the message) reaches the disk as CR LF.
  std::string out;
  out.reserve(entry.size() + 8);
  for (char c : entry) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

void WriteErrorLog(std::string path, const char* source, unsigned int line, std::string message) {
  std::string entry = FormatErrorLogEntry(static_cast<long long>(time(nullptr)), source, line, message);
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw 10;
  // One write per entry, so two programs appending to one log interleave
  // whole entries only.
  const char* p = entry.data();
  size_t left = entry.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
}

void WriteErrorLogDefault(std::string path, std::string message) {
  WriteErrorLog(path, "none", 0, message);
}

void AppendErrorLog(const char* source, unsigned int line, const std::string& message) {
  WriteErrorLog(ProgramFolder + "errorlog.txt", source, line, message);
}
