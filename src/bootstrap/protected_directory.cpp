#include "bootstrap/protected_directory.hpp"

namespace vx {

std::string ProtectedDirectoryDescriptor(const std::string& userSid) {
    // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE: no write, append, delete,
    // attribute or rights bit.
    constexpr char kReadAndExecute[] = "0x1200a9";
    const std::string readAndExecute = std::string("(A;OICI;") + kReadAndExecute + ";;;";
    return std::string("D:P") + "(A;OICI;FA;;;SY)" + "(A;OICI;FA;;;BA)" + readAndExecute + userSid + ")" +
           readAndExecute + "OW)";
}

std::string PrivateDirectoryDescriptor(const std::string& userSid) {
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + userSid + ")";
}

}  // namespace vx
