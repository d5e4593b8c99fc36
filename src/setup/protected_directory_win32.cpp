#include "setup/protected_directory_win32.hpp"

#include <sddl.h>

#include "bootstrap/protected_directory.hpp"
#include "file/os_error.hpp"
#include "setup/scoped_handle.hpp"

namespace vx {

bool RunsElevated() {
    ScopedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

namespace {

// Read at the failing call, before anything is released.
[[noreturn]] void RaiseDescriptorFailure() {
    throw OsError("cannot build the working directory's descriptor", GetLastError());
}

}  // namespace

LocalMemory WorkingDirectoryDescriptor(bool elevated) {
    ScopedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) RaiseDescriptorFailure();
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    const std::unique_ptr<std::byte[]> user = std::make_unique<std::byte[]>(size);
    char* sidText = nullptr;
    if (!GetTokenInformation(token.get(), TokenUser, user.get(), size, &size) ||
        !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid, &sidText))
        RaiseDescriptorFailure();
    const std::unique_ptr<char, LocalFreer> sid(sidText);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
            (elevated ? ProtectedDirectoryDescriptor(sidText) : PrivateDirectoryDescriptor(sidText)).c_str(),
            SDDL_REVISION_1, &descriptor, nullptr))
        RaiseDescriptorFailure();
    return LocalMemory(descriptor);
}

}  // namespace vx
