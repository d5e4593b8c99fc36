#pragma once
// The access list of a run's working directory, built for the calls that
// create it.

#include <string>

#include "file/handle_owners_win32.hpp"

namespace vx {

// True when the process runs with its full administrative token.
bool RunsElevated();

// The security descriptor, in the system's descriptor language (SDDL),
// that an elevated run makes its working directory with.
//
// The elevated bootstrapper extracts a program into the directory and
// starts it elevated, so nothing without elevation may create, replace,
// delete or re-permission anything in it: only SYSTEM and the
// Administrators get full control, the user who started the run may read
// and execute (the second stage reads its own files under any token). The
// list is protected, so nothing is inherited from the user's temporary
// folder, and it is inherited by every file and folder made inside. The
// owner's implicit right to rewrite the list is limited to reading, in
// case the system's policy makes the user rather than the Administrators
// the owner of what an elevated program creates.
//
// userSid: the token user's SID as text ("S-1-5-21-...").
std::string ProtectedDirectoryDescriptor(const std::string& userSid);

// The descriptor a run without elevation makes its working directory
// with: full control for the user, SYSTEM and the Administrators and for
// nobody else, protected and inherited like the one above. Where the
// temporary path is a folder that all users may write (the Windows
// directory's Temp), the names are predictable and other users could
// otherwise add a DLL the second stage loads from its own folder.
std::string PrivateDirectoryDescriptor(const std::string& userSid);

// The descriptor of ProtectedDirectoryDescriptor (elevated) or of
// PrivateDirectoryDescriptor (not elevated) for the process token's user,
// in the form the creation takes. Raises when it cannot be built: a
// directory made without it would be open to the user's programs without
// elevation, or to the other users of a shared folder.
OwnedLocalMemory WorkingDirectoryDescriptor(bool elevated);

}  // namespace vx
