#pragma once
// A whole file's bytes, read-only, for one pass over them: mapped on
// POSIX, so that they are not copied onto the heap; read into memory on
// Windows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class MappedFile {
public:
    // Raises an OsError when the file cannot be opened, sized or mapped.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::vector<std::uint8_t> copy_;  // Windows: the bytes themselves
};

}  // namespace vx
