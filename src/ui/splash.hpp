#pragma once
// The splash step: shows the splash picture that suits the display's
// colour depth when it lay in the source directory.

#include <memory>
#include <string>

#include "bootstrap/seams.hpp"
#include "package/facts.hpp"
#include "ui/main_form.hpp"
#include "ui/pic_form.hpp"
#include "window/application.hpp"

namespace vx::ui {

// GetDeviceCaps(BITSPIXEL) on a device context of window.
int DisplayBitsPerPixel(HWND window);

// Returns whether the picture that suits the display was found among
// pictures (SplashFound). When it was, the splash window is made owned by
// owner, stored in splash at once, sized to the picture, shown centred and
// painted, the picture parsed from its bytes alone; a failure in any of
// that is absorbed. Only the creation of the bitmap fails outwards.
bool ShowSplash(window::Application& application, TMainForm& owner, const SplashPictures& pictures,
                std::unique_ptr<TPicForm>& splash);

}  // namespace vx::ui
