#pragma once
// The display scale a window is laid out for. The layout tables give every
// size in pixels of a 96-DPI display; at any other DPI each is scaled by
// DPI/96, rounded as the system rounds (MulDiv: halves away from zero).

#include <windows.h>

namespace vx::window {

inline constexpr int kDesignDpi = 96;

// value * dpi / 96, rounded to the nearest integer, halves away from zero.
int ScaleToDpi(int value, int dpi);

// The DPI of the display the window is shown on. A per-monitor aware
// thread asks for the window's own monitor (GetDpiForWindow, Windows 10
// from 1607 on, looked up at run time); otherwise the screen's
// LOGPIXELSY, which is the system's DPI for an aware program and what
// Wine gives every program whatever its awareness. A null window gives
// the system's DPI.
int DpiForWindow(HWND window);

// GetDeviceCaps(index) on a device context of window (null: the screen),
// or 0 when no device context can be had.
int DeviceCapability(HWND window, int index);

// The function user32 exports under name, or null where the system has
// none (one newer than the oldest the program runs on).
template <class Function>
Function User32Function(const char* name) {
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    const FARPROC found = user ? GetProcAddress(user, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace vx::window
