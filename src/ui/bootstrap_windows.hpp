#pragma once
// The bootstrap sequence's windows on the screen: the progress window, the
// splash, the application's error box, and the gauge that the extraction
// loop drives.

#include <memory>
#include <string>

#include "bootstrap/seams.hpp"
#include "ui/main_form.hpp"
#include "ui/pic_form.hpp"
#include "window/application.hpp"

namespace vx::ui {

class Win32BootstrapWindows final : public BootstrapWindows {
public:
    // Creates the progress window, hidden. Raises when it cannot be made.
    // The splash step looks for its picture through files.
    Win32BootstrapWindows(window::Application& application, FileSystem& files);
    ~Win32BootstrapWindows() override;

    bool ShowSplash(const SplashPictures& pictures) override;
    void PlaceAndShowMain(bool splashFound) override;
    void ShowStartingMessage(const std::string& title) override;
    void DestroyWindows() override;
    void ErrorBox(const std::string& text) override;
    void DispatchMessages() override;
    void SetGaugeMaximum(std::int32_t total) override;
    void AdvanceGauge(std::int32_t n) override;
    void UpdateGauge() override;

    // Empty once DestroyWindows has run (the splash also when none was made).
    TMainForm* MainForm() const noexcept { return mainForm_.get(); }
    TPicForm* SplashForm() const noexcept { return splash_.get(); }

private:
    TMainForm& MainWindow();

    window::Application& application_;
    FileSystem& files_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TPicForm> splash_;
};

}  // namespace vx::ui
