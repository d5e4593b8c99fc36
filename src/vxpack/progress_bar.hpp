#pragma once
// A one-line progress bar on the terminal's error stream, drawn only when
// that stream is a terminal and the user did not ask for quiet: the bar,
// the share done, the rate, the time left and the current file.

#include <cstdint>
#include <string>

namespace vx::tool {

bool ErrorStreamIsTerminal();

class ProgressBar {
public:
    ProgressBar(bool shown, std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void SetTotal(std::uint64_t total);
    void SetCurrent(std::string name);
    void Advance(std::uint64_t amount);
    // Prints line on standard output without breaking the bar.
    void Note(const std::string& line);
    // Clears the line; nothing is drawn afterwards.
    void Finish();

private:
    void Draw(bool force);
    void Clear();
    bool shown_;
    std::string label_;
    std::string current_;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    double started_;  // seconds on the monotonic clock
    double lastDrawnAt_ = -1;
    std::size_t lastWidth_ = 0;
};

// "12.3 MB/s", "1:05" and such, for the bar and the summaries.
std::string FormatRate(double bytesPerSecond);
std::string FormatDuration(double seconds);

}  // namespace vx::tool
