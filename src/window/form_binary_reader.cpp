/*
 * Turns a compiled form back into the FormObject tree that parseFormText would give. A Reader
 * takes the bytes front to back, readObject recurses into the components and readValue decodes
 * each kind byte. A short read, an unknown kind, nesting that is too deep, a line out of range or
 * bytes left over all raise the same FormResourceError, so a caller never gets part of a tree.
 */
#include <cstdint>
#include <limits>

#include "window/errors.hpp"
#include "window/form_binary.hpp"

namespace vx::window {
namespace {

// Deeper than any form needs; keeps a damaged resource from exhausting the stack.
constexpr int kMaxDepth = 8;

[[noreturn]] void damaged() { throw FormResourceError("the form resource is not a compiled form"); }

class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}

    bool atEnd() const noexcept { return rest_ == 0; }

    // Returns a view into data_, so the input must outlive the views it hands out; asking for more
    // than remains counts as damage.
    std::string_view bytes(std::size_t count) {
        if (count > rest_) damaged();
        const std::string_view taken = data_.substr(data_.size() - rest_, count);
        rest_ -= count;
        return taken;
    }

    std::uint32_t number(int size) {
        const std::string_view taken = bytes(static_cast<std::size_t>(size));
        std::uint32_t value = 0;
        // Little-endian: the last byte goes in first and is shifted up, so bytes 34 12 read with
        // size 2 give 0x1234.
        for (int i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(taken[static_cast<std::size_t>(i)]);
        return value;
    }

    std::string string() { return std::string(bytes(number(2))); }

private:
    std::string_view data_;
    // This initialiser reads data_, which works only because data_ is declared first; rest_ counts
    // the bytes not yet taken.
    std::size_t rest_ = data_.size();
};

FormValue readValue(Reader& in) {
    switch (in.number(1)) {
        case 0: return static_cast<std::int32_t>(in.number(4));
        case 1: return FormWord{in.string()};
        case 2: return FormText{in.string()};
        case 3: {
            FormSet set;
            for (std::uint32_t count = in.number(2); count > 0; --count) set.words.push_back(in.string());
            return set;
        }
        default: damaged();
    }
}

FormObject readObject(Reader& in, int depth) {
    // The root is depth 0, so components may nest up to eight levels below it.
    if (depth > kMaxDepth) damaged();
    FormObject object;
    object.name = in.string();
    object.className = in.string();
    for (std::uint32_t count = in.number(2); count > 0; --count) {
        FormProperty property;
        property.name = in.string();
        const std::uint32_t line = in.number(4);
        // The line must fit in an int; a larger value is rejected rather than wrapped to a
        // negative line.
        if (line > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) damaged();
        property.line = static_cast<int>(line);
        property.value = readValue(in);
        object.properties.push_back(std::move(property));
    }
    for (std::uint32_t count = in.number(2); count > 0; --count) object.components.push_back(readObject(in, depth + 1));
    return object;
}

}  // namespace

FormObject readCompiledForm(std::string_view data) {
    Reader in(data);
    if (in.bytes(kCompiledFormMagic.size()) != kCompiledFormMagic) damaged();
    FormObject form = readObject(in, 0);
    if (!in.atEnd()) damaged();
    return form;
}

}  // namespace vx::window
