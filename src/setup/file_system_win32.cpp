#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "file/file.hpp"
#include "file/handle_owners_win32.hpp"
#include "file/os_error.hpp"
#include "file/path.hpp"
#include "file/text_conversion.hpp"
#include "package/entry_planner.hpp"
#include "package/package_files.hpp"
#include "setup/file_reader.hpp"
#include "setup/held_directory.hpp"
#include "setup/protected_directory_win32.hpp"
#include "setup/restart_queue.hpp"
#include "setup/seams_win32.hpp"

namespace vx {
namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// The system's UTF-16 form of an ANSI path; empty when the text is not of
// the ANSI code page (a broken double-byte character).
std::wstring WideSystemPath(const std::string& path) {
    return WideFrom(path, TextEncoding::System).value_or(std::wstring());
}

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Calls that fill a UTF-16 buffer and return the length written, or the
// room needed (NUL included) when the buffer was too small, or 0. One
// loop for the three calls, each handed what it asks about (or nothing).
using FillWide = DWORD (*)(wchar_t* buffer, DWORD size, const std::u16string* about);

std::u16string WideResult(FillWide fill, const std::u16string* about = nullptr) {
    std::u16string text(MAX_PATH + 1, u'\0');
    for (;;) {
        const DWORD length = fill(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()), about);
        if (length == 0) return {};
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.assign(length, u'\0');
    }
}

}  // namespace

std::string Win32FileSystem::ExecutablePath() { return vx::ExecutablePath(); }

const CodePage& Win32FileSystem::PathCodePage() { return SystemCodePage(); }

std::u16string Win32FileSystem::TemporaryPath() {
    return WideResult([](wchar_t* buffer, DWORD size, const std::u16string*) { return GetTempPathW(size, buffer); });
}

std::u16string Win32FileSystem::ShortPath(const std::u16string& path) {
    return WideResult(
        [](wchar_t* buffer, DWORD size, const std::u16string* about) {
            return GetShortPathNameW(Wide(*about), buffer, size);
        },
        &path);
}

std::u16string Win32FileSystem::WindowsDirectory() {
    return WideResult(
        [](wchar_t* buffer, DWORD size, const std::u16string*) -> DWORD { return GetWindowsDirectoryW(buffer, size); });
}

std::optional<std::string> Win32FileSystem::AnsiExactly(const std::u16string& path) {
    return NarrowFrom(std::wstring_view(Wide(path), path.size()), TextEncoding::System);
}

std::size_t Win32FileSystem::LongestListedName(const std::string& listPath) {
    std::size_t longest = 0;
    try {
        PackageList list(listPath);
        // Up to the first entry whose record cannot be read as one: a name
        // length above 80, a negative size, or the list's end.
        EntryPlanner planner(list, kDataSizeUnjudged, EntryRules{});
        while (const std::optional<PlannedEntry> planned = planner.Next()) {
            const FaultKind kind = planned->Fault.Kind;
            if (kind == FaultKind::NameTooLong || kind == FaultKind::ListEnds || planned->Entry.CompressedSize < 0)
                break;
            longest = std::max(longest, planned->Entry.Name.size());
        }
    } catch (...) {
        // A list that cannot be read fails the extraction, with its box.
    }
    return longest;
}

bool Win32FileSystem::IsPlainFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::ClaimDirectory(const std::string& path) {
    // Elevated, the directory is the elevated side's alone; not elevated,
    // it is the user's alone, which matters where the temporary path is a
    // folder other users share (the Windows directory's Temp).
    const OwnedLocalMemory descriptor = WorkingDirectoryDescriptor(RunsElevated());
    std::optional<HeldDirectory> made = HeldDirectory::Create(WideSystemPath(path), descriptor.get());
    if (!made) return false;
    held_.emplace(std::move(*made));
    heldPath_ = path;
    return true;
}

// The D command's directory is opened once, as its name leads now (a
// link at the name is refused, not followed), and everything after goes
// through that handle; the install run's working directory has been held
// since its creation.
HeldDirectory* Win32FileSystem::Held(const std::string& path) {
    const CodePage& codePage = SystemCodePage();
    if (held_)
        return WithoutClosingSeparator(path, codePage) == WithoutClosingSeparator(heldPath_, codePage) ? &*held_
                                                                                                      : nullptr;
    std::optional<HeldDirectory> opened = HeldDirectory::Open(WideSystemPath(path));
    if (!opened) return nullptr;
    heldPath_ = path;
    return &held_.emplace(std::move(*opened));
}

void Win32FileSystem::RemoveEmptyDirectory(const std::string& path) {
    HeldDirectory* const held = Held(path);
    if (!held || !held->Remove()) throw OsError("cannot remove the directory", ERROR_DIR_NOT_EMPTY);
    held_.reset();
    heldPath_.clear();
}

// A path in the user's temporary folder is never queued: after this
// program has ended, the user could rename the folder and put a link at its
// name, and the system would delete through it at the restart. Elevated,
// the leftovers are moved through their handle into the Windows
// directory's Temp, where the user may neither rename nor replace them,
// and queued there; otherwise nothing is queued (the list is the
// elevated side's anyway).
void Win32FileSystem::DeleteAtRestart(const std::string& directory) {
    if (!held_ || !RunsElevated() || !Held(directory)) return;
    std::wstring place(Wide(WindowsDirectory()));
    if (place.empty()) return;
    const std::wstring held = WideWithoutClosingSeparator(WideSystemPath(heldPath_));
    place = WideWithClosingSeparator(std::move(place));
    place.append(L"Temp\\").append(held, held.find_last_of(L'\\') + 1);
    QueueDeletionsAtRestart(held_->MoveInto(place));
}

bool Win32FileSystem::DeletePlainFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

void Win32FileSystem::DeleteFilesIn(const std::string& directory) {
    // No such directory, or not one: nothing to delete.
    if (HeldDirectory* const held = Held(directory)) held->DeletePlainFiles();
}

std::unique_ptr<ReadOnlyFile> Win32FileSystem::OpenForReading(const std::string& path) {
    return std::make_unique<FileReader>(File::OpenForReading(path));
}

}  // namespace vx
