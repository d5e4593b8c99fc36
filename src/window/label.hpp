#pragma once
// The label: a text in a fixed rectangle, broken at word boundaries within
// its width when WordWrap is set and cut off at its height. An ampersand
// marks the next character as the accelerator (underlined); "&&" shows one
// ampersand.

#include <string>
#include <string_view>

#include "window/graphic_control.hpp"

namespace vx::window {

// A label's row in a window's layout table. Our labels always keep the
// size they are given (no AutoSize).
struct LabelLayout {
    ControlLayout Control;
    std::string_view Caption;  // code page 936
    bool WordWrap = false;
    bool Transparent = false;
};

class Label : public GraphicControl {
public:
    explicit Label(Form& parent);
    // Takes the label's row of a layout table.
    void ApplyLayout(const LabelLayout& layout);

    const std::string& Caption() const noexcept { return caption_; }
    // Code page 936 bytes; the label is redrawn with the parent's next
    // paint (Update or Repaint make that happen at once).
    void SetCaption(const std::string& caption);

    void Paint(Canvas& canvas) override;

private:
    std::string caption_;
    bool wordWrap_ = false;
    bool transparent_ = false;
};

}  // namespace vx::window
