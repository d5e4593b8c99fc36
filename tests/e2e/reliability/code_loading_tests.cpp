// DLLs planted beside the program (and in its current folder) under the
// names of DLLs that the program or the system loads by name. Wine prefers
// its built-in DLLs; the overrides ask it to look beside the program
// first, as Windows does for DLLs that are not KnownDLLs.
#include <gtest/gtest.h>

#include <algorithm>

#include "crafted_streams.hpp"
#include "reliability_case.hpp"

namespace vx::e2e {
namespace {

const wchar_t* const kPlantedNames[] = {L"uxtheme.dll", L"dwmapi.dll", L"msimg32.dll"};
constexpr wchar_t kOverrides[] = L"uxtheme,dwmapi,msimg32=n,b";

class CodeLoading : public SetupCase {
protected:
    void PlantIn(const std::wstring& relative) {
        for (const wchar_t* name : kPlantedNames) folder->CopyProgram(VX_PLANTED_DLL, relative + L"\\" + name);
    }
    // The planted DLLs that left their marker.
    std::vector<std::wstring> LoadedIn(const std::wstring& relative) const {
        std::vector<std::wstring> loaded;
        for (const wchar_t* name : kPlantedNames) {
            if (folder->Exists(relative + L"\\" + name + L".loaded")) loaded.push_back(name);
        }
        return loaded;
    }
};

TEST_F(CodeLoading, PlantedDllsAreNotLoadedByAWholeRun) {
    // Wine reads the overrides from the POSIX environment a process starts
    // with, which the programs it starts inherit: the build sets them for
    // this test program.
    wchar_t overrides[128] = {};
    GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 128);
    ASSERT_EQ(std::wstring(overrides), kOverrides) << "run the case through ctest, which sets WINEDLLOVERRIDES";

    // The control: the same windows without the defence pick the planted
    // uxtheme.dll up, so the overrides and the planted DLL do work here.
    folder->MakeDirectory(L"control");
    folder->CopyProgram(VX_UNGUARDED_EXE, L"control\\Unguarded.exe");
    PlantIn(L"control");
    {
        RunOptions options;
        options.Program = folder->Path(L"control\\Unguarded.exe");
        options.TempDir = tempDir;
        options.CurrentDir = folder->Path(L"control");
        ProcessRun control(options);
        if (const auto box = control.WaitForMessageBox(kRunTimeout)) control.PressOk(*box);
        ASSERT_TRUE(control.WaitForExit(kRunTimeout).Exited) << control.DescribeEvents();
    }
    const auto controlLoaded = LoadedIn(L"control");
    ASSERT_NE(std::find(controlLoaded.begin(), controlLoaded.end(), L"uxtheme.dll"), controlLoaded.end())
        << "the program without the defence did not load the planted uxtheme.dll: this case proves nothing";

    // A whole run: windows, extraction, the second stage and the purge.
    PlantIn(L"src");
    PlantIn(L"cwd");
    PackageSpec spec;
    spec.Title = "代码加载";
    spec.Entries = {{"readme.txt", TextBytes(40000)}, {"setup.exe", ProgramBytes(VX_STAGE2_EXE)}};
    WritePackage(*folder, L"src", spec);
    const auto record = folder->Path(L"stage2.txt");
    ScopedEnvironmentVariable recordTo(L"VX_STAGE2_RECORD", record.wstring());

    ProcessRun run(SetupRun(L""));
    ExpectEndWithoutBox(run);
    EXPECT_TRUE(run.SawVisibleWindow()) << run.DescribeEvents();
    EXPECT_TRUE(folder->IsFile(L"stage2.txt")) << "the second stage did not run";

    EXPECT_TRUE(LoadedIn(L"src").empty()) << "loaded from beside Setup.exe: " << ToUtf8(LoadedIn(L"src").front());
    EXPECT_TRUE(LoadedIn(L"cwd").empty()) << "loaded from the current folder: " << ToUtf8(LoadedIn(L"cwd").front());
}

}  // namespace
}  // namespace vx::e2e
