/*
 * Builds the borderless splash form from its constant layout table, with one client-aligned image,
 * and publishes its accessible items once the image exists. SetAccessibleName republishes and
 * raises a name-change event for the client object only when the name actually differs.
 */
#include "ui/pic_form.hpp"

#include "ui/accessible_items.hpp"

namespace vx::ui {
namespace {

// The splash's layout: no frame, centred on the screen when shown, and one
// image that fills the client area whatever size the picture gives it.
struct PicFormLayout {
    window::FormLayout Form;
    window::ControlLayout PicImage;
};

// The 427 by 273 client size is a design value; Client alignment makes the image follow whatever
// size the form is later given.
constexpr PicFormLayout kPicFormLayout{
    .Form = {.Border = window::BorderStyle::None, .Position = window::FormPosition::ScreenCenter,
             .Caption = "", .Left = 276, .Top = 246, .ClientWidth = 427, .ClientHeight = 273,
             .Font = {.Name = "System", .Height = -13, .Style = {}, .Charset = DEFAULT_CHARSET,
                      .Color = window::kWindowText}},
    .PicImage = {.Left = 0, .Top = 0, .Width = 427, .Height = 273, .Align = window::Align::Client},
};

window::Image& MakeImage(window::Form& form, const window::ControlLayout& layout) {
    window::Image& image = form.MakeControl<window::Image>();
    image.ApplyLayout(layout);
    return image;
}

}  // namespace

TPicForm::TPicForm(window::Application& application, HWND owner)
    : Form(application, kPicFormLayout.Form, owner), picImage_(MakeImage(*this, kPicFormLayout.PicImage)) {
    PublishAccessible();
}

void TPicForm::SetAccessibleName(const std::string& name) {
    // The same name again gives no republish and no event, so repeated calls stay silent for
    // screen readers.
    if (name == accessibleName_) return;
    accessibleName_ = name;
    PublishAccessible();
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

std::vector<window::AccessibleItem> TPicForm::AccessibleItems() const {
    // The bounds are taken from the client size on each call, so a resized splash reports its
    // current area.
    return SplashItems(accessibleName_, {0, 0, ClientWidth(), ClientHeight()});
}

}  // namespace vx::ui
