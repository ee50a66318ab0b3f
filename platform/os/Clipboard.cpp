// The clipboard calls over the installed store, and the "HTML Format" view of text/html.
#include "platform/os/Clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/os/CodePage.h"

namespace platform {

// Presents a store of MIME-typed bytes as numbered clipboard formats and converts between
// text/html and "HTML Format". Reads go to the current store, while writes gather in the pending
// map of one shared OpenState. Because a store's Set replaces everything, each SetClipboardData
// hands over the whole map. A writer opens, empties, sets each format and closes; without the
// emptying step, the old contents are merged in first.
const char* const kSourceUrlMimeType = "text/x-moz-url-priv";

namespace {

const char* const kHtmlMime = "text/html";
// Order matters: GetClipboardData tries these from the left, and SetClipboardData writes text
// under the first.
const char* const kTextMimes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"};

std::unique_ptr<ClipboardStore>& Store() {
  static std::unique_ptr<ClipboardStore> store;
  return store;
}

struct OpenState {
  bool open = false;
  const void* owner = nullptr;
  // True once pending holds everything the clipboard should contain, so that SetClipboardData need
  // not merge the store's contents again.
  bool emptied = false;
  std::map<std::string, std::string> pending;
};

OpenState& State() {
  static OpenState state;
  return state;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Zero-padded to the width of the header's placeholders, so filling one in shifts nothing: 105
// becomes "0000000105".
std::string TenDigits(size_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%010zu", value);
  return buffer;
}

// The page address a browser leaves beside its HTML: UTF-8, or UTF-16LE; first line only.
std::string DecodeSourceUrl(const std::string& raw) {
  std::string text;
  // A zero byte is taken as the sign of UTF-16LE, where "h" is the bytes 68 00.
  if (raw.size() >= 2 && raw.find('\0') != std::string::npos) {
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      unsigned unit = static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8);
      if (unit == 0) break;
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < raw.size()) {
        unsigned low = static_cast<unsigned char>(raw[i + 2]) | (static_cast<unsigned char>(raw[i + 3]) << 8);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
          // 0x1F600. The extra step below skips the low half.
          AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          i += 2;
          continue;
        }
      }
      AppendUtf8(text, unit);
    }
  } else {
    text = raw;
  }
  size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.erase(end);
  return text;
}

// Reads the digits right after name, which must begin before headerEnd; value is untouched on
// failure.
bool ReadField(const std::string& data, size_t headerEnd, const char* name, long long& value) {
  size_t at = data.find(name);
  if (at == std::string::npos || at >= headerEnd) return false;
  at += std::strlen(name);
  size_t end = at;
  while (end < data.size() && std::isdigit(static_cast<unsigned char>(data[end]))) ++end;
  // Eighteen digits always fit in a long long, so stoll cannot overflow.
  if (end == at || end - at > 18) return false;
  value = std::stoll(data.substr(at, end - at));
  return true;
}

bool IsTextType(const std::string& type) {
  for (const char* t : kTextMimes)
    if (Lower(type) == Lower(t)) return true;
  return false;
}

// Lists each format once, in the order the store names its types. "text/plain" and "UTF8_STRING"
// together still give one CF_TEXT and one CF_UNICODETEXT.
std::vector<unsigned> OfferedFormats() {
  std::vector<unsigned> formats;
  auto add = [&formats](unsigned f) {
    if (std::find(formats.begin(), formats.end(), f) == formats.end()) formats.push_back(f);
  };
  for (const std::string& type : CurrentClipboardStore().Types()) {
    if (Lower(type) == kHtmlMime) {
      add(CF_HTML_FORMAT);
    } else if (IsTextType(type)) {
      add(CF_TEXT);
      add(CF_UNICODETEXT);
    }
  }
  return formats;
}

}  // namespace

std::vector<std::string> MemoryClipboardStore::Types() {
  std::vector<std::string> types;
  for (const auto& entry : data_) types.push_back(entry.first);
  return types;
}

bool MemoryClipboardStore::Get(const std::string& mimeType, std::string& data) {
  for (const auto& entry : data_) {
    if (entry.first == mimeType) {
      data = entry.second;
      return true;
    }
  }
  return false;
}

bool MemoryClipboardStore::Set(const std::map<std::string, std::string>& data) {
  // The map iterates by key, so Types() then reports the types sorted by name, not in the order
  // they were set.
  data_.assign(data.begin(), data.end());
  return true;
}

std::unique_ptr<ClipboardStore> SetClipboardStore(std::unique_ptr<ClipboardStore> store) {
  std::unique_ptr<ClipboardStore> previous = std::move(Store());
  Store() = std::move(store);
  return previous;
}

// Creates the in-memory store on first use or after a null was installed. The reference lasts only
// as long as that store, so don't keep it across SetClipboardStore.
ClipboardStore& CurrentClipboardStore() {
  if (!Store()) Store() = std::make_unique<MemoryClipboardStore>();
  return *Store();
}

std::string BuildHtmlFormat(const std::string& html, const std::string& sourceUrl) {
  static const std::string kStart = "<!--StartFragment-->";
  static const std::string kEnd = "<!--EndFragment-->";
  std::string page = html;
  size_t startMarker = page.find(kStart);
  size_t endMarker = startMarker == std::string::npos ? std::string::npos : page.find(kEnd, startMarker);
  if (startMarker == std::string::npos || endMarker == std::string::npos) {
    // Lowercasing keeps the length, so positions found in this copy are valid in page.
    std::string lower = Lower(page);
    size_t bodyOpen = lower.find("<body");
    size_t bodyOpenEnd = bodyOpen == std::string::npos ? std::string::npos : lower.find('>', bodyOpen);
    size_t bodyClose = lower.rfind("</body");
    if (bodyOpenEnd != std::string::npos && bodyClose != std::string::npos && bodyClose > bodyOpenEnd) {
      // The later position goes first; inserting at the start would shift bodyClose.
      page.insert(bodyClose, kEnd);
      page.insert(bodyOpenEnd + 1, kStart);
    } else {
      page = "<html><body>\r\n" + kStart + html + kEnd + "\r\n</body></html>";
    }
    startMarker = page.find(kStart);
    endMarker = page.find(kEnd, startMarker);
  }
  // Placeholders have their final width, so the header's length, on which all four offsets depend,
  // is known before they are filled in.
  const std::string zero = "0000000000";
  std::string header = "Version:0.9\r\nStartHTML:" + zero + "\r\nEndHTML:" + zero +
                       "\r\nStartFragment:" + zero + "\r\nEndFragment:" + zero + "\r\n";
  if (!sourceUrl.empty()) header += "SourceURL:" + sourceUrl + "\r\n";
  size_t startHtml = header.size();
  size_t endHtml = startHtml + page.size();
  // The fragment excludes both markers. For "<b>x</b>" without an address the header takes 105
  // bytes and the page 76, so StartHTML is 105, EndHTML 181, StartFragment 139 and EndFragment
  // 147.
  size_t startFragment = startHtml + startMarker + kStart.size();
  size_t endFragment = startHtml + endMarker;
  auto put = [&header](const std::string& name, size_t value) {
    // The first match is the header's own field, since SourceURL comes after all four; an address
    // containing such a name is left alone.
    size_t at = header.find(name) + name.size();
    header.replace(at, 10, TenDigits(value));
  };
  put("StartHTML:", startHtml);
  put("EndHTML:", endHtml);
  put("StartFragment:", startFragment);
  put("EndFragment:", endFragment);
  return header + page;
}

bool ParseHtmlFormat(const std::string& data, std::string& html, std::string& sourceUrl) {
  html.clear();
  sourceUrl.clear();
  if (data.compare(0, 8, "Version:") != 0) return false;
  // The header runs while lines look like "Name:value" lines.
  size_t headerEnd = 0;
  while (headerEnd < data.size()) {
    size_t lineEnd = data.find('\n', headerEnd);
    size_t colon = data.find(':', headerEnd);
    // A field needs letters only before a colon on the same line, so "<html>" or a blank line ends
    // the header.
    bool field = colon != std::string::npos && colon > headerEnd && (lineEnd == std::string::npos || colon < lineEnd);
    for (size_t i = headerEnd; field && i < colon; ++i)
      if (!std::isalpha(static_cast<unsigned char>(data[i]))) field = false;
    if (!field) break;
    headerEnd = lineEnd == std::string::npos ? data.size() : lineEnd + 1;
  }
  // The page starts at StartHTML when that is a sound offset inside what looked like the header
  // (a page whose first lines look like fields stays the page).
  long long start = 0;
  long long end = 0;
  size_t pageStart = headerEnd;
  // start may lie before headerEnd, when the page's first lines resemble fields, but not after it.
  // It must be above 0 because the byte before it is read, and that byte must end a line.
  bool offsets = ReadField(data, headerEnd, "StartHTML:", start) && ReadField(data, headerEnd, "EndHTML:", end) &&
                 start > 0 && start <= static_cast<long long>(headerEnd) && start <= end &&
                 end <= static_cast<long long>(data.size()) && data[static_cast<size_t>(start) - 1] == '\n';
  if (offsets) {
    pageStart = static_cast<size_t>(start);
    html = data.substr(pageStart, static_cast<size_t>(end - start));
  } else {
    html = data.substr(headerEnd);
  }
  size_t at = data.find("SourceURL:");
  // Only a line start ahead of the page counts, so "SourceURL:" inside the HTML is not taken for
  // the field.
  if (at != std::string::npos && at < pageStart && (at == 0 || data[at - 1] == '\n')) {
    size_t lineEnd = data.find('\n', at);
    sourceUrl = data.substr(at + 10, (lineEnd == std::string::npos ? data.size() : lineEnd) - at - 10);
    if (!sourceUrl.empty() && sourceUrl.back() == '\r') sourceUrl.pop_back();
  }
  return true;
}

}  // namespace platform

bool OpenClipboard(const void* owner) {
  platform::OpenState& state = platform::State();
  // The same owner may open again, which succeeds but drops the pending data and the emptied mark.
  if (state.open && state.owner != owner) return false;
  state.open = true;
  state.owner = owner;
  state.emptied = false;
  state.pending.clear();
  return true;
}

bool CloseClipboard() {
  platform::OpenState& state = platform::State();
  if (!state.open) return false;
  state.open = false;
  state.owner = nullptr;
  state.emptied = false;
  // Nothing needs flushing here: SetClipboardData has already passed its data to the store.
  state.pending.clear();
  return true;
}

int CountClipboardFormats() { return static_cast<int>(platform::OfferedFormats().size()); }

// The list is rebuilt on each call. With only plain text on offer the walk goes 0, 1, 13, 0; a
// format no longer listed also ends it.
unsigned EnumClipboardFormats(unsigned format) {
  if (!platform::State().open) return 0;
  std::vector<unsigned> formats = platform::OfferedFormats();
  if (format == 0) return formats.empty() ? 0 : formats.front();
  auto it = std::find(formats.begin(), formats.end(), format);
  if (it == formats.end() || ++it == formats.end()) return 0;
  return *it;
}

int GetClipboardFormatNameA(unsigned format, char* buffer, int size) {
  if (format != CF_HTML_FORMAT || !buffer || size <= 0) return 0;
  static const char kName[] = "HTML Format";
  // Leaves room for the terminator: a size of 5 yields "HTML" and returns 4.
  int n = std::min<int>(static_cast<int>(sizeof kName) - 1, size - 1);
  std::memcpy(buffer, kName, static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

unsigned RegisterClipboardFormatA(const char* name) {
  if (name && std::strcmp(name, "HTML Format") == 0) return CF_HTML_FORMAT;
  return 0;
}

bool GetClipboardData(unsigned format, std::string& data) {
  data.clear();
  if (!platform::State().open) return false;
  platform::ClipboardStore& store = platform::CurrentClipboardStore();
  if (format == CF_HTML_FORMAT) {
    std::string html;
    if (!store.Get(platform::kHtmlMime, html)) return false;
    std::string rawUrl;
    std::string url;
    // The address is optional; without it url stays empty and the header gets no SourceURL line.
    if (store.Get(platform::kSourceUrlMimeType, rawUrl)) url = platform::DecodeSourceUrl(rawUrl);
    data = platform::BuildHtmlFormat(html, url);
    return true;
  }
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    for (const char* type : platform::kTextMimes)
      if (store.Get(type, data)) return true;
    return false;
  }
  return false;
}

bool EmptyClipboard() {
  platform::OpenState& state = platform::State();
  if (!state.open) return false;
  state.emptied = true;
  state.pending.clear();
  // Clears the store at once, not when the clipboard is closed.
  return platform::CurrentClipboardStore().Set(state.pending);
}

bool SetClipboardData(unsigned format, const std::string& data) {
  platform::OpenState& state = platform::State();
  if (!state.open) return false;
  if (!state.emptied) {
    // Without EmptyClipboard the new data join what is there.
    platform::ClipboardStore& store = platform::CurrentClipboardStore();
    for (const std::string& type : store.Types()) {
      std::string value;
      if (store.Get(type, value)) state.pending[type] = value;
    }
    state.emptied = true;
  }
  if (format == CF_HTML_FORMAT) {
    std::string html;
    std::string url;
    // Data without a "Version:" header are taken as plain HTML.
    if (!platform::ParseHtmlFormat(data, html, url)) html = data;
    state.pending[platform::kHtmlMime] = html;
    // An address left from earlier HTML must go, or it would be paired with the new page.
    if (!url.empty())
      state.pending[platform::kSourceUrlMimeType] = url;
    else
      state.pending.erase(platform::kSourceUrlMimeType);
  } else if (format == CF_TEXT || format == CF_UNICODETEXT) {
    // Both text formats share this entry, so the later call wins.
    state.pending[platform::kTextMimes[0]] = data;
  } else {
    return false;
  }
  return platform::CurrentClipboardStore().Set(state.pending);
}
