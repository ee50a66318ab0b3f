// BaseHtmlHelp: loading a help file, splitting it into numbered topics and
// building the page of one topic.
#include "secondary/BaseHtmlHelp/BaseHtmlHelp.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "secondary/BaseHtmlHelp/HtmlBodyLocator.h"
#include "secondary/XFunc/ErrorLog.h"
#include "secondary/XFunc/XFunc.h"

const char BaseHtmlHelp::kDefaultTopic[] = "No Help topic is associated with this item.";
const char BaseHtmlHelp::kScratchPage[] = "vorntemphelp.htm";
const char BaseHtmlHelp::kLogSource[] = "secondary/BaseHtmlHelp/BaseHtmlHelp";

namespace {

// Line numbers of the log entries; readers of the log look them up.
constexpr unsigned kLineSyntax = 112;        // "Error Help: syntax error: index-" n
constexpr unsigned kLineTopicsTooLarge = 113;
constexpr unsigned kLineNotFoundIndex = 153; // "Error Help: Not Found Index-" n
constexpr unsigned kLineFileNotFound = 249;  // "Файл " path " не был найден"
constexpr unsigned kLineFileTooLarge = 250;
constexpr unsigned kLineFileUnreadable = 251;
constexpr unsigned kLinePageNotWritten = 300;
constexpr unsigned kLinePageTooLarge = 301;

const char kStartMarker[] = "<!--%Index";
const char kEndMarker[] = "<!--%/Index";
const char kMarkerClose[] = "%-->";
const char kHeadScript[] = "<script>function f(){return false;} document.oncontextmenu=f;</script><font size=-1>";

void Log(unsigned line, const std::string& message) {
  AppendErrorLog(BaseHtmlHelp::kLogSource, line, message);
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
  if (to <= from) return false;
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// The English help file beside path: the file name up to and including its
// last "_" followed by "English.htm", in the same folder. Empty when the
// file name holds no "_": the fallback never leaves the help folder.
std::string EnglishFallback(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t underscore = path.find_last_of('_');
  if (underscore == std::string::npos || underscore < nameStart) return std::string();
  return path.substr(0, underscore + 1) + "English.htm";
}

// Arithmetic modulo the prime 2^61 - 1 for the rolling hash below.
constexpr uint64_t kHashPrime = (uint64_t{1} << 61) - 1;
constexpr uint64_t kHashBase = 1000003;

uint64_t MulMod(uint64_t a, uint64_t b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  uint64_t r = static_cast<uint64_t>(p & kHashPrime) + static_cast<uint64_t>(p >> 61);
  if (r >= kHashPrime) r -= kHashPrime;
  return r;
}

uint64_t AddMod(uint64_t a, uint64_t b) {
  uint64_t r = a + b;
  if (r >= kHashPrime) r -= kHashPrime;
  return r;
}

uint64_t HashOf(const char* data, std::size_t m) {
  uint64_t h = 0;
  for (std::size_t k = 0; k < m; ++k) h = AddMod(MulMod(h, kHashBase), static_cast<unsigned char>(data[k]));
  return h;
}

// Calls found(position) for every occurrence of pattern in text, scanning
// from the left without overlapping (after a match at i the scan goes on at
// i + pattern length). Rolling hash with exact comparison: linear in the
// text's length however the pattern and text are made, where a plain
// comparison at every position can take the product of both lengths.
template <typename Found>
void ForEachOccurrence(const std::string& text, const std::string& pattern, Found found) {
  const std::size_t n = text.size();
  const std::size_t m = pattern.size();
  if (m == 0 || m > n) return;
  uint64_t top = 1;  // base^(m-1)
  for (std::size_t k = 1; k < m; ++k) top = MulMod(top, kHashBase);
  const uint64_t want = HashOf(pattern.data(), m);
  uint64_t have = HashOf(text.data(), m);
  std::size_t i = 0;
  for (;;) {
    if (have == want && std::memcmp(text.data() + i, pattern.data(), m) == 0) {
      found(i);
      // Jump past the match and hash the next window afresh.
      i += m;
      if (i + m > n) return;
      have = HashOf(text.data() + i, m);
      continue;
    }
    if (i + m >= n) return;
    const uint64_t out = MulMod(top, static_cast<unsigned char>(text[i]));
    have = AddMod(MulMod(AddMod(have, kHashPrime - out), kHashBase), static_cast<unsigned char>(text[i + m]));
    ++i;
  }
}

}  // namespace

BaseHtmlHelp::BaseHtmlHelp(const char* fileName, const char* helpFolder) {
  helpFolder_ = helpFolder ? helpFolder : "";
  fileName_ = fileName ? fileName : "";
  tempPagePath_ = helpFolder_ + kScratchPage;

  const std::string path = helpFolder_ + fileName_;
  LoadHelpFile(path);

  const std::size_t t = helpText_.find("<title>");
  if (t != std::string::npos) {
    const std::size_t e = helpText_.find("</title>", t + 7);
    if (e != std::string::npos) title_ = helpText_.substr(t + 7, e - (t + 7));
  }

  HtmlBodyLocator locator(&helpText_);
  const int start = locator.BodyContentStart();
  const int end = locator.BodyEnd();
  if (end < 0) {
    if (!loadProblem_.empty()) throw std::out_of_range("Help file " + path + ": " + loadProblem_);
    throw std::out_of_range("Help file " + path + " has no </BODY> outside comments and scripts");
  }
  pageHead_ = (start < 0 ? helpText_ : helpText_.substr(0, static_cast<std::size_t>(start))) + kHeadScript;
  pageTail_ = "</font>" + helpText_.substr(static_cast<std::size_t>(end));

  ParseIndex();
}

BaseHtmlHelp::~BaseHtmlHelp() = default;

StringXP<char> BaseHtmlHelp::TempPagePath() const { return StringXP<char>(tempPagePath_); }

std::string BaseHtmlHelp::Title() const { return title_; }

BaseHtmlHelp::ReadResult BaseHtmlHelp::ReadHelpBytes(const std::string& path, std::string& out) {
  out.clear();
  // Non-blocking open and a regular-file test: a FIFO or device named like a
  // help file can neither hang the program nor feed it endless bytes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ReadResult::NotOpened;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::NotOpened;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      out.clear();
      return ReadResult::Failed;
    }
    if (n == 0) break;
    // The text ends at the first zero byte.
    const void* zero = std::memchr(chunk, 0, static_cast<std::size_t>(n));
    const std::size_t take = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - chunk) : static_cast<std::size_t>(n);
    if (out.size() + take > kMaxHelpFileBytes) {
      close(fd);
      out.clear();
      out.shrink_to_fit();
      return ReadResult::TooLarge;
    }
    out.append(chunk, take);
    if (zero) break;
  }
  close(fd);
  return ReadResult::Read;
}

void BaseHtmlHelp::LoadHelpFile(const std::string& path) {
  helpText_.clear();
  loadProblem_.clear();
  std::string used = path;
  ReadResult r = ReadHelpBytes(path, helpText_);
  if (r == ReadResult::NotOpened) {
    const std::string fallback = EnglishFallback(path);
    if (!fallback.empty() && fallback != path) {
      used = fallback;
      r = ReadHelpBytes(fallback, helpText_);
    }
  }
  switch (r) {
    case ReadResult::Read:
      return;
    case ReadResult::NotOpened:
      loadProblem_ = "the file was not found";
      Log(kLineFileNotFound, "Файл " + path + " не был найден");
      return;
    case ReadResult::TooLarge:
      loadProblem_ = "the file is larger than " + std::to_string(kMaxHelpFileBytes) + " bytes";
      Log(kLineFileTooLarge, "Error Help: help file " + used + " is larger than " +
                                 std::to_string(kMaxHelpFileBytes) + " bytes");
      return;
    case ReadResult::Failed:
      loadProblem_ = "the file could not be read";
      Log(kLineFileUnreadable, "Error Help: help file " + used + " could not be read");
      return;
  }
}

void BaseHtmlHelp::ParseIndex() {
  const std::string& text = helpText_;
  const std::size_t startLen = sizeof kStartMarker - 1;
  const std::size_t endLen = sizeof kEndMarker - 1;

  // One pass over the text for each marker kind, so that parsing stays
  // linear however many topics the file holds. Keys are the topic numbers
  // as written; numbers longer than ten digits can never be asked for.
  std::unordered_map<std::string, std::size_t> firstStart;
  for (std::size_t at = text.find(kStartMarker); at != std::string::npos; at = text.find(kStartMarker, at + 1)) {
    std::size_t d = at + startLen;
    while (d < text.size() && d - (at + startLen) <= 10 && text[d] >= '0' && text[d] <= '9') ++d;
    if (d == at + startLen || d >= text.size() || text[d] != '&' || d - (at + startLen) > 10) continue;
    firstStart.emplace(text.substr(at + startLen, d - (at + startLen)), at);
  }
  std::unordered_map<std::string, std::vector<std::size_t>> ends;
  for (std::size_t at = text.find(kEndMarker); at != std::string::npos; at = text.find(kEndMarker, at + 1)) {
    std::size_t d = at + endLen;
    while (d < text.size() && d - (at + endLen) <= 10 && text[d] >= '0' && text[d] <= '9') ++d;
    if (d == at + endLen || d - (at + endLen) > 10 || text.compare(d, 4, kMarkerClose) != 0) continue;
    ends[text.substr(at + endLen, d - (at + endLen))].push_back(at);
  }

  std::size_t kept = 0;
  for (uint32_t n = 0;; ++n) {
    const std::string number = std::to_string(n);
    auto s_it = firstStart.find(number);
    if (s_it == firstStart.end()) {
      IndexHelp def;
      def.topic.Assign(kDefaultTopic);
      def.height = 23;
      def.width = 235;
      topics_.push_back(std::move(def));
      helpText_.clear();
      helpText_.shrink_to_fit();
      return;
    }
    const std::size_t s = s_it->second;
    std::size_t e = std::string::npos;
    auto e_it = ends.find(number);
    if (e_it != ends.end()) {
      auto pos = std::lower_bound(e_it->second.begin(), e_it->second.end(), s);
      if (pos != e_it->second.end()) e = *pos;
    }
    const std::size_t amp = s + startLen + number.size();
    const std::size_t c = text.find(',', s);
    const std::size_t f = c == std::string::npos ? std::string::npos : text.find(kMarkerClose, c);
    if (e == std::string::npos || c == std::string::npos || f == std::string::npos ||
        !AllDigits(text, amp + 1, c) || !AllDigits(text, c + 1, f)) {
      Log(kLineSyntax, "Error Help: syntax error: index-" + number);
      return;
    }
    const std::size_t size = e - s;
    if (kept + size > kMaxTopicBytes) {
      Log(kLineTopicsTooLarge, "Error Help: help topics larger than " + std::to_string(kMaxTopicBytes) +
                                   " bytes: index-" + number);
      return;
    }
    kept += size;
    IndexHelp topic;
    topic.topic.Assign(text.substr(s, size));
    topic.width = StrToLong32(text.substr(amp + 1, c - (amp + 1)).c_str());
    topic.height = StrToLong32(text.substr(c + 1, f - (c + 1)).c_str());
    topics_.push_back(std::move(topic));
  }
}

BaseHtmlHelp::IndexHelp* BaseHtmlHelp::ShowTopic(uint32_t index, unsigned char mode, const char* backgroundColour) {
  std::size_t at = index;
  if (index == 0xFFFFFFFFu && !topics_.empty()) at = topics_.size() - 1;
  if (at >= topics_.size()) {
    Log(kLineNotFoundIndex, "Error Help: Not Found Index-" + UIntToString(index, false));
    return nullptr;
  }
  currentPage_ = topics_[at].topic.ToStdString();
  BuildPage(mode, backgroundColour);
  return &topics_[at];
}

void BaseHtmlHelp::BuildPage(unsigned char mode, const char* colour) {
  std::string page;
  if (mode == 1) {
    LoadHelpFile(helpFolder_ + fileName_);
    HtmlBodyLocator locator(&helpText_);
    const std::string body = locator.BodyContent();
    if (body.empty()) {
      page = helpText_;
    } else {
      // Every occurrence of the body content gives way to the topic. A file
      // whose body content recurs many times outside the body could make
      // that page enormous: then only the body itself is replaced.
      std::size_t count = 0;
      ForEachOccurrence(helpText_, body, [&count](std::size_t) { ++count; });
      const std::size_t grown = helpText_.size() + count * currentPage_.size();
      if (grown > kMaxPageBytes) {
        Log(kLinePageTooLarge, "Error Help: the page of " + helpFolder_ + fileName_ + " would be larger than " +
                                   std::to_string(kMaxPageBytes) + " bytes; only the body shows the topic");
        const std::size_t start = static_cast<std::size_t>(locator.BodyContentStart());
        page = helpText_.substr(0, start) + currentPage_ + helpText_.substr(start + body.size());
      } else {
        page.reserve(grown);
        std::size_t done = 0;
        ForEachOccurrence(helpText_, body, [&](std::size_t at) {
          page.append(helpText_, done, at - done);
          page += currentPage_;
          done = at + body.size();
        });
        page.append(helpText_, done, std::string::npos);
      }
    }
    helpText_.clear();
    helpText_.shrink_to_fit();
  } else {
    if (!bodyAttributesInserted_) {
      const std::string c = colour ? colour : "";
      HtmlBodyLocator head(&pageHead_);
      head.InsertInBodyTag(" bgcolor=\"" + c + "\" scroll=\"no\" style=\"cursor:default;\"");
      bodyAttributesInserted_ = true;
    }
    page = pageHead_ + currentPage_ + pageTail_;
  }

  std::FILE* out = std::fopen(tempPagePath_.c_str(), "wb");
  if (out) {
    const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) Log(kLinePageNotWritten, "Error Help: the page " + tempPagePath_ + " was not fully written");
  } else {
    Log(kLinePageNotWritten, "Error Help: the page " + tempPagePath_ + " could not be written");
  }
  currentPage_ = tempPagePath_;
}
