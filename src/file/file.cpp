// What both back ends of vx::File share: reading and writing an exact count.

#include "file/file.hpp"

#include <string>
#include <utility>

#include "file/os_error.hpp"

namespace vx {

bool File::IsOpen() const noexcept { return handle_.IsOpen(); }

namespace {

[[noreturn]] void RaiseShort(const char* moved, std::size_t done, std::size_t count, const char* where,
                             const std::string& path) {
    // Appended to one text: each + would make a temporary of its own.
    std::string text(moved);
    text.append(" ").append(std::to_string(done)).append(" of ").append(std::to_string(count));
    text.append(" bytes ").append(where).append(" '").append(path).append("'");
    throw ShortTransferError(std::move(text));
}

// Moves count bytes in steps, each given what is done so far; a step that
// moves nothing before the count is met is a failure of its own (the file
// ended, the disk is full).
template <class Step>
void Exactly(std::size_t count, const char* moved, const char* where, const std::string& path, Step step) {
    std::size_t done = 0;
    while (done < count) {
        const std::size_t now = step(done);
        if (now == 0) RaiseShort(moved, done, count, where, path);
        done += now;
    }
}

}  // namespace

void File::ReadExact(void* buffer, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    Exactly(count, "read", "from", path_, [&](std::size_t done) { return ReadSome(bytes + done, count - done); });
}

void File::WriteExact(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    Exactly(count, "wrote", "to", path_, [&](std::size_t done) { return WriteSome(bytes + done, count - done); });
}

}  // namespace vx
