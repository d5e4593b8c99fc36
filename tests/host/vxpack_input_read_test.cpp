// A file that changes while create reads it is refused by name, never
// packed as a mix of its states: cut, grown, written to or replaced between
// two reads (the tests change it through the reading seam, not by racing
// the reader), with one job and with several.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file/file.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "vxpack/pack_streams.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr std::size_t kSize = (std::size_t{3} << 20) + 123;  // more than one piece of 1 MiB

PackInput Checked(const fs::path& path) {
    File file = File::OpenForReading(path.string());
    PackInput input{path.string(), path.filename().string(), path.filename().string(), 0, file.Identity()};
    input.Size = input.Seen.Size;
    return input;
}

struct Change {
    const char* Name;
    std::function<void(const fs::path&)> Apply;
    const char* Said;  // part of the refusal
};

class ChangedWhileRead : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedWhileRead, IsRefusedByName) {
    for (const unsigned jobs : {1u, 2u}) {
        TempDir work;
        const fs::path first = work.Path() / "a.bin";
        const fs::path changing = work.Path() / "big.bin";
        WriteBytes(first, testing::Text(1000, 1));
        WriteBytes(changing, testing::Noise(kSize, 2));
        const std::vector<PackInput> inputs = {Checked(first), Checked(changing)};
        PackOptions options;
        options.Jobs = jobs;
        bool changed = false;
        options.Reading = [&](const PackInput& input) {
            if (input.Path != changing.string() || changed) return;
            changed = true;
            GetParam().Apply(changing);
        };
        File data = File::CreateForWriting((work.Path() / "data").string());
        try {
            PackStreams(inputs, options, data);
            ADD_FAILURE() << "packed with " << jobs << " jobs";
        } catch (const InputError& refused) {
            const std::string said = refused.what();
            EXPECT_NE(said.find("'big.bin' changed while it was packed"), std::string::npos) << said;
            EXPECT_NE(said.find(GetParam().Said), std::string::npos) << said;
            EXPECT_STREQ(refused.Code(), "input_changed");  // what create --json's error carries
        }
        EXPECT_TRUE(changed);
    }
}

void Resize(const fs::path& path, std::size_t size) { fs::resize_file(path, size); }

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedWhileRead,
    ::testing::Values(
        Change{"Shrunk", [](const fs::path& p) { Resize(p, 10); }, "its size went from"},
        Change{"Grown", [](const fs::path& p) { Resize(p, kSize + 4096); }, "its size went from"},
        Change{"WrittenInPlace",
               [](const fs::path& p) {
                   // The same size, another byte: only the change time tells.
                   std::FILE* file = std::fopen(p.c_str(), "r+b");
                   std::fseek(file, 10, SEEK_SET);
                   std::fputc(0x55, file);
                   std::fclose(file);
               },
               "it was written to"},
        Change{"Replaced",
               [](const fs::path& p) {
                   const fs::path other = p.string() + ".new";
                   WriteBytes(other, testing::Noise(kSize, 3));
                   fs::rename(other, p);
               },
               "another file took its name"}),
    [](const ::testing::TestParamInfo<Change>& change) { return std::string(change.param.Name); });

// Replaced or changed after it was checked and before it was opened for
// packing: the state checked is the only one packed.
TEST(InputRead, AFileChangedSinceItsCheckIsRefused) {
    TempDir work;
    const fs::path path = work.Path() / "late.txt";
    WriteBytes(path, testing::Text(5000, 1));
    const PackInput input = Checked(path);
    WriteBytes(path, testing::Text(4000, 2));
    File data = File::CreateForWriting((work.Path() / "data").string());
    PackOptions options;
    EXPECT_THROW(PackStreams({input}, options, data), InputError);
}

// Left alone, every byte read is packed and counted.
TEST(InputRead, AFileLeftAloneIsPackedWhole) {
    TempDir work;
    const fs::path path = work.Path() / "calm.bin";
    const Bytes bytes = testing::Noise(kSize, 4);
    WriteBytes(path, bytes);
    File data = File::CreateForWriting((work.Path() / "data").string());
    PackOptions options;
    std::size_t pieces = 0;
    options.Reading = [&](const PackInput&) { ++pieces; };
    const std::vector<PackedStream> packed = PackStreams({Checked(path)}, options, data);
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_EQ(packed[0].InputSize, bytes.size());
    EXPECT_EQ(packed[0].Checksum, testing::Adler(bytes));
    EXPECT_EQ(pieces, 4u);  // 3 MiB and a little: four pieces, each followed by the seam
}

}  // namespace
}  // namespace vx::tool
