// How long the bootstrapper's prescribed waits really last on this system:
// the tick counter advances in steps (about 16 ms on Windows and Wine), so
// a busy wait of 50 ms on it ends at the first step at or past 50 ms.
// Prints the step and the mean length of BusyDelay(50) and BusyDelay(2000),
// measured with the performance counter.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bootstrap/busy_delay.hpp"

namespace {

class TickClock : public vx::Clock {
public:
    std::uint32_t TickCount() override { return GetTickCount(); }
    void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double MeanDelay(TickClock& clock, std::int32_t milliseconds, int repeats) {
    LARGE_INTEGER frequency, from, to;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&from);
    for (int i = 0; i < repeats; ++i) vx::BusyDelay(clock, milliseconds);
    QueryPerformanceCounter(&to);
    return Milliseconds(from, to, frequency) / repeats;
}

}  // namespace

int main() {
    TickClock clock;
    // The typical step: the median of 51 observed steps.
    std::vector<DWORD> steps;
    DWORD last = GetTickCount();
    while (steps.size() < 51) {
        const DWORD now = GetTickCount();
        if (now != last) {
            steps.push_back(now - last);
            last = now;
        }
    }
    std::nth_element(steps.begin(), steps.begin() + 25, steps.end());
    std::printf("tick_step_ms %lu\n", static_cast<unsigned long>(steps[25]));
    std::printf("busy_delay_50_ms %.1f\n", MeanDelay(clock, 50, 40));
    std::printf("busy_delay_2000_ms %.1f\n", MeanDelay(clock, 2000, 2));
    return 0;
}
