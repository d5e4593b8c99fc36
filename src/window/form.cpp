/*
 * A top-level form window that owns windowless controls and paints them itself. The constructor
 * passes this Form as the creation parameter; WindowProcedure stores it in GWLP_USERDATA at
 * WM_NCCREATE and routes later messages to HandleMessage, which first offers each one to the
 * FormMessage hook. Sizes are kept at 96 DPI and scaled by dpi_; a DPI change sets dpi_ first,
 * then resizes, realigns, republishes and repaints. WM_NCDESTROY clears both the stored pointer
 * and window_, so the destructor destroys only a window that still exists.
 */
#include "window/form.hpp"

#include <string>

#include "file/text_conversion.hpp"
#include "base/callback_boundary.hpp"
#include "window/accessible_object.hpp"
#include "window/application.hpp"
#include "window/dpi.hpp"
#include "window/errors.hpp"
#include "window/handles.hpp"

namespace vx::window {
namespace {

struct WindowStyle {
    DWORD Style;
    DWORD Extended;
};

WindowStyle StyleFor(BorderStyle border) {
    // Borderless: a bare popup. Otherwise a captioned popup with a dialog frame and a system menu.
    if (border == BorderStyle::None) return {WS_POPUP | WS_CLIPSIBLINGS, 0};
    return {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | DS_MODALFRAME,
            WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE};
}

}  // namespace

Form::Form(Application& application, const FormLayout& layout, HWND owner)
    : application_(application),
      font_(layout.Font),
      position_(layout.Position),
      dpi_(DpiForWindow(nullptr)),
      designClient_{layout.ClientWidth, layout.ClientHeight},
      highContrast_(SystemHighContrast()),
      accessible_(application.Libraries()) {
    const WindowStyle style = StyleFor(layout.Border);
    // The scaled client size grown by the frame. Example: 200 by 100 at 120 DPI asks for a 250 by
    // 125 client.
    RECT outer{0, 0, Scale(layout.ClientWidth), Scale(layout.ClientHeight)};
    AdjustWindowRectEx(&outer, style.Style, FALSE, style.Extended);
    const std::wstring title = ScreenText(layout.Caption);
    // The creation parameter lets WM_NCCREATE set window_, so messages sent during creation
    // already reach the form.
    window_ = CreateWindowExW(style.Extended, kFormWindowClass, title.c_str(), style.Style, layout.Left,
                              layout.Top, outer.right - outer.left, outer.bottom - outer.top, owner, nullptr,
                              application.Instance(), this);
    if (window_ == nullptr) throw WindowError("a window could not be created", GetLastError());
    // Per monitor, the window's display may differ from the system's; and
    // the frame's metrics at another scale need not be what AdjustWindowRectEx
    // took, so the client area is measured and set exactly.
    dpi_ = DpiForWindow(window_);
    if (dpi_ != kDesignDpi) SetClientSize(Scale(layout.ClientWidth), Scale(layout.ClientHeight));
}

int Form::Scale(int value) const { return ScaleToDpi(value, dpi_); }

// Only the height is scaled; name, style, charset and colour are copied.
FontSpec Form::ScaledFont(const FontSpec& font) const {
    FontSpec scaled = font;
    scaled.Height = Scale(font.Height);
    return scaled;
}

// The frame's extra is kept as it is. Example: a window of 216 by 139 around a 200 by 100 client,
// asked for 250 by 125, becomes 266 by 164. An unchanged size returns without a resize.
void Form::SetClientSize(int width, int height) {
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right == width && client.bottom == height) return;
    ResizeTo(Width() + width - client.right, Height() + height - client.bottom);
}

// The design size is stored so that later DPI changes scale from it rather than from rounded
// pixels.
void Form::SetDesignClientSize(int width, int height) {
    designClient_ = {width, height};
    SetClientSize(Scale(width), Scale(height));
}

void Form::ChangeDpi(int dpi, const RECT* suggested) {
    // dpi_ is set first because every Scale below reads it; a DPI of 0 or less counts as 96.
    dpi_ = dpi > 0 ? dpi : kDesignDpi;
    if (suggested != nullptr) {
        // The system's suggested rectangle is applied first, and the client size is then corrected
        // exactly.
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetClientSize(Scale(designClient_.Width), Scale(designClient_.Height));
    for (const auto& control : controls_) control->ApplyDpi();
    Realign();
    DpiChanged();
    if (accessible_) PublishAccessible();
    Repaint();
}

void Form::PublishAccessible() { accessible_.Publish(window_, AccessibleItems()); }

// If the setting cannot be read, high contrast counts as off.
bool SystemHighContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void Form::SetHighContrast(bool on) {
    highContrast_ = on;
    // Before the window exists, only the flag is stored; afterwards, everything is redrawn with
    // the new colours.
    if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
}

// The base hook answers nothing, so every message reaches the switch in HandleMessage.
std::optional<LRESULT> Form::FormMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

Form::~Form() {
    // window_ is null once WM_NCDESTROY has run, which keeps a window its owner already destroyed
    // from being destroyed twice.
    if (window_ != nullptr) DestroyWindow(window_);
}

namespace {

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

// Screen coordinates of the outer window; Width and Height include the frame.
int Form::Left() const { return WindowRect(window_).left; }
int Form::Top() const { return WindowRect(window_).top; }
int Form::Width() const {
    const RECT rect = WindowRect(window_);
    return rect.right - rect.left;
}
int Form::Height() const {
    const RECT rect = WindowRect(window_);
    return rect.bottom - rect.top;
}

// The client rectangle starts at 0,0, so right and bottom are the width and the height.
int Form::ClientWidth() const {
    RECT rect{};
    GetClientRect(window_, &rect);
    return rect.right;
}

int Form::ClientHeight() const {
    RECT rect{};
    GetClientRect(window_, &rect);
    return rect.bottom;
}

bool Form::Visible() const { return window_ != nullptr && IsWindowVisible(window_); }

void Form::MoveTo(int left, int top) {
    // Moves only: size, Z order and activation stay as they are.
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::ResizeTo(int width, int height) {
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetLeft(int left) { MoveTo(left, Top()); }
void Form::SetTop(int top) { MoveTo(Left(), top); }

// A window larger than the screen would get a negative corner; the clamp keeps its top-left corner
// on the screen.
Point ScreenCentredPosition(Size screen, Size window) {
    Point position = CentredPosition(screen, window);
    if (position.X < 0) position.X = 0;
    if (position.Y < 0) position.Y = 0;
    return position;
}

void Form::Show() {
    // Centred only while hidden, on the full screen size rather than the work area; showing the
    // form again after Hide centres it again.
    if (position_ == FormPosition::ScreenCenter && !Visible()) {
        const Point place = ScreenCentredPosition({ScreenWidth(), ScreenHeight()}, {Width(), Height()});
        MoveTo(place.X, place.Y);
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    BringWindowToTop(window_);
}

void Form::Hide() { ShowWindow(window_, SW_HIDE); }

void Form::Update() { UpdateWindow(window_); }

void Form::Repaint() {
    // Erase and paint happen before Repaint returns.
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
}

void Form::AddControl(std::unique_ptr<GraphicControl> control) {
    // The control is stored before Invalidate is called, so it is already in the list that
    // painting walks.
    controls_.push_back(std::move(control));
    controls_.back()->Invalidate();
}

// Only Client-aligned controls are given the whole client area; the rest keep their bounds. Runs
// on WM_SIZE and after DPI changes.
void Form::Realign() {
    for (const auto& control : controls_) {
        if (control->Align() == Align::Client) control->SetBounds(0, 0, ClientWidth(), ClientHeight());
    }
}

void Form::PaintControl(GraphicControl& control, HDC dc) {
    const Rect bounds = control.BoundsRect();
    if (bounds.Width() <= 0 || bounds.Height() <= 0) return;
    // The clip and the viewport origin are restored when saved goes. Example: bounds
    // (10,20)-(110,40) put the control's (0,0) at (10,20), and anything past 100 by 20 is cut off.
    SavedDCState saved(dc);
    IntersectClipRect(dc, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
    OffsetViewportOrgEx(dc, bounds.Left, bounds.Top, nullptr);
    // Declared after saved, so its selections are undone before the context state is restored.
    Canvas canvas(dc);
    control.Paint(canvas);
}

void Form::PaintWindow() {
    const PaintDC dc(window_);
    if (dc.get() == nullptr) return;
    // Later controls in the list paint over earlier ones; hidden controls and those outside the
    // area to repaint are skipped.
    for (const auto& control : controls_) {
        if (!control->Visible()) continue;
        const Rect bounds = control->BoundsRect();
        RECT area{bounds.Left, bounds.Top, bounds.Right, bounds.Bottom};
        RECT overlap{};
        if (IntersectRect(&overlap, &area, &dc.Area())) PaintControl(*control, dc.get());
    }
}

void Form::EraseBackground(HDC dc) {
    // Opaque controls cover their own pixels: no background beneath them.
    SavedDCState saved(dc);
    for (const auto& control : controls_) {
        if (!control->Visible() || !control->Opaque()) continue;
        const Rect bounds = control->BoundsRect();
        ExcludeClipRect(dc, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
    }
    RECT client{};
    GetClientRect(window_, &client);
    // The brush comes from GetSysColorBrush and is not freed here.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A value from the hook skips all the handling below, including DefWindowProcW.
    if (const std::optional<LRESULT> answer = FormMessage(message, wParam, lParam)) return *answer;
    switch (message) {
        case WM_PAINT:
            PaintWindow();
            return 0;
        case WM_ERASEBKGND:
            EraseBackground(reinterpret_cast<HDC>(wParam));
            // Nonzero tells the system the background is erased.
            return 1;
        case WM_SIZE:
            Realign();
            // break, not return: DefWindowProcW also gets WM_SIZE.
            break;
        case WM_CLOSE:
            // Only the program closes its windows.
            return 0;
        case WM_DPICHANGED:
            // The high word of wParam is the new Y-axis DPI; lParam points at the suggested window
            // rectangle.
            ChangeDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            // The contrast mode or the colours it draws with may have
            // changed: read the one, redraw with the other.
            SetHighContrast(SystemHighContrast());
            break;
        case WM_WINDOWPOSCHANGED:
            if (accessible_) {
                // Default processing runs first, and its result is kept to be returned after
                // publishing.
                const LRESULT handled = DefWindowProcW(window_, message, wParam, lParam);
                PublishAccessible();  // moved, resized, shown or hidden
                return handled;
            }
            break;
        case WM_GETOBJECT:
            if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
                // Only the client object is answered here; an answer of 0 falls through to
                // DefWindowProcW.
                if (const LRESULT answer = accessible_.Answer(wParam)) return answer;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// noexcept: the body runs inside CallbackBoundary, with the second lambda as its fallback.
LRESULT CALLBACK Form::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return CallbackBoundary(
        [&] {
            if (message == WM_NCCREATE) {
                auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
                auto* form = static_cast<Form*>(create->lpCreateParams);
                form->window_ = window;
                SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
            }
            auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            // Messages that arrive before WM_NCCREATE, when no form is stored yet, get the default
            // handling.
            if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
            if (message == WM_NCDESTROY) {
                // Also when the owner's destruction takes this window with it.
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                form->window_ = nullptr;
                return DefWindowProcW(window, message, wParam, lParam);
            }
            return form->HandleMessage(message, wParam, lParam);
        },
        [&] {
            if (message == WM_PAINT) ValidateRect(window, nullptr);  // or it comes back at once
            return LRESULT{0};
        });
}

}  // namespace vx::window
