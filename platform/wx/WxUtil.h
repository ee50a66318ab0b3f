// Conversions between the control model and wx: texts, colours, fonts (with the mapping of the
// Windows font names to installed ones), bitmaps, regions, virtual keys and shift states.
#pragma once

#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/Types.h"

namespace platform {
namespace wxn {

wxString ToWx(const std::string& utf8);
std::string FromWx(const wxString& text);
std::u16string ToU16(const wxString& text);
wxString FromU16(const std::u16string& text);

wxColour ToWxColour(TColor color);
TColor FromWxColour(const wxColour& colour);

// The installed face that stands in for a Windows face name.
std::string MapFaceName(const std::string& windowsFace);
// Point size from the model's pixel height (96 pixels an inch); the model's default when 0.
wxFont ToWxFont(const TFont& font);

wxImage ToWxImage(const TBitmap& bitmap);
wxBitmap ToWxBitmap(const TBitmap& bitmap);
// Pixels of key become transparent.
wxBitmap ToWxBitmapKeyed(const TBitmap& bitmap, TColor key);
void FromWxImage(const wxImage& image, TBitmap& out);

wxRegion ToWxRegion(const TRegion& region);

// A wx key code as a Windows virtual key (0 when there is none).
int VirtualKeyFromWx(int wxKey);
// A Windows virtual key as a wx key code (0 when there is none).
int WxKeyFromVirtual(int vk);
TShiftState ShiftFromWx(const wxKeyboardState& state);
TShiftState ShiftFromMouse(const wxMouseEvent& event);

// A local path as a file URL (percent-encoded); other addresses unchanged.
std::string PathToUrl(const std::string& pathOrUrl);

}  // namespace wxn
}  // namespace platform
