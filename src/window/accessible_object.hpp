#pragma once
// The answer to WM_GETOBJECT for a form's client area: an IAccessible of
// our own that screen readers (and UI Automation clients, through the
// system's bridge) read. It asks the form for its AccessibleItems at every
// call, so what it reports is what the window shows at that moment; once
// the window is gone it answers that it is disconnected.

#include <windows.h>

namespace vx::window {

class Form;

// The LRESULT WM_GETOBJECT returns for the form's OBJID_CLIENT object, or
// 0 when none can be made (no COM, no oleacc): the caller then lets
// DefWindowProc answer.
LRESULT AnswerAccessibleObject(Form& form, WPARAM wParam);

}  // namespace vx::window
