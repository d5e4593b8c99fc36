#include "ui/pic_form.hpp"

namespace vx::ui {
namespace {

// The splash's layout: no frame, centred on the screen when shown, and one
// image that fills the client area whatever size the picture gives it.
struct PicFormLayout {
    window::FormLayout form;
    window::ControlLayout picImage;
};

constexpr PicFormLayout kPicFormLayout{
    .form = {.border = window::BorderStyle::None, .position = window::FormPosition::ScreenCenter,
             .caption = "", .left = 276, .top = 246, .clientWidth = 427, .clientHeight = 273,
             .font = {.name = "System", .height = -13, .style = {}, .charset = DEFAULT_CHARSET,
                      .color = window::clWindowText}},
    .picImage = {.left = 0, .top = 0, .width = 427, .height = 273, .align = window::Align::Client},
};

window::Image& MakeImage(window::Form& form, const window::ControlLayout& layout) {
    window::Image& image = form.MakeControl<window::Image>();
    image.ApplyLayout(layout);
    return image;
}

}  // namespace

TPicForm::TPicForm(window::Application& application, HWND owner)
    : Form(application, kPicFormLayout.form, owner), picImage_(MakeImage(*this, kPicFormLayout.picImage)) {}

}  // namespace vx::ui
