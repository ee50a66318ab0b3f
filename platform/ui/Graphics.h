// Pictures and drawing of the control model: TFont, TPen, TBrush, TBitmap (a 32-bit pixel
// buffer), TPicture (LoadFromFile of BMP, JPEG and PNG), TCanvas and TRegion (a union of
// rectangles; from a bitmap's rows or runs of non-key pixels, or a rounded rectangle).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Types.h"

// The class library's exception: Message is what the standard box shows.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

// Thrown by picture loading (a missing, unreadable or corrupt file).
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

// Size is in points, Height in pixels (96 pixels an inch); setting one sets the other.
// Escapement is the text angle in tenths of a degree (-900: top to bottom); Width is the
// average character width (0: from the height).
class TFont {
 public:
  TFont() = default;
  TFont(const TFont& other) { Assign(other); }
  TFont& operator=(const TFont& other) { Assign(other); return *this; }

  void Assign(const TFont& other);
  bool operator==(const TFont& o) const;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; Notify(); }
  int Size() const;
  void SetSize(int points);
  int Height() const { return height_; }       // negative: character height, as Windows keeps it
  void SetHeight(int pixels) { height_ = pixels; Notify(); }
  int PixelHeight() const { return height_ < 0 ? -height_ : height_; }
  TColor Color() const { return color_; }
  void SetColor(TColor v) { color_ = v; Notify(); }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v) { style_ = v; Notify(); }
  int Charset() const { return charset_; }
  void SetCharset(int v) { charset_ = v; Notify(); }
  int Escapement() const { return escapement_; }
  void SetEscapement(int v) { escapement_ = v; Notify(); }
  int Orientation() const { return orientation_; }
  void SetOrientation(int v) { orientation_ = v; Notify(); }
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; Notify(); }
  int Weight() const { return weight_; }
  void SetWeight(int v) { weight_ = v; Notify(); }

  // Called after every change (the owning control tells its peer).
  std::function<void()> OnChange;

 private:
  void Notify() { if (OnChange) OnChange(); }

  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  int charset_ = 1;
  int escapement_ = 0;
  int orientation_ = 0;
  int width_ = 0;
  int weight_ = 400;
};

class TPen {
 public:
  TColor Color = clBlack;
  int Width = 1;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush {
 public:
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

class TBitmap;

// Drawing on a bitmap (or, without one, measuring text only).
class TCanvas {
 public:
  explicit TCanvas(TBitmap* target = nullptr) : target_(target) {}

  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }
  void SetFont(const TFont& font) { font_ = font; }
  TPen* Pen() { return &pen_; }
  TBrush* Brush() { return &brush_; }

  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  void TextOut(int x, int y, const std::string& text);

  // Pixels outside the bitmap read as clNone and are not written.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  void FillRect(const TRect& rect);                       // brush
  void Rectangle(int x1, int y1, int x2, int y2);         // pen outline, brush inside
  void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
  void Draw(int x, int y, const TBitmap& bitmap);
  void StretchDraw(const TRect& rect, const TBitmap& bitmap);

  TBitmap* Target() const { return target_; }

 private:
  TBitmap* target_;
  TFont font_;
  TPen pen_;
  TBrush brush_;
};

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height, TColor fill = clWhite);
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { SetSize(w, height_); }
  void SetHeight(int h) { SetSize(width_, h); }
  // New pixels are white; existing ones keep their place.
  void SetSize(int width, int height);
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  const std::vector<TColor>& Pixels() const { return pixels_; }
  std::vector<TColor>& Pixels() { return pixels_; }

  TCanvas* Canvas() { return &canvas_; }

  void Assign(const TBitmap& other);
  // Reads a BMP file (1, 4, 8, 16, 24 or 32 bits, uncompressed or bit fields).
  // Throws EInvalidGraphic with the path when it cannot.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;  // 24-bit BMP

  // Called after the size or picture changed as a whole.
  std::function<void()> OnChange;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> pixels_;
  TCanvas canvas_;
};

// Reads a BMP image from memory; false (and a reason) when the data are no readable BMP.
bool DecodeBmp(const std::vector<unsigned char>& data, TBitmap& out, std::string& error);
// Reads the pixel size of a PNG or JPEG image from its header; false when it is none.
bool ReadImageSize(const std::vector<unsigned char>& data, int& width, int& height);
// Decodes BMP, PNG or JPEG data (PNG and JPEG when the library was built with them); false
// (and a reason) when the data are none of them or damaged.
bool DecodePictureData(const std::vector<unsigned char>& data, TBitmap& out, std::string& error);

// A picture: BMP, JPEG or PNG, always kept as a bitmap.
class TPicture {
 public:
  TPicture() { bitmap_.OnChange = [this] { Notify(); }; }
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  TBitmap* Bitmap() { return &bitmap_; }
  const TBitmap* Bitmap() const { return &bitmap_; }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  bool Empty() const { return bitmap_.Empty(); }
  void Assign(const TPicture* other);
  void Clear();
  // Reads a BMP, JPEG or PNG file (by its content). JPEG and PNG are decoded when the library
  // was built with them (or by the backend); otherwise only their size is read and the pixels
  // are white. Throws EInvalidGraphic naming the path when the file cannot be read.
  void LoadFromFile(const std::string& path);
  const std::string& FileName() const { return fileName_; }

  // Called after the picture was replaced or its bitmap resized (pixel writes through the
  // canvas do not call it: repaint the control that shows it).
  std::function<void()> OnChange;

 private:
  void Notify() { if (OnChange) OnChange(); }
  TBitmap bitmap_;
  std::string fileName_;
};

// A window region: a union of rectangles (not normalised; overlaps allowed).
class TRegion {
 public:
  TRegion() = default;
  static TRegion Rect(const TRect& rect);
  // The rounded rectangle from (x1, y1) to (x2, y2) (exclusive) with corner ellipses w x h.
  static TRegion RoundRect(int x1, int y1, int x2, int y2, int w, int h);
  // Per row: one rectangle from the first to the last pixel that differs from key.
  static TRegion FromBitmapRows(const TBitmap& bitmap, TColor key);
  // Per row: one rectangle per run of pixels that differ from key.
  static TRegion FromBitmapRuns(const TBitmap& bitmap, TColor key);

  void Add(const TRect& rect);
  void Union(const TRegion& other);
  void Offset(int dx, int dy);
  bool Contains(const TPoint& p) const;
  bool Contains(int x, int y) const { return Contains(TPoint(x, y)); }
  bool Empty() const { return rects_.empty(); }
  TRect Bounds() const;
  const std::vector<TRect>& Rects() const { return rects_; }
  bool operator==(const TRegion& o) const { return rects_ == o.rects_; }

 private:
  std::vector<TRect> rects_;
};
