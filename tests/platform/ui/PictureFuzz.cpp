// libFuzzer target of the readers of outside data in the platform layer: picture files (BMP,
// PNG, JPEG and their size headers) and the clipboard's "HTML Format" header. Damage must give
// a false result, never a crash, a hang or a huge allocation; HTML put into the format must come
// back out unchanged.
//
// Input: the first byte picks the reader (0: pictures, 1: HTML Format data, else: an HTML text
// built into the format and read back); the rest is the data.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/Clipboard.h"
#include "platform/ui/Graphics.h"

namespace {
std::string WithoutMarkers(std::string text) {
  for (const char* marker : {"<!--StartFragment-->", "<!--EndFragment-->"}) {
    const std::string m = marker;
    for (size_t at = text.find(m); at != std::string::npos; at = text.find(m, at)) text.erase(at, m.size());
  }
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  std::vector<unsigned char> data(bytes + 1, bytes + size);
  switch (bytes[0] % 3) {
    case 0: {
      TBitmap picture;
      std::string error;
      if (DecodePictureData(data, picture, error) && picture.Empty()) std::abort();
      int w = 0;
      int h = 0;
      if (ReadImageSize(data, w, h) && (w <= 0 || h <= 0)) std::abort();
      break;
    }
    case 1: {
      std::string html;
      std::string url;
      std::string text(data.begin(), data.end());
      if (platform::ParseHtmlFormat(text, html, url) && text.find(html) == std::string::npos) std::abort();
      break;
    }
    default: {
      std::string page(data.begin(), data.end());
      std::string built = platform::BuildHtmlFormat(page, "https://example.org/a.htm");
      std::string html;
      std::string url;
      if (!platform::ParseHtmlFormat(built, html, url)) std::abort();
      if (url != "https://example.org/a.htm") std::abort();
      // The page comes back, with the fragment markers added (and, without a body, wrapped).
      std::string plain = WithoutMarkers(html);
      if (plain != WithoutMarkers(page) && plain != WithoutMarkers("<html><body>\r\n" + page + "\r\n</body></html>"))
        std::abort();
      break;
    }
  }
  return 0;
}
