#include "vxpack/progress_bar.hpp"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vx::tool {

bool ErrorStreamIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

namespace {
constexpr int kWidth = 40;
}

ProgressBar::ProgressBar(bool shown, std::string label) : shown_(shown), label_(std::move(label)) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::setTotal(std::uint64_t total) {
    total_ = total;
    draw();
}

void ProgressBar::advance(std::uint64_t amount) {
    done_ += amount;
    draw();
}

void ProgressBar::draw() {
    if (!shown_) return;
    // Permille steps: redraws stay rare however small the chunks.
    const int permille = total_ == 0 ? 1000 : static_cast<int>(std::min<std::uint64_t>(done_, total_) * 1000 / total_);
    if (permille == lastDrawn_) return;
    lastDrawn_ = permille;
    const int filled = permille * kWidth / 1000;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar, permille / 10);
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (!shown_) return;
    if (lastDrawn_ >= 0) {
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + kWidth + 8, "");
        std::fflush(stderr);
    }
    shown_ = false;
}

}  // namespace vx::tool
