// Encodings between wide and narrow text, whole-file text, FileLength.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "secondary/XFunc/XFunc.h"
#include "tests/secondary/XFunc/TempFolder.h"

using testing_support::LogEntry;
using testing_support::LogHolds;
using testing_support::TempFolder;

namespace {
// The file functions throw this text as a const char* and also write it as the log message, so the
// tests compare both against it.
const char kIo[] = "File input-output error occurred";

// Runs f and turns a thrown const char* into a string that EXPECT_EQ can compare. An exception of
// another type passes through and fails the test, and the closing text differs from kIo, so a
// missing throw shows up as a mismatch.
template <typename F>
std::string ThrownText(F f) {
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "(nothing thrown)";
}
}  // namespace

TEST(Encoding, WideAndNarrowConvertBothWays) {
  EXPECT_EQ(WideToAnsi(u""), "");
  EXPECT_EQ(AnsiToWide(""), u"");
  const std::u16string ru = u"Привет, мир! Ёё";
  const std::string ru8 = "Привет, мир! Ёё";
  EXPECT_EQ(WideToAnsi(ru), ru8);
  EXPECT_EQ(AnsiToWide(ru8), ru);
  // The literal is split before "b" because a hex escape takes in every hex digit that follows,
  // and b is one.
  EXPECT_EQ(WideToAnsi(u"a\U0001F600b"), "a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(AnsiToWide("a\xF0\x9F\x98\x80" "b"), u"a\U0001F600b");
  // A zero unit or byte ends the result.
  EXPECT_EQ(WideToAnsi(std::u16string(u"ab\0cd", 5)), "ab");
  EXPECT_EQ(AnsiToWide(std::string("ab\0cd", 5)), u"ab");
  // An unpaired surrogate becomes the replacement character.
  EXPECT_EQ(WideToAnsi(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(Encoding, NarrowTextThatIsNotUtf8IsWindows1251) {
  // "Книга" in Windows-1251
  EXPECT_EQ(AnsiToWide("\xCA\xED\xE8\xE3\xE0"), u"Книга");
  // 0xB8 is a continuation byte with no lead byte before it, so the text cannot be UTF-8.
  EXPECT_EQ(AnsiToWide("\xB8\xA8\xB9"), u"ёЁ№");
}

TEST(WideFile, WritesMarkAndUnitsAndReadsThemBack) {
  TempFolder tmp;
  std::string p = tmp + "temp.htm";
  // Empty text still writes the two-byte mark, and reading returns that mark as the unit 0xFEFF
  // instead of dropping it.
  WriteWideFile(p, u"");
  EXPECT_EQ(TempFolder::ReadAll(p), std::string("\xFF\xFE"));
  EXPECT_EQ(ReadWideFile(p), std::u16string(1, char16_t(0xFEFF)));

  // The explicit length 4 keeps the zero unit and the z. All four units reach the disk, 2 + 4 * 2
  // = 10 bytes, but reading ends at the zero unit.
  WriteWideFile(p, std::u16string(u"Aж\0z", 4));
  EXPECT_EQ(TempFolder::ReadAll(p), std::string("\xFF\xFE" "A\x00\x36\x04\x00\x00z\x00", 10));
  EXPECT_EQ(ReadWideFile(p), u"\uFEFFAж");

  // The third byte is half a unit and is dropped without an error.
  TempFolder::WriteAll(p, std::string("\xFF\xFE\x41", 3));
  EXPECT_EQ(ReadWideFile(p), std::u16string(1, char16_t(0xFEFF)));
  TempFolder::WriteAll(p, "");
  EXPECT_EQ(ReadWideFile(p), u"");
  TempFolder::WriteAll(p, std::string("h\0i\0", 4));  // no mark: read the same way
  EXPECT_EQ(ReadWideFile(p), u"hi");
  EXPECT_EQ(tmp.Log(), "");
}

TEST(WideFile, FailuresLogTheirLineAndThrow) {
  TempFolder tmp;
  time_t t0 = time(nullptr);
  EXPECT_EQ(ThrownText([&] { ReadWideFile(tmp + "missing.htm"); }), kIo);
  EXPECT_EQ(ThrownText([&] { WriteWideFile(tmp + "no/folder.htm", u"x"); }), kIo);
  EXPECT_EQ(ThrownText([&] { ReadTextFile(tmp + "missing.txt"); }), kIo);
  EXPECT_EQ(ThrownText([&] { ReadTextFile(tmp.Path()); }), kIo);  // a folder is not a file
  time_t t1 = time(nullptr);
  // The entries must stand in the order of the four calls with nothing after them; t0 and t1
  // bracket the calls because each entry carries its date.
  EXPECT_TRUE(LogHolds(tmp.Log(),
                       {{"secondary/XFunc/xfunc", 1155, kIo},
                        {"secondary/XFunc/xfunc", 1139, kIo},
                        {"secondary/XFunc/xfunc", 728, kIo},
                        {"secondary/XFunc/xfunc", 728, kIo}},
                       t0, t1))
      << tmp.Log();
}

TEST(WideFile, FileBeyond32BitsIsAnErrorNotATruncation) {
  TempFolder tmp;
  std::string p = tmp + "huge.bin";
  int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The size is 2^32 + 2, so a length cut to 32 bits would be 2 and the file would pass for a tiny
  // one.
  if (ftruncate(fd, 0x100000002LL) != 0) {  // sparse: costs no disk
    close(fd);
    GTEST_SKIP() << "no sparse files here";
  }
  close(fd);
  EXPECT_EQ(ThrownText([&] { ReadWideFile(p); }), kIo);
  EXPECT_EQ(ThrownText([&] { ReadTextFile(p); }), kIo);
}

TEST(TextFile, DropsCarriageReturnsAndKeepsZeroBytes) {
  TempFolder tmp;
  std::string p = tmp + "t.txt";
  TempFolder::WriteAll(p, "a\r\nb");
  EXPECT_EQ(ReadTextFile(p), "a\nb");
  // A carriage return goes even with no line feed after it, while the zero byte does not end the
  // text as it does in ReadWideFile.
  TempFolder::WriteAll(p, std::string("x\0y\r", 4));
  EXPECT_EQ(ReadTextFile(p), std::string("x\0y", 3));
  TempFolder::WriteAll(p, "");
  EXPECT_EQ(ReadTextFile(p), "");
  // A file that is not UTF-8 is read as Windows-1251.
  TempFolder::WriteAll(p, "\xCA\xED\xE8\xE3\xE0\r\n");
  EXPECT_EQ(ReadTextFile(p), "Книга\n");
}

TEST(FileLengthTest, KeepsThePosition) {
  TempFolder tmp;
  std::string p = tmp + "f";
  TempFolder::WriteAll(p, "0123456789");
  FILE* f = fopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Position 3 is neither the start nor the end, so measuring that leaves the file at either one
  // is caught.
  fseek(f, 3, SEEK_SET);
  EXPECT_EQ(FileLength(f), 10);
  EXPECT_EQ(ftell(f), 3);
  fclose(f);
}
