#pragma once
// The owners of the window layer's handles (GDI objects, icons, windows,
// event hooks), on the kernel owners' template, and scoped helpers for what
// a device context lends out (a DC from GetDC or BeginPaint, an object
// selected into it, its saved state): each gives back exactly once, on
// every path.

#include <windows.h>

#include <utility>

#include "file/handle_owners_win32.hpp"
#include "window/errors.hpp"

namespace vx::window {

using OwnedBitmap = Owner<HBITMAP, ReleaseWith<DeleteObject>>;
using OwnedPen = Owner<HPEN, ReleaseWith<DeleteObject>>;
using OwnedBrush = Owner<HBRUSH, ReleaseWith<DeleteObject>>;
using OwnedFont = Owner<HFONT, ReleaseWith<DeleteObject>>;
using OwnedMemoryDC = Owner<HDC, ReleaseWith<DeleteDC>>;
using OwnedIcon = Owner<HICON, ReleaseWith<DestroyIcon>>;
using OwnedWindow = Owner<HWND, ReleaseWith<DestroyWindow>>;
using OwnedWinEventHook = Owner<HWINEVENTHOOK, ReleaseWith<UnhookWinEvent>>;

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

// A window's device context for one WM_PAINT, from BeginPaint to EndPaint.
// get() is null when BeginPaint gave none.
class PaintDC {
public:
    explicit PaintDC(HWND window) noexcept : window_(window), dc_(BeginPaint(window, &paint_)) {}
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    ~PaintDC() {
        if (dc_ != nullptr) EndPaint(window_, &paint_);
    }
    HDC get() const noexcept { return dc_; }
    // The part of the window to paint.
    const RECT& Area() const noexcept { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// Objects of one kind (pen, brush, font or bitmap) selected into a device
// context in turn. The first select takes the context's own object out;
// it goes back when the selection ends or is reset, so that the objects
// selected meanwhile are no longer in the context and can be deleted.
// Declare it after the owners of the objects it selects, so that it ends
// first.
class Selection {
public:
    explicit Selection(HDC dc) noexcept : dc_(dc) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { reset(); }

    // Raises WindowError when the context refuses the object.
    void Select(HGDIOBJ object) {
        HGDIOBJ previous = SelectObject(dc_, object);
        if (previous == nullptr || previous == HGDI_ERROR) throw WindowError("SelectObject failed", GetLastError());
        if (original_ == nullptr) original_ = previous;
    }
    void reset() noexcept {
        if (original_ != nullptr) SelectObject(dc_, std::exchange(original_, nullptr));
    }

private:
    HDC dc_;
    HGDIOBJ original_ = nullptr;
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
