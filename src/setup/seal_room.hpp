#pragma once
// This program's own seal room (package/seal.hpp): a section of its own,
// so that vxpack finds it in the file and the Authenticode signature
// covers it.

#include "package/seal.hpp"

namespace vx {

// The room's bytes as the program file holds them.
SealRoom OwnSealRoom();

}  // namespace vx
