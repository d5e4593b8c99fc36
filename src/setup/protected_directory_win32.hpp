#pragma once
// The access list of an elevated run's working directory, built for the
// calls that create it.

#include <windows.h>

#include <memory>

namespace vx {

struct LocalFreer {
    void operator()(void* memory) const noexcept { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreer>;

// True when the process runs with its full administrative token.
bool RunsElevated();

// The descriptor of ProtectedDirectoryDescriptor (elevated) or of
// PrivateDirectoryDescriptor (not elevated) for the process token's user,
// in the form the creation takes. Raises when it cannot be built: a
// directory made without it would be open to the user's programs without
// elevation, or to the other users of a shared folder.
LocalMemory WorkingDirectoryDescriptor(bool elevated);

}  // namespace vx
