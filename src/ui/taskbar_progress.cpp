#include "ui/taskbar_progress.hpp"

#include "ui/gauge_text.hpp"

namespace vx::ui {

void TaskbarProgress::Attach(TaskbarButton* button) {
    button_ = button;
    sentText_.clear();
    sentState_.reset();
    Send();
}

void TaskbarProgress::Show(std::int32_t minValue, std::int32_t maxValue, std::int32_t progress) {
    minValue_ = minValue;
    maxValue_ = maxValue;
    progress_ = progress;
    shown_ = true;
    Send();
}

void TaskbarProgress::Clear() {
    shown_ = false;
    Send();
}

void TaskbarProgress::Send() {
    if (button_ == nullptr) return;
    if (!shown_) {
        // A button that was never given progress has none to take back.
        if (sentState_ && *sentState_ != TaskbarState::None) button_->SetState(TaskbarState::None);
        if (sentState_) sentState_ = TaskbarState::None;
        sentText_.clear();
        return;
    }
    const std::string text = GaugeText(minValue_, maxValue_, progress_);
    const TaskbarState state = maxValue_ == minValue_ ? TaskbarState::Error : TaskbarState::Normal;
    if (state == sentState_ && text == sentText_) return;
    if (state != sentState_) button_->SetState(state);
    if (state == TaskbarState::Normal) {
        button_->SetValue(static_cast<std::uint64_t>(std::int64_t{progress_} - minValue_),
                          static_cast<std::uint64_t>(std::int64_t{maxValue_} - minValue_));
    } else if (state != sentState_) {
        button_->SetValue(1, 1);  // the error state colours the bar it has: a full one
    }
    sentState_ = state;
    sentText_ = text;
}

}  // namespace vx::ui
