#include "ui/pic_form.hpp"

#include "ui/main_form.hpp"

namespace vx::ui {

TPicForm::TPicForm(window::Application& application, HWND owner)
    : Form(application, "TPICFORM", "TPicForm", owner, formControlClasses()),
      picImage_(component<window::Image>("PicImage")) {}

}  // namespace vx::ui
