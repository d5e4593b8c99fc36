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
    window::FormLayout Form;
    window::ControlLayout IcoImage;
    window::LabelLayout MessageLabel;
    GaugeLayout ProgressBar;
};

constexpr window::FontSpec kSongTi{
    .Name = "宋体", .Height = -12, .Style = {}, .Charset = DEFAULT_CHARSET, .Color = window::kBlack};
constexpr window::FontSpec kGaugeFont{
    .Name = "MS Sans Serif", .Height = -11, .Style = {.Bold = true}, .Charset = DEFAULT_CHARSET,
    .Color = window::kBlack};

constexpr MainFormLayout kMainFormLayout{
    .Form = {.Border = window::BorderStyle::Dialog, .Position = window::FormPosition::Default,
             .Caption = "安装", .Left = 258, .Top = 206, .ClientWidth = 306, .ClientHeight = 104,
             .Font = kSongTi},
    .IcoImage = {.Left = 12, .Top = 10, .Width = 32, .Height = 32},
    .MessageLabel = {.Control = {.Left = 58, .Top = 10, .Width = 239, .Height = 53},
                     .Caption = "*", .WordWrap = true, .Transparent = true},
    .ProgressBar = {.Control = {.Left = 58, .Top = 70, .Width = 239, .Height = 23, .Font = kGaugeFont},
                    .Progress = 0},
};

template <class Control, class Layout>
Control& MakeMainControl(window::Form& form, const Layout& layout) {
    Control& control = form.MakeControl<Control>();
    control.ApplyLayout(layout);
    return control;
}

}  // namespace

TMainForm::TMainForm(window::Application& application)
    : Form(application, kMainFormLayout.Form, application.Handle()),
      icoImage_(MakeMainControl<window::Image>(*this, kMainFormLayout.IcoImage)),
      messageLabel_(MakeMainControl<window::Label>(*this, kMainFormLayout.MessageLabel)),
      progressBar_(MakeMainControl<TLuGauge>(*this, kMainFormLayout.ProgressBar)) {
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
    SetLeft(place.X);
    SetTop(place.Y);
    Show();
}

}  // namespace vx::ui
