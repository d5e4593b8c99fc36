#include "package/adler32.hpp"

#include <zlib.h>
#ifdef VX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>

namespace vx {

std::uint32_t Adler32Update(std::uint32_t running, const std::uint8_t* data, std::size_t size) {
#ifdef VX_HAVE_LIBDEFLATE
    // Vectorised: the inflater's running sum then costs no second pass at
    // zlib's scalar speed. The value is the same.
    return libdeflate_adler32(running, data, size);
#else
    uLong sum = running;
    if constexpr (sizeof(std::size_t) > sizeof(uInt)) {
        while (size > 0) {  // zlib takes a uInt count
            const auto piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
            sum = adler32(sum, data, piece);
            data += piece;
            size -= piece;
        }
    } else {
        sum = adler32(sum, data, static_cast<uInt>(size));
    }
    return static_cast<std::uint32_t>(sum);
#endif
}

}  // namespace vx
