/*
 * Works out the DPI a window is drawn at and scales design sizes to it. The newer user32 functions
 * are looked up by name on each call; when one is missing or fails, the system DPI is used, and 96
 * when that cannot be read either.
 */
#include "window/dpi.hpp"

#include "window/handles.hpp"

namespace vx::window {
namespace {

// The per-monitor awareness value of GetAwarenessFromDpiAwarenessContext.
constexpr int kPerMonitorAware = 2;

bool ThreadIsPerMonitorAware() {
    using ThreadContextFn = HANDLE(WINAPI*)();
    using AwarenessFn = int(WINAPI*)(HANDLE);
    const auto threadContext = User32Function<ThreadContextFn>("GetThreadDpiAwarenessContext");
    const auto awareness = User32Function<AwarenessFn>("GetAwarenessFromDpiAwarenessContext");
    // Both lookups must succeed; if either function is absent, the thread counts as not aware.
    return threadContext && awareness && awareness(threadContext()) == kPerMonitorAware;
}

}  // namespace

// Example: 11 at 144 DPI is 16.5, which rounds to 17, and -11 gives -17; at 96 the value is
// returned untouched.
int ScaleToDpi(int value, int dpi) { return dpi == kDesignDpi ? value : MulDiv(value, dpi, kDesignDpi); }

int DpiForWindow(HWND window) {
    if (window != nullptr && ThreadIsPerMonitorAware()) {
        using WindowDpiFn = UINT(WINAPI*)(HWND);
        if (const auto windowDpi = User32Function<WindowDpiFn>("GetDpiForWindow")) {
            const UINT dpi = windowDpi(window);
            // A result of 0 falls through to the system's DPI.
            if (dpi != 0) return static_cast<int>(dpi);
        }
    }
    // The system's DPI; with no screen to ask, the layout as designed.
    const int dpi = DeviceCapability(nullptr, LOGPIXELSY);
    return dpi > 0 ? dpi : kDesignDpi;
}

int DeviceCapability(HWND window, int index) {
    try {
        const WindowDC dc(window);
        return GetDeviceCaps(dc.get(), index);
    } catch (const WindowError&) {
        return 0;
    }
}

}  // namespace vx::window
