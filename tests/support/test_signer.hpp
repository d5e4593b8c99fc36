#pragma once
// A self-signed certificate and its key, made with openssl when first
// asked, and signing with them through osslsigncode: Authenticode
// signatures for the tests, with nothing stored in the tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/vxpack_program.hpp"

namespace vx::testing {

// A self-signed certificate and its key, and the command that signs with them.
class TestSigner {
public:
    TestSigner() {
        const Outcome made = Shell("openssl req -x509 -newkey rsa:2048 -nodes -keyout \"$1\" -out \"$2\" -days 2 "
                                   "-subj '/CN=vxpack test signer' 2>&1",
                                   {Key(), Cert()});
        EXPECT_EQ(made.Code, 0) << made.Out;
    }
    std::string Key() const { return (dir_.Path() / "key.pem").string(); }
    std::string Cert() const { return (dir_.Path() / "cert.pem").string(); }
    // A shell command that signs IN into OUT (both as the shell reads them).
    std::string Command(const std::string& in, const std::string& out) const {
        return "osslsigncode sign -certs '" + Cert() + "' -key '" + Key() + "' -in " + in + " -out " + out +
               " >/dev/null";
    }
    Bytes Sign(const Bytes& image) const {
        const std::filesystem::path in = dir_.Path() / "in.exe";
        const std::filesystem::path out = dir_.Path() / "out.exe";
        WriteBytes(in, image);
        std::filesystem::remove(out);
        const Outcome signedIt = Shell(Command("\"$1\"", "\"$2\""), {in.string(), out.string()});
        EXPECT_EQ(signedIt.Code, 0) << signedIt.Err;
        return ReadBytes(out);
    }

private:
    TempDir dir_;
};

// The one signer of a test program.
inline const TestSigner& Signer() {
    static const TestSigner signer;
    return signer;
}

}  // namespace vx::testing
