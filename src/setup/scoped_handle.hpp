#pragma once
#include <windows.h>

namespace vx {

// Owns a kernel HANDLE (process, thread, token) and closes it on scope exit.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) noexcept : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HANDLE get() const noexcept { return handle_; }
    HANDLE* receive() noexcept { return &handle_; }

private:
    HANDLE handle_ = nullptr;
};

// Owns a FindFirstFile search handle.
class ScopedFind {
public:
    explicit ScopedFind(HANDLE handle) noexcept : handle_(handle) {}
    ScopedFind(const ScopedFind&) = delete;
    ScopedFind& operator=(const ScopedFind&) = delete;
    ~ScopedFind() {
        if (valid()) FindClose(handle_);
    }
    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace vx
