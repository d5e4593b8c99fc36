#pragma once
// The progress window: the application's icon, the status message and the
// gauge, laid out by its table in main_form.cpp.

#include "ui/lu_gauge.hpp"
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

    window::Image& IcoImage() const noexcept { return icoImage_; }
    window::Label& MessageLabel() const noexcept { return messageLabel_; }
    TLuGauge& ProgressBar() const noexcept { return progressBar_; }

    // Removes Close from the system menu and shows the application's icon.
    void FormCreate();
    // Places the window by mainWindowPlace on the primary screen and its
    // work area, and shows it.
    void PlaceAndShow(bool splashFound);

private:
    window::Image& icoImage_;
    window::Label& messageLabel_;
    TLuGauge& progressBar_;
};

}  // namespace vx::ui
