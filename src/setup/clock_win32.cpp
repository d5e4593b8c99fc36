/*
 * Windows forms of the tick clock and the time-seeded generator; the seed is the milliseconds into
 * the current UTC day, at most 86,399,999.
 */
#include <windows.h>

#include "setup/seams_win32.hpp"

namespace vx {

std::uint32_t TickClock::TickCount() { return GetTickCount(); }

void TickClock::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

void TimeSeededRandom::SeedFromClock() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const auto millisecondsOfDay =
        ((static_cast<std::uint32_t>(now.wHour) * 60 + now.wMinute) * 60 + now.wSecond) * 1000u +
        now.wMilliseconds;
    generator_.seed(millisecondsOfDay);
}

std::int32_t TimeSeededRandom::Next(std::int32_t range) {
    // range must be at least 1; Next(6) yields 0 to 5.
    std::uniform_int_distribution<std::int32_t> pick(0, range - 1);
    return pick(generator_);
}

}  // namespace vx
