#include "ui/main_form.hpp"

#include <windows.h>

#include <exception>

#include "ui/placement.hpp"

namespace vx::ui {
namespace {

// The progress window's layout: a dialog frame around a 306 by 104 client
// area, the icon at the top left, the message beside it and the gauge
// beneath the message.
struct MainFormLayout {
    window::FormLayout form;
    window::ControlLayout icoImage;
    window::LabelLayout messageLabel;
    GaugeLayout progressBar;
};

constexpr window::FontSpec kSongTi{
    .name = "宋体", .height = -12, .style = {}, .charset = DEFAULT_CHARSET, .color = window::clBlack};
constexpr window::FontSpec kGaugeFont{
    .name = "MS Sans Serif", .height = -11, .style = {.bold = true}, .charset = DEFAULT_CHARSET,
    .color = window::clBlack};

constexpr MainFormLayout kMainFormLayout{
    .form = {.border = window::BorderStyle::Dialog, .position = window::FormPosition::Default,
             .caption = "安装", .left = 258, .top = 206, .clientWidth = 306, .clientHeight = 104,
             .font = kSongTi},
    .icoImage = {.left = 12, .top = 10, .width = 32, .height = 32},
    .messageLabel = {.control = {.left = 58, .top = 10, .width = 239, .height = 53},
                     .caption = "*", .wordWrap = true, .transparent = true},
    .progressBar = {.control = {.left = 58, .top = 70, .width = 239, .height = 23, .font = kGaugeFont},
                    .progress = 0},
};

template <class Control, class Layout>
Control& MakeMainControl(window::Form& form, const Layout& layout) {
    Control& control = form.MakeControl<Control>();
    control.ApplyLayout(layout);
    return control;
}

}  // namespace

TMainForm::TMainForm(window::Application& application)
    : Form(application, kMainFormLayout.form, application.Handle()),
      icoImage_(MakeMainControl<window::Image>(*this, kMainFormLayout.icoImage)),
      messageLabel_(MakeMainControl<window::Label>(*this, kMainFormLayout.messageLabel)),
      progressBar_(MakeMainControl<TLuGauge>(*this, kMainFormLayout.progressBar)) {
    // A failing creation handler is reported, and the window still comes
    // into being (perhaps without its icon or with its Close command).
    try {
        FormCreate();
    } catch (const std::exception& failure) {
        application.ShowMessageBox(failure.what(), application.Title(), MB_OK | MB_ICONERROR);
    } catch (...) {
        application.ShowMessageBox("unknown failure", application.Title(), MB_OK | MB_ICONERROR);
    }
}

void TMainForm::FormCreate() {
    HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
    DeleteMenu(systemMenu, SC_CLOSE, MF_BYCOMMAND);
    icoImage_.SetIcon(App().Icon());
}

void TMainForm::PlaceAndShow(bool splashFound) {
    const window::Point place = MainWindowPlace(window::PrimaryScreen(), {Width(), Height()}, splashFound);
    SetLeft(place.x);
    SetTop(place.y);
    Show();
}

}  // namespace vx::ui
