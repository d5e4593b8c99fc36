// The POSIX half of the text conversion: iconv, which refuses what the
// target lacks unless asked to transliterate. The system's paths are
// UTF-8 here.

#include <iconv.h>

#include <memory>

#include "file/path.hpp"
#include "file/text_conversion.hpp"

namespace vx {
namespace {

std::string IconvName(TextEncoding encoding) {
    return encoding == TextEncoding::Package ? "CP" + std::to_string(kPackageCodePage) : "UTF-8";
}

struct IconvClose {
    void operator()(void* handle) const noexcept { iconv_close(static_cast<iconv_t>(handle)); }
};

}  // namespace

std::optional<std::string> ConvertText(std::string_view text, TextEncoding to, TextEncoding from) {
    const iconv_t opened = iconv_open(IconvName(to).c_str(), IconvName(from).c_str());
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

}  // namespace vx
