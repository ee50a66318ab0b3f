// SIniFileClass: one settings file (sys.cini, book.cini). The file is a
// sequence of parameters, each a key line followed by its value line, with
// comment lines starting with ";" anywhere between them; written with CR LF,
// read with CR LF or LF. Only keys the file already has can be changed.
//
// Values that a plain value line cannot hold (one starting with ";", one
// holding a CR or LF, one with a blank or tab at either end, which loading
// trims, one starting with the escape prefix itself) are
// written as EscapePrefix followed by the value with "\" "\r" "\n" "\t" and
// trailing blanks escaped; such a line reads back as the original value.
// Every other value is written exactly as before.
//
// Failures append an error-log entry (source "secondary/SIniFile/SIniFile")
// and throw the integer 3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "secondary/XFunc/GapParser.h"

class SIniFileClass {
 public:
  struct inivalues {
    std::string key;
    std::string value;
  };
  struct inicomments {
    int32_t position;  // key and value lines read before the comment
    std::string line;  // the trimmed comment line, ";" included
  };

  static const char EscapePrefix[];

  // Loads the file; a file that cannot be opened logs line 468 and throws 3.
  explicit SIniFileClass(std::string path);

  // Value of the first parameter with the key; "" when there is none.
  std::string GetString(const std::string& key) const;
  // strtol (base 10, clamped to 32 bits) of the value; 0 when it is empty.
  int32_t GetInt(const std::string& key) const;
  // The value split at the separator into its non-empty pieces.
  GapParser GetList(const std::string& key, char separator) const;

  // Replace the value of the first parameter with the key; a key the file
  // lacks logs (587 with the key, 617 without) and throws 3.
  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int32_t value);

  // Writes every parameter and comment with CR LF, through a temporary file
  // in the same folder that then replaces the file; the old file stays
  // whole when writing fails (log entry and 3).
  void SaveAs(const std::string& path) const;
  void Save() const { SaveAs(fileName); }

  const std::vector<inivalues>& Values() const { return values; }
  const std::vector<inicomments>& Comments() const { return comments; }
  const std::string& FileName() const { return fileName; }

  // The value line written for a value, and the value a line reads as.
  static std::string EncodeValue(const std::string& value);
  static std::string DecodeValue(const std::string& line);

 private:
  void Parse(const std::string& text);

  std::vector<inivalues> values;
  std::vector<inicomments> comments;
  std::string fileName;
};
