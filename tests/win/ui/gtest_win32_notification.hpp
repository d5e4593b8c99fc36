#pragma once
// GoogleTest signals its threads' start with std::mutex and
// std::condition_variable, which the mingw win32 thread model lacks; a
// manual-reset Win32 event does the same. Force-included ahead of
// GoogleTest's headers, which then leave out their own (because
// GTEST_HAS_NOTIFICATION_ is set).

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
