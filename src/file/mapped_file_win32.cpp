// The Windows half of MappedFile: the bytes read into memory.

#include "file/file.hpp"
#include "file/mapped_file.hpp"

namespace vx {

MappedFile::MappedFile(const std::string& path) {
    File file = File::OpenForReading(path);
    copy_.resize(static_cast<std::size_t>(file.size()));
    file.ReadExact(copy_.data(), copy_.size());
    file.Close();
    data_ = copy_.data();
    size_ = copy_.size();
}

MappedFile::~MappedFile() = default;

}  // namespace vx
