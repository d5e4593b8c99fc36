#pragma once
// The size and SHA-256 of an open file by the system's own provider
// (advapi32's CryptoAPI, a DLL the program loads anyway): Setup.exe then
// carries no SHA-256 of its own. The digest is the one package/sha256.hpp
// computes for vxpack.

#include <cstdint>
#include <vector>

#include "file/file.hpp"
#include "package/seal.hpp"

namespace vx {

// Read from the file's start to its end through the handle given; the file
// is left at its start again. Raises a Failure when the provider fails.
// With bytes, the bytes hashed are appended to it.
SealedFile SystemDigestOfOpenFile(File& file, std::vector<std::uint8_t>* bytes = nullptr);

}  // namespace vx
