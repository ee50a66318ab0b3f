// HtmlBodyLocator: finds the body of an HTML page (its "<BODY" tag, where
// its content starts and its last "</BODY") while skipping whatever stands
// inside comments and scripts. Tag names match in any letter case.
#pragma once

#include <string>
#include <vector>

class HtmlBodyLocator {
 public:
  // Works on the text the pointer names; the text must outlive the locator.
  // Positions are byte indexes into that text.
  explicit HtmlBodyLocator(std::string* text);

  // True when the last "<!--" at or before the position is not closed by a
  // "-->" at or before it. A negative position or one beyond the end counts
  // as the end of the text.
  bool InComment(int position) const;
  // The same with "<SCRIPT" and "</SCRIPT".
  bool InScript(int position) const;

  // Index of the first "<BODY" outside comments and scripts, or -1.
  int FindBodyTag() const;
  // Index just after the first ">" that follows the body tag outside
  // comments and scripts, or -1.
  int BodyContentStart() const;
  // Index of the last "</BODY" outside comments and scripts, or -1.
  int BodyEnd() const;
  // The text from BodyContentStart up to BodyEnd; empty when either is -1
  // or the end stands before the start.
  std::string BodyContent() const;
  // Inserts the text right after the five characters "<BODY" of the body
  // tag; nothing when there is none.
  void InsertInBodyTag(const std::string& insert);

 private:
  // The upper-cased text's marker positions, ascending. Built once per
  // question so that every search stays linear in the text's length.
  struct Markers {
    std::vector<int> commentOpen;   // "<!--"
    std::vector<int> commentClose;  // "-->"
    std::vector<int> scriptOpen;    // "<SCRIPT"
    std::vector<int> scriptClose;   // "</SCRIPT"
    std::vector<int> bodyOpen;      // "<BODY"
    std::vector<int> bodyClose;     // "</BODY"
    std::string upper;              // the upper-cased text
    int length = 0;
    bool usable = false;            // false for a text too long for int positions
  };

  Markers Scan() const;
  static bool Inside(const std::vector<int>& open, const std::vector<int>& close, int position);
  static bool Hidden(const Markers& m, int position);
  static int BodyTag(const Markers& m);
  static int ContentStart(const Markers& m);
  static int LastBodyEnd(const Markers& m);

  std::string* text_;
};
