#pragma once
// The owner of one reference to a COM object: released exactly once.

#include <windows.h>
#include <unknwn.h>

#include <utility>

namespace vx::window {

template <class Interface>
class ComReference {
public:
    ComReference() noexcept = default;
    // Takes over a reference the caller holds (no AddRef).
    explicit ComReference(Interface* object) noexcept : object_(object) {}
    ComReference(ComReference&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComReference& operator=(ComReference&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    ComReference(const ComReference&) = delete;
    ComReference& operator=(const ComReference&) = delete;
    ~ComReference() { reset(); }

    Interface* get() const noexcept { return object_; }
    Interface* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    void reset(Interface* object = nullptr) noexcept {
        if (object_ != nullptr) object_->Release();
        object_ = object;
    }

private:
    Interface* object_ = nullptr;
};

}  // namespace vx::window
