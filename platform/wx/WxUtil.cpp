// Conversions between the control model and wx.
#include "platform/wx/WxUtil.h"

#include <cctype>
#include <cmath>

namespace platform {
namespace wxn {

// Translates values between the model's types and wx's, in both directions for texts, colours,
// images and key codes. Nothing is kept between calls; the one shared piece of data is the
// constant key table that both key lookups search. The larger conversions are built on the smaller
// ones: fonts go through the face mapping and the text conversion, bitmaps go through wxImage, and
// the mouse state starts from the keyboard state. Input that has no counterpart gives a neutral
// result, such as an empty image, clNone or key code 0.
wxString ToWx(const std::string& utf8) {
  wxString s = wxString::FromUTF8(utf8.data(), utf8.size());
  // Bytes that are not UTF-8 (should not happen) are shown one by one as Latin-1.
  if (s.empty() && !utf8.empty()) s = wxString(utf8.data(), wxConvISO8859_1, utf8.size());
  return s;
}

// The length is passed along with the pointer, so text with embedded NUL characters is not cut
// short. The buffer must stay in a local until the copy is made, because it may own the bytes.
std::string FromWx(const wxString& text) {
  wxScopedCharBuffer buf = text.utf8_str();
  return std::string(buf.data(), buf.length());
}

std::u16string ToU16(const wxString& text) {
  std::u16string out;
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    wxUniChar ch = *it;
    std::uint32_t c = ch.GetValue();
    // Code points beyond 16 bits become a surrogate pair. U+1F600 leaves 0xF600 after the
    // subtraction: the upper bits (0x3D) give 0xD83D and the lower ten (0x200) give 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

wxString FromU16(const std::u16string& text) {
  wxString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    // A high surrogate counts only with a low one right behind it, and the length test comes
    // before that look ahead. 0xD83D 0xDE00 is joined to 0x1F600, the reverse of ToU16, and the
    // extra step of i keeps the low half from being read again as a lone one.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate
    }
    out += wxUniChar(c);
  }
  return out;
}

wxColour ToWxColour(TColor color) {
  // clNone is a marker and not a colour, so it has to be caught before its bytes are split into
  // red, green and blue.
  if (color == clNone) return wxTransparentColour;
  return wxColour(static_cast<unsigned char>(GetRValue(color)),
                  static_cast<unsigned char>(GetGValue(color)),
                  static_cast<unsigned char>(GetBValue(color)));
}

TColor FromWxColour(const wxColour& colour) {
  // An unset wxColour has no components to read. Alpha is not carried over, as the result is built
  // from red, green and blue alone.
  if (!colour.IsOk()) return clNone;
  return RGBColor(colour.Red(), colour.Green(), colour.Blue());
}

// The comparison ignores ASCII case, and an empty name gets the sans-serif face. A name outside
// the three groups is returned with its spelling untouched, so a font that is installed under its
// own name still works.
std::string MapFaceName(const std::string& windowsFace) {
  std::string lower;
  for (char c : windowsFace) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower.empty() || lower == "ms sans serif" || lower == "microsoft sans serif" ||
      lower == "tahoma" || lower == "arial" || lower == "verdana" || lower == "ms shell dlg" ||
      lower == "ms shell dlg 2")
    return "DejaVu Sans";
  if (lower == "book antiqua" || lower == "times new roman" || lower == "georgia" ||
      lower == "ms serif")
    return "DejaVu Serif";
  if (lower == "courier new" || lower == "courier" || lower == "lucida console")
    return "DejaVu Sans Mono";
  return windowsFace;
}

wxFont ToWxFont(const TFont& font) {
  int px = font.PixelHeight();
  if (px <= 0) px = 11;
  // A negative Height is the character height; a positive one includes the internal leading.
  double points = px * 72.0 / 96.0;
  // With 96 pixels and 72 points to the inch, 16 pixels are 12 points. For a positive Height the
  // leading is taken off by a factor of 0.85, which leaves 10.2. The lower limit of 4 points is
  // applied after this, so it holds for both signs.
  if (font.Height() > 0) points *= 0.85;
  if (points < 4) points = 4;
  wxFontInfo info(points);
  info.FaceName(ToWx(MapFaceName(font.Name())));
  // Bold can come from the style flag or from a numeric weight of 600 and up; either is enough.
  if ((font.Style() & fsBold) || font.Weight() >= 600) info.Bold();
  if (font.Style() & fsItalic) info.Italic();
  if (font.Style() & fsUnderline) info.Underlined();
  if (font.Style() & fsStrikeOut) info.Strikethrough();
  return wxFont(info);
}

wxImage ToWxImage(const TBitmap& bitmap) {
  int w = bitmap.Width();
  int h = bitmap.Height();
  if (w <= 0 || h <= 0) return wxImage();
  wxImage image(w, h, false);
  unsigned char* data = image.GetData();
  const std::vector<TColor>& px = bitmap.Pixels();
  size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (size_t i = 0; i < n && i < px.size(); ++i) {
    TColor c = px[i];
    // wxImage holds three bytes a pixel in the order red, green, blue, so pixel 5 fills bytes 15
    // to 17.
    data[i * 3] = static_cast<unsigned char>(GetRValue(c));
    data[i * 3 + 1] = static_cast<unsigned char>(GetGValue(c));
    data[i * 3 + 2] = static_cast<unsigned char>(GetBValue(c));
  }
  return image;
}

wxBitmap ToWxBitmap(const TBitmap& bitmap) {
  wxImage image = ToWxImage(bitmap);
  if (!image.IsOk()) return wxBitmap();
  return wxBitmap(image);
}

wxBitmap ToWxBitmapKeyed(const TBitmap& bitmap, TColor key) {
  wxImage image = ToWxImage(bitmap);
  if (!image.IsOk()) return wxBitmap();
  // The mask works by exact colour: a pixel that differs from key by one step in one component
  // stays opaque. With clNone no mask is set and the result equals that of ToWxBitmap.
  if (key != clNone) {
    image.SetMaskColour(static_cast<unsigned char>(GetRValue(key)),
                        static_cast<unsigned char>(GetGValue(key)),
                        static_cast<unsigned char>(GetBValue(key)));
  }
  return wxBitmap(image);
}

void FromWxImage(const wxImage& image, TBitmap& out) {
  int w = image.GetWidth();
  int h = image.GetHeight();
  // The size is set before the pixel array is fetched, so that the loop fills the array belonging
  // to the new size. Only the colour bytes are copied; a mask or alpha channel of the image is
  // not.
  out.SetSize(w, h);
  const unsigned char* data = image.GetData();
  std::vector<TColor>& px = out.Pixels();
  size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (size_t i = 0; i < n && i < px.size(); ++i)
    px[i] = RGBColor(data[i * 3], data[i * 3 + 1], data[i * 3 + 2]);
}

// Builds the region as the union of its rectangles, so overlapping ones do no harm. Without a
// non-empty rectangle the result is an empty region.
wxRegion ToWxRegion(const TRegion& region) {
  wxRegion out;
  for (const TRect& r : region.Rects())
    if (!r.IsEmpty()) out.Union(r.Left, r.Top, r.Width(), r.Height());
  return out;
}

namespace {
struct KeyPair {
  int wx;
  int vk;
};
// Read in both directions, and the first match wins. Order therefore matters where a virtual key
// occurs twice: VK_RETURN has to find WXK_RETURN before the numpad's Enter, and the arrows their
// plain codes before the numpad ones. New aliases belong behind the main entry.
const KeyPair kKeys[] = {
    {WXK_BACK, VK_BACK},       {WXK_TAB, VK_TAB},         {WXK_RETURN, VK_RETURN},
    {WXK_NUMPAD_ENTER, VK_RETURN}, {WXK_ESCAPE, VK_ESCAPE}, {WXK_SPACE, VK_SPACE},
    {WXK_SHIFT, VK_SHIFT},     {WXK_CONTROL, VK_CONTROL}, {WXK_ALT, VK_MENU},
    {WXK_PAGEUP, VK_PRIOR},    {WXK_PAGEDOWN, VK_NEXT},   {WXK_END, VK_END},
    {WXK_HOME, VK_HOME},       {WXK_LEFT, VK_LEFT},       {WXK_UP, VK_UP},
    {WXK_RIGHT, VK_RIGHT},     {WXK_DOWN, VK_DOWN},       {WXK_INSERT, VK_INSERT},
    {WXK_DELETE, VK_DELETE},   {WXK_NUMPAD_LEFT, VK_LEFT}, {WXK_NUMPAD_UP, VK_UP},
    {WXK_NUMPAD_RIGHT, VK_RIGHT}, {WXK_NUMPAD_DOWN, VK_DOWN},
};
}  // namespace

int VirtualKeyFromWx(int wxKey) {
  // Virtual keys know letters only as capitals, so 'a' (97) becomes 65.
  if (wxKey >= 'a' && wxKey <= 'z') return wxKey - 'a' + 'A';
  if ((wxKey >= 'A' && wxKey <= 'Z') || (wxKey >= '0' && wxKey <= '9')) return wxKey;
  if (wxKey >= WXK_F1 && wxKey <= WXK_F24) return VK_F1 + (wxKey - WXK_F1);
  for (const KeyPair& k : kKeys)
    if (k.wx == wxKey) return k.vk;
  if (wxKey > 32 && wxKey < 127) return wxKey;
  return 0;
}

int WxKeyFromVirtual(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk < VK_F1 + 24) return WXK_F1 + (vk - VK_F1);
  // The table holds only the side-neutral modifiers, so the left and right variants are folded
  // into one wx code here. VK_SHIFT, VK_CONTROL and VK_MENU fall through to the table.
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return WXK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return WXK_CONTROL;
    case VK_LMENU: case VK_RMENU: return WXK_ALT;
    default: break;
  }
  for (const KeyPair& k : kKeys)
    if (k.vk == vk) return k.wx;
  return 0;
}

TShiftState ShiftFromWx(const wxKeyboardState& state) {
  TShiftState s = 0;
  if (state.ShiftDown()) s |= ssShift;
  if (state.ControlDown()) s |= ssCtrl;
  if (state.AltDown()) s |= ssAlt;
  return s;
}

TShiftState ShiftFromMouse(const wxMouseEvent& event) {
  // A wxMouseEvent is also a wxKeyboardState, so the modifiers come from the same function as for
  // key events, and the button flags are added on top.
  TShiftState s = ShiftFromWx(event);
  if (event.LeftIsDown()) s |= ssLeft;
  if (event.RightIsDown()) s |= ssRight;
  if (event.MiddleIsDown()) s |= ssMiddle;
  if (event.ButtonDClick()) s |= ssDouble;
  return s;
}

std::string PathToUrl(const std::string& pathOrUrl) {
  if (pathOrUrl.empty() || pathOrUrl[0] != '/') return pathOrUrl;
  // "/a/page.htm#part": a fragment when the file without it exists and the whole name does not.
  std::string path = pathOrUrl;
  std::string fragment;
  size_t mark = pathOrUrl.find_last_of("#?");
  // The whole name is tried first, so a file really called "b#1.htm" keeps its mark, which is then
  // encoded as %23. The split needs both tests to succeed; otherwise the mark counts as part of
  // the path.
  if (mark != std::string::npos && !wxFileExists(ToWx(pathOrUrl)) &&
      wxFileExists(ToWx(pathOrUrl.substr(0, mark)))) {
    path = pathOrUrl.substr(0, mark);
    fragment = pathOrUrl.substr(mark);
  }
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c >= 0x80) {
      // Bytes of multi-byte UTF-8 characters are encoded even if the locale's isalnum accepts
      // them. An é (C3 A9) becomes %C3%A9.
      if (c >= 0x80) {
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
      } else {
        out.push_back(static_cast<char>(c));
      }
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out + fragment;
}

}  // namespace wxn
}  // namespace platform
