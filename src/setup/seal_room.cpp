#include "setup/seal_room.hpp"

#include <cstdint>

namespace vx {
namespace {

// Empty as built; vxpack writes the seal into the file. The compiler must
// neither fold the empty contents into the code that reads them (volatile)
// nor drop the object (used), and it keeps its section by name.
[[gnu::section(".vxseal"), gnu::used]] const volatile std::uint8_t kOwnSealRoom[kSealRoomSize] = {
    'V', 'X', 'S', 'E', 'A', 'L', '2', 0};
static_assert(kSealMark == std::array<std::uint8_t, 8>{'V', 'X', 'S', 'E', 'A', 'L', '2', 0},
              "the room as built carries the mark vxpack looks for");

}  // namespace

SealRoom OwnSealRoom() {
    SealRoom room;
    for (std::size_t i = 0; i < room.size(); ++i) room[i] = kOwnSealRoom[i];
    return room;
}

}  // namespace vx
