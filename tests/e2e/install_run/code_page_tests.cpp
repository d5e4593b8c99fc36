// Setup.exe on systems whose ANSI code page is not the one its texts are
// written in. This program runs three times, each time started in another
// locale (see CMakeLists.txt): Simplified Chinese (936) and Traditional
// Chinese (950), where the second byte of a character can be 0x5C, the
// backslash's byte, and Western (1252), where the system's best fit turns
// full-width look-alikes into real path characters.
#include <gtest/gtest.h>

#include <algorithm>

#include "install_run/install_run_fixture.hpp"

namespace vx::e2e {
namespace {

// A character whose second byte in the system's code page is 0x5C: "運"
// is DF 5C in 936, "功" is A5 5C in 950.
std::wstring TrailByte5CCharacter() {
    switch (GetACP()) {
    case 936: return L"\u904B";
    case 950: return L"\u529F";
    default: return {};
    }
}

class DoubleByteSystem : public InstallRunCase {
protected:
    void SetUp() override {
        InstallRunCase::SetUp();
        character = TrailByte5CCharacter();
        ASSERT_FALSE(character.empty()) << "started in code page " << GetACP() << ", not 936 or 950";
    }
    std::wstring character;
};

// The folder's name ends in the character. Cut at bytes, its path would
// end in a backslash already: the listing would then run in the parent
// and the names it finds be joined into names of files beside the folder.
TEST_F(DoubleByteSystem, PurgeCommandOnAFolderEndingInTheCharacterPurgesThatFolderOnly) {
    const std::wstring name = L"x" + character;
    folder->MakeDirectory(name);
    folder->WriteFile(name + L"\\a.txt", "a");
    folder->WriteFile(name + L"\\hidden.txt", "hidden");
    folder->SetAttributes(name + L"\\hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    // Beside it: one that the parent's listing finds, and the one its name
    // joined to the folder's text names.
    folder->WriteFile(name + L"a.txt", "beside");
    folder->WriteFile(name + name + L"a.txt", "beside, joined");
    const FolderSnapshot source = folder->Snapshot(L"src");

    ProcessRun run(SetupRun(L"D " + folder->Path(name).wstring()));
    ExpectSilentExit(run);

    EXPECT_FALSE(folder->Exists(name)) << Describe(folder->Snapshot(name));
    EXPECT_EQ(folder->ReadFile(name + L"a.txt"), "beside");
    EXPECT_EQ(folder->ReadFile(name + name + L"a.txt"), "beside, joined");
    EXPECT_EQ(folder->Snapshot(L"src"), source);
}

// Publishers rename Setup.exe; a name holding the character must still
// find the package beside it, and give the program its title.
TEST_F(DoubleByteSystem, RenamedSetupWhoseNameHoldsTheCharacterRunsThrough) {
    setupExe = folder->CopyProgram(VX_SETUP_EXE, L"src\\Setup" + character + L".exe");
    WritePackage(*folder, L"src", SecondStagePackage("renamed", "exit=0\n", {{"readme.txt", "text"}}));

    ProcessRun run(InstallRun(L""));
    ExpectEndWithoutBox(run);
    const auto application = std::find_if(run.Events().begin(), run.Events().end(), [](const RunEvent& e) {
        return e.Kind == EventKind::WindowCreated && e.Window.ClassName == L"VxApplication";
    });
    ASSERT_NE(application, run.Events().end()) << run.DescribeEvents();
    EXPECT_EQ(application->Window.Caption.rfind(L"Setup", 0), 0u)
        << "the title is the name before \".exe\"\n" << run.DescribeEvents();
    const auto starts = SecondStageStarts();
    ASSERT_EQ(starts.size(), 1u) << "the second stage runs";
    EXPECT_NE(starts[0].CommandLine.find(" \"" + SourceDirText() + "\" /sourcepath"), std::string::npos)
        << starts[0].CommandLine;
    EXPECT_TRUE(folder->List(L"tmp").empty()) << Describe(folder->Snapshot(L"tmp"));
}

class WesternSystem : public InstallRunCase {
protected:
    void SetUp() override {
        InstallRunCase::SetUp();
        ASSERT_EQ(GetACP(), 1252u) << "started in the wrong locale";
    }
};

// Listed by ANSI names, "．．＼victim.txt" comes back as "..\victim.txt":
// the purge would delete the victim beside the working folder and leave
// the look-alike.
TEST_F(WesternSystem, LookAlikeLeftInTheWorkingFolderIsPurgedAndNothingBesideIt) {
    WritePackage(*folder, L"src",
                 SecondStagePackage("look-alike", "plant=\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCvictim.txt\n"));
    folder->WriteFile(L"tmp\\victim.txt", "beside the working folder");
    FolderWatch temp(tempDir);

    ProcessRun run(InstallRun(L""));
    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_FALSE(run.SawMessageBox()) << run.DescribeEvents();
    ASSERT_EQ(SecondStageStarts().size(), 1u);
    ASSERT_NE(folder->ReadFile(L"stage2-record.txt").find("planted=1"), std::string::npos)
        << "the second stage could not leave the look-alike";
    ASSERT_EQ(WorkingFoldersAdded(temp).size(), 1u);

    EXPECT_EQ(folder->List(L"tmp"), std::vector<std::wstring>{L"victim.txt"})
        << "the working folder and the look-alike in it are purged:\n" << Describe(folder->Snapshot(L"tmp"));
    EXPECT_EQ(folder->ReadFile(L"tmp\\victim.txt"), "beside the working folder");
}

// 81 5C is one character in code page 936 and a byte and a backslash in
// 1252: written as it is, the name would land in a sub-folder (here one
// that exists beside Setup.exe, where silent mode extracts to). It is
// refused like any unsafe name.
TEST_F(WesternSystem, NameThatTheSystemReadsWithABackslashIsRefused) {
    const std::wstring subFolder = L"src\\\u0081";  // what 1252 makes of the byte 81
    folder->MakeDirectory(subFolder);
    PackageSpec spec;
    spec.Title = "refused";
    spec.Entries = {{"\x81\x5C" "x.txt", "would escape"}, {"readme.txt", "text"}};
    WritePackage(*folder, L"src", spec);

    ProcessRun run(SetupRun(L"/S"));
    ExpectErrorBoxThenExit(run, kExtractionFailedBox);

    EXPECT_TRUE(folder->List(subFolder).empty()) << Describe(folder->Snapshot(subFolder));
    EXPECT_FALSE(folder->Exists(L"src\\readme.txt")) << "the run stops at the refused name";
}

}  // namespace
}  // namespace vx::e2e
