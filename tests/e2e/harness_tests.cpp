// The harness checked against a stand-in program whose behaviour is known
// exactly: if these fail, the end-to-end cases of Setup.exe cannot be
// trusted either.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "harness/capture.hpp"
#include "harness/case_folder.hpp"
#include "harness/package_builder.hpp"
#include "harness/process_run.hpp"
#include "harness/texts.hpp"

using namespace vx::e2e;

namespace {

// Reads four bytes starting at at as little-endian, shifting from the highest byte down: bytes 78
// 56 34 12 give 0x12345678. The caller must leave four bytes after at.
std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Splits raw UTF-16 bytes read from a file into lines at each L'\n'. An odd trailing byte is
// dropped by the division, text after the last newline is not returned, and any '\r' stays at the
// end of its line.
std::vector<std::wstring> Lines(const std::string& utf16) {
    std::wstring text(utf16.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), utf16.data(), text.size() * sizeof(wchar_t));
    std::vector<std::wstring> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

RunOptions StandIn(CaseFolder& folder, std::wstring arguments) {
    folder.MakeDirectory(L"src");
    RunOptions options;
    options.Program = folder.CopyProgram(VX_STAND_IN_EXE, L"src\\stand_in.exe");
    options.Arguments = std::move(arguments);
    return options;
}

// Returns events.size() when nothing matches. A missing event therefore compares as last, and the
// EXPECT_LT order checks fail.
std::size_t IndexOf(const ProcessRun& run, EventKind kind, const std::wstring& className = L"") {
    const auto& events = run.Events();
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].Kind == kind && (className.empty() || events[i].Window.ClassName == className)) return i;
    return events.size();
}

}  // namespace

TEST(HarnessRun, PassesTheExactCommandLineTempFolderAndCurrentFolder) {
    CaseFolder folder(L"harness-report");
    // The two spaces, the quoted part and the trailing backslash check that the arguments reach
    // the program verbatim, after the quoted program path.
    RunOptions options = StandIn(folder, L"report  \"a b\"  C:\\x\\");
    options.TempDir = folder.MakeDirectory(L"tmp");
    options.CurrentDir = folder.MakeDirectory(L"cwd");
    ProcessRun run(options);
    const ExitResult result = run.WaitForExit(30000);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_EQ(result.Code, 3u);
    EXPECT_FALSE(run.SawVisibleWindow()) << run.DescribeEvents();

    const auto report = Lines(folder.ReadFile(L"src\\report.txt"));
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0], run.CommandLine());
    EXPECT_EQ(report[0], L"\"" + options.Program.wstring() + L"\" report  \"a b\"  C:\\x\\");
    EXPECT_EQ(report[1], options.TempDir->wstring() + L"\\");
    EXPECT_EQ(report[2], options.CurrentDir->wstring());
}

TEST(HarnessRun, ReadsAndAnswersAMessageBoxAndRecordsTheOrderOfEvents) {
    CaseFolder folder(L"harness-box");
    ProcessRun run(StandIn(folder, L"box"));
    const auto box = run.WaitForMessageBox(30000);
    ASSERT_TRUE(box.has_value()) << run.DescribeEvents();
    EXPECT_EQ(box->Window.Caption, FromCp936("错误"));
    EXPECT_EQ(box->Text, FromCp936("替身程序的消息:\r\n  第二行")) << Printable(box->Text);
    EXPECT_EQ(box->Buttons.size(), 1u);
    EXPECT_TRUE(box->HasOkButton);
    ASSERT_NE(box->Window.Owner, nullptr);
    EXPECT_FALSE(box->OwnerWindow.Visible);
    EXPECT_EQ(box->OwnerWindow.Caption, L"owner");

    const Picture picture = CaptureSettled(box->Window.Handle);
    // The picture's width must equal the window rectangle's width, so the capture covers the whole
    // window including its frame.
    EXPECT_EQ(picture.Width, box->Window.Rect.right - box->Window.Rect.left);
    std::set<std::uint32_t> colours(picture.Pixels.begin(), picture.Pixels.end());
    EXPECT_GT(colours.size(), 4u) << "the capture looks blank";
    // The picture is saved and its path printed so it can be inspected after the run.
    const auto file = ArtifactPath(L"harness_stand_in_box.bmp");
    picture.SaveBmp(file);
    std::printf("message box picture: %s\n", ToUtf8(file.wstring()).c_str());

    run.PressOk(*box);
    const ExitResult result = run.WaitForExit(30000);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_EQ(result.Code, 7u);

    const std::size_t shown = IndexOf(run, EventKind::WindowShown, L"StandInWindow");
    const std::size_t boxShown = IndexOf(run, EventKind::MessageBoxShown);
    const std::size_t exited = IndexOf(run, EventKind::Exited);
    EXPECT_LT(shown, boxShown) << run.DescribeEvents();
    EXPECT_LT(boxShown, exited) << run.DescribeEvents();
    // Besides their order in the list, the timestamps must not run backwards.
    EXPECT_LE(run.Events()[shown].At, run.Events()[boxShown].At);
}

TEST(HarnessRun, SeesAWindowShownForAQuarterOfASecond) {
    CaseFolder folder(L"harness-flash");
    ProcessRun run(StandIn(folder, L"flash"));
    const ExitResult result = run.WaitForExit(30000);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Code, 0u);
    EXPECT_TRUE(run.SawVisibleWindow()) << run.DescribeEvents();
}

TEST(HarnessRun, KillsARunThatOutlivesItsTimeoutAndReportsIt) {
    CaseFolder folder(L"harness-hang");
    ProcessRun run(StandIn(folder, L"hang"));
    // The hang mode never exits by itself, so the 1500 ms wait runs out. If the process can still
    // be opened, a zero-timeout wait must find it already ended.
    const ExitResult result = run.WaitForExit(1500);
    EXPECT_FALSE(result.Exited);
    vx::OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, run.ProcessId()));
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    }
}

// The builder must lay the files out exactly as the bootstrapper reads
// them, or every case built on it proves nothing.
TEST(PackageBuilder, LaysOutTitleListAndStreams) {
    PackageSpec spec;
    spec.Title = "示例程序";
    spec.Entries = {{"setup.exe", std::string(3000, 'x') + "end"}, {"readme.txt", ""}};
    const PackageBytes bytes = BuildPackage(spec);

    // The library has a fixed size, with the title null-terminated at offset 296.
    ASSERT_EQ(bytes.Library.size(), 556u);
    EXPECT_EQ(bytes.Library.substr(296, spec.Title.size()), spec.Title);
    EXPECT_EQ(bytes.Library[296 + spec.Title.size()], '\0');

    // The list has one 93-byte record per entry plus a trailing 4-byte count: 2 * 93 + 4 = 190
    // bytes, with the count read at 186.
    ASSERT_EQ(bytes.List.size(), 2 * 93 + 4u);
    EXPECT_EQ(ReadLittleEndian(bytes.List, bytes.List.size() - 4), 2u);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < spec.Entries.size(); ++i) {
        const std::string entry = bytes.List.substr(93 * i, 93);
        const auto& expected = spec.Entries[i];
        // Each record holds a length byte, then the name from offset 1, the compressed size at 81
        // and the checksum at 85.
        ASSERT_EQ(static_cast<unsigned char>(entry[0]), expected.Name.size());
        EXPECT_EQ(entry.substr(1, expected.Name.size()), expected.Name);
        const std::uint32_t size = ReadLittleEndian(entry, 81);
        const std::uint32_t checksum = ReadLittleEndian(entry, 85);
        // The checksum is the Adler-32 of the uncompressed content, seeded with adler32(0,
        // nullptr, 0), which is 1. For the empty readme.txt it is therefore 1.
        EXPECT_EQ(checksum, adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(expected.Content.data()),
                                    static_cast<uInt>(expected.Content.size())));
        // The output buffer has 16 spare bytes, so a stream that expands to more than its content
        // would show up in the size and content checks.
        std::string expanded(expected.Content.size() + 16, '\0');
        uLongf expandedSize = static_cast<uLongf>(expanded.size());
        uLong used = size;
        // uncompress2 sets used to the bytes it consumed. Requiring used to equal the listed size,
        // and offset to end at Data's size, means the streams lie back to back with no gaps.
        ASSERT_EQ(uncompress2(reinterpret_cast<Bytef*>(expanded.data()), &expandedSize,
                              reinterpret_cast<const Bytef*>(bytes.Data.data() + offset), &used),
                  Z_OK);
        EXPECT_EQ(used, size) << "the stream must end exactly at its listed size";
        EXPECT_EQ(expanded.substr(0, expandedSize), expected.Content);
        offset += size;
    }
    EXPECT_EQ(offset, bytes.Data.size());
}

TEST(PackageBuilder, BreaksWhatItIsAskedToBreak) {
    PackageSpec spec;
    spec.Title = "T";
    spec.Entries = {{"a.txt", "abc"}};
    // Each override replaces a computed value. The checksum is read at 85 of the only record, and
    // the count at 93, right after that one 93-byte record.
    spec.Entries[0].ChecksumOverride = 0x12345678;
    spec.LibraryLength = 555;
    spec.DataLength = 4;
    spec.CountOverride = 9;
    const PackageBytes bytes = BuildPackage(spec);
    EXPECT_EQ(bytes.Library.size(), 555u);
    EXPECT_EQ(ReadLittleEndian(bytes.List, 85), 0x12345678u);
    EXPECT_EQ(ReadLittleEndian(bytes.List, 93), 9u);
    EXPECT_EQ(bytes.Data.size(), 4u);

    CaseFolder folder(L"harness-package");
    // The file states change only what is put on disk: the list is not written, a folder takes the
    // library's place, and the data file is still written.
    spec.List = FileState::Missing;
    spec.Library = FileState::Directory;
    WritePackage(folder, L"", spec);
    EXPECT_FALSE(folder.Exists(L"_SETUP.LST"));
    EXPECT_TRUE(folder.IsDirectory(L"_SETUP.LIB"));
    EXPECT_TRUE(folder.IsFile(L"_SETUP.z"));
}
