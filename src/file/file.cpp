// What both back ends of vx::File share: reading an exact count.

#include "file/file.hpp"

#include <string>

#include "file/os_error.hpp"

namespace vx {

bool File::IsOpen() const noexcept { return handle_.IsOpen(); }

// Reads until the count is met; the end of the file before that is a
// failure of its own.
void File::ReadExact(void* buffer, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = ReadSome(bytes + done, count - done);
        if (got == 0)
            throw ShortTransferError("read " + std::to_string(done) + " of " + std::to_string(count) +
                                     " bytes from '" + path_ + "'");
        done += got;
    }
}

}  // namespace vx
