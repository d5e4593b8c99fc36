#pragma once
// The second half of checking a signed Setup.exe: that the signature
// itself verifies with the signer's certificate it carries (no trust chain:
// who the signer is is the publisher's and the end user's question). Done
// with OpenSSL's libcrypto where the build has it; otherwise not run, and
// the reports say so.

#include <string>

#include "vxpack/authenticode.hpp"

namespace vx::tool {

enum class SignatureCheck {
    NotRun,    // this build has no library for it
    Verified,  // the signer's signature over the signed content is good
    Failed,    // it is not (Detail says what the library said)
};
struct SignatureVerification {
    SignatureCheck State = SignatureCheck::NotRun;
    std::string Detail;
};

// For findings that hold a signature; NotRun for any other.
SignatureVerification VerifySignature(const AuthenticodeFindings& found);

// Which checks of a signature this build runs, for the reports.
const char* SignatureChecksRun();

}  // namespace vx::tool
