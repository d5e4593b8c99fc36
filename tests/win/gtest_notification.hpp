#pragma once
// GoogleTest's Notification is built on std::mutex, which the win32
// thread model of mingw-w64 does not have. This one, on a Win32 event,
// takes its place; it is included ahead of every GoogleTest header of the
// Windows test trees.

#include <windows.h>

namespace testing::internal {

class Notification {
public:
    Notification() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    ~Notification() {
        if (event_ != nullptr) ::CloseHandle(event_);
    }
    void Notify() { ::SetEvent(event_); }
    void WaitForNotification() { ::WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace testing::internal
