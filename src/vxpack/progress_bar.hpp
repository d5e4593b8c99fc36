#pragma once
// A one-line progress bar on the terminal's error stream, drawn only when
// that stream is a terminal and the user did not ask for quiet.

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

    void setTotal(std::uint64_t total);
    void advance(std::uint64_t amount);
    // Clears the line; nothing is drawn afterwards.
    void finish();

private:
    void draw();
    bool shown_;
    std::string label_;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    int lastDrawn_ = -1;
};

}  // namespace vx::tool
