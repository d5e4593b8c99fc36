#include "ui/gauge_text.hpp"

#include <cmath>
#include <limits>

namespace vx::ui {
namespace {

// The percentages the window has always shown (53 of 0..100 as "52 %")
// come out only with x87 extended precision: a 64-bit significand.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be x87 extended precision");

// The fraction of the range that progress has covered, in x87 extended
// precision; false for an empty range. The differences are taken in 64
// bits so that a range wider than 32 bits still gives a fraction within
// 0 and 1.
bool GaugeFraction(std::int32_t minValue, std::int32_t maxValue, std::int32_t progress, long double& fraction) {
    const std::int64_t range = std::int64_t{maxValue} - minValue;
    if (range == 0) return false;
    const std::int64_t done = std::int64_t{progress} - minValue;
    fraction = static_cast<long double>(done) / static_cast<long double>(range);
    return true;
}

}  // namespace

std::string GaugeText(std::int32_t minValue, std::int32_t maxValue, std::int32_t progress) {
    long double fraction = 0;
    if (!GaugeFraction(minValue, maxValue, progress, fraction)) return "error";
    const long long percent = static_cast<long long>(std::trunc(fraction * 100.0L));
    // The digits written from the right, then the sign: one small loop in
    // place of the general conversion.
    char text[24];
    char* const end = text + sizeof text;
    char* first = end - 2;
    first[0] = ' ';
    first[1] = '%';
    const auto magnitude = static_cast<unsigned long long>(percent);
    unsigned long long rest = percent < 0 ? 0 - magnitude : magnitude;
    do {
        *--first = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (percent < 0) *--first = '-';
    return std::string(first, end);
}

int GaugeSplit(int width, std::int32_t minValue, std::int32_t maxValue, std::int32_t progress) {
    long double fraction = 0;
    if (!GaugeFraction(minValue, maxValue, progress, fraction)) return 0;
    return static_cast<int>(std::trunc(static_cast<long double>(width) * fraction));
}

}  // namespace vx::ui
