#pragma once
// The bootstrap sequence's windows on the screen: the progress window, the
// splash, the application's error box, and the gauge and pacing that the
// extraction loop drives.

#include <memory>
#include <string>

#include "bootstrap/seams.hpp"
#include "package/extraction.hpp"
#include "ui/main_form.hpp"
#include "ui/pic_form.hpp"
#include "window/application.hpp"

namespace vx::ui {

class Win32BootstrapWindows final : public BootstrapWindows {
public:
    // Creates the progress window, hidden. Raises when it cannot be made.
    Win32BootstrapWindows(window::Application& application, Clock& clock);
    ~Win32BootstrapWindows() override;

    bool ShowSplash(const std::string& sourceDir) override;
    void PlaceAndShowMain(bool splashFound) override;
    void ShowMessage(const std::string& text) override;
    void DestroyWindows() override;
    void ErrorBox(const std::string& text) override;
    ExtractionHost& HostForExtraction() override { return host_; }

    // Empty once DestroyWindows has run (the splash also when none was made).
    TMainForm* mainForm() const noexcept { return mainForm_.get(); }
    TPicForm* splashForm() const noexcept { return splash_.get(); }

private:
    // The extraction loop's view of the progress window.
    class GaugeHost final : public ExtractionHost {
    public:
        GaugeHost(Win32BootstrapWindows& windows, Clock& clock) : windows_(windows), clock_(clock) {}
        void DispatchMessages() override;
        void SetProgressMaximum(std::int32_t total) override;
        void ChunkRead(std::int32_t n) override;

    private:
        TLuGauge& gauge();
        Win32BootstrapWindows& windows_;
        Clock& clock_;
    };

    TMainForm& main();

    window::Application& application_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TPicForm> splash_;
    GaugeHost host_;
};

}  // namespace vx::ui
