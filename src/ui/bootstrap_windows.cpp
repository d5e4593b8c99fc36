#include "ui/bootstrap_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "bootstrap/busy_delay.hpp"
#include "base/failure.hpp"
#include "bootstrap/texts.hpp"
#include "ui/splash.hpp"

namespace vx::ui {

Win32BootstrapWindows::Win32BootstrapWindows(window::Application& application, Clock& clock)
    : application_(application), mainForm_(std::make_unique<TMainForm>(application)), host_(*this, clock) {
    mainForm_->Hide();
}

Win32BootstrapWindows::~Win32BootstrapWindows() = default;

TMainForm& Win32BootstrapWindows::main() {
    if (!mainForm_) throw Failure("the progress window is already gone");
    return *mainForm_;
}

bool Win32BootstrapWindows::showSplash(const std::string& sourceDir) {
    return ui::showSplash(application_, main(), sourceDir, splash_);
}

void Win32BootstrapWindows::placeAndShowMain(bool splashFound) { main().placeAndShow(splashFound); }

void Win32BootstrapWindows::showMessage(const std::string& text) {
    main().MessageLabel().setCaption(text);
    main().Update();
}

void Win32BootstrapWindows::destroyWindows() {
    splash_.reset();
    mainForm_.reset();
}

void Win32BootstrapWindows::errorBox(const std::string& text) {
    application_.messageBox(text, texts::kErrorCaption, MB_OK | MB_ICONERROR);
}

TLuGauge& Win32BootstrapWindows::GaugeHost::gauge() { return windows_.main().ProgressBar(); }

void Win32BootstrapWindows::GaugeHost::DispatchMessages() { windows_.application_.ProcessMessages(); }

void Win32BootstrapWindows::GaugeHost::SetProgressMaximum(std::int32_t total) { gauge().setMaxValue(total); }

void Win32BootstrapWindows::GaugeHost::ChunkRead(std::int32_t n) {
    TLuGauge& bar = gauge();
    // The sum is taken wide; the gauge clamps it into its range anyway.
    const std::int64_t advanced = std::int64_t{bar.Progress()} + n;
    bar.setProgress(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        advanced, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
    BusyDelay(clock_, 50);
    bar.Update();
}

}  // namespace vx::ui
