#include "window/form.hpp"

#include "base/callback_boundary.hpp"
#include "window/application.hpp"
#include "window/form_binary.hpp"
#include "window/handles.hpp"
#include "window/image.hpp"
#include "window/label.hpp"
#include "window/text_encoding.hpp"

namespace vx::window {
namespace {

[[noreturn]] void failAt(const FormProperty& property, const std::string& what) {
    failAtLine(property.line, what);
}

std::string_view resourceText(HINSTANCE instance, const std::string& resourceName) {
    HRSRC found = FindResourceA(instance, resourceName.c_str(), MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (found == nullptr) throw FormResourceError("the executable has no form resource " + resourceName);
    HGLOBAL loaded = LoadResource(instance, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) throw FormResourceError("the form resource " + resourceName + " cannot be loaded");
    return {static_cast<const char*>(data), SizeofResource(instance, found)};
}

struct WindowStyle {
    DWORD style;
    DWORD extended;
};

WindowStyle styleFor(BorderStyle border) {
    switch (border) {
        case BorderStyle::None: return {WS_POPUP | WS_CLIPSIBLINGS, 0};
        case BorderStyle::Dialog:
            return {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | DS_MODALFRAME,
                    WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE};
        case BorderStyle::Single:
            return {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPSIBLINGS, 0};
        case BorderStyle::Sizeable: break;
    }
    return {WS_POPUP | WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 0};
}

}  // namespace

ControlClasses::ControlClasses() {
    add<Image>();
    add<Label>();
}

void ControlClasses::add(std::string_view className, Factory factory) {
    for (auto& [name, known] : factories_) {
        if (name == className) {
            known = factory;
            return;
        }
    }
    factories_.emplace_back(std::string(className), factory);
}

std::unique_ptr<GraphicControl> ControlClasses::create(const std::string& className, Form& parent,
                                                       const std::string& name) const {
    for (const auto& [known, factory] : factories_) {
        if (known == className) return factory(parent, name);
    }
    throw FormResourceError("unknown control class " + className);
}

Form::Form(Application& application, const std::string& resourceName, const std::string& className,
           HWND owner, const ControlClasses& classes)
    : application_(application) {
    const FormObject description = readCompiledForm(resourceText(application.instance(), resourceName));
    if (description.className != className)
        throw FormResourceError("the form resource " + resourceName + " describes a " +
                                description.className + ", not a " + className);
    name_ = description.name;
    for (const FormProperty& property : description.properties) applyProperty(property);

    const WindowStyle style = styleFor(borderStyle_);
    RECT outer{0, 0, designClientWidth_, designClientHeight_};
    AdjustWindowRectEx(&outer, style.style, FALSE, style.extended);
    const std::wstring title = wideFromCp936(caption_);
    window_ = CreateWindowExW(style.extended, kFormWindowClass, title.c_str(), style.style, designLeft_,
                              designTop_, outer.right - outer.left, outer.bottom - outer.top, owner, nullptr,
                              application.instance(), this);
    if (window_ == nullptr) throw WindowError("the window " + name_ + " could not be created", GetLastError());
    try {
        for (const FormObject& component : description.components) {
            if (!component.components.empty())
                throw FormResourceError("component " + component.name + " cannot hold components");
            if (findComponent(component.name) != nullptr)
                throw FormResourceError("two components named " + component.name);
            auto control = classes.create(component.className, *this, component.name);
            for (const FormProperty& property : component.properties) {
                if (!control->applyProperty(property))
                    failAt(property, component.className + " has no property " + property.name);
            }
            controls_.push_back(std::move(control));
        }
    } catch (...) {
        DestroyWindow(window_);  // no half-built window stays behind
        throw;
    }
}

Form::~Form() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void Form::applyProperty(const FormProperty& property) {
    const std::string& name = property.name;
    if (name == "Left") {
        designLeft_ = formInteger(property);
    } else if (name == "Top") {
        designTop_ = formInteger(property);
    } else if (name == "ClientWidth") {
        designClientWidth_ = formInteger(property);
    } else if (name == "ClientHeight") {
        designClientHeight_ = formInteger(property);
    } else if (name == "Caption") {
        caption_ = cp936FromUtf8(formTextValue(property));
    } else if (name == "BorderStyle") {
        const std::string& word = formWord(property);
        if (word == "bsNone") {
            borderStyle_ = BorderStyle::None;
        } else if (word == "bsDialog") {
            borderStyle_ = BorderStyle::Dialog;
        } else if (word == "bsSingle") {
            borderStyle_ = BorderStyle::Single;
        } else if (word == "bsSizeable") {
            borderStyle_ = BorderStyle::Sizeable;
        } else {
            failAt(property, "unknown border style " + word);
        }
    } else if (name == "Position") {
        const std::string& word = formWord(property);
        if (word == "poDesigned") {
            position_ = FormPosition::Designed;
        } else if (word == "poDefault") {
            position_ = FormPosition::Default;
        } else if (word == "poScreenCenter") {
            position_ = FormPosition::ScreenCenter;
        } else {
            failAt(property, "unknown position " + word);
        }
    } else if (name == "OnCreate") {
        onCreate_ = formWord(property);
    } else if (name == "PixelsPerInch" || name == "TextHeight") {
        formInteger(property);  // design metrics: the layout is not scaled
    } else if (!applyFontProperty(font_, property)) {
        failAt(property, "a form has no property " + name);
    }
}

void Form::setCaption(const std::string& caption) {
    caption_ = caption;
    if (window_ != nullptr) SetWindowTextW(window_, wideFromCp936(caption_).c_str());
}

namespace {

RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

int Form::Left() const { return windowRect(window_).left; }
int Form::Top() const { return windowRect(window_).top; }
int Form::Width() const {
    const RECT rect = windowRect(window_);
    return rect.right - rect.left;
}
int Form::Height() const {
    const RECT rect = windowRect(window_);
    return rect.bottom - rect.top;
}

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

void Form::moveTo(int left, int top) {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::resizeTo(int width, int height) {
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::setLeft(int left) { moveTo(left, Top()); }
void Form::setTop(int top) { moveTo(Left(), top); }
void Form::setWidth(int width) { resizeTo(width, Height()); }
void Form::setHeight(int height) { resizeTo(Width(), height); }

Point screenCentredPosition(Size screen, Size window) {
    Point position{(screen.width - window.width) / 2, (screen.height - window.height) / 2};
    if (position.x < 0) position.x = 0;
    if (position.y < 0) position.y = 0;
    return position;
}

void Form::Show() {
    if (position_ == FormPosition::ScreenCenter && !Visible()) {
        const Point place = screenCentredPosition({screenWidth(), screenHeight()}, {Width(), Height()});
        moveTo(place.x, place.y);
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    BringWindowToTop(window_);
}

void Form::Hide() { ShowWindow(window_, SW_HIDE); }

void Form::Update() { UpdateWindow(window_); }

void Form::Repaint() {
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
}

void Form::failNoComponent(const std::string& name) const {
    throw FormResourceError("form " + name_ + " has no suitable component " + name);
}

GraphicControl* Form::findComponent(const std::string& name) const {
    for (const auto& control : controls_) {
        if (control->name() == name) return control.get();
    }
    return nullptr;
}

void Form::addControl(std::unique_ptr<GraphicControl> control) {
    controls_.push_back(std::move(control));
    controls_.back()->Invalidate();
}

void Form::realign() {
    for (const auto& control : controls_) {
        if (control->align() == Align::Client) control->setBounds(0, 0, ClientWidth(), ClientHeight());
    }
}

void Form::paintControl(GraphicControl& control, HDC dc) {
    const Rect bounds = control.boundsRect();
    if (bounds.width() <= 0 || bounds.height() <= 0) return;
    SavedDCState saved(dc);
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    OffsetViewportOrgEx(dc, bounds.left, bounds.top, nullptr);
    Canvas canvas(dc);
    control.Paint(canvas);
}

void Form::paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    if (dc == nullptr) return;
    struct EndPaintOnExit {
        HWND window;
        PAINTSTRUCT* paint;
        ~EndPaintOnExit() { EndPaint(window, paint); }
    } endPaint{window_, &paint};
    for (const auto& control : controls_) {
        if (!control->Visible()) continue;
        const Rect bounds = control->boundsRect();
        RECT area{bounds.left, bounds.top, bounds.right, bounds.bottom};
        RECT overlap{};
        if (IntersectRect(&overlap, &area, &paint.rcPaint)) paintControl(*control, dc);
    }
}

void Form::eraseBackground(HDC dc) {
    // Opaque controls cover their own pixels: no background beneath them.
    SavedDCState saved(dc);
    for (const auto& control : controls_) {
        if (!control->Visible() || !control->opaque()) continue;
        const Rect bounds = control->boundsRect();
        ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    RECT client{};
    GetClientRect(window_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            eraseBackground(reinterpret_cast<HDC>(wParam));
            return 1;
        case WM_SIZE:
            realign();
            break;
        case WM_CLOSE:
            // Only the program closes its windows.
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Form::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return CallbackBoundary(
        [&] {
            if (message == WM_NCCREATE) {
                auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
                auto* form = static_cast<Form*>(create->lpCreateParams);
                form->window_ = window;
                SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
            }
            auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
            if (message == WM_NCDESTROY) {
                // Also when the owner's destruction takes this window with it.
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                form->window_ = nullptr;
                return DefWindowProcW(window, message, wParam, lParam);
            }
            return form->handleMessage(message, wParam, lParam);
        },
        [&] {
            if (message == WM_PAINT) ValidateRect(window, nullptr);  // or it comes back at once
            return LRESULT{0};
        });
}

}  // namespace vx::window
