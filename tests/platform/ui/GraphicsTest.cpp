// Pictures and shapes: regions from bitmaps, the form image, BMP reading, picture sizes,
// the headless text metric.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "platform/testing/Driver.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#ifdef SCRIV_TEST_PNG
#include <png.h>
#endif
#ifdef SCRIV_TEST_JPEG
#include <cstdio>
#include <jpeglib.h>
#endif

namespace {

using platform::testing::Driver;

// Checks the drawing side of the UI library by making small inputs in memory and comparing the
// resulting pixels, rectangles and sizes. Rows of text become bitmaps for the region builders,
// while hand-made or library-written image bytes go through a temporary folder into the picture
// loaders. PNG and JPEG decoding are tested when their macros are defined. Tests that need a form
// create a Driver first, then attach controls to the form. The folder helper returns a path ending
// in a slash, so callers append a bare file name; if mkdtemp fails it records a failure and falls
// back to /tmp/.
std::string MakeTempFolder() {
  char pattern[] = "/tmp/platformuiXXXXXX";
  char* made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  return made ? std::string(made) + "/" : std::string("/tmp/");
}

// Binary mode keeps the bytes unchanged, and the stream closes on return, so the file is complete
// before a test loads it.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture from rows of text: '.' is the key colour, '#' black, 'a' the near-key 0x00800A.
TBitmap FromRows(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and all rows should be equally
  // long. The bitmap starts out in the key colour, and characters other than '#' and 'a' leave it
  // so.
  TBitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), clGreen);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      char c = rows[y][x];
      if (c == '#') b.SetPixel(static_cast<int>(x), static_cast<int>(y), clBlack);
      if (c == 'a') b.SetPixel(static_cast<int>(x), static_cast<int>(y), 0x00800A);
    }
  return b;
}

// Right and bottom edges are exclusive. In row 2 the opaque pixels are x = 1 and x = 4, which
// gives the single rectangle (1, 2, 5, 3).
TEST(Regions, RowsTakeFirstToLastNonKeyPixel) {
  TBitmap b = FromRows({"......",
                        "..#...",
                        ".#..#.",
                        "a.....",
                        "......"});
  TRegion r = TRegion::FromBitmapRows(b, clGreen);
  ASSERT_EQ(r.Rects().size(), 3u) << "fully transparent rows add nothing";
  EXPECT_EQ(r.Rects()[0], TRect(2, 1, 3, 2)) << "one opaque pixel adds exactly that pixel";
  EXPECT_EQ(r.Rects()[1], TRect(1, 2, 5, 3)) << "the gap between first and last stays inside";
  EXPECT_EQ(r.Rects()[2], TRect(0, 3, 1, 4)) << "0x00800A is not the key";
  // Pixel (2, 2) has the key colour but lies between the two opaque pixels of its row, so it
  // belongs to the region.
  EXPECT_TRUE(r.Contains(2, 2));
  EXPECT_FALSE(r.Contains(0, 0));
}

// Unlike the row builder, this one makes a rectangle for each unbroken run: x 0 to 2, 4 to 6 and 7
// to 8. FromBitmapRows would give one rectangle from 0 to 8 here.
TEST(Regions, RunsLeaveTheGaps) {
  TBitmap b = FromRows({"##..##.#"});
  TRegion r = TRegion::FromBitmapRuns(b, clGreen);
  ASSERT_EQ(r.Rects().size(), 3u);
  EXPECT_EQ(r.Rects()[1], TRect(4, 0, 6, 1));
  EXPECT_FALSE(r.Contains(2, 0));
}

// The probes at (25, 0), (0, 20) and (49, 20) show that the straight edges reach the border. The
// bounds remain the full 50 x 40 even though the corner pixels are outside.
TEST(Regions, RoundRectCutsTheCorners) {
  TRegion r = TRegion::RoundRect(0, 0, 50, 40, 7, 7);
  EXPECT_FALSE(r.Contains(0, 0));
  EXPECT_FALSE(r.Contains(49, 39));
  EXPECT_TRUE(r.Contains(25, 0));
  EXPECT_TRUE(r.Contains(0, 20));
  EXPECT_TRUE(r.Contains(49, 20));
  EXPECT_EQ(r.Bounds(), TRect(0, 0, 50, 40));
}

TEST(FormImage, ComposedFromPicturesPanelsAndTheFormColour) {
  Driver driver;
  TForm* form = new TForm(Application);
  form->SetBorderStyle(bsNone);
  form->SetColor(clGreen);
  form->SetBounds(0, 0, 20, 10);
  TImage* skin = new TImage(form);
  skin->SetParent(form);
  skin->SetBounds(0, 0, 20, 10);
  skin->SetStretch(true);
  // The 5 x 2 source fills 20 x 10, so each source pixel covers 4 x 5. Target (8, 0) comes from
  // source (2, 0) and target (4, 7) from source (1, 1), both black.
  skin->Picture()->Bitmap()->Assign(FromRows({"..##.", ".###."}));  // stretched 4x5
  TPanel* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetColor(clWhite);
  panel->SetBounds(0, 8, 4, 2);
  TBitmap image = form->GetFormImage();
  EXPECT_EQ(image.Pixel(0, 0), clGreen);
  EXPECT_EQ(image.Pixel(8, 0), clBlack);
  EXPECT_EQ(image.Pixel(4, 7), clBlack);
  // The skin alone would be green here, since (1, 9) maps to source (0, 1). White proves that the
  // panel is painted over the image.
  EXPECT_EQ(image.Pixel(1, 9), clWhite);
  // The top left pixel of the composed image serves as the key, so it must show the background. In
  // the top line the black part runs from x = 8 to 15, which leaves x = 2 outside.
  TRegion shape = TRegion::FromBitmapRows(image, image.Pixel(0, 0));
  EXPECT_TRUE(shape.Contains(8, 0));
  EXPECT_FALSE(shape.Contains(2, 0));
  form->SetRegion(shape);
  EXPECT_TRUE(form->HasRegion());
}

// The marked pixels sit in opposite corners, so a flipped row or column order would be noticed.
// The three different bytes of 0x123456 would also reveal swapped colour channels.
TEST(Bitmaps, SavedAndReadBackPixelForPixel) {
  std::string folder = MakeTempFolder();
  TBitmap b(3, 2, clWhite);
  b.SetPixel(0, 0, 0x123456);
  b.SetPixel(2, 1, clGreen);
  b.SaveToFile(folder + "p.bmp");
  TPicture picture;
  picture.LoadFromFile(folder + "p.bmp");
  ASSERT_EQ(picture.Width(), 3);
  ASSERT_EQ(picture.Height(), 2);
  EXPECT_EQ(picture.Bitmap()->Pixel(0, 0), 0x123456u);
  EXPECT_EQ(picture.Bitmap()->Pixel(2, 1), clGreen);
  EXPECT_EQ(picture.Bitmap()->Pixel(1, 1), clWhite);
}

// Builds an 8-bit BMP with two palette entries: 14 + 40 + 8 = 62 bytes come before the pixels. A
// nonzero last argument is written as the raw height field, while the buffer is still sized for h,
// so the header can claim more rows than the file holds.
std::vector<unsigned char> EightBitBmp(int w, int h, std::uint32_t declaredHeightBytes = 0) {
  // BMP rows are padded to a multiple of four bytes: a width of 2 takes 4, and a width of 5 would
  // take 8.
  int stride = (w + 3) & ~3;
  std::vector<unsigned char> d(14 + 40 + 2 * 4 + static_cast<size_t>(stride) * h, 0);
  // BMP numbers are little-endian, so the lowest byte goes first whatever the byte order of the
  // host.
  auto p32 = [&d](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = (v >> (8 * i)) & 0xFF;
  };
  d[0] = 'B';
  d[1] = 'M';
  p32(10, 14 + 40 + 8);
  p32(14, 40);
  p32(18, static_cast<std::uint32_t>(w));
  // A negative height marks rows stored from the top. For h = 2 the conversion to unsigned gives
  // 0xFFFFFFFE, the same bits as -2.
  p32(22, declaredHeightBytes ? declaredHeightBytes : static_cast<std::uint32_t>(-h));  // top-down
  d[26] = 1;
  d[28] = 8;
  p32(46, 2);
  // palette: 0 = green key, 1 = red
  d[54] = 0x00; d[55] = 0x80; d[56] = 0x00;
  // Palette entries are stored blue, green, red and a spare byte, so 0xFF in the third place is
  // red.
  d[58] = 0x00; d[59] = 0x00; d[60] = 0xFF;
  d[62 + 1] = 1;  // pixel (1, 0) is red
  return d;
}

// Red must appear at (1, 0). A reader that ignored the negative height would put it at (1, 1),
// which is why that pixel is checked too.
TEST(Bitmaps, PaletteAndTopDownRows) {
  std::string folder = MakeTempFolder();
  WriteBytes(folder + "pal.bmp", EightBitBmp(2, 2));
  TBitmap b;
  b.LoadFromFile(folder + "pal.bmp");
  EXPECT_EQ(b.Pixel(0, 0), clGreen);
  EXPECT_EQ(b.Pixel(1, 0), clRed);
  EXPECT_EQ(b.Pixel(1, 1), clGreen);
}

TEST(Bitmaps, BrokenFilesGiveAClearErrorNotACrash) {
  std::string folder = MakeTempFolder();
  std::vector<unsigned char> truncated = EightBitBmp(4, 4);
  // The 4 x 4 file has 62 + 16 = 78 bytes. Cutting five leaves a whole header and palette, but 11
  // of the 16 pixel bytes.
  truncated.resize(truncated.size() - 5);
  WriteBytes(folder + "short.bmp", truncated);
  // The header claims 2147483647 rows while the file holds two. At 4 bytes a row the claimed size
  // does not fit in 32 bits.
  std::vector<unsigned char> huge = EightBitBmp(2, 2, 0x7FFFFFFF);
  WriteBytes(folder + "huge.bmp", huge);
  WriteBytes(folder + "text.bmp", {'B', 'M', 'x'});
  WriteBytes(folder + "noise.jpg", {'n', 'o', 'i', 's', 'e'});
  // "missing.bmp" is deliberately not written, so an unreadable path must raise the same exception
  // type as bad contents. Each name gets a new picture, so Empty() speaks about that load alone.
  for (const char* name : {"short.bmp", "huge.bmp", "text.bmp", "noise.jpg", "missing.bmp"}) {
    TPicture picture;
    EXPECT_THROW(picture.LoadFromFile(folder + name), EInvalidGraphic) << name;
    EXPECT_TRUE(picture.Empty()) << name;
  }
}

// The arrays stop soon after the size fields, so ReadImageSize must work from the header without
// needing any image data.
TEST(Pictures, SizeOfPngAndJpegHeaders) {
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0,    0,   1,   44,  0,    0,    0,    90};
  int w = 0;
  int h = 0;
  ASSERT_TRUE(ReadImageSize(png, w, h));
  // PNG sizes are big-endian: 1 * 256 + 44 = 300.
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 90);
  // The reader has to step over the 0xE0 segment, whose length of 4 includes the two length bytes,
  // to reach 0xC0. There the height (20) comes before the width (16).
  std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 20, 0, 16, 3};
  ASSERT_TRUE(ReadImageSize(jpeg, w, h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 20);
  // A segment length of 1 is less than the two bytes of the length field itself, so it must be
  // refused.
  std::vector<unsigned char> bad = {0xFF, 0xD8, 0xFF, 0xE0, 0, 1};
  EXPECT_FALSE(ReadImageSize(bad, w, h));
}

#ifdef SCRIV_TEST_PNG
TEST(Pictures, PngIsDecoded) {
  std::string folder = MakeTempFolder();
  // The control structure of libpng must be zeroed and given its version before use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGB;
  unsigned char pixels[6] = {0, 128, 0, 255, 0, 0};
  // A row stride of 0 tells libpng that the rows are tightly packed, here 2 * 3 = 6 bytes.
  ASSERT_TRUE(png_image_write_to_file(&image, (folder + "a.png").c_str(), 0, pixels, 0, nullptr));
  Driver driver;
  TForm* form = new TForm(Application);
  TImage* img = new TImage(form);
  // With auto-size on before loading, the image control has to take its 2 x 1 size from the
  // decoded file.
  img->SetAutoSize(true);
  img->Picture()->LoadFromFile(folder + "a.png");
  EXPECT_EQ(img->Width(), 2);
  EXPECT_EQ(img->Height(), 1);
  EXPECT_EQ(img->Canvas()->Pixel(0, 0), clGreen);
  EXPECT_EQ(img->Canvas()->Pixel(1, 0), clRed);
}
#endif

#ifdef SCRIV_TEST_JPEG
// An 8 x 8 JPEG of one colour, written with the library.
std::vector<unsigned char> SolidJpeg(unsigned char r, unsigned char g, unsigned char b) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer makes the library allocate the memory; the caller must free it
  // later.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 8;
  info.image_height = 8;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality then adjusts
  // the tables made here.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  unsigned char row[24];
  for (int x = 0; x < 8; ++x) {
    row[x * 3] = r;
    row[x * 3 + 1] = g;
    row[x * 3 + 2] = b;
  }
  // jpeg_write_scanlines moves next_scanline forward, which ends the loop. The same row is sent
  // eight times.
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row;
    jpeg_write_scanlines(&info, &p, 1);
  }
  // Finishing flushes the output and sets the final buffer and size, so the copy below must come
  // after it.
  jpeg_finish_compress(&info);
  std::vector<unsigned char> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return out;
}

TEST(Pictures, JpegIsDecodedAndDamageIsReported) {
  std::string folder = MakeTempFolder();
  WriteBytes(folder + "ModeEdit.jpg", SolidJpeg(200, 30, 40));
  TPicture picture;
  picture.LoadFromFile(folder + "ModeEdit.jpg");
  ASSERT_EQ(picture.Width(), 8);
  TColor c = picture.Bitmap()->Pixel(4, 4);
  // JPEG is lossy, so each channel may differ by up to 6 from the colour written.
  EXPECT_NEAR(GetRValue(c), 200, 6);
  EXPECT_NEAR(GetGValue(c), 30, 6);
  EXPECT_NEAR(GetBValue(c), 40, 6);
  std::vector<unsigned char> damaged = SolidJpeg(1, 2, 3);
  damaged.resize(20);
  // The first four bytes stay intact, so the file still starts like a JPEG and the failure comes
  // from the 16 spoilt bytes after them.
  for (size_t i = 4; i < damaged.size(); ++i) damaged[i] = 0x5A;
  WriteBytes(folder + "damaged.jpg", damaged);
  EXPECT_THROW(picture.LoadFromFile(folder + "damaged.jpg"), EInvalidGraphic);
  EXPECT_EQ(picture.Width(), 8) << "a failed load keeps the picture";
}
#endif

TEST(TextMetric, CharactersTimesHalfTheFontHeight) {
  Driver driver;
  TForm* form = new TForm(Application);
  TLabel* label = new TLabel(form);
  label->SetParent(form);
  label->Font()->SetHeight(-20);
  label->SetCaption("Книга 1");  // seven characters, not fourteen bytes
  // A font height of -20 gives 10 per character, and 7 * 10 = 70. The sign of the height does not
  // matter for the width.
  EXPECT_EQ(label->Canvas()->TextWidth(label->Caption()), 70);
  EXPECT_EQ(label->Width(), 70) << "an auto-size label takes its text's width";
  TCanvas canvas;
  canvas.Font()->SetHeight(14);
  canvas.Font()->SetWidth(6);
  canvas.Font()->SetEscapement(-900);
  // Four characters at width 6 make 24; half the height would have given 28. The escapement leaves
  // the measured width alone.
  EXPECT_EQ(canvas.TextWidth("Tabs"), 24) << "the font's own width wins";
  TFont font;
  font.SetSize(36);
  // At 96 dots per inch, 36 points are 36 * 96 / 72 = 48 pixels. The height is negative for a size
  // given in points.
  EXPECT_EQ(font.Height(), -48);
  EXPECT_EQ(font.Size(), 36);
}

TEST(Pictures, AutoSizeFollowsTheBitmapUpToTheHoldingPanel) {
  Driver driver;
  TForm* form = new TForm(Application);
  TPanel* holder = new TPanel(form);
  holder->SetParent(form);
  holder->SetBevelOuter(bvNone);
  holder->SetAutoSize(true);
  TImage* tab = new TImage(holder);
  tab->SetParent(holder);
  tab->SetAutoSize(true);
  TBitmap* bitmap = tab->Picture()->Bitmap();
  // Resizing the bitmap must pass on to the image and from there to the holder, with no further
  // call from the test. The holder has no bevel, so it ends up exactly as large as the image.
  bitmap->SetHeight(40 + 13);
  bitmap->SetWidth(50);
  EXPECT_EQ(tab->BoundsRect(), TRect(0, 0, 50, 53));
  EXPECT_EQ(holder->Width(), 50);
  EXPECT_EQ(holder->Height(), 53);
  holder->SetRegion(TRegion::RoundRect(0, 0, 50, 53, 7, 7));
  TCanvas* canvas = tab->Canvas();
  canvas->Brush()->Color = 0x00800A;
  canvas->Pen()->Color = 0x00800A;
  canvas->RoundRect(0, 0, 50, 53, 7, 7);
  // Drawing went through the image's canvas but is read from the bitmap pointer taken earlier, so
  // both must still refer to the same pixels after the resize.
  EXPECT_EQ(bitmap->Pixel(25, 25), 0x00800Au);
}

// One probe for each part: the cut corner keeps the background, the centre takes the brush, and
// the middle of the top edge takes the pen.
TEST(Canvas, RoundRectFillsInsideAndOutlinesWithThePen) {
  TBitmap b(20, 20, clGreen);
  TCanvas* c = b.Canvas();
  c->Pen()->Color = clBlack;
  c->Brush()->Color = clRed;
  c->RoundRect(0, 0, 20, 20, 7, 7);
  EXPECT_EQ(b.Pixel(0, 0), clGreen);
  EXPECT_EQ(b.Pixel(10, 10), clRed);
  EXPECT_EQ(b.Pixel(10, 0), clBlack);
}

}  // namespace
