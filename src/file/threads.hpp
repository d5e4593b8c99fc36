#pragma once
// Threads for the package tool, which compresses files side by side. The
// standard ones where the C++ library has them; the mingw builds use the win32 thread model, whose
// library has no std::thread, std::mutex or std::condition_variable, and
// get the same few operations from Win32 (threads, slim reader/writer locks
// and condition variables). The rest of the program (Setup.exe above all)
// needs no threading runtime at all: Setup.exe's one thread of its own
// beside the main one, which keeps screen readers' objects in the
// multi-threaded apartment (window/system_libraries.hpp), is a plain Win32
// thread.

#include <functional>

#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#include <condition_variable>
#include <mutex>
#include <thread>
#else
#define VX_WIN32_THREADS 1
// std::lock_guard, std::unique_lock (which take any lockable) and the
// durations; not <chrono>, whose micro suffix code page 936 cannot hold.
#include <mutex>

#include "file/system_handle.hpp"
#endif

namespace vx {

#ifndef VX_WIN32_THREADS

using Thread = std::thread;
using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;
inline unsigned HardwareThreads() noexcept { return std::thread::hardware_concurrency(); }

#else

class Thread {
public:
    // Runs body on a new thread. A failure that escapes body ends the
    // process, as with std::thread.
    explicit Thread(std::function<void()> body);
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&&) = delete;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // A thread neither joined nor detached is left to run on: its handle
    // goes with the owner.
    void join();
    void detach() noexcept { handle_.reset(); }

private:
    SystemHandle handle_;  // none once joined or detached
};

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock() noexcept;
    void unlock() noexcept;

private:
    friend class ConditionVariable;
    void* lock_ = nullptr;  // an SRWLOCK, which is one pointer wide and starts zeroed
};

class ConditionVariable {
public:
    ConditionVariable() = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;
    void notify_all() noexcept;
    void wait(std::unique_lock<Mutex>& lock) { WaitFor(lock, kForever); }
    template <typename Predicate>
    void wait(std::unique_lock<Mutex>& lock, Predicate ready) {
        while (!ready()) wait(lock);
    }
    template <typename Rep, typename Period>
    void wait_for(std::unique_lock<Mutex>& lock, std::chrono::duration<Rep, Period> time) {
        WaitFor(lock, static_cast<unsigned long>(std::chrono::ceil<std::chrono::milliseconds>(time).count()));
    }

private:
    static constexpr unsigned long kForever = 0xFFFFFFFFul;
    void WaitFor(std::unique_lock<Mutex>& lock, unsigned long milliseconds);
    void* condition_ = nullptr;  // a CONDITION_VARIABLE, also one pointer wide
};

unsigned HardwareThreads() noexcept;

#endif

}  // namespace vx
