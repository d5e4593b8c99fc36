#pragma once
// The owners of the kernel's handles (processes, threads, tokens, jobs,
// snapshots, files and folders opened by name, searches, registry keys,
// cryptographic contexts, local memory, libraries): each gives back exactly
// once, on every path. The window layer adds its own kinds (windows, GDI
// objects, event hooks) on the same template. Portable code keeps the
// file layer's SystemHandle.

#include <windows.h>
#include <wincrypt.h>

#include <utility>

namespace vx {

// "None" is the value-initialised handle.
template <class Handle>
struct NullIsNone {
    static bool IsNone(Handle handle) noexcept { return handle == Handle{}; }
};

// Kernel calls answer a failure with INVALID_HANDLE_VALUE or with null,
// depending on the call: both are none, so a caller tests the owner alone.
struct NullOrInvalidIsNone {
    static bool IsNone(HANDLE handle) noexcept { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
};

// Owns one handle of a kind. Release is called once for each handle held,
// never for none.
template <class Handle, class Release, class None = NullIsNone<Handle>>
class Owner {
public:
    Owner() noexcept = default;
    explicit Owner(Handle handle) noexcept : handle_(handle) {}
    Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, Handle{}));
        return *this;
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    ~Owner() { reset(); }

    Handle get() const noexcept { return handle_; }
    // Gives the handle up, open, to the caller.
    Handle release() noexcept { return std::exchange(handle_, Handle{}); }
    explicit operator bool() const noexcept { return !None::IsNone(handle_); }
    void reset(Handle handle = Handle{}) noexcept {
        if (!None::IsNone(handle_)) Release{}(handle_);
        handle_ = handle;
    }
    // For a call that hands its handle back through a pointer; whatever
    // was held is released first.
    Handle* Receive() noexcept {
        reset();
        return &handle_;
    }

private:
    Handle handle_{};
};

// Releases a handle with the system's own function for its kind.
template <auto Release>
struct ReleaseWith {
    template <class Handle>
    void operator()(Handle handle) const noexcept {
        Release(handle);
    }
};

struct ReleaseCryptProvider {
    void operator()(HCRYPTPROV provider) const noexcept { CryptReleaseContext(provider, 0); }
};

// What CloseHandle releases.
using OwnedHandle = Owner<HANDLE, ReleaseWith<CloseHandle>, NullOrInvalidIsNone>;
using OwnedFind = Owner<HANDLE, ReleaseWith<FindClose>, NullOrInvalidIsNone>;
using OwnedKey = Owner<HKEY, ReleaseWith<RegCloseKey>>;
using OwnedCryptProvider = Owner<HCRYPTPROV, ReleaseCryptProvider>;
using OwnedCryptHash = Owner<HCRYPTHASH, ReleaseWith<CryptDestroyHash>>;
using OwnedLocalMemory = Owner<void*, ReleaseWith<LocalFree>>;
using OwnedLibrary = Owner<HMODULE, ReleaseWith<FreeLibrary>>;

}  // namespace vx
