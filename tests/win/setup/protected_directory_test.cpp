#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <regex>
#include <string>

#include "setup/protected_directory_win32.hpp"

namespace vx::testing {
namespace {

// Access bits through which an entry could be created, replaced, deleted,
// renamed or given other rights.
constexpr std::uint32_t kFileWriteData = 0x2;       // also: add a file
constexpr std::uint32_t kFileAppendData = 0x4;      // also: add a sub-directory
constexpr std::uint32_t kFileWriteEa = 0x10;
constexpr std::uint32_t kFileDeleteChild = 0x40;
constexpr std::uint32_t kFileWriteAttributes = 0x100;
constexpr std::uint32_t kDelete = 0x10000;
constexpr std::uint32_t kWriteDac = 0x40000;
constexpr std::uint32_t kWriteOwner = 0x80000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kAnyChange = kFileWriteData | kFileAppendData | kFileWriteEa | kFileDeleteChild |
                                     kFileWriteAttributes | kDelete | kWriteDac | kWriteOwner | kGenericAll |
                                     kGenericWrite;
constexpr std::uint32_t kFileAllAccess = 0x1F01FF;
constexpr std::uint32_t kReadAndExecute = 0x1200A9;

struct Ace {
    std::string Type, Flags, Rights, Trustee;
};

// The access list of an SDDL text: its "D:" flags and its entries.
struct Dacl {
    std::string Flags;
    std::vector<Ace> Aces;
};

Dacl ParseDacl(const std::string& sddl) {
    Dacl dacl;
    const std::size_t start = sddl.find("D:");
    EXPECT_NE(start, std::string::npos) << sddl;
    if (start == std::string::npos) return dacl;
    std::size_t at = start + 2;
    while (at < sddl.size() && sddl[at] != '(') dacl.Flags += sddl[at++];
    static const std::regex ace(R"(\(([^;()]*);([^;()]*);([^;()]*);([^;()]*);([^;()]*);([^;()]*)\))");
    const std::string rest = sddl.substr(at);
    for (std::sregex_iterator it(rest.begin(), rest.end(), ace), end; it != end; ++it)
        dacl.Aces.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[6]});
    return dacl;
}

std::uint32_t Rights(const std::string& rights) {
    if (rights == "FA") return kFileAllAccess;
    if (rights.rfind("0x", 0) == 0) return static_cast<std::uint32_t>(std::stoul(rights, nullptr, 16));
    ADD_FAILURE() << "rights the test does not know: " << rights;
    return ~0u;
}

// The rights each trustee is granted. Every entry must allow, and must
// reach the directory itself and everything made in it at every depth;
// none may carry one of the flags refused.
std::map<std::string, std::uint32_t> GrantedByTrustee(const Dacl& dacl, const std::string& sddl,
                                                      std::initializer_list<const char*> refusedFlags) {
    std::map<std::string, std::uint32_t> granted;
    for (const Ace& ace : dacl.Aces) {
        EXPECT_EQ(ace.Type, "A") << sddl;
        EXPECT_NE(ace.Flags.find("OI"), std::string::npos) << sddl;
        EXPECT_NE(ace.Flags.find("CI"), std::string::npos) << sddl;
        for (const char* flag : refusedFlags) EXPECT_EQ(ace.Flags.find(flag), std::string::npos) << flag << ": " << sddl;
        granted[ace.Trustee] |= Rights(ace.Rights);
    }
    return granted;
}

TEST(ProtectedDirectoryDescriptor, OnlySystemAndAdministratorsMayChangeAnythingInside) {
    const std::string user = "S-1-5-21-1004336348-1177238915-682003330-1001";
    const std::string sddl = ProtectedDirectoryDescriptor(user);
    const Dacl dacl = ParseDacl(sddl);

    EXPECT_NE(dacl.Flags.find('P'), std::string::npos) << "nothing inherited from the user's folder: " << sddl;
    ASSERT_FALSE(dacl.Aces.empty()) << sddl;
    std::map<std::string, std::uint32_t> granted = GrantedByTrustee(dacl, sddl, {"IO", "NP"});
    EXPECT_EQ(granted["SY"], kFileAllAccess);
    EXPECT_EQ(granted["BA"], kFileAllAccess);
    EXPECT_EQ(granted[user], kReadAndExecute) << "the user reads and runs what is extracted";
    // Whoever ends up owning the folder gets no implicit right to rewrite
    // the list.
    ASSERT_EQ(granted.count("OW"), 1u) << sddl;
    for (const auto& [trustee, mask] : granted) {
        if (trustee == "SY" || trustee == "BA") continue;
        EXPECT_EQ(mask & kAnyChange, 0u) << trustee << " may change the folder: " << sddl;
    }
}

// Without elevation the folder is the user's alone: in a temporary folder
// all users share, nobody else may add a file the second stage would load.
TEST(PrivateDirectoryDescriptor, OnlyTheUserSystemAndAdministratorsHaveAnyRight) {
    const std::string user = "S-1-5-21-1004336348-1177238915-682003330-1001";
    const std::string sddl = PrivateDirectoryDescriptor(user);
    const Dacl dacl = ParseDacl(sddl);

    EXPECT_NE(dacl.Flags.find('P'), std::string::npos) << "nothing inherited from the shared folder: " << sddl;
    const std::map<std::string, std::uint32_t> granted = GrantedByTrustee(dacl, sddl, {"IO"});
    EXPECT_EQ(granted, (std::map<std::string, std::uint32_t>{
                           {"SY", kFileAllAccess}, {"BA", kFileAllAccess}, {user, kFileAllAccess}}))
        << sddl;
}

}  // namespace
}  // namespace vx::testing
