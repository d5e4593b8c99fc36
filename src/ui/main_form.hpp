#pragma once
// The progress window: the application's icon, the status message and the
// gauge, laid out by its table in main_form.cpp. It tells screen readers
// what it shows (its accessible items, and events when the message or the
// gauge's text change) and shows the gauge on its taskbar button.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/lu_gauge.hpp"
#include "ui/taskbar_progress.hpp"
#include "window/application.hpp"
#include "window/form.hpp"
#include "window/image.hpp"
#include "window/label.hpp"

namespace vx::ui {

class TMainForm : public window::Form {
public:
    // Created hidden, owned by the application's hidden window. Raises
    // when the window cannot be made. A failure inside FormCreate is shown
    // in the application's exception box and the window is kept.
    explicit TMainForm(window::Application& application);
    ~TMainForm() override;

    window::Image& IcoImage() const noexcept { return icoImage_; }
    window::Label& MessageLabel() const noexcept { return messageLabel_; }
    TLuGauge& ProgressBar() const noexcept { return progressBar_; }

    // Removes Close from the system menu and shows the application's icon
    // in the size that suits the window's DPI.
    void FormCreate();
    // Places the window by mainWindowPlace on the primary screen and its
    // work area, and shows it.
    void PlaceAndShow(bool splashFound);

    // Shows text as the message at once, and tells screen readers its
    // new name.
    void ShowMessage(const std::string& text);
    // After the gauge's range or value changed: when its text changed,
    // screen readers hear the new value; the taskbar button follows.
    void GaugeChanged();

    std::vector<window::AccessibleItem> AccessibleItems() const override;

protected:
    std::optional<LRESULT> FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DpiChanged() override;

private:
    window::Image& icoImage_;
    window::Label& messageLabel_;
    TLuGauge& progressBar_;
    // The taskbar button's progress, sent to the system's button once the
    // shell says it exists.
    TaskbarProgress taskbar_;
    // Made at the shell's first word and kept until the window goes.
    std::unique_ptr<TaskbarButton> taskbarButton_;
    UINT taskbarButtonCreated_ = 0;
    std::string announcedGaugeText_;
};

}  // namespace vx::ui
