#include "ui/taskbar_progress.hpp"

namespace vx::ui {

void TaskbarProgress::Attach(TaskbarButton* button) {
    button_ = button;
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
        return;
    }
    // An empty range is what the gauge shows as "error": a full bar in the
    // error state.
    const bool error = maxValue_ == minValue_;
    const TaskbarState state = error ? TaskbarState::Error : TaskbarState::Normal;
    const std::uint64_t completed = error ? 1 : static_cast<std::uint64_t>(std::int64_t{progress_} - minValue_);
    const std::uint64_t total = error ? 1 : static_cast<std::uint64_t>(std::int64_t{maxValue_} - minValue_);
    const bool stateChanged = state != sentState_;
    if (stateChanged) button_->SetState(state);
    if (stateChanged || completed != sentCompleted_ || total != sentTotal_) button_->SetValue(completed, total);
    sentState_ = state;
    sentCompleted_ = completed;
    sentTotal_ = total;
}

}  // namespace vx::ui
