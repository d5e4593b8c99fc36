/*
 * Five owners of Win32 resources, each releasing its resource when it goes out of scope: kernel
 * handles, directory searches, CryptoAPI providers, hashes and registry keys. None can be copied,
 * and only ScopedHandle can be moved, so each resource has exactly one owner. Receive gives a
 * creating call the address of the stored value to fill in. The destructor then releases whatever
 * that call left there.
 */
#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <utility>

namespace vx {

// Owns a kernel HANDLE (process, thread, token) and closes it on scope exit.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) noexcept : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    // The source is left null, so only the new owner closes the handle.
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        // Without this check, a self-move would close the handle and then keep the closed value.
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~ScopedHandle() { Close(); }
    HANDLE get() const noexcept { return handle_; }
    // For calls such as OpenProcessToken that return the handle through a pointer.
    HANDLE* Receive() noexcept { return &handle_; }

private:
    void Close() noexcept {
        // CreateFile-style calls fail with INVALID_HANDLE_VALUE and others with null, so neither
        // is closed. get() still returns INVALID_HANDLE_VALUE, so callers can test for failure.
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }
    HANDLE handle_ = nullptr;
};

// Owns a FindFirstFile search handle.
class ScopedFind {
public:
    explicit ScopedFind(HANDLE handle) noexcept : handle_(handle) {}
    ScopedFind(const ScopedFind&) = delete;
    ScopedFind& operator=(const ScopedFind&) = delete;
    ~ScopedFind() {
        if (Valid()) FindClose(handle_);
    }
    // FindFirstFile reports failure as INVALID_HANDLE_VALUE, and that value is never passed to
    // FindClose.
    bool Valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

// Owns a cryptographic provider context (CryptAcquireContext).
class ScopedCryptProvider {
public:
    ScopedCryptProvider() = default;
    ScopedCryptProvider(const ScopedCryptProvider&) = delete;
    ScopedCryptProvider& operator=(const ScopedCryptProvider&) = delete;
    ~ScopedCryptProvider() {
        // Zero means no context was acquired.
        if (provider_ != 0) CryptReleaseContext(provider_, 0);
    }
    HCRYPTPROV get() const noexcept { return provider_; }
    HCRYPTPROV* Receive() noexcept { return &provider_; }

private:
    HCRYPTPROV provider_ = 0;
};

// Owns a hash object of a provider (CryptCreateHash).
class ScopedCryptHash {
public:
    ScopedCryptHash() = default;
    ScopedCryptHash(const ScopedCryptHash&) = delete;
    ScopedCryptHash& operator=(const ScopedCryptHash&) = delete;
    ~ScopedCryptHash() {
        // Zero means no hash was created.
        if (hash_ != 0) CryptDestroyHash(hash_);
    }
    HCRYPTHASH get() const noexcept { return hash_; }
    HCRYPTHASH* Receive() noexcept { return &hash_; }

private:
    HCRYPTHASH hash_ = 0;
};

// Owns an open registry key.
class ScopedKey {
public:
    ScopedKey() = default;
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    ~ScopedKey() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    HKEY get() const noexcept { return key_; }
    HKEY* Receive() noexcept { return &key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace vx
