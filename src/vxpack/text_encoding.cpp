#include "vxpack/text_encoding.hpp"

#ifndef _WIN32
#include <iconv.h>

#include <cerrno>
#include <memory>
#endif

namespace vx::tool {
namespace {

#ifdef _WIN32

std::optional<std::string> convert(std::string_view text, const char*, const char*) { return std::string(text); }

#else

struct IconvClose {
    void operator()(void* handle) const noexcept { iconv_close(static_cast<iconv_t>(handle)); }
};

std::optional<std::string> convert(std::string_view text, const char* to, const char* from) {
    const iconv_t opened = iconv_open(to, from);
    if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, IconvClose> handle(opened);
    std::string in(text);
    std::string out(text.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (iconv(opened, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    if (iconv(opened, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

#endif

}  // namespace

std::optional<std::string> ToPackageText(std::string_view local) { return convert(local, "CP936", "UTF-8"); }

std::optional<std::string> FromPackageText(std::string_view packaged) {
    return convert(packaged, "UTF-8", "CP936");
}

std::string Displayable(std::string_view packaged) {
    if (auto local = FromPackageText(packaged)) return *local;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string shown;
    for (char c : packaged) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0xF];
        }
    }
    return shown;
}

}  // namespace vx::tool
