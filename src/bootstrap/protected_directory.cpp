#include "bootstrap/protected_directory.hpp"

namespace vx {

std::string ProtectedDirectoryDescriptor(const std::string& userSid) {
    // 0x1200a9 is FILE_GENERIC_READ | FILE_GENERIC_EXECUTE: no write,
    // append, delete, attribute or rights bit.
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;" + userSid + ")(A;OICI;0x1200a9;;;OW)";
}

std::string PrivateDirectoryDescriptor(const std::string& userSid) {
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + userSid + ")";
}

}  // namespace vx
