// Message boxes without a handler, the reported version, clocks and ctime texts.
#include <gtest/gtest.h>

#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Random.h"
#include "platform/os/Version.h"

namespace {

TEST(SystemStandIns, BoxWithoutHandlerTakesTheFirstButton) {
  // The handler is shared by the whole process; the one found here is put back at the end so that
  // other tests keep it.
  platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_OKCANCEL), IDOK);
  platform::MessageBoxRequest seen;
  // Copies the request so that it can be inspected after the call. It answers IDNO although style
  // 0 has no No button, which shows that the handler's value is passed on unchanged.
  platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
    seen = r;
    return IDNO;
  });
  int owner = 0;
  EXPECT_EQ(MessageBox(&owner, "Sorry", "Invalid OS detected", 0), IDNO);
  EXPECT_EQ(seen.Owner, &owner);
  EXPECT_EQ(seen.Caption, "Invalid OS detected");
  platform::SetMessageBoxHandler(std::move(previous));
}

TEST(SystemStandIns, BoxTextsBreakLinesAtCrLfOrALoneCrOrLf) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"one line", "one line"},
      // The break a language file carries inside a value, and the usual ones.
      {"You need at least one book.\rPlease create one.", "You need at least one book.\nPlease create one."},
      {"a\r\nb", "a\nb"},
      {"a\nb", "a\nb"},
      // Each break counts once; blank lines stay blank lines.
      {"a\r\rb", "a\n\nb"},
      {"a\n\nb", "a\n\nb"},
      {"a\r\n\r\nb", "a\n\nb"},
      {"a\n\rb", "a\n\nb"},  // LF CR is two breaks, not one
      {"\rlead and trail\r\n", "\nlead and trail\n"},
      {"\r", "\n"},
      // Other characters, UTF-8 included, pass unchanged.
      {"Удалить книгу?\r Все записи\tпропадут", "Удалить книгу?\n Все записи\tпропадут"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::NormalizeLineBreaks(c.text), c.shown) << c.text;
}

TEST(SystemStandIns, VersionIsSupportedUnlessATestSaysOtherwise) {
  platform::OSVersion v = platform::GetOSVersion();
  EXPECT_EQ(v.PlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_GE(v.Major, 5u);
  // The override holds for later calls until ResetReportedVersion; left in place, it would reach
  // other tests in this process.
  platform::SetReportedVersion(platform::OSVersion{2, 4, 0, 1381});
  EXPECT_EQ(platform::GetOSVersion().Major, 4u);
  platform::ResetReportedVersion();
  EXPECT_GE(platform::GetOSVersion().Major, 5u);
}

TEST(SystemStandIns, ClocksAndTimes) {
  std::int64_t a = platform::MonotonicMs();
  std::int64_t b = platform::MonotonicMs();
  // Both readings may fall in the same millisecond, so equal values are allowed.
  EXPECT_LE(a, b);
  // The value is 2^32 + 5, so keeping the low 32 bits leaves 5.
  platform::SetMonotonicSource([] { return std::int64_t{0x100000005}; });
  EXPECT_EQ(platform::ClockTicks(), 5) << "clock values stay 32-bit";
  platform::SetMonotonicSource(nullptr);
  // 4000000000 is above the signed 32-bit maximum of 2147483647, so it would turn negative if it
  // passed through a signed type.
  platform::SetNowSource([] { return std::uint32_t{4000000000u}; });
  EXPECT_EQ(platform::Now32(), 4000000000u);
  platform::SetNowSource(nullptr);
  // ctime texts are in local time. A fixed zone makes the expected texts the same on every
  // machine, and tzset makes the C library take up the change.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(platform::CTimeText(0), "Thu Jan  1 00:00:00 1970\n");
  EXPECT_EQ(platform::CTimeText(4000000000u), "Tue Oct  2 07:06:40 2096\n");
}

// Only repeatability is checked: the same seed gives the same first number, whatever that number
// is.
TEST(SystemStandIns, RandomFollowsTheSeed) {
  platform::SeedRandom(7);
  int first = platform::Random();
  platform::SeedRandom(7);
  EXPECT_EQ(platform::Random(), first);
}

}  // namespace
