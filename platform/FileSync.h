#pragma once

// Flushing a save to the disk: the new file's bytes before it replaces the old one, and
// the folder after the rename, so that a save reported as done survives a power loss.
// The sync goes through one replaceable function, so tests can fail it or watch it. And
// what saves cut off on the way leave beside their files.
#include <QString>
#include <QStringList>

using SyncFunction = int (*)(int fd);

// fsync through the function in use: 0, or -1 with errno set.
int SyncDescriptor(int fd);
// Syncs the folder that holds path. False, with errno set, when the folder cannot be
// opened or synced; a file system that cannot sync folders (EINVAL) counts as synced.
bool SyncFolderOf(const QString& path);
// nullptr goes back to ::fsync.
void SetSyncFunction(SyncFunction sync);

// A save writes "<name>.tmp<pid>" beside target and renames it over target; a process
// killed on the way leaves it. The names of those in target's folder whose process has
// gone. One of a process still alive, this one included, may be a save under way and is
// never named.
QStringList LeftTemporaries(const QString& target);
