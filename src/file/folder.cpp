// What both back ends of vx::Folder share: owning the folder's handle.
// Opening, closing and the calls on names are each platform's own.
#include "file/folder.hpp"

#include <utility>

namespace vx {

Folder::Folder(Folder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = kNoHandle;
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ != kNoHandle) closeQuietly(handle_);
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kNoHandle;
    }
    return *this;
}

Folder::~Folder() {
    if (handle_ != kNoHandle) closeQuietly(handle_);
}

}  // namespace vx
