// What both back ends of vx::File share: ownership of the one handle.

#include "file/file.hpp"

namespace vx {

File::File(File&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = kNoHandle;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (handle_ != kNoHandle) closeQuietly(handle_);
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kNoHandle;
    }
    return *this;
}

File::~File() {
    if (handle_ != kNoHandle) closeQuietly(handle_);
}

bool File::isOpen() const noexcept { return handle_ != kNoHandle; }

}  // namespace vx
