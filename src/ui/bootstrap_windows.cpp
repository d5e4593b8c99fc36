/*
 * Puts the bootstrap's windows on the screen through the forms. The constructor creates the
 * progress form hidden, and ShowSplash adds the splash form. Every message and gauge call reaches
 * the progress form through MainWindow, which raises a Failure once DestroyWindows has run.
 */
#include "ui/bootstrap_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <string_view>

#include "base/failure.hpp"
#include "bootstrap/texts.hpp"
#include "ui/splash.hpp"

namespace vx::ui {

Win32BootstrapWindows::Win32BootstrapWindows(window::Application& application, FileSystem& files)
    : application_(application), files_(files), mainForm_(std::make_unique<TMainForm>(application)) {
    // Stays hidden until PlaceAndShowMain.
    mainForm_->Hide();
}

Win32BootstrapWindows::~Win32BootstrapWindows() = default;

TMainForm& Win32BootstrapWindows::MainWindow() {
    // After DestroyWindows, callers get a Failure instead of a null dereference.
    if (!mainForm_) throw Failure("the progress window is already gone");
    return *mainForm_;
}

bool Win32BootstrapWindows::ShowSplash(const SplashPictures& pictures) {
    return ui::ShowSplash(application_, MainWindow(), pictures, splash_);
}

void Win32BootstrapWindows::PlaceAndShowMain(bool splashFound) { MainWindow().PlaceAndShow(splashFound); }

void Win32BootstrapWindows::ShowStartingMessage(const std::string& title) {
    MainWindow().ShowMessage(title + texts::kStartingMessage);
    // The title names the splash for screen readers.
    if (splash_) splash_->SetAccessibleName(title);
}

void Win32BootstrapWindows::DestroyWindows() {
    // The splash goes first, then the progress window. After this, every MainWindow call raises.
    splash_.reset();
    mainForm_.reset();
}

void Win32BootstrapWindows::ErrorBox(const std::string& text) {
    application_.ShowMessageBox(text, texts::kErrorCaption, MB_OK | MB_ICONERROR);
}

void Win32BootstrapWindows::DispatchMessages() { application_.ProcessMessages(); }

void Win32BootstrapWindows::SetGaugeMaximum(std::int32_t total) {
    MainWindow().ProgressBar().SetMaxValue(total);
    MainWindow().GaugeChanged();
}

void Win32BootstrapWindows::AdvanceGauge(std::int32_t n) {
    TLuGauge& bar = MainWindow().ProgressBar();
    // The sum is taken wide; the gauge clamps it into its range anyway.
    const std::int64_t advanced = std::int64_t{bar.Progress()} + n;
    bar.SetProgress(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        advanced, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
    MainWindow().GaugeChanged();
}

void Win32BootstrapWindows::UpdateGauge() { MainWindow().ProgressBar().Update(); }

}  // namespace vx::ui
