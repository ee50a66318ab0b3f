// Fonts, canvases, bitmaps (with the BMP reader), pictures and regions.
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/ui/Backend.h"

#ifdef SCRIV_HAVE_PNG
#include <png.h>
#endif
#ifdef SCRIV_HAVE_JPEG
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#endif

namespace {

// Pictures larger than this are refused rather than allocated.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;
// With both sides capped here, the product w * h in SizeAcceptable stays at or below 2^30 before
// it is compared with kMaxPixels.
constexpr int kMaxSide = 32768;
constexpr std::streamoff kMaxFileBytes = 256LL * 1024 * 1024;

// Reads the file in one go and returns false when it can't be opened, measured or read, or is over
// kMaxFileBytes. An empty file succeeds with empty data, so the decoders must check lengths
// themselves.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  // tellg gives -1 when the seek failed; the size < 0 test catches that before the cast to size_t
  // would turn it into a huge length.
  std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileBytes) return false;
  in.seekg(0, std::ios::beg);
  data.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) return false;
  return true;
}

// Little-endian reads for BMP fields. Neither U16 nor U32 checks the range: the caller must have
// made sure that at + 2 or at + 4 bytes exist.
unsigned U16(const std::vector<unsigned char>& d, size_t at) {
  return d[at] | (d[at + 1] << 8);
}
std::uint32_t U32(const std::vector<unsigned char>& d, size_t at) {
  return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
         (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
// Big-endian counterpart of U32, for the PNG header; the same precondition on the range holds.
std::uint32_t B32(const std::vector<unsigned char>& d, size_t at) {
  return (static_cast<std::uint32_t>(d[at]) << 24) | (static_cast<std::uint32_t>(d[at + 1]) << 16) |
         (static_cast<std::uint32_t>(d[at + 2]) << 8) | static_cast<std::uint32_t>(d[at + 3]);
}

// Scales the bits of value under mask to 0..255.
int MaskChannel(std::uint32_t value, std::uint32_t mask) {
  // A missing mask yields 0 for its channel, and the early return also keeps the shift loop below
  // from running without end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  std::uint32_t bits = mask >> shift;
  std::uint32_t v = (value & mask) >> shift;
  // Adding half of the divisor rounds to nearest. With mask 0x7C00 the shift is 10 and bits is 31,
  // so a field of 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
  return static_cast<int>((v * 255 + bits / 2) / bits);
}

// The shared limit for decoders and TBitmap::SetSize. Arguments are long long so that unchecked
// header values can be passed without wrapping. 4096 x 4096 is exactly kMaxPixels and passes;
// 32768 x 513 fails although each side is allowed.
bool SizeAcceptable(long long w, long long h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

#ifdef SCRIV_HAVE_PNG
// Uses libpng's simplified API: begin_read parses the header, the size is checked before any pixel
// memory is allocated, then finish_read converts into a packed RGB buffer. out is touched only
// after the decode succeeded.
bool DecodePng(const std::vector<unsigned char>& data, TBitmap& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
  if (!SizeAcceptable(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  // The format must be set between begin_read and finish_read, and before PNG_IMAGE_SIZE, which
  // computes the buffer size from it. RGB has no alpha, and with no background given libpng
  // composes onto the buffer, which starts as zeros: transparent pixels come out black.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  int w = static_cast<int>(image.width);
  int h = static_cast<int>(image.height);
  out.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &buffer[(static_cast<size_t>(y) * w + x) * 3];
      out.SetPixel(x, y, RGBColor(p[0], p[1], p[2]));
    }
  return true;
}
#endif

#ifdef SCRIV_HAVE_JPEG
struct JpegError {
  // Must stay the first member: JpegFail gets a pointer to the manager and casts it back to the
  // whole JpegError.
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default handler ends the process.
// Jumping back to the setjmp in DecodeJpegRaw turns a fatal decode error into a false result.
void JpegFail(j_common_ptr info) {
  JpegError* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

// Replaces the default output, which prints warnings to stderr.
void JpegSilent(j_common_ptr) {}

// Decodes into rgb (3 bytes a pixel); no C++ object is made between setjmp and longjmp.
bool DecodeJpegRaw(const std::vector<unsigned char>& data, std::vector<unsigned char>& rgb, int& w, int& h) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  error.manager.output_message = JpegSilent;
  // Errors raised by the libjpeg calls below land here a second time with a nonzero value. The
  // handlers have to be installed before this point, and the decoder is destroyed on this path as
  // on the others.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // libjpeg reads straight from this memory without copying it, so data must stay unchanged until
  // the decoder is destroyed.
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  // Has to follow jpeg_read_header, which sets the default output colour space, and precede
  // jpeg_start_decompress, which fixes it.
  info.out_color_space = JCS_RGB;
  if (!SizeAcceptable(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  w = static_cast<int>(info.output_width);
  h = static_cast<int>(info.output_height);
  if (info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The buffer belongs to the caller, so it is still released normally when a later libjpeg error
  // jumps out of this function.
  rgb.resize(static_cast<size_t>(w) * h * 3);
  while (info.output_scanline < info.output_height) {
    // output_scanline is advanced by jpeg_read_scanlines, so it serves both as loop counter and as
    // the row index into rgb.
    JSAMPROW row = &rgb[static_cast<size_t>(info.output_scanline) * w * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Keeps the C++ objects outside the function that calls setjmp, and fills out only when the whole
// image was decoded.
bool DecodeJpeg(const std::vector<unsigned char>& data, TBitmap& out) {
  std::vector<unsigned char> rgb;
  int w = 0;
  int h = 0;
  if (!DecodeJpegRaw(data, rgb, w, h)) return false;
  out.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      out.SetPixel(x, y, RGBColor(p[0], p[1], p[2]));
    }
  return true;
}
#endif

}  // namespace

// ---- TFont ----

void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  escapement_ = other.escapement_;
  orientation_ = other.orientation_;
  width_ = other.width_;
  weight_ = other.weight_;
  // One notification after all the fields are set, so a listener doesn't see a half-copied font.
  // It is sent even when both fonts were equal.
  Notify();
}

bool TFont::operator==(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
         charset_ == o.charset_ && escapement_ == o.escapement_ && orientation_ == o.orientation_ &&
         width_ == o.width_ && weight_ == o.weight_;
}

int TFont::Size() const {
  // Points from pixels at 96 pixels an inch, rounded.
  int h = height_ < 0 ? -height_ : height_;
  // Adding 48, half of 96, rounds to nearest: a height of -13 gives (936 + 48) / 96 = 10 points.
  return (h * 72 + 48) / 96;
}

void TFont::SetSize(int points) {
  int p = points < 0 ? -points : points;
  // Stores the height as negative pixels, rounded, whatever the sign of points. 10 points become
  // -((960 + 36) / 72) = -13, which Size() turns back into 10.
  height_ = -((p * 96 + 36) / 72);
  Notify();
}

// ---- TCanvas ----

int TCanvas::TextWidth(const std::string& text) const {
  // Measuring needs no target bitmap, so a canvas without one can still be used to lay out text;
  // the drawing methods then do nothing.
  return platform::CurrentBackend().TextWidth(font_, text);
}

int TCanvas::TextHeight(const std::string& text) const {
  return platform::CurrentBackend().TextHeight(font_, text);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  if (target_) platform::CurrentBackend().DrawText(*target_, x, y, text, font_);
}

TColor TCanvas::Pixel(int x, int y) const { return target_ ? target_->Pixel(x, y) : clNone; }

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (target_) target_->SetPixel(x, y, color);
}

void TCanvas::FillRect(const TRect& rect) {
  if (!target_ || brush_.Style == bsClear) return;
  // Clips to the bitmap first, so an oversized rectangle costs no more than the bitmap's own
  // pixels. Right and Bottom are exclusive.
  int l = std::max(rect.Left, 0), t = std::max(rect.Top, 0);
  int r = std::min(rect.Right, target_->Width()), b = std::min(rect.Bottom, target_->Height());
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) target_->SetPixel(x, y, brush_.Color);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (!target_) return;
  // The fill comes first because it covers the border pixels too; the pen then overwrites them.
  // For (0, 0, 10, 5) the outline lies on rows 0 and 4 and columns 0 and 9. Parts outside the
  // bitmap are dropped by TBitmap::SetPixel.
  FillRect(TRect(x1, y1, x2, y2));
  for (int x = x1; x < x2; ++x) {
    target_->SetPixel(x, y1, pen_.Color);
    target_->SetPixel(x, y2 - 1, pen_.Color);
  }
  for (int y = y1; y < y2; ++y) {
    target_->SetPixel(x1, y, pen_.Color);
    target_->SetPixel(x2 - 1, y, pen_.Color);
  }
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  if (!target_) return;
  // Relies on TRegion::RoundRect giving one rectangle of height 1 per row, from top to bottom: the
  // first and last rows are drawn wholly with the pen, the others only at their two end pixels.
  TRegion shape = TRegion::RoundRect(x1, y1, x2, y2, w, h);
  const std::vector<TRect>& rows = shape.Rects();
  for (size_t i = 0; i < rows.size(); ++i) {
    const TRect& row = rows[i];
    bool edgeRow = i == 0 || i + 1 == rows.size();
    for (int x = row.Left; x < row.Right; ++x) {
      bool edge = edgeRow || x == row.Left || x == row.Right - 1;
      if (edge)
        target_->SetPixel(x, row.Top, pen_.Color);
      else if (brush_.Style == bsSolid)
        target_->SetPixel(x, row.Top, brush_.Color);
    }
  }
}

// Copies every source pixel, with no transparent colour; what falls outside the target is ignored
// by SetPixel.
void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  if (!target_) return;
  for (int sy = 0; sy < bitmap.Height(); ++sy)
    for (int sx = 0; sx < bitmap.Width(); ++sx) target_->SetPixel(x + sx, y + sy, bitmap.Pixel(sx, sy));
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
  if (!target_ || bitmap.Empty() || rect.IsEmpty()) return;
  int w = rect.Width();
  int h = rect.Height();
  for (int dy = 0; dy < h; ++dy) {
    // Nearest-pixel scaling, rounded down: 2 source rows stretched to 4 are taken as 0, 0, 1, 1,
    // and 4 shrunk to 2 as 0, 2. Since dy < h, sy stays below the bitmap's height. The product is
    // made in long long to avoid overflow.
    int sy = static_cast<int>(static_cast<long long>(dy) * bitmap.Height() / h);
    for (int dx = 0; dx < w; ++dx) {
      int sx = static_cast<int>(static_cast<long long>(dx) * bitmap.Width() / w);
      target_->SetPixel(rect.Left + dx, rect.Top + dy, bitmap.Pixel(sx, sy));
    }
  }
}

// ---- TBitmap ----

TBitmap::TBitmap() : canvas_(this) {}

TBitmap::TBitmap(int width, int height, TColor fill) : canvas_(this) {
  SetSize(width, height);
  std::fill(pixels_.begin(), pixels_.end(), fill);
}

// The canvas is bound to the new bitmap rather than copied, since a copied canvas would draw into
// the source. OnChange is not taken over either.
TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_), height_(other.height_), pixels_(other.pixels_), canvas_(this) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  Assign(other);
  return *this;
}

// Resizes while keeping the overlapping top-left part; added area is white. Negative sizes count
// as 0. A refused size throws before anything has changed, and an unchanged size raises no
// OnChange.
void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // Raising each side to at least 1 lets an empty bitmap pass a check that otherwise demands
  // positive sides, while the upper limits still apply.
  if (!SizeAcceptable(std::max(width, 1), std::max(height, 1)))
    throw EInvalidGraphic("Bitmap size too large");
  if (width == width_ && height == height_) return;
  // A new buffer is needed because the row length changes: pixel (x, y) moves from y * width_ + x
  // to y * width + x.
  std::vector<TColor> next(static_cast<size_t>(width) * height, clWhite);
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x)
      next[static_cast<size_t>(y) * width + x] = pixels_[static_cast<size_t>(y) * width_ + x];
  pixels_.swap(next);
  width_ = width;
  height_ = height;
  if (OnChange) OnChange();
}

TColor TBitmap::Pixel(int x, int y) const {
  // Reading outside gives clNone and writing outside does nothing, which lets the canvas methods
  // draw without clipping.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Keeps only the 24 colour bits. The region builders mask their key in the same way, so the two
  // compare equal. OnChange is not raised for single pixels.
  pixels_[static_cast<size_t>(y) * width_ + x] = color & 0xFFFFFF;
}

// Copies size and pixels but keeps this bitmap's own canvas and OnChange. Assigning to itself does
// nothing and does not notify.
void TBitmap::Assign(const TBitmap& other) {
  if (&other == this) return;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  if (OnChange) OnChange();
}

void TBitmap::LoadFromFile(const std::string& path) {
  std::vector<unsigned char> data;
  if (!ReadWholeFile(path, data)) throw EInvalidGraphic("Cannot open picture file " + path);
  std::string error;
  // Decoding into a temporary leaves this bitmap as it was when the file is bad, and limits the
  // load to the one OnChange raised by Assign.
  TBitmap loaded;
  if (!DecodeBmp(data, loaded, error)) throw EInvalidGraphic("Bitmap image is not valid: " + path + " (" + error + ")");
  Assign(loaded);
}

void TBitmap::SaveToFile(const std::string& path) const {
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets (15 + 3) & ~3 =
  // 16.
  int stride = (width_ * 3 + 3) & ~3;
  std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(height_);
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill supplies the row
  // padding and the header fields not set below, among them compression 0.
  std::vector<unsigned char> out(54 + imageSize, 0);
  auto put16 = [&out](size_t at, unsigned v) { out[at] = v & 0xFF; out[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&out](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width_));
  put32(22, static_cast<std::uint32_t>(height_));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageSize);
  for (int y = 0; y < height_; ++y) {
    // A positive height in the header means bottom-up rows, so the bitmap's last row comes first
    // in the file. The bytes of each pixel go blue, green, red.
    size_t row = 54 + static_cast<size_t>(height_ - 1 - y) * stride;
    for (int x = 0; x < width_; ++x) {
      TColor c = Pixel(x, y);
      out[row + x * 3] = static_cast<unsigned char>(GetBValue(c));
      out[row + x * 3 + 1] = static_cast<unsigned char>(GetGValue(c));
      out[row + x * 3 + 2] = static_cast<unsigned char>(GetRValue(c));
    }
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file || !file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size())))
    throw EInvalidGraphic("Cannot write picture file " + path);
}

// Validates header, size, depth, masks, palette and pixel extent in that order and only then
// touches out; on false, error tells why and out is unchanged. The later steps read bytes
// unchecked and depend on these tests.
bool DecodeBmp(const std::vector<unsigned char>& d, TBitmap& out, std::string& error) {
  // 26 bytes are the 14-byte file header plus the smallest, 12-byte info header, enough for each
  // field read in the core branch.
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') {
    error = "no BMP header";
    return false;
  }
  std::uint32_t offBits = U32(d, 10);
  std::uint32_t headerSize = U32(d, 14);
  long long w = 0;
  long long h = 0;
  unsigned bpp = 0;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  bool core = headerSize == 12;
  if (core) {
    w = U16(d, 18);
    h = U16(d, 20);
    bpp = U16(d, 24);
  } else if (headerSize >= 40 && 14 + static_cast<size_t>(headerSize) <= d.size()) {
    w = static_cast<std::int32_t>(U32(d, 18));
    h = static_cast<std::int32_t>(U32(d, 22));
    bpp = U16(d, 28);
    compression = U32(d, 30);
    colorsUsed = U32(d, 46);
  } else {
    error = "unknown header";
    return false;
  }
  // A negative height marks rows stored from the top. It is negated as a long long, so even the
  // lowest 32-bit value has a valid positive counterpart, which the size check then refuses.
  bool topDown = h < 0;
  if (topDown) h = -h;
  if (!SizeAcceptable(w, h)) {
    error = "bad size";
    return false;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    error = "unsupported depth";
    return false;
  }
  std::uint32_t rMask = 0, gMask = 0, bMask = 0;
  if (compression == 3 || compression == 6) {
    if (bpp != 16 && bpp != 32) {
      error = "bit fields need 16 or 32 bits";
      return false;
    }
    size_t at = 14 + 40;  // after the 40-byte header, or inside the larger ones: the same place
    if (at + 12 > d.size()) {
      error = "truncated masks";
      return false;
    }
    rMask = U32(d, at);
    gMask = U32(d, at + 4);
    bMask = U32(d, at + 8);
  } else if (compression != 0) {
    error = "compressed bitmaps are not read";
    return false;
  } else if (bpp == 16) {
    // Uncompressed 16-bit pixels hold 5 bits for each channel, with red highest and the top bit
    // unused.
    rMask = 0x7C00;
    gMask = 0x03E0;
    bMask = 0x001F;
  }
  std::vector<TColor> palette;
  if (bpp <= 8) {
    // Zero colours used means the full palette for the depth, for example 16 entries at 4 bits.
    // The cap of 256 bounds the reads when the header claims more.
    std::uint32_t count = colorsUsed ? colorsUsed : (1u << bpp);
    if (count > 256) count = 256;
    // Palette entries take 3 bytes with the 12-byte header and 4 with the larger ones, stored blue
    // first.
    size_t entry = core ? 3 : 4;
    size_t at = 14 + headerSize;
    if (at + count * entry > d.size()) {
      error = "truncated palette";
      return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      size_t p = at + i * entry;
      palette.push_back(RGBColor(d[p + 2], d[p + 1], d[p]));
    }
  }
  // Rounds the row up to whole 32-bit words: 10 pixels at 1 bit give ((10 + 31) / 32) * 4 = 4
  // bytes, 5 pixels at 24 bits give 16.
  long long stride = ((w * bpp + 31) / 32) * 4;
  // This single test covers the pixel reads in the loop below, as each row lies within its stride.
  // The sum is made in 64 bits so that a large offset can't wrap.
  if (static_cast<long long>(offBits) + stride * h > static_cast<long long>(d.size())) {
    error = "truncated pixel data";
    return false;
  }
  out.SetSize(static_cast<int>(w), static_cast<int>(h));
  for (long long row = 0; row < h; ++row) {
    long long y = topDown ? row : h - 1 - row;
    size_t base = offBits + static_cast<size_t>(row * stride);
    for (long long x = 0; x < w; ++x) {
      TColor c = clBlack;
      if (bpp <= 8) {
        // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts at bit 8,
        // so byte 1 is shifted by 4; x = 3 starts at bit 12, so the same byte is shifted by 0.
        size_t bit = static_cast<size_t>(x * bpp);
        unsigned byte = d[base + bit / 8];
        unsigned shift = 8 - bpp - static_cast<unsigned>(bit % 8);
        unsigned index = (byte >> shift) & ((1u << bpp) - 1);
        // The palette may hold fewer entries than the depth can address; indexes past its end
        // become black.
        c = index < palette.size() ? palette[index] : clBlack;
      } else if (bpp == 16) {
        std::uint32_t v = U16(d, base + static_cast<size_t>(x) * 2);
        c = RGBColor(MaskChannel(v, rMask), MaskChannel(v, gMask), MaskChannel(v, bMask));
      } else if (bpp == 24) {
        size_t p = base + static_cast<size_t>(x) * 3;
        c = RGBColor(d[p + 2], d[p + 1], d[p]);
      } else {
        size_t p = base + static_cast<size_t>(x) * 4;
        // Without masks a 32-bit pixel is read as blue, green, red, and its fourth byte is
        // ignored.
        if (rMask || gMask || bMask) {
          std::uint32_t v = U32(d, p);
          c = RGBColor(MaskChannel(v, rMask), MaskChannel(v, gMask), MaskChannel(v, bMask));
        } else {
          c = RGBColor(d[p + 2], d[p + 1], d[p]);
        }
      }
      out.SetPixel(static_cast<int>(x), static_cast<int>(y), c);
    }
  }
  return true;
}

// Finds the size from PNG or JPEG headers alone, without decoding, so it works in builds that lack
// those libraries. width and height are set only when it returns true.
bool ReadImageSize(const std::vector<unsigned char>& d, int& width, int& height) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // IHDR is the first chunk: 8 signature bytes, 4 of length and 4 of type put the width at 16 and
  // the height at 20, hence the minimum of 24 bytes.
  if (d.size() >= 24 && std::memcmp(d.data(), kPng, 8) == 0 && std::memcmp(&d[12], "IHDR", 4) == 0) {
    long long w = B32(d, 16);
    long long h = B32(d, 20);
    if (!SizeAcceptable(w, h)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }
  if (d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // Starts behind the two-byte start marker and steps from segment to segment until a frame
    // header turns up. Each pass either returns or moves forward, so damaged data can't keep the
    // loop running.
    size_t at = 2;
    while (at + 4 <= d.size()) {
      if (d[at] != 0xFF) return false;
      unsigned marker = d[at + 1];
      // Extra 0xFF bytes may pad the space before a marker; moving by one keeps the last of them
      // as the marker's prefix.
      if (marker == 0xFF) {
        ++at;
        continue;
      }
      // These markers stand alone, with no length field to read after them.
      if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
        at += 2;
        continue;
      }
      size_t length = (static_cast<size_t>(d[at + 2]) << 8) | d[at + 3];
      // The length counts its own two bytes, so a smaller value is invalid. A length of 16 moves
      // at by 18, the marker included.
      if (length < 2) return false;
      // Frame headers lie in C0 to CF, but C4, C8 and CC in that range have other uses and carry
      // no size.
      bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) {
        if (at + 9 > d.size()) return false;
        // After marker, length and one precision byte come the height and then the width, both
        // big-endian.
        long long h = (static_cast<long long>(d[at + 5]) << 8) | d[at + 6];
        long long w = (static_cast<long long>(d[at + 7]) << 8) | d[at + 8];
        if (!SizeAcceptable(w, h)) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
      }
      at += 2 + length;
    }
  }
  return false;
}

// ---- TPicture ----

void TPicture::Assign(const TPicture* other) {
  if (!other) {
    Clear();
    return;
  }
  if (other == this) return;
  // The name is set before the bitmap because the bitmap's Assign notifies, and a listener should
  // find the new name already in place.
  fileName_ = other->fileName_;
  bitmap_.Assign(other->bitmap_);  // notifies
}

void TPicture::Clear() {
  fileName_.clear();
  bitmap_.Assign(TBitmap());  // notifies
}

// Chooses the decoder by the leading bytes, not by a file extension. TPicture::LoadFromFile
// compares the two texts set at the end literally to tell a format left to others from damaged
// data, so they must be changed in both places.
bool DecodePictureData(const std::vector<unsigned char>& data, TBitmap& out, std::string& error) {
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, out, error);
  bool png = data.size() >= 8 && data[0] == 0x89 && data[1] == 'P';
  bool jpeg = data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8;
#ifdef SCRIV_HAVE_PNG
  if (png) {
    if (DecodePng(data, out)) return true;
    error = "damaged PNG";
    return false;
  }
#endif
#ifdef SCRIV_HAVE_JPEG
  if (jpeg) {
    if (DecodeJpeg(data, out)) return true;
    error = "damaged JPEG";
    return false;
  }
#endif
  error = png || jpeg ? "not decoded here" : "unknown picture format";
  return false;
}

void TPicture::LoadFromFile(const std::string& path) {
  std::vector<unsigned char> data;
  if (!ReadWholeFile(path, data)) throw EInvalidGraphic("Cannot open picture file " + path);
  TBitmap loaded;
  std::string error;
  bool ok = DecodePictureData(data, loaded, error);
  // Any other error text means that a built-in decoder recognised the data and refused it; that
  // ends the load here, before the backend is asked.
  bool damaged = !ok && error != "not decoded here" && error != "unknown picture format";
  if (damaged) throw EInvalidGraphic("Picture file is damaged: " + path + " (" + error + ")");
  // The backend gets its turn for formats without a built-in decoder. Only if it fails too, and
  // the data looked like PNG or JPEG, does the size-only fallback below apply.
  if (!ok) ok = platform::CurrentBackend().DecodePicture(path, loaded);
  if (!ok && error == "not decoded here") {
    // Without a decoder at least the size is right; the pixels stay white.
    int w = 0;
    int h = 0;
    if (ReadImageSize(data, w, h)) {
      loaded.SetSize(w, h);
      ok = true;
    }
  }
  if (!ok) throw EInvalidGraphic("Unknown or damaged picture file " + path);
  // Reached only on success: a throw above leaves both the old name and the old picture in place.
  fileName_ = path;
  bitmap_.Assign(loaded);  // notifies
}

// ---- TRegion ----

TRegion TRegion::Rect(const TRect& rect) {
  TRegion r;
  r.Add(rect);
  return r;
}

// Builds the shape from one rectangle per row, top to bottom; TCanvas::RoundRect depends on that.
// w and h are the full width and height of the corner ellipse, limited to the shape's own size. An
// empty box gives an empty region.
TRegion TRegion::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  TRegion r;
  if (x2 <= x1 || y2 <= y1) return r;
  double rx = std::min(w, x2 - x1) / 2.0;
  double ry = std::min(h, y2 - y1) / 2.0;
  for (int y = y1; y < y2; ++y) {
    int inset = 0;
    if (rx >= 1 && ry >= 1) {
      // Distances are taken from the middle of the pixel row, which makes the top and bottom
      // corners mirror each other.
      double fromTop = (y - y1) + 0.5;
      double fromBottom = (y2 - y) - 0.5;
      double dy = 0;
      if (fromTop < ry) dy = ry - fromTop;
      else if (fromBottom < ry) dy = ry - fromBottom;
      if (dy > 0) {
        double t = dy / ry;
        // The ellipse equation gives the inset. For a 20 x 10 box with 8 x 8 corners, rx and ry
        // are 4; row 0 has dy 3.5 and dx about 2.06, so it spans 2 to 18. Row 1 is inset by 1, and
        // row 2 by 0. The max guards the square root against a negative argument.
        double dx = rx - rx * std::sqrt(std::max(0.0, 1.0 - t * t));
        inset = static_cast<int>(std::lround(dx));
      }
    }
    if (x1 + inset < x2 - inset) r.rects_.push_back(TRect(x1 + inset, y, x2 - inset, y + 1));
  }
  return r;
}

// Makes one rectangle per row, from the first to the last pixel that differs from key, so
// key-coloured gaps inside a row belong to the region. Rows wholly in the key colour add nothing.
TRegion TRegion::FromBitmapRows(const TBitmap& bitmap, TColor key) {
  TRegion r;
  key &= 0xFFFFFF;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int left = -1;
    int right = -1;
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.Pixel(x, y) != key) {
        if (left < 0) left = x;
        right = x;
      }
    }
    if (left >= 0) r.rects_.push_back(TRect(left, y, right + 1, y + 1));
  }
  return r;
}

// Makes one rectangle per unbroken run, so gaps stay out. For a row of key, red, key, red, the
// result is 1 to 2 and 3 to 4, where FromBitmapRows gives 1 to 4.
TRegion TRegion::FromBitmapRuns(const TBitmap& bitmap, TColor key) {
  TRegion r;
  key &= 0xFFFFFF;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int x = 0;
    while (x < bitmap.Width()) {
      while (x < bitmap.Width() && bitmap.Pixel(x, y) == key) ++x;
      int start = x;
      while (x < bitmap.Width() && bitmap.Pixel(x, y) != key) ++x;
      // When the row ends in key pixels the first inner loop reaches the border, start equals x,
      // and no empty rectangle is added.
      if (x > start) r.rects_.push_back(TRect(start, y, x, y + 1));
    }
  }
  return r;
}

void TRegion::Add(const TRect& rect) {
  if (!rect.IsEmpty()) rects_.push_back(rect);
}

// Appends without merging, so rectangles may overlap or repeat. Contains and Bounds give the right
// answer regardless, but the list no longer has one entry per row.
void TRegion::Union(const TRegion& other) {
  rects_.insert(rects_.end(), other.rects_.begin(), other.rects_.end());
}

void TRegion::Offset(int dx, int dy) {
  for (TRect& r : rects_) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
  }
}

bool TRegion::Contains(const TPoint& p) const {
  for (const TRect& r : rects_)
    if (r.Contains(p)) return true;
  return false;
}

TRect TRegion::Bounds() const {
  if (rects_.empty()) return TRect();
  // Starts from the first rectangle, so the result covers just the members; an empty region
  // returned a default rectangle above.
  TRect b = rects_.front();
  for (const TRect& r : rects_) {
    b.Left = std::min(b.Left, r.Left);
    b.Top = std::min(b.Top, r.Top);
    b.Right = std::max(b.Right, r.Right);
    b.Bottom = std::max(b.Bottom, r.Bottom);
  }
  return b;
}
