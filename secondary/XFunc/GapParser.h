// GapParser: splits a narrow text at one separator character into its
// non-empty pieces; the pieces can also be read as integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GapParser {
 public:
  GapParser(std::string text, char separator);
  GapParser(const char* text, char separator);

  // The pieces in text order; owned by the parser.
  std::vector<std::string>& Items() { return pieces; }
  const std::vector<std::string>& Items() const { return pieces; }

  // strtol (base 10) of each piece, clamped to the 32-bit range; a piece
  // without leading digits gives 0.
  std::vector<int32_t> ToInts() const;

 private:
  void Split(const std::string& text, char separator);
  std::vector<std::string> pieces;
};
