#pragma once
// The splash window: a borderless form filled by one image, laid out by
// its table in pic_form.cpp.

#include "window/application.hpp"
#include "window/form.hpp"
#include "window/image.hpp"

namespace vx::ui {

class TPicForm : public window::Form {
public:
    // Created hidden, owned by the window owner.
    TPicForm(window::Application& application, HWND owner);

    window::Image& PicImage() const noexcept { return picImage_; }

private:
    window::Image& picImage_;
};

}  // namespace vx::ui
