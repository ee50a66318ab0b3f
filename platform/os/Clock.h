// Time: a monotonic millisecond clock (in place of clock(), CLOCKS_PER_SEC 1000), the time of
// day as unsigned 32-bit seconds since 1970, and ctime texts. Tests may install another clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Milliseconds of a monotonic clock (the installed source, else CLOCK_MONOTONIC).
std::int64_t MonotonicMs();
// Installs a millisecond source (null: the system's). Returns the previous one.
std::function<std::int64_t()> SetMonotonicSource(std::function<std::int64_t()> source);

// Seconds since 1970 truncated to unsigned 32 bits (the installed source, else time()).
std::uint32_t Now32();
std::function<std::uint32_t()> SetNowSource(std::function<std::uint32_t()> source);

// The C library's ctime text of a time ("Thu Dec 17 20:28:49 2026\n").
std::string CTimeText(std::uint32_t seconds);

// The elapsed-clock value the program's clock() calls stand for: MonotonicMs() as a 32-bit long.
long ClockTicks();
constexpr long kClocksPerSecond = 1000;

}  // namespace platform
