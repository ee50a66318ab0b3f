// HtmlBodyLocator: body tag, body content and body end of an HTML text,
// skipping comments and scripts.
#include "secondary/BaseHtmlHelp/HtmlBodyLocator.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "secondary/XFunc/XFunc.h"

namespace {

// Appends to out the start of every occurrence of pattern in text.
void Collect(const std::string& text, const char* pattern, std::vector<int>& out) {
  const std::size_t n = std::strlen(pattern);
  std::size_t at = text.find(pattern, 0, n);
  while (at != std::string::npos) {
    out.push_back(static_cast<int>(at));
    at = text.find(pattern, at + 1, n);
  }
}

// Index of the last element <= position, or -1.
int LastAtOrBefore(const std::vector<int>& positions, int position) {
  auto it = std::upper_bound(positions.begin(), positions.end(), position);
  if (it == positions.begin()) return -1;
  return *(it - 1);
}

}  // namespace

HtmlBodyLocator::HtmlBodyLocator(std::string* text) : text_(text) {}

HtmlBodyLocator::Markers HtmlBodyLocator::Scan() const {
  Markers m;
  if (!text_ || text_->size() > static_cast<std::size_t>(INT_MAX - 16)) return m;
  // Upper-casing keeps every byte position (ToUpperCyr changes no lengths),
  // so the positions found in the copy hold in the text.
  m.upper = ToUpperCyr(eru_string(*text_));
  m.length = static_cast<int>(m.upper.size());
  m.usable = true;
  Collect(m.upper, "<!--", m.commentOpen);
  Collect(m.upper, "-->", m.commentClose);
  Collect(m.upper, "<SCRIPT", m.scriptOpen);
  Collect(m.upper, "</SCRIPT", m.scriptClose);
  Collect(m.upper, "<BODY", m.bodyOpen);
  Collect(m.upper, "</BODY", m.bodyClose);
  return m;
}

bool HtmlBodyLocator::Inside(const std::vector<int>& open, const std::vector<int>& close, int position) {
  const int o = LastAtOrBefore(open, position);
  if (o < 0) return false;
  const int c = LastAtOrBefore(close, position);
  if (c < 0) return true;
  return c < o;
}

bool HtmlBodyLocator::Hidden(const Markers& m, int position) {
  return Inside(m.commentOpen, m.commentClose, position) || Inside(m.scriptOpen, m.scriptClose, position);
}

int HtmlBodyLocator::BodyTag(const Markers& m) {
  for (int at : m.bodyOpen) {
    if (!Hidden(m, at)) return at;
  }
  return -1;
}

int HtmlBodyLocator::ContentStart(const Markers& m) {
  const int tag = BodyTag(m);
  if (tag < 0) return -1;
  for (std::size_t at = m.upper.find('>', static_cast<std::size_t>(tag) + 5); at != std::string::npos;
       at = m.upper.find('>', at + 1)) {
    if (!Hidden(m, static_cast<int>(at))) return static_cast<int>(at) + 1;
  }
  return -1;
}

int HtmlBodyLocator::LastBodyEnd(const Markers& m) {
  for (auto it = m.bodyClose.rbegin(); it != m.bodyClose.rend(); ++it) {
    if (!Hidden(m, *it)) return *it;
  }
  return -1;
}

bool HtmlBodyLocator::InComment(int position) const {
  const Markers m = Scan();
  if (!m.usable) return false;
  if (position < 0 || position > m.length) position = m.length;
  return Inside(m.commentOpen, m.commentClose, position);
}

bool HtmlBodyLocator::InScript(int position) const {
  const Markers m = Scan();
  if (!m.usable) return false;
  if (position < 0 || position > m.length) position = m.length;
  return Inside(m.scriptOpen, m.scriptClose, position);
}

int HtmlBodyLocator::FindBodyTag() const {
  const Markers m = Scan();
  return m.usable ? BodyTag(m) : -1;
}

int HtmlBodyLocator::BodyContentStart() const {
  const Markers m = Scan();
  return m.usable ? ContentStart(m) : -1;
}

int HtmlBodyLocator::BodyEnd() const {
  const Markers m = Scan();
  return m.usable ? LastBodyEnd(m) : -1;
}

std::string HtmlBodyLocator::BodyContent() const {
  const Markers m = Scan();
  if (!m.usable) return std::string();
  const int start = ContentStart(m);
  const int end = LastBodyEnd(m);
  // A "</BODY" before the content start (a page written backwards) gives no
  // content rather than the rest of the page.
  if (start < 0 || end < 0 || end < start) return std::string();
  return text_->substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

void HtmlBodyLocator::InsertInBodyTag(const std::string& insert) {
  const int tag = FindBodyTag();
  if (tag < 0) return;
  text_->insert(static_cast<std::size_t>(tag) + 5, insert);
}
