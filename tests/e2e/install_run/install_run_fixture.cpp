/*
 * Helpers for end-to-end install runs whose packaged second stage is a probe program. The package
 * helpers put the probe, read once from the host, in as setup.exe with its stage2.cfg
 * configuration. InstallRun points the probe, through its environment, at the case folder's record
 * file and "seen" folder, so SetUp must have run first. After a run, SecondStageStarts turns the
 * record into one entry per start, and the other helpers give timing floors, incompressible
 * content, deep folders, new working folders and the progress window.
 */
#include "install_run/install_run_fixture.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace vx::e2e {
namespace {

// Reads the whole file as raw bytes and throws if it cannot be opened.
std::string ReadHostFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + ToUtf8(file.wstring()));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Narrow(const std::filesystem::path& path) { return ToUtf8(path.wstring()); }

}  // namespace

void InstallRunCase::SetUp() {
    SetupCase::SetUp();
    // InstallRun copies these two paths into the probe's environment, so they must be set before
    // any run is built.
    recordFile = folder->Path(L"stage2-record.txt");
    seenFolder = folder->MakeDirectory(L"seen");
}

const std::string& SecondStageProgram() {
    // A function-local static, so the probe is read on the first call only; if that read throws,
    // the next call tries again.
    static const std::string bytes = ReadHostFile(ToWindowsPath(VX_STAGE2_PROBE_EXE));
    return bytes;
}

std::vector<PackageEntry> SecondStageEntries(const std::string& configuration) {
    // The probe always comes first and its configuration second.
    return {{"setup.exe", SecondStageProgram()}, {"stage2.cfg", configuration}};
}

PackageSpec SecondStagePackage(std::string title, const std::string& configuration, std::vector<PackageEntry> more) {
    PackageSpec spec;
    spec.Title = std::move(title);
    spec.Entries = SecondStageEntries(configuration);
    // Extra entries follow the two second-stage entries, in the order given.
    for (PackageEntry& entry : more) spec.Entries.push_back(std::move(entry));
    return spec;
}

std::filesystem::path MakeLongFolder(const std::filesystem::path& base, std::size_t length) {
    std::filesystem::path folder = base;
    while (folder.wstring().size() < length) {
        // The 1 leaves room for the separator: from a 10-character base and length 100, the first
        // pass adds 60 'a's (71 characters), and the next adds 28 (exactly 100).
        const std::size_t room = length - folder.wstring().size() - 1;
        folder /= std::wstring(std::min<std::size_t>(room, 60), L'a');
        if (!CreateDirectoryW(folder.c_str(), nullptr)) throw std::runtime_error(LastErrorText(Narrow(folder)));
    }
    return folder;
}

RunOptions InstallRunCase::InstallRun(std::wstring arguments) const {
    RunOptions options = SetupRun(std::move(arguments));
    // This assignment replaces any environment SetupRun put in the options.
    options.Environment = {{L"VX_STAGE2_RECORD", recordFile.wstring()}, {L"VX_STAGE2_COPY", seenFolder.wstring()}};
    return options;
}

std::vector<std::wstring> InstallRunCase::InstallInto(const std::filesystem::path& temp) {
    // The watch starts before the run, so folders the run creates are among its changes.
    FolderWatch watch(temp);
    RunOptions options = InstallRun(L"");
    options.TempDir = temp;
    ProcessRun run(options);
    ExpectEndWithoutBox(run);
    return WorkingFoldersAdded(watch);
}

std::vector<SecondStageStart> InstallRunCase::SecondStageStarts() const {
    std::vector<SecondStageStart> starts;
    if (!folder->IsFile(L"stage2-record.txt")) return starts;
    std::istringstream lines(folder->ReadFile(L"stage2-record.txt"));
    SecondStageStart current;
    // Each start is a run of key=value lines closed by "end". Lines after the last "end" are
    // dropped, and unknown keys are ignored.
    for (std::string line; std::getline(lines, line);) {
        if (line == "end") {
            starts.push_back(current);
            current = {};
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) throw std::runtime_error("unreadable record line: " + line);
        // The split is at the first '=', so a value may itself contain '='.
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "commandline") current.CommandLine = value;
        else if (key == "directory") current.Directory = value;
        else if (key == "flags") current.StartupFlags = std::stoul(value);
        else if (key == "show") current.ShowState = std::stoul(value);
        else if (key == "parent") current.ParentProcessId = std::stoul(value);
        else if (key == "bootstrap_windows") current.VisibleParentWindows = std::stoi(value);
        else if (key == "parent_window") current.ParentWindows.push_back(value);
        else if (key == "broadcast") current.Broadcast = value;
        else if (key == "elevated") current.Elevated = std::stoi(value);
        else if (key == "directory_sddl") current.DirectorySddl = value;
        else if (key == "holder") current.HolderProcessId = std::stoul(value);
        else if (key == "writers") {
            std::istringstream sids(value);
            // A comma-separated list: "a,b" gives two writers, and an empty value gives none.
            for (std::string sid; std::getline(sids, sid, ',');) current.Writers.push_back(sid);
        }
    }
    return starts;
}

std::string InstallRunCase::SeenByTheSecondStage(std::wstring_view name) const {
    return folder->ReadFile(L"seen\\" + std::wstring(name));
}

std::vector<std::wstring> InstallRunCase::NamesSeenByTheSecondStage() const { return folder->List(L"seen"); }

std::string InstallRunCase::SourceDirText() const { return Narrow(folder->Path(L"src")) + "\\"; }

std::string InstallRunCase::WorkDirText(const std::wstring& name) const {
    return Narrow(tempDir / name) + "\\";
}

std::string Noise(std::size_t length, std::uint32_t seed) {
    std::string bytes(length, '\0');
    // A xorshift generator, so the same seed always gives the same bytes. Each byte is the top 8
    // bits of the state.
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

Milliseconds PacingFloor(const std::vector<PackageEntry>& entries) {
    Milliseconds floor = kClosingPause;
    for (const PackageEntry& entry : entries) {
        const std::size_t compressed =
            entry.CompressedSizeOverride ? static_cast<std::size_t>(*entry.CompressedSizeOverride)
                                         : ZlibStream(entry.Content).size();
        // For example, 40000 compressed bytes need 3 chunk reads plus the empty one, so 4 reads,
        // or 200 ms.
        const std::size_t reads = (compressed + kChunkSize - 1) / kChunkSize + 1;  // + the final empty read
        floor += kChunkPause * reads;
    }
    return floor;
}

std::vector<std::wstring> WorkingFoldersAdded(FolderWatch& watch) {
    std::vector<std::wstring> names;
    for (const std::wstring& name : AddedNames(watch.Changes())) {
        // The name must start with "~vx" and end with ".dir", and the length check keeps at least
        // one character between them, as in "~vx1.dir".
        if (name.rfind(L"~vx", 0) == 0 && name.size() > 7 && name.compare(name.size() - 4, 4, L".dir") == 0)
            names.push_back(name);
    }
    return names;
}

std::optional<WindowInfo> ProgressWindow(const ProcessRun& run) {
    for (const WindowInfo& window : run.TopLevelWindows()) {
        // The expected caption is converted from code page 936 before comparing.
        if (window.Visible && window.ClassName == L"VxForm" && window.Caption == FromCp936("安装")) return window;
    }
    return std::nullopt;
}

}  // namespace vx::e2e
