#include "ui/main_form.hpp"

#include <windows.h>

#include <exception>

#include "ui/placement.hpp"

namespace vx::ui {

const window::ControlClasses& formControlClasses() {
    static const window::ControlClasses classes = [] {
        window::ControlClasses all;
        all.add<TLuGauge>();
        return all;
    }();
    return classes;
}

TMainForm::TMainForm(window::Application& application)
    : Form(application, "TMAINFORM", "TMainForm", application.handle(), formControlClasses()),
      icoImage_(component<window::Image>("IcoImage")),
      messageLabel_(component<window::Label>("MessageLabel")),
      progressBar_(component<TLuGauge>("ProgressBar")) {
    if (onCreate().empty()) return;
    if (onCreate() != "FormCreate") throw window::FormResourceError("TMainForm has no handler " + onCreate());
    // A failing creation handler is reported, and the window still comes
    // into being (perhaps without its icon or with its Close command).
    try {
        FormCreate();
    } catch (const std::exception& failure) {
        application.messageBox(failure.what(), application.title(), MB_OK | MB_ICONERROR);
    } catch (...) {
        application.messageBox("unknown failure", application.title(), MB_OK | MB_ICONERROR);
    }
}

void TMainForm::FormCreate() {
    HMENU systemMenu = GetSystemMenu(handle(), FALSE);
    DeleteMenu(systemMenu, SC_CLOSE, MF_BYCOMMAND);
    icoImage_.setIcon(application().icon());
}

void TMainForm::placeAndShow(bool splashFound) {
    const window::Point place = mainWindowPlace(window::primaryScreen(), {Width(), Height()}, splashFound);
    setLeft(place.x);
    setTop(place.y);
    Show();
}

}  // namespace vx::ui
