// vxpack create DIR OUT --title TEXT [--setup-exe PATH] [--fast] [-q]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <vector>

#include "file/file.hpp"
#include "package/ascii.hpp"
#include "package/package_files.hpp"
#include "package/safe_name.hpp"
#include "vxpack/command_line.hpp"
#include "vxpack/commands.hpp"
#include "vxpack/compressor.hpp"
#include "vxpack/progress_bar.hpp"
#include "vxpack/text_encoding.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateHelp =
    "usage: vxpack create DIR OUT --title TEXT [--setup-exe PATH] [--fast] [-q]\n"
    "\n"
    "Packs every plain file of DIR (sorted by name) into the three package\n"
    "files _SETUP.LST, _SETUP.z and _SETUP.LIB in OUT, which is created when\n"
    "missing. Names and title are stored in code page 936.\n"
    "\n"
    "  --title TEXT       the package title shown by the bootstrapper (at most\n"
    "                     260 bytes in code page 936)\n"
    "  --setup-exe PATH   also copy the bootstrapper into OUT as Setup.exe\n"
    "  --fast             compress faster, a little larger\n"
    "  -q, --quiet        no progress bar\n";

struct InputFile {
    fs::path path;
    std::string name;  // code page 936
    std::uint64_t size = 0;
};

std::vector<InputFile> collectInputs(const fs::path& dir) {
    std::error_code status;
    if (!fs::is_directory(dir, status)) throw ToolIoError("'" + dir.string() + "' is not a directory");
    std::vector<InputFile> inputs;
    for (const fs::directory_entry& item : fs::directory_iterator(dir)) {
        const std::string local = item.path().filename().string();
        if (!item.is_regular_file()) {
            Warn("skipping '" + local + "': not a plain file");
            continue;
        }
        const auto name = ToPackageText(local);
        if (!name) throw InputError("'" + local + "': the name cannot be written in code page 936");
        if (name->size() > kMaxNameLength)
            throw InputError("'" + local + "': the name is " + std::to_string(name->size()) +
                             " bytes in code page 936, more than 80");
        if (const std::string reason = UnsafeNameReason(*name); !reason.empty())
            throw InputError("'" + local + "': " + reason);
        inputs.push_back(InputFile{item.path(), *name, item.file_size()});
    }
    std::sort(inputs.begin(), inputs.end(), [](const InputFile& a, const InputFile& b) {
        return a.path.filename().string() < b.path.filename().string();
    });
    // Windows would keep only one of names that differ in letter case.
    std::map<std::string, std::string> seen;
    for (const InputFile& input : inputs) {
        const auto [at, added] = seen.emplace(AsciiUpper(input.name), input.path.filename().string());
        if (!added)
            throw InputError("'" + at->second + "' and '" + input.path.filename().string() +
                             "' differ only in letter case");
    }
    return inputs;
}

std::vector<std::uint8_t> readWhole(const InputFile& input) {
    File file = File::OpenForReading(input.path.string());
    const std::uint64_t size = file.size();
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw InputError("'" + input.path.filename().string() + "' is 2 GiB or larger");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.readExact(bytes.data(), bytes.size());
    file.close();
    return bytes;
}

// A package left in OUT under other letter cases would be found instead
// of the new one on a file system that tells case apart.
void removeOtherSpellings(const fs::path& dir) {
    static const char* const kNames[] = {"_SETUP.LST", "_SETUP.z", "_SETUP.LIB"};
    for (const fs::directory_entry& item : fs::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        for (const char* wanted : kNames) {
            if (name != wanted && AsciiUpper(name) == AsciiUpper(wanted)) fs::remove(item.path());
        }
    }
}

void writeWhole(const fs::path& path, const void* data, std::size_t size) {
    File file = File::CreateForWriting(path.string());
    file.writeExact(data, size);
    file.close();
}

}  // namespace

int RunCreate(const std::vector<std::string>& args) {
    const Arguments parsed = ParseArguments(args, {"--title", "--setup-exe"}, {"--fast", "--quiet", "--help"});
    if (parsed.has("--help")) {
        std::fputs(kCreateHelp, stdout);
        return kSuccess;
    }
    if (parsed.positional.size() != 2) throw UsageError("create needs DIR and OUT");
    const std::string* titleText = parsed.value("--title");
    if (titleText == nullptr) throw UsageError("create needs --title TEXT");
    const auto title = ToPackageText(*titleText);
    if (!title) throw UsageError("the title cannot be written in code page 936");
    if (title->size() > kTitleFieldSize)
        throw UsageError("the title is " + std::to_string(title->size()) + " bytes in code page 936, more than 260");
    const fs::path inputDir = parsed.positional[0];
    const fs::path outputDir = parsed.positional[1];

    const std::vector<InputFile> inputs = collectInputs(inputDir);
    const bool hasSecondStage = std::any_of(inputs.begin(), inputs.end(), [](const InputFile& input) {
        return AsciiUpper(input.name) == "SETUP.EXE";
    });
    if (!hasSecondStage) Warn("'" + inputDir.string() + "' holds no setup.exe: the bootstrapper will have nothing to start");

    fs::create_directories(outputDir);
    removeOtherSpellings(outputDir);
    std::uint64_t totalInput = 0;
    for (const InputFile& input : inputs) totalInput += input.size;
    ProgressBar progress(!parsed.has("--quiet") && ErrorStreamIsTerminal(), "packing");
    progress.setTotal(totalInput);

    Compressor compressor(DefaultCodec(), parsed.has("--fast"));
    File data = File::CreateForWriting((outputDir / "_SETUP.z").string());
    std::vector<std::uint8_t> list;
    std::uint64_t dataSize = 0;
    for (const InputFile& input : inputs) {
        const std::vector<std::uint8_t> contents = readWhole(input);
        const std::vector<std::uint8_t> stream = compressor.compress(contents.data(), contents.size());
        dataSize += stream.size();
        // The bootstrapper's gauge takes the data file's size as a signed 32-bit number.
        if (dataSize > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw InputError("the data file would be 2 GiB or larger");
        data.writeExact(stream.data(), stream.size());
        ListEntry entry;
        entry.Name = input.name;
        entry.CompressedSize = static_cast<std::int32_t>(stream.size());
        entry.Checksum = Adler32Of(contents.data(), contents.size());
        const auto record = EncodeListEntry(entry);
        list.insert(list.end(), record.begin(), record.end());
        progress.advance(contents.size());
    }
    data.close();
    const auto count = static_cast<std::uint32_t>(inputs.size());
    for (int i = 0; i < 4; ++i) list.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    writeWhole(outputDir / "_SETUP.LST", list.data(), list.size());
    const auto library = EncodeLibraryFile(*title);
    writeWhole(outputDir / "_SETUP.LIB", library.data(), library.size());
    if (const std::string* setupExe = parsed.value("--setup-exe")) {
        fs::copy_file(*setupExe, outputDir / "Setup.exe", fs::copy_options::overwrite_existing);
    }
    progress.finish();
    if (!parsed.has("--quiet")) {
        std::fprintf(stderr, "packed %u files, %llu bytes into %llu bytes (%s)\n", count,
                     static_cast<unsigned long long>(totalInput), static_cast<unsigned long long>(dataSize),
                     compressor.description());
    }
    return kSuccess;
}

}  // namespace vx::tool
