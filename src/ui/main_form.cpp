#include "ui/main_form.hpp"

#include <windows.h>

#include <exception>

#include "ui/accessible_items.hpp"
#include "ui/placement.hpp"
#include "ui/taskbar_button_win32.hpp"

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
    // Owned by the hidden application window, the window would have no
    // taskbar button of its own to show the progress on.
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, GetWindowLongPtrW(Handle(), GWL_EXSTYLE) | WS_EX_APPWINDOW);
    taskbarButtonCreated_ = AllowTaskbarButtonCreated(Handle());
    // A failing creation handler is reported, and the window still comes
    // into being (perhaps without its icon or with its Close command).
    try {
        FormCreate();
    } catch (const std::exception& failure) {
        application.ShowMessageBox(failure.what(), application.Title(), MB_OK | MB_ICONERROR);
    } catch (...) {
        application.ShowMessageBox("unknown failure", application.Title(), MB_OK | MB_ICONERROR);
    }
    PublishAccessible();
}

TMainForm::~TMainForm() {
    // The button shows no progress once the window is gone.
    taskbar_.Clear();
    taskbar_.Attach(nullptr);
}

void TMainForm::FormCreate() {
    HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
    DeleteMenu(systemMenu, SC_CLOSE, MF_BYCOMMAND);
    icoImage_.LoadIconResource(App().Instance(), window::kApplicationIconId, Scale(32));
}

void TMainForm::DpiChanged() {
    icoImage_.LoadIconResource(App().Instance(), window::kApplicationIconId, Scale(32));
}

void TMainForm::PlaceAndShow(bool splashFound) {
    const window::Point place =
        MainWindowPlace(window::PrimaryScreen(), {Width(), Height()}, splashFound, Scale(kCornerMargin));
    SetLeft(place.X);
    SetTop(place.Y);
    Show();
    GaugeChanged();  // what the gauge shows from now on: readers and the taskbar hear of it
}

void TMainForm::ShowMessage(const std::string& text) {
    messageLabel_.SetCaption(text);
    Update();
    PublishAccessible();
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Handle(), OBJID_CLIENT, kMessageChildId);
}

void TMainForm::GaugeChanged() {
    const TLuGauge& gauge = progressBar_;
    std::string text = GaugeText(gauge.MinValue(), gauge.MaxValue(), gauge.Progress());
    // Only what the user sees: a chunk that leaves the text as it was is
    // no news to a reader, nor to the shell.
    if (text == announcedGaugeText_) return;
    announcedGaugeText_ = std::move(text);
    PublishAccessible();
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, Handle(), OBJID_CLIENT, kGaugeChildId);
    taskbar_.Show(gauge.MinValue(), gauge.MaxValue(), gauge.Progress());
}

std::vector<window::AccessibleItem> TMainForm::AccessibleItems() const {
    return ProgressWindowItems({.Caption = kMainFormLayout.Form.Caption,
                                .Client = {0, 0, ClientWidth(), ClientHeight()},
                                .Message = messageLabel_.Caption(),
                                .MessageBounds = messageLabel_.BoundsRect(),
                                .MinValue = progressBar_.MinValue(),
                                .MaxValue = progressBar_.MaxValue(),
                                .Progress = progressBar_.Progress(),
                                .GaugeBounds = progressBar_.BoundsRect()});
}

std::optional<LRESULT> TMainForm::FormMessage(UINT message, WPARAM, LPARAM) {
    if (message == 0 || message != taskbarButtonCreated_) return std::nullopt;
    // Also when the shell restarts: the button is new and is given the
    // progress anew, through the object made the first time. The message
    // comes from any process (the shell runs below an elevated run's
    // level), so it never frees what a call may be using.
    if (!taskbarButton_) taskbarButton_ = Win32TaskbarButton::Connect(App().Libraries(), Handle());
    taskbar_.Attach(taskbarButton_.get());
    return 0;
}

}  // namespace vx::ui
