#include "setup/held_directory.hpp"

#include <winternl.h>

#include <cstddef>
#include <string_view>

#include "bootstrap/purge_directory.hpp"
#include "file/os_error.hpp"
#include "file/path_win32.hpp"

namespace vx {
namespace {

constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);  // STATUS_OBJECT_NAME_COLLISION
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Everyone may read and write beside us, nobody may delete or rename.
constexpr ULONG kShareNoDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ACCESS_MASK kListing = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// win32::OpenRelative into an owner.
NTSTATUS OpenNative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
                    ULONG options, void* descriptor, OwnedHandle& handle) {
    HANDLE opened = nullptr;
    const NTSTATUS status = win32::OpenRelative(root, name, access, share, disposition, options, opened, descriptor);
    if (status >= 0) handle = OwnedHandle(opened);
    return status;
}

[[noreturn]] void RaiseMaking(DWORD error) { throw OsError("cannot make the working directory", error); }

OwnedHandle OpenFolder(const std::wstring& path, DWORD access, DWORD share, DWORD flags = 0) {
    return OwnedHandle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

OwnedHandle Reference(HANDLE directory) {
    OwnedHandle reference;
    OpenNative(directory, {}, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, nullptr, reference);
    return reference;
}

static_assert(kDirectoryAttribute == FILE_ATTRIBUTE_DIRECTORY && kReparsePointAttribute == FILE_ATTRIBUTE_REPARSE_POINT,
              "the purge's rule reads the system's attribute bits");
static_assert(INVALID_FILE_ATTRIBUTES & FILE_ATTRIBUTE_REPARSE_POINT, "unreadable attributes are no folder of ours");

}  // namespace

std::optional<HeldDirectory> HeldDirectory::Create(const std::wstring& path, void* descriptor) {
    // Made relative to its parent, so that the name handed to the native
    // call is a plain name and no form of the path needs translating.
    const std::size_t cut = path.find_last_of(L'\\');
    if (cut == std::wstring::npos || cut + 1 == path.size()) RaiseMaking(ERROR_INVALID_NAME);
    const OwnedHandle parent = OpenFolder(path.substr(0, cut + 1), FILE_TRAVERSE, kShareAll);
    if (!parent) RaiseMaking(GetLastError());
    OwnedHandle pin;
    const NTSTATUS status =
        OpenNative(parent.get(), std::wstring_view(path).substr(cut + 1), kListing, kShareNoDelete, FILE_CREATE,
                   FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, descriptor, pin);
    if (status == kNameCollision) return std::nullopt;
    if (status < 0) RaiseMaking(RtlNtStatusToDosError(status));
    OwnedHandle reference = Reference(pin.get());
    if (!reference) RaiseMaking(ERROR_GEN_FAILURE);
    return HeldDirectory(std::move(pin), std::move(reference));
}

std::optional<HeldDirectory> HeldDirectory::Open(std::wstring name) {
    // The name itself, without the closing separator through which a link
    // would be followed (a drive's root keeps it); only its C string is
    // used from here on.
    if (name.size() > 3 && name.back() == L'\\') name.back() = L'\0';
    // Opened as itself: a link or any other reparse point at the name is a
    // folder someone else chose, and nothing is deleted through it. Windows
    // shows it on the handle; Wine only in the parent's listing of the
    // name, asked once the name is held.
    OwnedHandle pin = OpenFolder(name, kListing, kShareNoDelete, FILE_FLAG_OPEN_REPARSE_POINT);
    BY_HANDLE_FILE_INFORMATION information{};
    OwnedHandle reference;
    if (pin && GetFileInformationByHandle(pin.get(), &information) &&
        IsTheNamedFolderItself(information.dwFileAttributes, GetFileAttributesW(name.c_str())))
        reference = Reference(pin.get());
    if (!reference) return std::nullopt;
    return HeldDirectory(std::move(pin), std::move(reference));
}

std::vector<std::wstring> HeldDirectory::PlainFileNames() {
    std::vector<std::wstring> names;
    // FILE_ID_BOTH_DIR_INFO needs 8-byte alignment.
    ULONGLONG buffer[2048];
    for (auto kind = FileIdBothDirectoryRestartInfo;
         GetFileInformationByHandleEx(pin_.get(), kind, buffer, sizeof buffer); kind = FileIdBothDirectoryInfo) {
        const auto* entry = reinterpret_cast<const std::byte*>(buffer);
        for (;;) {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(entry);
            // A sub-directory is left alone, and so is a link to one.
            if ((info->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                names.emplace_back(info->FileName, info->FileNameLength / sizeof(wchar_t));
            if (info->NextEntryOffset == 0) break;
            entry += info->NextEntryOffset;
        }
    }
    return names;
}

void HeldDirectory::DeletePlainFiles() {
    if (!pin_.get()) return;
    for (const std::wstring& name : PlainFileNames()) {
        // Deleted when the handle closes; a read-only file refuses the open.
        OwnedHandle file;
        OpenNative(pin_.get(), name, DELETE, kShareAll, FILE_OPEN,
                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE, nullptr, file);
    }
}

bool HeldDirectory::TakeDeleteAccess() {
    if (deleting_) return true;
    // Our own pin shares no deletion, so it must go first; the directory is
    // then opened again by the reference, never by its name, so a rename
    // in the moment between changes nothing but where it lies.
    pin_ = OwnedHandle();
    deleting_ = OpenNative(reference_.get(), {}, kListing | DELETE, kShareNoDelete, FILE_OPEN, FILE_DIRECTORY_FILE,
                           nullptr, pin_) >= 0;
    if (!deleting_) OpenNative(reference_.get(), {}, kListing, kShareNoDelete, FILE_OPEN, FILE_DIRECTORY_FILE, nullptr, pin_);
    return deleting_;
}

bool HeldDirectory::Remove() {
    if (!TakeDeleteAccess()) return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(pin_.get(), FileDispositionInfo, &disposition, sizeof disposition)) return false;
    pin_ = OwnedHandle();
    reference_ = OwnedHandle();
    return true;
}

std::vector<std::wstring> HeldDirectory::MoveInto(const std::wstring& moved) {
    // The full native name of the place: the folder is the system's own,
    // named by a drive letter. The Windows directory is shorter than
    // MAX_PATH and a name at most 255 characters, so the room suffices; a
    // longer text is refused, never cut.
    struct {
        FILE_RENAME_INFO info;
        wchar_t room[2 * MAX_PATH];
    } rename{};
    const std::size_t length = moved.size() + 4;
    if (length >= 2 * MAX_PATH || !TakeDeleteAccess()) return {};
    rename.info.FileNameLength = static_cast<DWORD>(length * sizeof(wchar_t));
    std::wstring_view(L"\\??\\").copy(rename.info.FileName, 4);
    moved.copy(rename.info.FileName + 4, moved.size());
    if (!SetFileInformationByHandle(pin_.get(), FileRenameInfo, &rename, sizeof rename)) return {};
    std::vector<std::wstring> paths = PlainFileNames();
    for (std::wstring& file : paths) file.insert(0, moved + L'\\');
    paths.push_back(moved);
    return paths;
}

}  // namespace vx
