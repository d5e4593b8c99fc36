#pragma once
// A top-level window built from a form resource of the executable: the
// resource's properties set up the window, its components become the
// form's controls. The window is created hidden; the program shows,
// places and destroys it explicitly.

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "window/errors.hpp"
#include "window/font_spec.hpp"
#include "window/form_text.hpp"
#include "window/graphic_control.hpp"

namespace vx::window {

class Application;

enum class BorderStyle { None, Single, Dialog, Sizeable };
enum class FormPosition { Designed, Default, ScreenCenter };

// The control classes a form resource may name, by class name. TImage
// and TLabel are always known; callers add their own.
class ControlClasses {
public:
    // A plain function: the factories capture nothing.
    using Factory = std::unique_ptr<GraphicControl> (*)(Form& parent, const std::string& name);
    ControlClasses();
    void add(std::string_view className, Factory factory);
    // The control class Control under the class name it reports.
    template <class Control>
    void add() {
        add(Control::kClassName, [](Form& parent, const std::string& name) -> std::unique_ptr<GraphicControl> {
            return std::make_unique<Control>(parent, name);
        });
    }
    // Raises FormResourceError for an unknown class.
    std::unique_ptr<GraphicControl> create(const std::string& className, Form& parent,
                                           const std::string& name) const;

private:
    // A handful of classes: a list searched in order beats a tree.
    std::vector<std::pair<std::string, Factory>> factories_;
};

class Form {
public:
    // Reads the RCDATA resource resourceName of the executable, a compiled
    // form (window/form_binary.hpp) whose root object must be of class
    // className, and creates the window hidden, owned by owner. Raises FormResourceError when the resource is missing
    // or does not describe such a form, WindowError when the window cannot
    // be created.
    Form(Application& application, const std::string& resourceName, const std::string& className,
         HWND owner, const ControlClasses& classes);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    Application& application() const noexcept { return application_; }
    HWND handle() const noexcept { return window_; }
    const std::string& name() const noexcept { return name_; }
    const std::string& caption() const noexcept { return caption_; }
    void setCaption(const std::string& caption);
    const FontSpec& font() const noexcept { return font_; }
    BorderStyle borderStyle() const noexcept { return borderStyle_; }
    FormPosition position() const noexcept { return position_; }
    // The name of the creation handler the resource records (OnCreate).
    const std::string& onCreate() const noexcept { return onCreate_; }

    // Outer position and size, frame and title bar included.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int left);
    void setTop(int top);
    void setWidth(int width);
    void setHeight(int height);
    int ClientWidth() const;
    int ClientHeight() const;
    bool Visible() const;

    // Makes the window visible and brings it to the front; a screen-centred
    // form takes its centred place first.
    void Show();
    void Hide();
    // Paints whatever is invalid, at once (UpdateWindow).
    void Update();
    // Invalidates the whole window and paints it at once.
    void Repaint();

    const std::vector<std::unique_ptr<GraphicControl>>& controls() const noexcept { return controls_; }
    GraphicControl* findComponent(const std::string& name) const;
    // The component of that name and class; FormResourceError when the
    // resource did not provide one.
    template <class Control>
    Control& component(const std::string& name) const {
        GraphicControl* control = findComponent(name);
        if (control == nullptr || control->className() != Control::kClassName) failNoComponent(name);
        return static_cast<Control&>(*control);
    }
    void addControl(std::unique_ptr<GraphicControl> control);

    // Draws one control on dc, clipped to its rectangle.
    void paintControl(GraphicControl& control, HDC dc);

private:
    [[noreturn]] void failNoComponent(const std::string& name) const;
    void applyProperty(const FormProperty& property);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void eraseBackground(HDC dc);
    void realign();
    void moveTo(int left, int top);
    void resizeTo(int width, int height);

    Application& application_;
    HWND window_ = nullptr;
    std::string name_;
    std::string caption_;
    FontSpec font_;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    FormPosition position_ = FormPosition::Designed;
    std::string onCreate_;
    int designLeft_ = 0;
    int designTop_ = 0;
    int designClientWidth_ = 0;
    int designClientHeight_ = 0;
    std::vector<std::unique_ptr<GraphicControl>> controls_;
};

// The position at which a window of the given outer size is centred on a
// screen: signed division truncating toward zero, a negative result raised
// to 0.
Point screenCentredPosition(Size screen, Size window);

}  // namespace vx::window
