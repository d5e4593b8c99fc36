#pragma once
// The file layer's one owner of a system handle, for files and folders
// alike: a Windows HANDLE or a POSIX descriptor, held as an integer so
// that the headers need neither system's headers; -1 is "none" in both.
// Moving hands the handle on; destruction or replacement closes it
// without reporting, as nothing is left to report to. A close whose
// failure matters takes the handle with release() and closes it itself.

#include <cstdint>
#include <utility>

namespace vx {

class SystemHandle {
public:
    using Value = std::intptr_t;
    static constexpr Value kNone = -1;

    SystemHandle() = default;
    explicit SystemHandle(Value value) noexcept : value_(value) {}
    SystemHandle(SystemHandle&& other) noexcept : value_(std::exchange(other.value_, kNone)) {}
    SystemHandle& operator=(SystemHandle&& other) noexcept {
        if (this != &other) {
            reset();
            value_ = std::exchange(other.value_, kNone);
        }
        return *this;
    }
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;
    ~SystemHandle() { reset(); }

    Value get() const noexcept { return value_; }
    bool IsOpen() const noexcept { return value_ != kNone; }
    // Gives the handle up, open, to the caller.
    Value release() noexcept { return std::exchange(value_, kNone); }
    void reset() noexcept {
        if (value_ != kNone) CloseQuietly(std::exchange(value_, kNone));
    }

private:
    // Each back end of the file layer provides it.
    static void CloseQuietly(Value value) noexcept;
    Value value_ = kNone;
};

}  // namespace vx
