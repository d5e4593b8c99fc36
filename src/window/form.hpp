#pragma once
// A top-level window laid out by its row of a layout table: frame,
// caption, place, client size and font. The window that derives from it
// creates its controls from the rest of its table. The window is created
// hidden; the program shows, places and destroys it explicitly.

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "window/accessible_item.hpp"
#include "window/accessible_object.hpp"
#include "window/font_spec.hpp"
#include "window/geometry.hpp"
#include "window/graphic_control.hpp"

namespace vx::window {

class Application;

// A dialog frame with a title bar (the progress window), or none at all
// (the splash).
enum class BorderStyle { None, Dialog };
// Default: the window stays where the table puts it until the program
// moves it; ScreenCenter: it is centred on the screen when first shown.
enum class FormPosition { Default, ScreenCenter };

// A form's row in a window's layout table.
struct FormLayout {
    BorderStyle Border = BorderStyle::Dialog;
    FormPosition Position = FormPosition::Default;
    std::string_view Caption = {};  // code page 936
    int Left = 0;
    int Top = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    FontSpec Font = {};
};

class Form {
public:
    // Creates the window hidden, owned by owner, in the window class
    // kFormWindowClass. Raises WindowError when it cannot be created.
    Form(Application& application, const FormLayout& layout, HWND owner);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    Application& App() const noexcept { return application_; }
    HWND Handle() const noexcept { return window_; }
    const FontSpec& Font() const noexcept { return font_; }

    // The DPI the form is laid out for, and a 96-DPI size scaled to it.
    int Dpi() const noexcept { return dpi_; }
    int Scale(int value) const;
    // A font of the table (96 DPI) as drawn at the form's DPI.
    FontSpec ScaledFont(const FontSpec& font) const;
    // Sets the client area to a size given at 96 DPI, scaled to the form's
    // DPI; the form keeps it for a later change of DPI.
    void SetDesignClientSize(int width, int height);
    // Lays the form out for dpi: the controls' bounds and the client size
    // scaled from the table, the window placed at suggested (screen
    // coordinates, frame included) when given, then redrawn.
    void ChangeDpi(int dpi, const RECT* suggested);

    // Whether the system's high-contrast mode is on, as last read: when the
    // form was made and whenever the setting or the system's colours
    // changed since. Set directly, it holds until the next such change.
    bool HighContrast() const noexcept { return highContrast_; }
    void SetHighContrast(bool on);

    // What a screen reader reads of the client area: the form first, then
    // its children. None (the default): the system's own answer.
    virtual std::vector<AccessibleItem> AccessibleItems() const { return {}; }

    // Outer position and size, frame and title bar included.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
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

    // Makes a control of class Control on this form and keeps it, painted
    // above those made before it.
    template <class Control>
    Control& MakeControl() {
        auto control = std::make_unique<Control>(*this);
        Control& made = *control;
        AddControl(std::move(control));
        return made;
    }
    void AddControl(std::unique_ptr<GraphicControl> control);

    // Draws one control on dc, clipped to its rectangle.
    void PaintControl(GraphicControl& control, HDC dc);

protected:
    // A message the derived window handles itself, before the form's own
    // handling; nothing (the default) lets the form handle it.
    virtual std::optional<LRESULT> FormMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the form has been laid out for a new DPI, before it is
    // redrawn, for what the table does not describe (an icon's size).
    virtual void DpiChanged() {}
    // Gives screen readers a new snapshot of the window: its
    // AccessibleItems, where it lies and whether it is visible. A derived
    // form calls it once it is made and whenever what it shows changes;
    // from then on the form calls it itself when the window moves,
    // changes its size or DPI, is shown or hidden.
    void PublishAccessible();

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Makes the client area exactly width by height pixels.
    void SetClientSize(int width, int height);
    void PaintWindow();
    void EraseBackground(HDC dc);
    void Realign();
    void MoveTo(int left, int top);
    void ResizeTo(int width, int height);

    Application& application_;
    HWND window_ = nullptr;
    FontSpec font_;
    FormPosition position_;
    int dpi_;
    Size designClient_;
    bool highContrast_;
    std::vector<std::unique_ptr<GraphicControl>> controls_;
    AccessiblePublication accessible_;
};

// Where a screen-centred form goes: its CentredPosition, a negative
// coordinate raised to 0.
Point ScreenCentredPosition(Size screen, Size window);

// Whether the system's high-contrast mode is on (SPI_GETHIGHCONTRAST).
bool SystemHighContrast();

}  // namespace vx::window
