// SIniFileClass: loading, lookups, changes and saving of settings files.
#include "secondary/SIniFile/SIniFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/CodePage.h"
#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/XFunc.h"

namespace {

const char kSource[] = "secondary/SIniFile/SIniFile";
// Far above any real settings file; a larger one is refused, not loaded.
const unsigned long long kMaxSettingsFile = 64ull * 1024 * 1024;

// The line argument is a fixed number chosen by the caller, so an entry keeps its number when the
// code moves. Being [[noreturn]], a call ends the caller's path, and nothing after it has to cope
// with the failed state.
[[noreturn]] void Fail(unsigned int line, const std::string& message) {
  AppendErrorLog(kSource, line, message);
  throw 3;
}

// Trims a line: LF, CR, blank and tab from its end, blank and tab from its
// start.
std::string TrimLine(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (e > b && (s[e - 1] == '\n' || s[e - 1] == '\r' || s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b, e - b);
}

// One write may take fewer bytes than asked, so the loop goes on from where the last one stopped.
// An interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

const char SIniFileClass::EscapePrefix[] = "+ESC758465ESC+";

std::string SIniFileClass::EncodeValue(const std::string& value) {
  const std::string prefix = EscapePrefix;
  // Plain when the value line reads back as the value: no comment mark at
  // its start, no line break, no blank or tab at either end (lines are
  // trimmed), and not taken for an escaped value.
  bool edgeBlank = !value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                                      value.back() == '\t');
  bool needs = (!value.empty() && value[0] == ';') || value.find('\r') != std::string::npos ||
               value.find('\n') != std::string::npos || edgeBlank || value.compare(0, prefix.size(), prefix) == 0;
  if (!needs) return value;
  // Only the blanks of the final run need "\s", since the prefix shields leading ones from
  // trimming. For "a b" followed by two blanks, trailing is 3: the blank at index 1 stays plain,
  // those at 3 and 4 are escaped.
  std::size_t trailing = value.size();
  while (trailing > 0 && value[trailing - 1] == ' ') --trailing;
  std::string out = prefix;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == ' ' && i >= trailing) out += "\\s";
    else out.push_back(c);
  }
  return out;
}

std::string SIniFileClass::DecodeValue(const std::string& line) {
  const std::string prefix = EscapePrefix;
  // Without the prefix, backslashes are ordinary text, so a value such as C:\new comes back
  // unchanged.
  if (line.compare(0, prefix.size(), prefix) != 0) return line;
  std::string out;
  for (std::size_t i = prefix.size(); i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      char n = line[i + 1];
      // An unknown pair gives 0: the backslash is then kept as it stands and the next character is
      // handled in its own round. A single backslash at the very end is kept too.
      char d = n == '\\' ? '\\' : n == 'r' ? '\r' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 's' ? ' ' : 0;
      if (d) {
        out.push_back(d);
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

SIniFileClass::SIniFileClass(std::string path) : fileName(path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  // Anything but a regular file, such as a folder or a pipe, is treated like a missing one,
  // because the size taken from st below is only meaningful for a regular file.
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) Fail(468, "SIniFileClass - ини-файл " + path + " не существует");
  const std::string unreadable = "SIniFileClass - ини-файл " + path + " не может быть прочитан";
  if (static_cast<unsigned long long>(st.st_size) > kMaxSettingsFile) {
    close(fd);
    Fail(476, unreadable);
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, &bytes[got], bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  // A file that shrank after fstat or failed while being read is refused as a whole; a partial
  // text could pair keys with wrong values.
  if (got != bytes.size()) Fail(476, unreadable);
  Parse(platform::NarrowFileTextToUtf8(bytes));
}

void SIniFileClass::Parse(const std::string& text) {
  std::size_t pos = 0;
  // Next line, trimmed; false at the end (an end that leaves only blanks
  // gives no line).
  auto nextLine = [&](std::string& line) -> bool {
    if (pos >= text.size()) return false;
    std::size_t lf = text.find('\n', pos);
    std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    std::string raw = text.substr(pos, end - pos);
    pos = end;
    line = TrimLine(raw);
    if (lf == std::string::npos && line.empty()) return false;
    return true;
  };
  int32_t lines = 0;
  std::string line;
  while (nextLine(line)) {
    // Blank lines are skipped only where a key is expected, and a save does not bring them back.
    // Directly after a key, a blank line is that key's empty value.
    if (line.empty()) continue;
    if (line[0] == ';') {
      comments.push_back({lines, line});
      continue;
    }
    inivalues param;
    param.key = line;
    ++lines;
    std::string value;
    while (true) {
      // A key at the very end of the text still becomes a parameter, with an empty value.
      if (!nextLine(value)) {
        value.clear();
        break;
      }
      if (!value.empty() && value[0] == ';') {
        comments.push_back({lines, value});
        continue;
      }
      break;
    }
    // Counted even when the value line was absent, so parameter i always owns positions 2i and 2i
    // + 1, which SaveAs relies on.
    ++lines;
    // Decoding comes after the comment test, so an escaped value that begins with ";" is not
    // mistaken for a comment.
    param.value = DecodeValue(value);
    values.push_back(param);
  }
}

std::string SIniFileClass::GetString(const std::string& key) const {
  for (const inivalues& v : values)
    if (v.key == key) return v.value;
  return std::string();
}

int32_t SIniFileClass::GetInt(const std::string& key) const {
  std::string v = GetString(key);
  if (v.empty()) return 0;
  return StrToLong32(v.c_str());
}

GapParser SIniFileClass::GetList(const std::string& key, char separator) const {
  return GapParser(GetString(key), separator);
}

// Changes memory only, and stores the value unescaped; EncodeValue is applied when SaveAs writes
// it. With duplicate keys the later ones keep their values.
void SIniFileClass::SetString(const std::string& key, const std::string& value) {
  for (inivalues& v : values) {
    if (v.key == key) {
      v.value = value;
      return;
    }
  }
  Fail(587, "SIniFileClass - попытка изменения несуществующего параметра " + key);
}

void SIniFileClass::SetInt(const std::string& key, int32_t value) {
  for (inivalues& v : values) {
    if (v.key == key) {
      v.value = IntToString(value);
      return;
    }
  }
  Fail(617, "SIniFileClass - попытка изменения несуществующего параметра");
}

void SIniFileClass::SaveAs(const std::string& path) const {
  std::string out;
  auto put = [&out](const std::string& line) {
    out += line;
    out += "\r\n";
  };
  auto putComments = [&](int32_t position) {
    for (const inicomments& c : comments)
      if (c.position == position) put(c.line);
  };
  int32_t n = static_cast<int32_t>(values.size());
  // Comments go back by position: 2i before key i, 2i + 1 between key and value, 2n after the last
  // value. With two parameters, a comment at position 2 lands between the first value and the
  // second key.
  for (int32_t i = 0; i < n; ++i) {
    putComments(2 * i);
    put(values[static_cast<std::size_t>(i)].key);
    putComments(2 * i + 1);
    put(EncodeValue(values[static_cast<std::size_t>(i)].value));
  }
  putComments(2 * n);

  const std::string failure = "SIniFileClass - ошибка записи ини-файла " + path;
  // A settings file reached through a link is rewritten where it lies.
  std::string target = path;
  struct stat st;
  bool existed = false;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char* real = realpath(path.c_str(), nullptr);
      if (real) {
        target = real;
        free(real);
      }
    }
    // This stat refills st with the data of the link's target, whose mode is handed to the new
    // file below.
    existed = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(650, failure);
  }
  // The new content goes into a temporary file beside the target, which
  // then replaces it in one rename: a failed save leaves the old file whole.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(attempt);
    // O_EXCL makes open fail on an existing name instead of overwriting it; the loop then tries
    // the next suffix, and any other error ends it.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) Fail(650, failure);
  bool ok = WriteAll(fd, out);
  if (ok && existed) fchmod(fd, st.st_mode & 07777);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ok && fsync(fd) == 0;
  // close stands left of && so that the descriptor is released even after an earlier step failed.
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    Fail(650, failure);
  }
}
