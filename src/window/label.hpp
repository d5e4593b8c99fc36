#pragma once
// The label: a text in a fixed rectangle, broken at word boundaries within
// its width when WordWrap is set and cut off at its height. An ampersand
// marks the next character as the accelerator (underlined); "&&" shows one
// ampersand.

#include <string>

#include "window/graphic_control.hpp"

namespace vx::window {

class Label : public GraphicControl {
public:
    static constexpr std::string_view kClassName = "TLabel";
    Label(Form& parent, std::string name);
    std::string_view className() const noexcept override { return kClassName; }

    const std::string& caption() const noexcept { return caption_; }
    // Code page 936 bytes; the label is redrawn with the parent's next
    // paint (Update or Repaint make that happen at once).
    void setCaption(const std::string& caption);
    bool wordWrap() const noexcept { return wordWrap_; }
    void setWordWrap(bool wordWrap);
    bool transparent() const noexcept { return transparent_; }
    void setTransparent(bool transparent);

    void Paint(Canvas& canvas) override;
    bool applyProperty(const FormProperty& property) override;

private:
    std::string caption_;
    bool wordWrap_ = false;
    bool transparent_ = false;
};

}  // namespace vx::window
