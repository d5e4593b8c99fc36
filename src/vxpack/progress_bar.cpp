/*
 * Draws a one-line bar on stderr, rewriting it in place after a carriage return and redrawing at
 * most every 0.1 s unless forced. SetTotal, SetCurrent and Advance update the state and ask for a
 * redraw, while Note clears the line, prints to stdout and redraws at once. lastWidth_ records the
 * printed width so Clear and shorter lines can blank what was left behind. Finish, also run by the
 * destructor, clears the line and turns drawing off for good.
 */
#include "vxpack/progress_bar.hpp"

#include <algorithm>
#include <cstdio>

#include "file/system_text.hpp"
#include "file/this_process.hpp"
#include "vxpack/console_output.hpp"
#include "vxpack/text_encoding.hpp"

namespace vx::tool {

bool ErrorStreamIsTerminal() { return IsTerminal(stderr); }

namespace {
constexpr int kWidth = 24;
constexpr std::size_t kNameWidth = 28;
constexpr double kRedrawEvery = 0.1;  // seconds
}  // namespace

std::string FormatRate(double bytesPerSecond) {
    char text[32];
    // 2.5e6 gives "2.5 MB/s"; 800 gives "1 kB/s", since %.0f rounds 0.8 to 1.
    if (bytesPerSecond >= 1e6)
        std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f kB/s", bytesPerSecond / 1e3);
    return text;
}

std::string FormatDuration(double seconds) {
    // Rounds to the nearest second: 65.4 gives "1:05", 3725 gives "1:02:05".
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

ProgressBar::ProgressBar(bool shown, std::string label)
    : shown_(shown), label_(std::move(label)), started_(MonotonicSeconds()) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::SetTotal(std::uint64_t total) {
    total_ = total;
    Draw(false);
}

void ProgressBar::SetCurrent(std::string name) {
    current_ = Printable(name);
    Draw(false);
}

void ProgressBar::Advance(std::uint64_t amount) {
    done_ += amount;
    Draw(false);
}

void ProgressBar::Note(const std::string& line) {
    Clear();
    std::fflush(stderr);
    Printf(stdout, "%s\n", Printable(line).c_str());
    std::fflush(stdout);
    Draw(true);
}

void ProgressBar::Draw(bool force) {
    if (!shown_) return;
    const double now = MonotonicSeconds();
    // Time-based: redraws stay rare however small the pieces.
    if (!force && lastDrawnAt_ >= 0 && now - lastDrawnAt_ < kRedrawEvery) return;
    lastDrawnAt_ = now;
    // Clipping done to total keeps permille at 1000 or below even when Advance overshoots.
    const std::uint64_t done = std::min(done_, total_);
    const int permille = total_ == 0 ? 0 : static_cast<int>(done * 1000 / total_);
    // 250 of 1000 bytes gives permille 250, 6 filled cells of 24, and "25%".
    const int filled = permille * kWidth / 1000;
    std::string bar(kWidth, '-');
    std::fill(bar.begin(), bar.begin() + filled, '#');
    const double elapsed = now - started_;
    std::string rate = "--";
    std::string left = "--:--";
    // The rate and time left wait for 0.2 s of elapsed time, since earlier figures swing too much.
    if (elapsed > 0.2 && done > 0) {
        const double perSecond = static_cast<double>(done) / elapsed;
        rate = FormatRate(perSecond);
        left = FormatDuration(static_cast<double>(total_ - done) / perSecond);
    }
    std::string name = current_;
    // Keeps the end of a long name: over 28 characters, it becomes "..." and its last 25.
    if (name.size() > kNameWidth) name = "..." + name.substr(name.size() - (kNameWidth - 3));
    char line[256];
    const int length = std::snprintf(line, sizeof line, "\r%s [%s] %3d%% %10s %7s left  %s", label_.c_str(),
                                     bar.c_str(), permille / 10, rate.c_str(), left.c_str(), name.c_str());
    // The leading carriage return takes no column, so it is left out of the width.
    const auto width = static_cast<std::size_t>(std::max(length, 1) - 1);
    Print(stderr, line);
    // Blank out what a longer line before left behind.
    if (width < lastWidth_) Printf(stderr, "%*s", static_cast<int>(lastWidth_ - width), "");
    lastWidth_ = width;
    std::fflush(stderr);
}

void ProgressBar::Clear() {
    if (!shown_ || lastWidth_ == 0) return;
    Printf(stderr, "\r%*s\r", static_cast<int>(lastWidth_), "");
    lastWidth_ = 0;
}

void ProgressBar::Finish() {
    if (!shown_) return;
    Clear();
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace vx::tool
