#pragma once

namespace vx {

// Keeps DLL loading to the system directory, so that a DLL planted beside
// Setup.exe on a download folder or medium is never loaded. Must run before
// anything else can load a library.
void RestrictDllSearchToSystem();

}  // namespace vx
