#include "file/threads.hpp"

#ifdef VX_WIN32_THREADS

#include <process.h>
#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>

#include "base/callback_boundary.hpp"
#include "file/os_error.hpp"

namespace vx {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

// The new thread takes the body over from the one that started it. A
// failure that escapes the body ends the process, as with std::thread.
unsigned __stdcall RunBody(void* argument) noexcept {
    return CallbackBoundary(
        [&] {
            const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
            (*body)();
            return 0u;
        },
        []() -> unsigned { std::terminate(); });
}

SRWLOCK* Srw(void*& lock) { return reinterpret_cast<SRWLOCK*>(&lock); }

}  // namespace

Thread::Thread(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    // _beginthreadex, not CreateThread: the C runtime sets itself up for the thread.
    const std::uintptr_t handle = ::_beginthreadex(nullptr, 0, RunBody, owned.get(), 0, nullptr);
    if (handle == 0) throw OsError("cannot start a thread", static_cast<std::uint32_t>(::GetLastError()));
    owned.release();  // RunBody owns it now
    handle_ = SystemHandle(static_cast<SystemHandle::Value>(handle));
}

void Thread::join() {
    if (!handle_.IsOpen()) return;
    ::WaitForSingleObject(reinterpret_cast<HANDLE>(handle_.get()), INFINITE);
    handle_.reset();
}

void Mutex::lock() noexcept { ::AcquireSRWLockExclusive(Srw(lock_)); }

void Mutex::unlock() noexcept { ::ReleaseSRWLockExclusive(Srw(lock_)); }

void ConditionVariable::notify_all() noexcept {
    ::WakeAllConditionVariable(reinterpret_cast<CONDITION_VARIABLE*>(&condition_));
}

void ConditionVariable::WaitFor(std::unique_lock<Mutex>& lock, unsigned long milliseconds) {
    // A time-out and a spurious wake look alike to the caller, who looks again.
    ::SleepConditionVariableSRW(reinterpret_cast<CONDITION_VARIABLE*>(&condition_), Srw(lock.mutex()->lock_),
                                milliseconds, 0);
}

unsigned HardwareThreads() noexcept {
    // Every processor group's: a machine of more than 64 has several.
    return ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
}

}  // namespace vx

#endif
