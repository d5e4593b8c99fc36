#pragma once
// The root of the program's own failures. It keeps its text in an ordinary
// std::string: the standard library's failure classes keep theirs in a
// reference-counted string type of their own, whose code (and the classes'
// with it) a small executable would otherwise carry for nothing.

#include <exception>
#include <string>
#include <utility>

namespace vx {

class Failure : public std::exception {
public:
    explicit Failure(std::string text) : text_(std::move(text)) {}
    explicit Failure(const char* text) : text_(text) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

}  // namespace vx
