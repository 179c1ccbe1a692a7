#pragma once
// Syncing several files of one step at once.

#include "platform/core/VFile.h"

#include <vector>

namespace vfs {

// File::sync() of every one of these files, which need no order among themselves (every one of
// them must be on the disk before the caller's next step, none before another). Files of the real
// file system are handed to the kernel together, so that their waits for the disk overlap, and
// the error of the first failed one is raised after all of them have ended; other files are
// synced one after another in the order given, up to the first failure.
void syncTogether(const std::vector<File *> &files);

// The waits for the disk the syncs of the real file system have cost in this process (beside
// syncCount()): a sync of one file or folder, or one batch of files synced together, waits once.
quint64 syncWaitCount();

} // namespace vfs
