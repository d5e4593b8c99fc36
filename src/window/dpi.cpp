#include "window/dpi.hpp"

#include "window/handles.hpp"

namespace vx::window {
namespace {

// The per-monitor awareness value of GetAwarenessFromDpiAwarenessContext.
constexpr int kPerMonitorAware = 2;

template <class Function>
Function User32Function(const char* name) {
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    const FARPROC found = user ? GetProcAddress(user, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

bool ThreadIsPerMonitorAware() {
    using ThreadContextFn = HANDLE(WINAPI*)();
    using AwarenessFn = int(WINAPI*)(HANDLE);
    const auto threadContext = User32Function<ThreadContextFn>("GetThreadDpiAwarenessContext");
    const auto awareness = User32Function<AwarenessFn>("GetAwarenessFromDpiAwarenessContext");
    return threadContext && awareness && awareness(threadContext()) == kPerMonitorAware;
}

}  // namespace

int ScaleToDpi(int value, int dpi) { return dpi == kDesignDpi ? value : MulDiv(value, dpi, kDesignDpi); }

int DpiForWindow(HWND window) {
    if (window != nullptr && ThreadIsPerMonitorAware()) {
        using WindowDpiFn = UINT(WINAPI*)(HWND);
        if (const auto windowDpi = User32Function<WindowDpiFn>("GetDpiForWindow")) {
            const UINT dpi = windowDpi(window);
            if (dpi != 0) return static_cast<int>(dpi);
        }
    }
    try {
        const WindowDC screen(nullptr);
        const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
        return dpi > 0 ? dpi : kDesignDpi;
    } catch (const WindowError&) {
        return kDesignDpi;  // no screen to ask: the layout as designed
    }
}

}  // namespace vx::window
