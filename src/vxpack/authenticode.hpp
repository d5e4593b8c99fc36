#pragma once
// Whether a Windows program's Authenticode signature is over the program
// itself: the image's digest, computed as the format defines it (every
// byte but the header's checksum, the certificate table's directory entry
// and the table itself), against the digest the signature carries in its
// SpcIndirectDataContent. The PKCS#7 structure is read only as far as that
// digest (minimal DER), so the check is the same on every build; checking
// the signature itself against the signer's certificate needs a
// cryptographic library (signature_verification.hpp).

#include <cstdint>
#include <string>
#include <vector>

namespace vx::tool {

enum class DigestState {
    Unsigned,     // no certificate table
    Matching,     // the signature's digest is the image's own
    NotMatching,  // a signature over another file, or this one changed after signing
    Unreadable,   // a table, but no Authenticode signature that can be read in it
    Unchecked,    // a digest algorithm this tool does not compute (Detail names it)
};

struct AuthenticodeFindings {
    DigestState State = DigestState::Unsigned;
    std::string Detail;                      // why, for all but Unsigned and Matching
    std::vector<std::uint8_t> Signature;     // the PKCS#7 SignedData, DER
    std::vector<std::uint8_t> SignedContent; // the SpcIndirectDataContent's value bytes
};

AuthenticodeFindings InspectAuthenticode(const std::vector<std::uint8_t>& image);

// "signed, digest matching", "signed, digest not matching", ...
const char* DigestStateText(DigestState state);
// Its stable code for scripts: "unsigned", "matching", "not_matching",
// "unreadable", "unchecked".
const char* DigestStateCode(DigestState state);

}  // namespace vx::tool
