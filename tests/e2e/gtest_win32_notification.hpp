#pragma once
// GoogleTest's thread start-up signal for the mingw win32 thread model,
// which has no std::mutex or std::condition_variable: a manual-reset
// Win32 event does the same job. Force-included ahead of GoogleTest's own
// headers, which then skip their version (GTEST_HAS_NOTIFICATION_).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace testing::internal {

class Notification {
public:
    Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace testing::internal
