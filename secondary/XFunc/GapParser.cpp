// GapParser: splitting a text into its non-empty pieces.
#include "secondary/XFunc/GapParser.h"

#include "secondary/XFunc/XFunc.h"

// Both constructors fill the piece list once through Split; ToInts later converts those stored
// pieces and leaves them unchanged.
GapParser::GapParser(std::string text, char separator) { Split(text, separator); }

GapParser::GapParser(const char* text, char separator) { Split(text ? std::string(text) : std::string(), separator); }

void GapParser::Split(const std::string& text, char separator) {
  std::string current;
  for (char c : text) {
    if (c == separator) {
      // With ',' the text ",a,,b" stores only "a" here, since empty runs are skipped.
      if (!current.empty()) pieces.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // No separator follows the last piece, so it is stored here.
  if (!current.empty()) pieces.push_back(current);
}

std::vector<int32_t> GapParser::ToInts() const {
  std::vector<int32_t> out;
  out.reserve(pieces.size());
  for (const std::string& p : pieces) out.push_back(StrToLong32(p.c_str()));
  return out;
}
