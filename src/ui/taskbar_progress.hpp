#pragma once
// The progress window's taskbar button shows the gauge: a value while the
// range holds one, the error state while the gauge shows "error", nothing
// once the windows are closed. Written against a button seam so the rules
// are tested on the host; in Setup.exe the button is ITaskbarList3's.

#include <cstdint>
#include <optional>

namespace vx::ui {

enum class TaskbarState { None, Normal, Error };

class TaskbarButton {
public:
    virtual ~TaskbarButton() = default;
    virtual void SetState(TaskbarState state) = 0;
    // completed of total: the gauge's value in the normal state, 1 of 1
    // (a full bar) in the error state.
    virtual void SetValue(std::uint64_t completed, std::uint64_t total) = 0;
};

class TaskbarProgress {
public:
    // The button exists (the system said so): it is given what the gauge
    // shows now. Null: the button is gone and nothing more is sent.
    void Attach(TaskbarButton* button);
    // The gauge's state; the button hears what changed since it last heard.
    // (The progress window calls it when the gauge's text changed, so the
    // shell hears of about a hundred values a run at most.)
    void Show(std::int32_t minValue, std::int32_t maxValue, std::int32_t progress);
    // The windows are closing: no progress on the button any more.
    void Clear();

private:
    void Send();

    TaskbarButton* button_ = nullptr;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
    std::int32_t progress_ = 0;
    bool shown_ = false;  // Show has been called and Clear has not
    // What the button was last sent: its state, and its value (completed,
    // total) in the normal state.
    std::optional<TaskbarState> sentState_;
    std::uint64_t sentCompleted_ = 0;
    std::uint64_t sentTotal_ = 0;
};

}  // namespace vx::ui
