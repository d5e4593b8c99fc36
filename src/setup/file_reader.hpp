#pragma once
// The bootstrap's read-only file over an open File: either its own, which
// Close closes, or one that stays open for its holder, which Close leaves
// alone.

#include <utility>

#include "bootstrap/seams.hpp"
#include "file/file.hpp"

namespace vx {

class FileReader : public ReadOnlyFile {
public:
    explicit FileReader(File&& file) : own_(std::move(file)), file_(own_) {}
    explicit FileReader(File& held) : file_(held) {}
    void Seek(std::int64_t position) override { file_.Seek(position); }
    void ReadExact(void* buffer, std::size_t count) override { file_.ReadExact(buffer, count); }
    void Close() override { own_.Close(); }  // nothing for a held file: own_ holds none

private:
    File own_;
    File& file_;
};

}  // namespace vx
