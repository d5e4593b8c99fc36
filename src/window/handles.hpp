#pragma once
// Owning wrappers for the Win32 handles the window layer creates: each
// releases its handle exactly once, on every path.

#include <windows.h>

#include <utility>

#include "window/errors.hpp"

namespace vx::window {

template <class Handle, class Release>
class OwnedHandle {
public:
    OwnedHandle() noexcept = default;
    explicit OwnedHandle(Handle handle) noexcept : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    void reset(Handle handle = nullptr) noexcept {
        if (handle_ != nullptr) Release{}(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
struct DeleteMemoryDC {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
struct DestroyIconHandle {
    void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};
struct DestroyWindowHandle {
    void operator()(HWND window) const noexcept { DestroyWindow(window); }
};

using OwnedBitmap = OwnedHandle<HBITMAP, DeleteGdiObject>;
using OwnedPen = OwnedHandle<HPEN, DeleteGdiObject>;
using OwnedBrush = OwnedHandle<HBRUSH, DeleteGdiObject>;
using OwnedFont = OwnedHandle<HFONT, DeleteGdiObject>;
using OwnedMemoryDC = OwnedHandle<HDC, DeleteMemoryDC>;
using OwnedIcon = OwnedHandle<HICON, DestroyIconHandle>;
using OwnedWindow = OwnedHandle<HWND, DestroyWindowHandle>;

// A window's device context from GetDC, released with ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {
        if (dc_ == nullptr) throw WindowError("GetDC failed", GetLastError());
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC() { ReleaseDC(window_, dc_); }
    HDC get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A device context's state saved with SaveDC and put back with RestoreDC.
class SavedDCState {
public:
    explicit SavedDCState(HDC dc) noexcept : dc_(dc), state_(SaveDC(dc)) {}
    SavedDCState(const SavedDCState&) = delete;
    SavedDCState& operator=(const SavedDCState&) = delete;
    ~SavedDCState() {
        if (state_ != 0) RestoreDC(dc_, state_);
    }

private:
    HDC dc_;
    int state_;
};

}  // namespace vx::window
