// VectorXP: exact-size resizing, copies, bounds, byte blocks to and from
// files, with their failure texts and error-log entries.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "secondary/VectorXP/VectorXP.h"
#include "tests/secondary/XFunc/TempFolder.h"

using testing_support::LogHolds;
using testing_support::TempFolder;

namespace {
typedef VectorXP<unsigned char> Bytes;
const char kIo[] = "File input-output error occurred";
// The source name that the log entries must carry. It is compared together with a line number, so
// both have to match what VectorXP reports.
const char kSrc[] = "secondary/VectorXP/VectorXP";

template <typename F>
std::string ThrownText(F f) {
  // As with the library's errors in general here, only a thrown const char* is turned into text.
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "(nothing thrown)";
}
}  // namespace

TEST(VectorXP, ResizeIsExactAndZeroFillsNewElements) {
  Bytes v;
  v.Resize(0);
  EXPECT_EQ(v.Count(), 0u);
  EXPECT_EQ(v.Data(), nullptr);
  v.Resize(3);
  // The values 1 to 3 differ from the zero fill, so the checks below can tell kept elements from
  // new ones.
  for (uint32_t i = 0; i < 3; ++i) v.At(i) = static_cast<unsigned char>(i + 1);
  v.Resize(5);
  ASSERT_EQ(v.Count(), 5u);
  EXPECT_EQ(v.At(2), 3);
  EXPECT_EQ(v.At(3), 0);
  EXPECT_EQ(v.At(4), 0);
  v.Resize(2);
  EXPECT_EQ(v.Count(), 2u);
  EXPECT_EQ(v.At(1), 2);
  v.Resize(0);
  // An empty vector holds no block, whether it was never filled or was shrunk to 0.
  EXPECT_EQ(v.Data(), nullptr);
  Bytes empty;
  Bytes copy(empty);
  EXPECT_EQ(copy.Count(), 0u);
  EXPECT_EQ(copy.Data(), nullptr);
}

TEST(VectorXP, StringListCopiesAreIndependent) {
  typedef VectorXP<StringXP<char> > Names;
  // Kept on the heap so that it can be deleted before the copies are read. Copies sharing its
  // strings would then point to released memory.
  Names* a = new Names;
  for (uint32_t i = 0; i < 4; ++i) {
    a->Resize(i + 1);
    EXPECT_EQ(a->At(i).Length(), 0u);  // a new element is the empty string
    a->At(i).Assign(("pic" + std::to_string(i) + ".gif").c_str());
  }
  Names b(*a);
  Names c;
  c.Assign(*a);
  a->At(0).Assign("changed");
  delete a;
  ASSERT_EQ(b.Count(), 4u);
  EXPECT_EQ(b.At(0).ToStdString(), "pic0.gif");
  EXPECT_EQ(b.At(3).ToStdString(), "pic3.gif");
  EXPECT_EQ(c.At(0).ToStdString(), "pic0.gif");
  c.Resize(2);
  EXPECT_EQ(c.At(1).ToStdString(), "pic1.gif");
}

TEST(VectorXP, OutOfBoundsLogsAndThrows) {
  TempFolder tmp;
  Bytes v;
  v.Resize(2);
  // The times before and after the call bound the time that the log entry may carry.
  time_t t0 = time(nullptr);
  // With two elements the valid indices are 0 and 1, so 2 is the first one refused.
  EXPECT_EQ(ThrownText([&] { v.At(2); }), "Can't access element outside of boundaries");
  time_t t1 = time(nullptr);
  EXPECT_EQ(v.Count(), 2u);
  EXPECT_TRUE(LogHolds(tmp.Log(), {{kSrc, 154, "Can't access element outside of boundaries"}}, t0, t1)) << tmp.Log();
}

TEST(VectorXP, FilesRoundTrip) {
  TempFolder tmp;
  std::string p = tmp + "pic.bin";
  Bytes v;
  v.Resize(4);
  // A zero, 0xFF and a line feed are bytes that string or text-mode handling could cut or alter.
  v.At(0) = 0;
  v.At(1) = 0xFF;
  v.At(2) = 'x';
  v.At(3) = 0x0A;
  TempFolder::WriteAll(p, "a much longer old content");
  v.SaveToFile(p.c_str());
  EXPECT_EQ(TempFolder::ReadAll(p), std::string("\0\xFFx\n", 4));  // truncated
  Bytes w;
  // Nine elements are more than the file holds, so loading has to replace the size and not just
  // overwrite the first four.
  w.Resize(9);
  w.LoadFromFile(p.c_str());
  ASSERT_EQ(w.Count(), 4u);
  EXPECT_EQ(w.At(1), 0xFF);

  Bytes none;
  // Saving no elements still empties the existing file.
  none.SaveToFile(p.c_str());
  EXPECT_EQ(TempFolder::ReadAll(p), "");
  w.LoadFromFile(p.c_str());
  EXPECT_EQ(w.Count(), 0u);
  EXPECT_EQ(w.Data(), nullptr);
  EXPECT_EQ(tmp.Log(), "");
}

TEST(VectorXP, FileFailuresLogAndThrow) {
  TempFolder tmp;
  Bytes v;
  v.Resize(3);
  std::string missing = tmp + "missing.gif";
  std::string noFolder = tmp + "no/such/pic.gif";
  time_t t0 = time(nullptr);
  EXPECT_EQ(ThrownText([&] { v.LoadFromFile(missing.c_str()); }), kIo);
  // A failed load leaves the vector empty and does not keep its old elements, so it is filled
  // again before the next case.
  EXPECT_EQ(v.Count(), 0u);
  v.Resize(3);
  EXPECT_EQ(ThrownText([&] { v.LoadFromFile(tmp.Path().c_str()); }), kIo);  // a folder
  v.Resize(3);
  EXPECT_EQ(ThrownText([&] { v.SaveToFile(noFolder.c_str()); }), kIo);
  time_t t1 = time(nullptr);
  // A failed save, in contrast, leaves the elements untouched.
  EXPECT_EQ(v.Count(), 3u);
  EXPECT_FALSE(TempFolder::Exists(noFolder));
  // The failed save logs twice, first the path and then the error text, while a failed load logs
  // once.
  EXPECT_TRUE(LogHolds(tmp.Log(),
                       {{kSrc, 424, kIo}, {kSrc, 424, kIo}, {kSrc, 456, noFolder}, {kSrc, 458, kIo}}, t0, t1))
      << tmp.Log();
}

TEST(VectorXP, FileBeyond32BitsIsRefused) {
  TempFolder tmp;
  std::string p = tmp + "huge.bin";
  int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The size is 2^32 + 1. Cut to 32 bits it would read as 1, and the load would seem to succeed
  // with a single byte. ftruncate sets the length without writing data, and the test is skipped
  // where that is refused.
  if (ftruncate(fd, 0x100000001LL) != 0) {
    close(fd);
    GTEST_SKIP() << "no sparse files here";
  }
  close(fd);
  Bytes v;
  EXPECT_EQ(ThrownText([&] { v.LoadFromFile(p.c_str()); }), kIo);
  EXPECT_EQ(v.Count(), 0u);
}
