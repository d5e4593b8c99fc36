/*
 * Verifies the PKCS#7 signature in Authenticode findings against the content it signs, using
 * OpenSSL's libcrypto when VX_HAVE_LIBCRYPTO is defined; without it every call reports NotRun. The
 * unique_ptr deleters free the decoded signature and the memory buffer on every return path.
 */
#include "vxpack/signature_verification.hpp"

#ifdef VX_HAVE_LIBCRYPTO
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs7.h>

#include <memory>
#endif

namespace vx::tool {

#ifdef VX_HAVE_LIBCRYPTO
namespace {

struct Pkcs7Freeing {
    void operator()(PKCS7* p7) const noexcept { PKCS7_free(p7); }
};
struct BioFreeing {
    void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};

// Takes the earliest queued library error and clears the rest, so a later failure does not report
// a stale reason; ERR_error_string_n cuts the text to the 256-byte buffer.
std::string LastLibraryError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "no reason given";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}  // namespace

SignatureVerification VerifySignature(const AuthenticodeFindings& found) {
    // With no signature there is nothing to check, and the default State is NotRun.
    if (found.Signature.empty()) return {};
    const unsigned char* at = found.Signature.data();
    // d2i_PKCS7 decodes the DER bytes and moves at past them.
    const std::unique_ptr<PKCS7, Pkcs7Freeing> p7(d2i_PKCS7(nullptr, &at, static_cast<long>(found.Signature.size())));
    if (!p7) return {SignatureCheck::Failed, "the signature cannot be decoded: " + LastLibraryError()};
    const std::unique_ptr<BIO, BioFreeing> content(
        BIO_new_mem_buf(found.SignedContent.data(), static_cast<int>(found.SignedContent.size())));
    if (!content) return {SignatureCheck::Failed, "out of memory"};
    // The signer's certificate from the signature itself, without a chain.
    if (PKCS7_verify(p7.get(), nullptr, nullptr, content.get(), nullptr, PKCS7_NOVERIFY | PKCS7_BINARY) != 1)
        return {SignatureCheck::Failed, "the signature does not verify with its signer's certificate: " +
                                            LastLibraryError()};
    return {SignatureCheck::Verified, {}};
}

// Names what VerifySignature checks, for the summary that seal prints after a signing command has
// run.
const char* SignatureChecksRun() { return "the digest, and the signature with its signer's certificate (no chain)"; }

#else

SignatureVerification VerifySignature(const AuthenticodeFindings&) { return {}; }

const char* SignatureChecksRun() { return "the digest only (this vxpack has no library to verify signatures)"; }

#endif

}  // namespace vx::tool
