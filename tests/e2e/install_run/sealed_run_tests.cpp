// A sealed Setup.exe runs the package it was sealed for, as any Setup.exe
// runs its package, and nothing else: a package file changed, cut, grown
// or swapped, a splash picture changed, added or removed, or the seal
// edited, ends the run with one box and its own
// exit code before anything is made or started, in either mode; a file
// swapped while the progress window is up is never read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>

#include "file/handle_owners_win32.hpp"
#include "install_run/install_run_fixture.hpp"
#include "package/pe_seal.hpp"
#include "package/sha256.hpp"

namespace vx::e2e {
namespace {

inline constexpr char kNotSealedBox[] = "安装文件不属于这个安装程序,可能已被修改。\r\n请获取这个程序新的拷贝。";
inline constexpr DWORD kSealMismatchExitCode = 577;

SealedFile SealOf(const std::string& bytes) {
    Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return SealedFile{bytes.size(), hash.Finish()};
}

PackageSpec MediumPackage(const std::string& readme) {
    return SecondStagePackage("示例程序 ", "exit=0\n", {{"readme.txt", readme}, {"data.bin", Noise(40000, 3)}});
}

// The splash picture of a medium: one colour, so that its pixels tell it
// from another.
constexpr int kSplashWidth = 120, kSplashHeight = 80;
std::string SplashPicture(std::uint8_t red) { return BitmapFile(kSplashWidth, kSplashHeight, 0x30, 0x60, red); }

class SealedRun : public InstallRunCase {
protected:
    // Seals src\Setup.exe for the package spec describes and the splash
    // pictures that lie in src now, as vxpack does.
    void SealFor(const PackageSpec& spec) {
        const PackageBytes bytes = BuildPackage(spec);
        SealedContents contents{{SealOf(bytes.List), SealOf(bytes.Data), SealOf(bytes.Library)}, {}};
        const wchar_t* const pictures[] = {L"src\\Setup.bmp", L"src\\Setup16.bmp"};
        for (std::size_t i = 0; i < contents.Splash.size(); ++i)
            if (folder->Exists(pictures[i])) contents.Splash[i] = SealOf(folder->ReadFile(pictures[i]));
        const std::string program = folder->ReadFile(L"src\\Setup.exe");
        std::vector<std::uint8_t> image(program.begin(), program.end());
        ASSERT_EQ(SealImage(image, contents), "");
        folder->WriteFile(L"src\\Setup.exe", std::string(image.begin(), image.end()));
    }
};

TEST_F(SealedRun, InstallsItsOwnPackageAsAnySetupDoes) {
    const PackageSpec spec = MediumPackage("the sealed medium's readme");
    WritePackage(*folder, L"src", spec);
    SealFor(spec);
    ProcessRun run(InstallRun(L""));
    ExpectEndWithoutBox(run);
    ASSERT_EQ(SecondStageStarts().size(), 1u) << run.DescribeEvents();
    for (const PackageEntry& entry : spec.Entries)
        EXPECT_EQ(SeenByTheSecondStage(FromAscii(entry.Name)), entry.Content) << entry.Name;
    EXPECT_TRUE(folder->List(L"tmp").empty()) << "the working folder is purged";

    ProcessRun silent(InstallRun(L"/S"));
    ExpectEndWithoutBox(silent);
    EXPECT_EQ(folder->ReadFile(L"src\\readme.txt"), "the sealed medium's readme");
}

// The splash of a sealed medium is the picture it was sealed with, shown
// as any splash is, and the run goes on as without one.
TEST_F(SealedRun, ShowsTheSealedSplashAndInstalls) {
    const PackageSpec spec = MediumPackage("the sealed medium's readme");
    WritePackage(*folder, L"src", spec);
    folder->WriteFile(L"src\\Setup.bmp", SplashPicture(0x90));
    SealFor(spec);
    ProcessRun run(InstallRun(L""));
    std::optional<Picture> shown;
    const std::uint64_t deadline = GetTickCount64() + kRunTimeout;
    while (!shown && GetTickCount64() < deadline) {
        for (const WindowInfo& window : run.TopLevelWindows()) {
            if (window.Visible && window.Caption.empty() && window.Rect.right - window.Rect.left == kSplashWidth &&
                window.Rect.bottom - window.Rect.top == kSplashHeight)
                shown = CaptureSettled(window.Handle);
        }
        Sleep(20);
    }
    ASSERT_TRUE(shown.has_value()) << "no splash\n" << run.DescribeEvents();
    EXPECT_EQ(shown->At(kSplashWidth / 2, kSplashHeight / 2), 0x906030u) << "the sealed picture's colour";
    ExpectEndWithoutBox(run);
    ASSERT_EQ(SecondStageStarts().size(), 1u) << run.DescribeEvents();
    EXPECT_EQ(SeenByTheSecondStage(L"readme.txt"), "the sealed medium's readme");
}

struct BrokenSealCase {
    const char* Name;
    // Changes the medium in src after it was sealed for its package.
    std::function<void(CaseFolder&)> Change;
    // Sealed with Setup.bmp beside the package (else with no picture).
    bool WithSplash = false;
};

void PrintTo(const BrokenSealCase& c, std::ostream* out) { *out << c.Name; }

void FlipByte(CaseFolder& folder, std::wstring_view name, std::size_t at) {
    std::string bytes = folder.ReadFile(name);
    bytes.at(at) ^= 0x01;
    folder.WriteFile(name, bytes);
}

const BrokenSealCase kBrokenSeals[] = {
    // The four unused bytes after the first record: the package stays sound.
    {"ListByte", [](CaseFolder& f) { FlipByte(f, L"src\\_SETUP.LST", 90); }},
    {"DataByte", [](CaseFolder& f) { FlipByte(f, L"src\\_SETUP.z", 200); }},
    // Outside the title field: the package stays sound.
    {"LibraryByte", [](CaseFolder& f) { FlipByte(f, L"src\\_SETUP.LIB", 0); }},
    {"LibraryGrown", [](CaseFolder& f) { f.WriteFile(L"src\\_SETUP.LIB", f.ReadFile(L"src\\_SETUP.LIB") + '\0'); }},
    {"DataCutShort",
     [](CaseFolder& f) {
         const std::string data = f.ReadFile(L"src\\_SETUP.z");
         f.WriteFile(L"src\\_SETUP.z", data.substr(0, data.size() - 1));
     }},
    {"AnotherMediumsPackage", [](CaseFolder& f) { WritePackage(f, L"src", MediumPackage("another medium")); }},
    {"SealDigestEdited",
     [](CaseFolder& f) {
         const std::string program = f.ReadFile(L"src\\Setup.exe");
         const PeSealRoom place = FindSealRoom(std::vector<std::uint8_t>(program.begin(), program.end()));
         FlipByte(f, L"src\\Setup.exe", place.RoomAt + 16 + 40 + 8);
     }},
    {"SealStateEdited",
     [](CaseFolder& f) {
         const std::string program = f.ReadFile(L"src\\Setup.exe");
         const PeSealRoom place = FindSealRoom(std::vector<std::uint8_t>(program.begin(), program.end()));
         FlipByte(f, L"src\\Setup.exe", place.RoomAt + 8);
     }},
    // The splash pictures are sealed with the package: none of these is
    // ever parsed, nor shown.
    {"SplashPixelChanged", [](CaseFolder& f) { FlipByte(f, L"src\\Setup.bmp", 100); }, true},
    {"SplashReplaced", [](CaseFolder& f) { f.WriteFile(L"src\\Setup.bmp", SplashPicture(0xF0)); }, true},
    {"SplashRemoved", [](CaseFolder& f) { std::filesystem::remove(f.Path(L"src\\Setup.bmp")); }, true},
    {"SplashAdded", [](CaseFolder& f) { f.WriteFile(L"src\\Setup.bmp", SplashPicture(0x10)); }},
    {"LowColourSplashAdded", [](CaseFolder& f) { f.WriteFile(L"src\\Setup16.bmp", SplashPicture(0x10)); }},
};

class BrokenSeal : public SealedRun, public testing::WithParamInterface<BrokenSealCase> {};

TEST_P(BrokenSeal, ShowsOneBoxStartsNothingAndLeavesNothing) {
    const PackageSpec spec = MediumPackage("readme");
    WritePackage(*folder, L"src", spec);
    if (GetParam().WithSplash) folder->WriteFile(L"src\\Setup.bmp", SplashPicture(0x90));
    SealFor(spec);
    GetParam().Change(*folder);
    const FolderSnapshot source = folder->Snapshot(L"src");
    for (const wchar_t* mode : {L"", L"/S"}) {
        ProcessRun run(InstallRun(mode));
        const auto box = run.WaitForMessageBox(kRunTimeout);
        ASSERT_TRUE(box.has_value()) << "no box\n" << run.DescribeEvents();
        EXPECT_EQ(box->Window.Caption, FromCp936(kErrorCaption));
        EXPECT_EQ(box->Text, FromCp936(kNotSealedBox)) << Printable(box->Text);
        EXPECT_EQ(box->Buttons.size(), 1u);
        EXPECT_TRUE(box->HasOkButton);
        SavePicture(CaptureSettled(box->Window.Handle), mode[0] ? L"_silent" : L"");
        run.PressOk(*box);
        const ExitResult result = run.WaitForExit(kRunTimeout);
        ASSERT_TRUE(result.Exited) << run.DescribeEvents();
        EXPECT_EQ(result.Code, kSealMismatchExitCode);
        EXPECT_EQ(std::count_if(run.Events().begin(), run.Events().end(),
                                [](const RunEvent& e) { return e.Kind == EventKind::MessageBoxShown; }),
                  1)
            << run.DescribeEvents();
        for (const RunEvent& event : run.Events())
            EXPECT_FALSE(event.Kind == EventKind::WindowShown && event.Window.ClassName == L"VxForm")
                << "the progress window is never shown\n" << run.DescribeEvents();
        EXPECT_TRUE(SecondStageStarts().empty()) << "nothing is started";
        EXPECT_TRUE(folder->List(L"tmp").empty()) << "no working folder is made";
        EXPECT_EQ(Describe(folder->Snapshot(L"src")), Describe(source)) << "no file is written beside Setup.exe";
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, BrokenSeal, testing::ValuesIn(kBrokenSeals),
                         [](const auto& param) { return std::string(param.param.Name); });

// While the progress window is up, each package file is swapped for the
// other medium's, by replacing it and by writing into it. Whatever the
// system allows of that, the run goes on with the bytes it checked, and
// nothing of the other medium is extracted or started.
TEST_F(SealedRun, AFileSwappedDuringTheRunIsNeverRead) {
    PackageSpec spec = MediumPackage("the sealed medium's readme");
    spec.Entries.emplace_back("slow.bin", Noise(200000, 4));  // keeps the window up for a while
    WritePackage(*folder, L"src", spec);
    SealFor(spec);
    PackageSpec other = MediumPackage("another medium");
    other.Entries.emplace_back("slow.bin", Noise(200000, 5));
    other.Entries.emplace_back("planted.txt", "planted");
    folder->MakeDirectory(L"other");
    WritePackage(*folder, L"other", other);

    ProcessRun run(InstallRun(L""));
    const std::uint64_t deadline = GetTickCount64() + kRunTimeout;
    while (!ProgressWindow(run) && GetTickCount64() < deadline) Sleep(10);
    ASSERT_TRUE(ProgressWindow(run).has_value()) << run.DescribeEvents();
    for (const wchar_t* name : {L"_SETUP.LST", L"_SETUP.z", L"_SETUP.LIB"}) {
        const std::wstring target = folder->Path(std::wstring(L"src\\") + name).wstring();
        const std::wstring copy = folder->Path(std::wstring(L"other\\") + name).wstring() + L".copy";
        CopyFileW(folder->Path(std::wstring(L"other\\") + name).wstring().c_str(), copy.c_str(), FALSE);
        const BOOL replaced = MoveFileExW(copy.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
        std::printf("replacing %ls: %s (%lu)\n", name, replaced ? "done" : "refused", replaced ? 0ul : GetLastError());
        if (replaced) continue;
        const OwnedHandle file(CreateFileW(target.c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
        std::printf("writing into %ls: %s (%lu)\n", name, file ? "opened" : "refused", file ? 0ul : GetLastError());
        if (file) {
            const std::string bytes = folder->ReadFile(std::wstring(L"other\\") + name);
            DWORD written = 0;
            WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        }
    }
    ExpectEndWithoutBox(run);
    ASSERT_EQ(SecondStageStarts().size(), 1u) << run.DescribeEvents();
    EXPECT_EQ(SeenByTheSecondStage(L"readme.txt"), "the sealed medium's readme");
    EXPECT_EQ(SeenByTheSecondStage(L"slow.bin"), spec.Entries.back().Content);
    const auto seen = NamesSeenByTheSecondStage();
    EXPECT_EQ(std::find(seen.begin(), seen.end(), L"planted.txt"), seen.end());
}

}  // namespace
}  // namespace vx::e2e
