// Signed means signed: a signature is checked against the file it sits in
// (its Authenticode digest) and, with libcrypto, against its signer's
// certificate; create's signing command must leave such a signature, and
// test counts any other as damage. The certificate is made at test time
// with openssl and the signatures with osslsigncode.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "package/little_endian.hpp"
#include "package/pe_seal.hpp"
#include "support/medium_fixture.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_signer.hpp"
#include "support/vxpack_program.hpp"
#include "vxpack/authenticode.hpp"
#include "vxpack/medium_seal.hpp"
#include "vxpack/signature_verification.hpp"

namespace vx::tool {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Has;
using testing::Outcome;
using testing::ReadBytes;
using testing::Shell;
using testing::Snapshot;
using testing::TempDir;
using testing::Vxpack;
using testing::WriteBytes;
using testing::Signer;

constexpr std::size_t kSecurityEntry = testing::kPeOptionalHeaderAt + 96 + 4 * 8;

// Another program's signature grafted onto this one: the table of other,
// named by this program's security directory.
Bytes WithTableOf(Bytes image, const Bytes& other) {
    const std::size_t tableAt = LittleEndian32At(other, kSecurityEntry);
    image.resize(tableAt, 0);
    image.insert(image.end(), other.begin() + static_cast<std::ptrdiff_t>(tableAt), other.end());
    std::copy(other.begin() + kSecurityEntry, other.begin() + kSecurityEntry + 8,
              image.begin() + kSecurityEntry);
    return image;
}

Bytes Flipped(Bytes image, std::size_t at) {
    image.at(at) ^= 0x01;
    return image;
}

// The last byte of the signature value, at the end of the PKCS#7 blob.
std::size_t SignatureValueEnd(const Bytes& image) {
    const std::size_t tableAt = LittleEndian32At(image, kSecurityEntry);
    return tableAt + LittleEndian32At(image, tableAt) - 1;
}

struct SignatureCase {
    const char* Name;
    std::function<Bytes()> Make;
    DigestState Digest;
    SignatureCheck Verified;  // with libcrypto
    int TestExit;             // vxpack test of a medium with it as Setup.exe
    const char* Code;         // "signature" in test --json
    const char* Finding;      // the code of its damage, or nullptr
};

class SignatureTable : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTable, DigestSignatureAndTestAgree) {
    const SignatureCase& c = GetParam();
    const Bytes image = c.Make();
    const AuthenticodeFindings found = InspectAuthenticode(image);
    EXPECT_EQ(found.State, c.Digest) << found.Detail;
    // Where this build verifies signatures (libcrypto); elsewhere it says it did not.
    const SignatureVerification verified = VerifySignature(found);
    if (verified.State != SignatureCheck::NotRun || c.Verified == SignatureCheck::NotRun)
        EXPECT_EQ(verified.State, c.Verified) << verified.Detail;
    else
        EXPECT_TRUE(Has(SignatureChecksRun(), "digest only"));

    TempDir work;
    const fs::path in = work.Path() / "in";
    fs::create_directories(in);
    WriteBytes(in / "setup.exe", testing::Noise(3000, 1));
    WriteBytes(work.Path() / "boot.exe", image);
    const fs::path dist = work.Path() / "dist";
    const Outcome created = Vxpack({"create", in.string(), dist.string(), "--title", "T ", "--setup-exe",
                                    (work.Path() / "boot.exe").string(), "--no-seal", "-q"});
    ASSERT_EQ(created.Code, 0) << created.Err;
    const Outcome tested = Vxpack({"test", dist.string()});
    EXPECT_EQ(tested.Code, c.TestExit) << tested.Err;
    const Outcome required = Vxpack({"test", dist.string(), "--require-signed", "--json"});
    EXPECT_EQ(required.Code, c.Digest == DigestState::Unsigned ? 2 : c.TestExit) << required.Err;
    // A digest that is not the file's own is damage already: the signer's
    // certificate is not asked then.
    const bool asked = c.Digest == DigestState::Matching || c.Digest == DigestState::Unchecked;
    const char* verifiedJson = !asked                                      ? "null"
                               : verified.State == SignatureCheck::Verified ? "true"
                               : verified.State == SignatureCheck::Failed   ? "false"
                                                                            : "null";
    EXPECT_TRUE(Has(required.Out, std::string("\"signature\": \"") + c.Code + "\", \"verified\": " + verifiedJson))
        << required.Out;
    const char* finding = c.Digest == DigestState::Unsigned ? "not_signed" : c.Finding;
    if (finding)
        EXPECT_TRUE(Has(required.Out, std::string("{\"code\": \"") + finding + "\"")) << required.Out;
    else
        EXPECT_TRUE(Has(required.Out, "\"damage\": []")) << required.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, SignatureTable,
    ::testing::Values(
        SignatureCase{"NoTable", [] { return testing::PeProgram(); }, DigestState::Unsigned, SignatureCheck::NotRun, 0,
                      "unsigned", nullptr},
        SignatureCase{"TableOfAnotherFile",
                      [] { return WithTableOf(testing::PeProgram(), Signer().Sign(testing::PeProgram(3))); },
                      DigestState::NotMatching, SignatureCheck::Verified, 2, "not_matching", "signature_not_matching"},
        SignatureCase{"ChangedAfterSigning", [] { return Flipped(Signer().Sign(testing::PeProgram()), 0x300); },
                      DigestState::NotMatching, SignatureCheck::Verified, 2, "not_matching", "signature_not_matching"},
        SignatureCase{"SignatureValueBroken",
                      [] {
                          const Bytes image = Signer().Sign(testing::PeProgram());
                          return Flipped(image, SignatureValueEnd(image));
                      },
                      DigestState::Matching, SignatureCheck::Failed, 2, "matching", "signature_not_verified"},
        SignatureCase{"NotAuthenticode", [] { return testing::SignedPeProgram(); }, DigestState::Unreadable,
                      SignatureCheck::NotRun, 2, "unreadable", "signature_unreadable"},
        SignatureCase{"Good", [] { return Signer().Sign(testing::PeProgram()); }, DigestState::Matching,
                      SignatureCheck::Verified, 0, "matching", nullptr}),
    [](const ::testing::TestParamInfo<SignatureCase>& signature) { return std::string(signature.param.Name); });

// {} in any of its spellings is the path, quoted once.
TEST(SignCommand, EverySpellingOfThePlaceholderIsThePathQuotedOnce) {
    const std::string path = "/tmp/it's a %x% !y! $(z)/Setup.exe";
    const std::string quoted = "'/tmp/it'\\''s a %x% !y! $(z)/Setup.exe'";
    for (const std::string& spelling : {std::string("{}"), std::string("\"{}\""), std::string("'{}'")})
        EXPECT_EQ(SignCommandFor("sign -in " + spelling + " -x", path), "sign -in " + quoted + " -x") << spelling;
    EXPECT_EQ(SignCommandFor("cp {} {}.bak", path), "cp " + quoted + " " + quoted + ".bak");
    EXPECT_EQ(SignCommandFor("true", path), "true");
}

struct CreateSigning {
    TempDir Work;
    fs::path In = Work.Path() / "in";
    fs::path Dist = Work.Path() / "it's 100% !done! $(x)";
    CreateSigning() {
        fs::create_directories(In);
        WriteBytes(In / "setup.exe", testing::Noise(3000, 1));
        WriteBytes(Work.Path() / "boot.exe", testing::PeProgram());
    }
    // create with the signing command, its temporary folder under tmp.
    Outcome Run(const std::string& signCommand, const fs::path& tmp, const std::vector<std::string>& extra = {}) {
        fs::create_directories(tmp);
        std::string line = "TMPDIR=\"$1\" exec \"$2\" create \"$3\" \"$4\" --title 'T ' --setup-exe \"$5\" "
                           "--sign-cmd \"$6\"";
        for (const std::string& more : extra) line += " " + more;
        return Shell(line, {tmp.string(), VXPACK_PROGRAM, In.string(), Dist.string(),
                            (Work.Path() / "boot.exe").string(), signCommand});
    }
};

// A command that signs, through any spelling of {} or the variable, even
// where the path holds what a shell or cmd would expand.
TEST(SignCommand, CreateSignsTheSealedSetupExe) {
    const std::vector<std::string> commands = {
        Signer().Command("{}", "{}.signed") + " && mv {}.signed {}",
        Signer().Command("\"{}\"", "\"$VXPACK_SIGN_FILE.signed\"") + " && mv \"$VXPACK_SIGN_FILE.signed\" '{}'",
        Signer().Command("'{}'", "'{}'.signed") + " && mv '{}'.signed \"{}\"",
    };
    for (const std::string& command : commands) {
        CreateSigning medium;
        const Outcome created = medium.Run(command, medium.Work.Path() / "tmp 50% !x!", {"-v"});
        ASSERT_EQ(created.Code, 0) << command << "\n" << created.Err;
        EXPECT_TRUE(Has(created.Err, "running: osslsigncode sign")) << created.Err;
        const Bytes setup = ReadBytes(medium.Dist / "Setup.exe");
        EXPECT_EQ(InspectAuthenticode(setup).State, DigestState::Matching);
        EXPECT_EQ(DecodeSeal(ReadSealRoom(setup, FindSealRoom(setup))).State, SealState::Sealed);
        const Outcome tested = Vxpack({"test", medium.Dist.string(), "--require-signed"});
        EXPECT_EQ(tested.Code, 0) << tested.Err;
        EXPECT_TRUE(Has(tested.Err, "signed, digest matching")) << tested.Err;
        EXPECT_TRUE(fs::is_empty(medium.Work.Path() / "tmp 50% !x!")) << "the signing folder stays behind";
    }
}

// A command that exits 0 without signing, or signs and then changes the
// file, fails the run with exit 3 and leaves nothing.
TEST(SignCommand, ACommandThatDidNotSignThisFileFailsTheRun) {
    const struct {
        std::string Command;
        const char* Said;
        const char* Code;  // of the error create --json gives
    } cases[] = {
        {"true", "signed nothing", "signing_signed_nothing"},
        {Signer().Command("{}", "{}.s") + " && mv {}.s {} && printf 'Z' | dd of={} bs=1 seek=768 conv=notrunc 2>/dev/null",
         "signed something else", "signing_signed_other"},
    };
    for (const auto& c : cases) {
        CreateSigning medium;
        const Outcome created = medium.Run(c.Command, medium.Work.Path() / "tmp", {"--json"});
        EXPECT_EQ(created.Code, 3) << c.Command << "\n" << created.Err;
        EXPECT_TRUE(Has(created.Err, c.Said)) << created.Err;
        EXPECT_TRUE(Has(created.Out, std::string("{\"error\": {\"code\": \"") + c.Code + "\"")) << created.Out;
        EXPECT_TRUE(Snapshot(medium.Dist).empty()) << c.Command;
        EXPECT_TRUE(fs::is_empty(medium.Work.Path() / "tmp")) << "the signing folder stays behind";
    }
}

}  // namespace
}  // namespace vx::tool
