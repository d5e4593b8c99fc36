// The Win32 back end of vx::Folder, its paths read as vx::File reads them
// (SetPathEncoding). The folder is held open without delete sharing, so
// that no one can rename or remove it while the run works in it, and every
// name is opened through NtCreateFile with that handle as its root
// directory, and renamed with it as the target's root: nothing is found
// again by a path that another program could redirect. Reparse points
// (links, junctions) at a name are opened as themselves, never followed.

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "file/folder.hpp"
#include "file/handle_owners_win32.hpp"
#include "file/os_error.hpp"
#include "file/path.hpp"
#include "file/path_win32.hpp"
#include "file/text_conversion.hpp"

namespace vx {
namespace {

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

using win32::RaiseLastError;

[[noreturn]] void RaiseStatus(const std::string& what, const std::string& path, NTSTATUS status) {
    throw OsError(what, path, ::RtlNtStatusToDosError(status));
}

// Names are in the program's path encoding (SetPathEncoding).
TextEncoding NameEncoding() {
    return CurrentPathEncoding() == PathEncoding::Utf8 ? TextEncoding::Utf8 : TextEncoding::System;
}

// Where messages say a name is.
std::string Joined(const std::string& folder, const std::string& name) {
    return JoinPath(folder, name, PathCodePage());
}

// A name of one component in UTF-16, or nothing: relative to a root, a
// separator would reach into a sub-folder and ".." out of the folder.
std::optional<std::wstring> NameOf(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos)
        return std::nullopt;
    std::optional<std::wstring> wide = WideFrom(name, NameEncoding());
    if (wide && wide->size() > 32767 / sizeof(wchar_t)) wide.reset();
    return wide;
}

// The same, or an OsError for what at path.
std::wstring NameOf(const std::string& name, const char* what, const std::string& path) {
    std::optional<std::wstring> wide = NameOf(name);
    if (!wide) throw OsError(what, path, ERROR_INVALID_NAME);
    return std::move(*wide);
}

// The one open of a name: relative to the folder, a reparse point opened
// as itself.
NTSTATUS OpenIn(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
                ULONG options, HANDLE& opened) {
    return win32::OpenRelative(folder, name, access, share, disposition, options | FILE_OPEN_REPARSE_POINT, opened);
}

NTSTATUS RenameThrough(HANDLE file, HANDLE folder, const std::wstring& to, bool replace) {
    const std::size_t bytes = to.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + bytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = folder;
    info->FileNameLength = static_cast<ULONG>(bytes);
    std::memcpy(info->FileName, to.data(), bytes);
    IO_STATUS_BLOCK io{};
    return ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size()), FileRenameInformation);
}

// Marks an open name for deletion: it goes when its last handle closes.
NTSTATUS DeleteThrough(HANDLE file) {
    BOOLEAN remove = TRUE;
    IO_STATUS_BLOCK io{};
    return ::NtSetInformationFile(file, &io, &remove, sizeof remove, FileDispositionInformation);
}

// Opens a plain file or a link for deletion or renaming, or a status.
NTSTATUS OpenForMove(HANDLE folder, const std::wstring& name, OwnedHandle& opened) {
    return OpenIn(folder, name, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  FILE_OPEN, FILE_NON_DIRECTORY_FILE, *opened.Receive());
}

// Opens name for a move and does act (a rename or a deletion) through it;
// the status of whichever fails.
template <class Act>
NTSTATUS MoveThrough(HANDLE folder, const std::wstring& name, Act act) {
    OwnedHandle opened;
    const NTSTATUS status = OpenForMove(folder, name, opened);
    return NT_SUCCESS(status) ? act(opened.get()) : status;
}

}  // namespace

Folder Folder::Open(const std::string& path) {
    // Without delete sharing: the folder cannot be renamed away or removed
    // (and so not replaced by a junction) while it is held.
    HANDLE handle = win32::CreateFileIn(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError("cannot open the folder", path);
    Folder folder(reinterpret_cast<std::intptr_t>(handle), path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        throw OsError("cannot open the folder", path, ERROR_DIRECTORY);
    return folder;
}

std::vector<std::string> Folder::Names() const {
    std::vector<std::string> names;
    std::vector<unsigned char> buffer(64 * 1024);
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(Native(handle_.get()), kind, buffer.data(),
                                          static_cast<DWORD>(buffer.size()))) {
        kind = FileIdBothDirectoryInfo;
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            const std::wstring wide(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            std::optional<std::string> name;
            if (wide != L"." && wide != L".." && (name = NarrowFrom(wide, NameEncoding()))) names.push_back(std::move(*name));
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    if (::GetLastError() != ERROR_NO_MORE_FILES) RaiseLastError("cannot list", path_);
    return names;
}

Folder::Kind Folder::KindOf(const std::string& name) const {
    const std::string path = Joined(path_, name);
    const std::wstring wide = NameOf(name, "cannot look at", path);
    OwnedHandle opened;
    const NTSTATUS status = OpenIn(Native(handle_.get()), wide, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, 0, *opened.Receive());
    if (!NT_SUCCESS(status)) {
        const DWORD code = ::RtlNtStatusToDosError(status);
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Kind::Missing;
        throw OsError("cannot look at", path, code);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(opened.get(), &info)) RaiseLastError("cannot look at", path);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::Link;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Directory;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return Kind::Other;
    return Kind::PlainFile;
}

File Folder::CreateNew(const std::string& name) const {
    const std::string path = Joined(path_, name);
    const std::wstring wide = NameOf(name, "cannot create", path);
    // "Create" fails on any existing name, a link included, dangling or
    // not. Others may read it, but not delete or rename it while it is
    // open; this handle may do both.
    OwnedHandle opened;
    const NTSTATUS status = OpenIn(Native(handle_.get()), wide, GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE,
                                   FILE_SHARE_READ, FILE_CREATE, FILE_NON_DIRECTORY_FILE, *opened.Receive());
    if (!NT_SUCCESS(status)) RaiseStatus("cannot create", path, status);
    return File(reinterpret_cast<std::intptr_t>(opened.release()), path);
}

File Folder::Hold(const File& file) const {
    // A duplicate refers to the same open file, and so keeps its share mode.
    HANDLE copy = nullptr;
    const HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, Native(file.handle_.get()), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        RaiseLastError("cannot open", file.path_);
    return File(reinterpret_cast<std::intptr_t>(copy), file.path_);
}

void Folder::Rename(const std::string& from, const std::string& to, bool replace) const {
    const std::string target = Joined(path_, to);
    const std::wstring wideFrom = NameOf(from, "cannot rename to", target);
    const std::wstring wideTo = NameOf(to, "cannot rename to", target);
    const HANDLE folder = Native(handle_.get());
    const NTSTATUS status =
        MoveThrough(folder, wideFrom, [&](HANDLE file) { return RenameThrough(file, folder, wideTo, replace); });
    if (!NT_SUCCESS(status)) RaiseStatus("cannot rename to", target, status);
}

void Folder::Rename(const File& held, const std::string&, const std::string& to, bool replace) const {
    const std::string target = Joined(path_, to);
    const std::wstring wideTo = NameOf(to, "cannot rename to", target);
    const NTSTATUS status = RenameThrough(Native(held.handle_.get()), Native(handle_.get()), wideTo, replace);
    if (!NT_SUCCESS(status)) RaiseStatus("cannot rename to", target, status);
}

void Folder::Remove(const std::string& name) const {
    const std::string path = Joined(path_, name);
    const NTSTATUS status = MoveThrough(Native(handle_.get()), NameOf(name, "cannot remove", path), DeleteThrough);
    if (!NT_SUCCESS(status)) RaiseStatus("cannot remove", path, status);
}

bool Folder::RemoveQuietly(const std::string& name) const noexcept {
    const std::optional<std::wstring> wide = NameOf(name);
    return wide && NT_SUCCESS(MoveThrough(Native(handle_.get()), *wide, DeleteThrough));
}

bool Folder::RemoveQuietly(const File& held, const std::string&) const noexcept {
    return NT_SUCCESS(DeleteThrough(Native(held.handle_.get())));
}

bool Folder::RemoveIfUnheld(const std::string& name) const noexcept {
    const std::optional<std::wstring> wide = NameOf(name);
    if (!wide) return false;
    // Asking for the right to delete fails with a sharing violation while
    // a handle without delete sharing is open: CreateNew's, in a run that
    // still works.
    OwnedHandle opened;
    if (!NT_SUCCESS(OpenForMove(Native(handle_.get()), *wide, opened))) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(opened.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    return NT_SUCCESS(DeleteThrough(opened.get()));
}

// NTFS journals its folder entries itself; a folder handle cannot be
// flushed for writing without being opened for it.
void Folder::Sync() const {}

}  // namespace vx
