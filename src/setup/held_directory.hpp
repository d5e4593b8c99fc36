#pragma once
// A directory pinned by handles from the moment it is made or opened until
// it is gone: everything done in it is done relative to those handles, so
// no name in a folder the user can change is ever resolved again to find
// it, and no link put at its name is ever followed.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "file/handle_owners_win32.hpp"

namespace vx {

class HeldDirectory {
public:
    // Creates the directory and opens it in one call (FILE_CREATE), with the
    // given descriptor (may be null): no other folder can take its place
    // between the creation and the hold. Nothing when the name is taken by
    // a directory or a file; raises on any other failure.
    static std::optional<HeldDirectory> Create(const std::wstring& path, void* descriptor);
    // Opens an existing directory as the path leads to it now; nothing when
    // it cannot, or when the name is a link or another reparse point.
    static std::optional<HeldDirectory> Open(std::wstring path);

    // Deletes every plain file directly in it (hidden and system ones too),
    // each opened relative to the handle and as itself (a link is deleted,
    // never followed). Read-only files, files in use and sub-directories
    // stay. Reports nothing.
    void DeletePlainFiles();
    // Removes the directory through its handle; true once it is gone. False
    // while something is left in it or it is in use; it stays held.
    bool Remove();
    // Moves the directory, through its handle, to the full path moved (in
    // a folder the user cannot change), and returns the full paths
    // of what it then holds, plain files first and the directory last;
    // nothing when it cannot be moved there.
    std::vector<std::wstring> MoveInto(const std::wstring& moved);

private:
    HeldDirectory(OwnedHandle pin, OwnedHandle reference)
        : pin_(std::move(pin)), reference_(std::move(reference)) {}
    std::vector<std::wstring> PlainFileNames();
    // Trades the pin for one that may delete; false when that is refused.
    bool TakeDeleteAccess();

    // Listing access without delete sharing: nobody else can open the
    // directory to rename or remove it. It carries no delete access of its
    // own, so the second stage can still make it its current directory.
    OwnedHandle pin_;
    // Attribute access only, which takes no part in sharing: the directory
    // itself, wherever it is, for opening it again without its name.
    OwnedHandle reference_;
    bool deleting_ = false;  // pin_ carries delete access
};

}  // namespace vx
