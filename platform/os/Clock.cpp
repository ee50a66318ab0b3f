// Monotonic milliseconds, 32-bit seconds since 1970 and ctime texts.
#include "platform/os/Clock.h"

#include <ctime>

namespace platform {

namespace {
// Supplies monotonic milliseconds, wall-clock seconds and ctime texts. Each of the two clocks
// first asks a replaceable source held in a function-local static and falls back to the system
// when that is empty. The setters return the previous source, so a caller can put it back
// afterwards.
std::function<std::int64_t()>& MsSource() {
  static std::function<std::int64_t()> source;
  return source;
}
std::function<std::uint32_t()>& NowSource() {
  static std::function<std::uint32_t()> source;
  return source;
}
}  // namespace

std::int64_t MonotonicMs() {
  if (MsSource()) return MsSource()();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::function<std::int64_t()> SetMonotonicSource(std::function<std::int64_t()> source) {
  auto previous = std::move(MsSource());
  MsSource() = std::move(source);
  return previous;
}

std::uint32_t Now32() {
  if (NowSource()) return NowSource()();
  // The cast keeps the low 32 bits.
  return static_cast<std::uint32_t>(std::time(nullptr));
}

std::function<std::uint32_t()> SetNowSource(std::function<std::uint32_t()> source) {
  auto previous = std::move(NowSource());
  NowSource() = std::move(source);
  return previous;
}

std::string CTimeText(std::uint32_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // The text is in the local time zone; failure gives an empty string.
  if (!localtime_r(&t, &local)) return std::string();
  char buffer[64];
  // The layout of ctime: "Www Mmm dd hh:mm:ss yyyy\n".
  if (std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y\n", &local) == 0) return std::string();
  return buffer;
}

// Wraps to negative after 2^31 ms, about 24.8 days on the clock.
long ClockTicks() { return static_cast<long>(static_cast<std::int32_t>(MonotonicMs())); }

}  // namespace platform
