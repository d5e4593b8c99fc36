#pragma once
// The files that lie beside a package on a medium, built byte by byte: a
// bootstrapper's PE header and splash bitmaps.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::testing {

using MediumBytes = std::vector<std::uint8_t>;

inline void Put16(MediumBytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(MediumBytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The headers of a PE program: 'MZ', the PE signature at 0x40, the
// machine, the characteristics, a whole optional header with its 16 data
// directories and its subsystem, and one section, the seal room (".vxseal",
// empty as built) at file offset 0x200; 1024 bytes in all. The room's
// mark's seventh byte (kPeSealRoomAt + 6) set to zero makes it the room of
// an earlier release.
inline constexpr std::size_t kPeOptionalHeaderAt = 0x58;
inline constexpr std::size_t kPeSealRoomAt = 0x200;
inline MediumBytes PeProgram(std::uint32_t subsystem = 2, std::uint32_t machine = 0x14C,
                             std::uint32_t characteristics = 0x0102) {
    MediumBytes b(1024, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    b[0x40] = 'P';
    b[0x41] = 'E';
    Put16(b, 0x44, machine);
    Put16(b, 0x46, 1);  // sections
    const bool pe32 = machine == 0x14C;
    const std::uint32_t optionalSize = pe32 ? 224 : 240;
    Put16(b, 0x40 + 20, optionalSize);
    Put16(b, 0x40 + 22, characteristics);
    Put16(b, kPeOptionalHeaderAt, pe32 ? 0x10B : 0x20B);
    Put16(b, kPeOptionalHeaderAt + 68, subsystem);
    Put32(b, kPeOptionalHeaderAt + (pe32 ? 92 : 108), 16);  // data directories
    const std::size_t section = kPeOptionalHeaderAt + optionalSize;
    const char name[8] = {'.', 'v', 'x', 's', 'e', 'a', 'l', 0};
    std::copy(name, name + 8, b.begin() + static_cast<std::ptrdiff_t>(section));
    Put32(b, section + 8, 216);              // virtual size
    Put32(b, section + 12, 0x1000);          // virtual address
    Put32(b, section + 16, 0x200);           // raw size
    Put32(b, section + 20, kPeSealRoomAt);   // raw data
    const char mark[7] = {'V', 'X', 'S', 'E', 'A', 'L', '2'};
    std::copy(mark, mark + 7, b.begin() + kPeSealRoomAt);
    return b;
}

// The program with a certificate table, as a signing tool leaves it: the
// security directory names bytes appended at the end.
inline MediumBytes SignedPeProgram() {
    MediumBytes b = PeProgram();
    const std::size_t security = kPeOptionalHeaderAt + 96 + 4 * 8;
    Put32(b, security, static_cast<std::uint32_t>(b.size()));
    Put32(b, security + 4, 16);
    b.resize(b.size() + 16, 0x30);
    return b;
}

// A bitmap file with a 40-byte header; pixel rows padded to 4 bytes, a
// palette for 8 bits or fewer. Uncompressed and bit-field pictures get all
// their pixel bytes, run-length ones a few.
inline MediumBytes Bitmap(std::int32_t width, std::int32_t height, std::uint32_t bits = 24,
                          std::uint32_t compression = 0, std::uint32_t planes = 1) {
    const std::uint32_t palette = bits <= 8 ? (1u << bits) * 4 : 0;
    const std::uint32_t offset = 14 + 40 + palette;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width > 0 ? width : 0) * bits + 31) / 32 * 4;
    const std::uint64_t pixels =
        compression == 0 || compression == 3 ? stride * static_cast<std::uint64_t>(height < 0 ? -height : height) : 16;
    MediumBytes b(offset + pixels, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    Put32(b, 22, static_cast<std::uint32_t>(height));
    Put16(b, 26, planes);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    return b;
}

}  // namespace vx::testing
