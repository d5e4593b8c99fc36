#pragma once
// The splash step: shows the splash picture that suits the display's
// colour depth when its file lies in the source directory.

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

// Returns whether the splash file exists, a plain file as files sees it
// (SplashFound); with checked (a sealed run), whether the picture was
// checked present, its bytes then the only ones parsed. When it does, the
// splash window is made owned by owner,
// stored in splash at once, sized to the picture, shown centred and
// painted; a failure in any of that is absorbed. Only the creation of the
// measuring bitmap fails outwards.
bool ShowSplash(window::Application& application, TMainForm& owner, FileSystem& files,
                const std::string& sourceDir, const CheckedSplash* checked, std::unique_ptr<TPicForm>& splash);

}  // namespace vx::ui
