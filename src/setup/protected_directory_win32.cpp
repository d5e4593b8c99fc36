/*
 * Builds the security descriptor that a working directory is created with. The SDDL text is
 * assembled around the token user's SID: a read-and-execute list when elevated, a
 * user-full-control list otherwise. It is then converted to the binary form the creation call
 * takes. RunsElevated reads the token's elevation flag. Any failure while building raises rather
 * than returning no descriptor.
 */
#include "setup/protected_directory_win32.hpp"

#include <sddl.h>

#include <memory>

#include "file/handle_owners_win32.hpp"
#include "file/os_error.hpp"

namespace vx {

std::string ProtectedDirectoryDescriptor(const std::string& userSid) {
    // 0x1200a9 is FILE_GENERIC_READ | FILE_GENERIC_EXECUTE: no write,
    // append, delete, attribute or rights bit.
    return std::string("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;")
        .append(userSid)
        .append(")(A;OICI;0x1200a9;;;OW)");
}

std::string PrivateDirectoryDescriptor(const std::string& userSid) {
    return std::string("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;").append(userSid).append(")");
}

bool RunsElevated() {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // False also when the token or its elevation cannot be read, so such a failure counts as not
    // elevated.
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

namespace {

// Read at the failing call, before anything is released.
[[noreturn]] void RaiseDescriptorFailure() {
    throw OsError("cannot build the working directory's descriptor", GetLastError());
}

}  // namespace

OwnedLocalMemory WorkingDirectoryDescriptor(bool elevated) {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) RaiseDescriptorFailure();
    DWORD size = 0;
    // This call only learns the buffer size, and with an empty buffer it is expected to fail, so
    // its result goes unchecked.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    const std::unique_ptr<std::byte[]> user = std::make_unique<std::byte[]>(size);
    char* sidText = nullptr;
    if (!GetTokenInformation(token.get(), TokenUser, user.get(), size, &size) ||
        !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid, &sidText))
        RaiseDescriptorFailure();
    // Owning the SID text here releases it on every path, the raise below included.
    const OwnedLocalMemory sid(sidText);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
            (elevated ? ProtectedDirectoryDescriptor(sidText) : PrivateDirectoryDescriptor(sidText)).c_str(),
            SDDL_REVISION_1, &descriptor, nullptr))
        RaiseDescriptorFailure();
    return OwnedLocalMemory(descriptor);
}

}  // namespace vx
