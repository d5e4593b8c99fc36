#pragma once
// The splash window: a borderless form filled by one image, laid out by
// its table in pic_form.cpp.

#include <string>
#include <vector>

#include "window/application.hpp"
#include "window/form.hpp"
#include "window/image.hpp"

namespace vx::ui {

class TPicForm : public window::Form {
public:
    // Created hidden, owned by the window owner.
    TPicForm(window::Application& application, HWND owner);

    window::Image& PicImage() const noexcept { return picImage_; }

    // What a screen reader calls the picture: the package's title, once it
    // is known (code page 936); empty before. Tells readers of the change.
    const std::string& AccessibleName() const noexcept { return accessibleName_; }
    void SetAccessibleName(const std::string& name);
    std::vector<window::AccessibleItem> AccessibleItems() const override;

private:
    window::Image& picImage_;
    std::string accessibleName_;
};

}  // namespace vx::ui
