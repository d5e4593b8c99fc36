#pragma once
#include <string>
#include <vector>

namespace vx {

// Queues the paths for deletion when the system next starts, in their
// order, with one update of the system's list (PendingFileRenameOperations):
// read once, the entries appended, written once. Entries already queued by
// others are kept. Reports nothing.
void QueueDeletionsAtRestart(const std::vector<std::wstring>& paths);

}  // namespace vx
