// The clipboard. The system clipboard holds MIME types; this layer also presents "text/html"
// under the registered name "HTML Format" with the header Windows programs expect
// (Version, StartHTML, EndHTML, StartFragment, EndFragment, SourceURL; byte offsets) and strips
// that header again when such data are put back. The clipboard's contents come from a store
// the backend installs (the desktop's clipboard, or an in-memory one in headless mode).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Where the clipboard's data live: MIME type -> bytes.
class ClipboardStore {
 public:
  virtual ~ClipboardStore() = default;
  virtual std::vector<std::string> Types() = 0;           // in offer order
  virtual bool Get(const std::string& mimeType, std::string& data) = 0;
  // Replaces the whole clipboard.
  virtual bool Set(const std::map<std::string, std::string>& data) = 0;
};

// An in-memory store (the default, and headless mode's).
class MemoryClipboardStore : public ClipboardStore {
 public:
  std::vector<std::string> Types() override;
  bool Get(const std::string& mimeType, std::string& data) override;
  bool Set(const std::map<std::string, std::string>& data) override;

 private:
  std::vector<std::pair<std::string, std::string>> data_;
};

// Installs the store (null: a fresh in-memory store). Returns the previous one.
std::unique_ptr<ClipboardStore> SetClipboardStore(std::unique_ptr<ClipboardStore> store);
ClipboardStore& CurrentClipboardStore();

// The MIME type whose text gives SourceURL (where a browser leaves the page address).
extern const char* const kSourceUrlMimeType;  // "text/x-moz-url-priv"

// Builds "HTML Format" data from an HTML text: the header with 10-digit offsets, then the
// HTML. The fragment is what lies between "<!--StartFragment-->" and "<!--EndFragment-->" when
// the HTML holds them, else the body's content (they are added around it), else the whole text.
// Offsets count bytes of the UTF-8 text, header included. sourceUrl empty: no SourceURL line.
std::string BuildHtmlFormat(const std::string& html, const std::string& sourceUrl);
// Takes "HTML Format" data apart: html := the text from StartHTML to EndHTML (the whole
// text after the header when the offsets are missing or out of range), sourceUrl := the
// SourceURL value (empty when none). False when the data have no "Version:" header.
bool ParseHtmlFormat(const std::string& data, std::string& html, std::string& sourceUrl);

}  // namespace platform

// Clipboard formats (the ids of this layer, not of any system).
constexpr unsigned CF_TEXT = 1;
constexpr unsigned CF_UNICODETEXT = 13;
constexpr unsigned CF_HTML_FORMAT = 0xC001;  // registered name "HTML Format"

// The clipboard calls the program makes. The clipboard is opened by one owner at a time; every
// other call needs it open. Text formats are UTF-8 (CF_UNICODETEXT too: callers convert).
bool OpenClipboard(const void* owner);
bool CloseClipboard();
// Formats on offer: CF_TEXT when plain text is there, CF_HTML_FORMAT when text/html is there.
int CountClipboardFormats();
// The format after format in offer order (0 starts); 0 at the end or when the clipboard is not
// open.
unsigned EnumClipboardFormats(unsigned format);
// The registered name ("HTML Format") copied into buffer (at most size - 1 characters and a
// terminator); returns the characters copied, 0 for a format without a name.
int GetClipboardFormatNameA(unsigned format, char* buffer, int size);
unsigned RegisterClipboardFormatA(const char* name);
// The data of a format; false when absent or the clipboard is not open.
bool GetClipboardData(unsigned format, std::string& data);
bool EmptyClipboard();
// Adds data of a format to the clipboard (after EmptyClipboard, formats accumulate).
// CF_HTML_FORMAT data are stored as text/html without the header (and SourceURL kept).
bool SetClipboardData(unsigned format, const std::string& data);
