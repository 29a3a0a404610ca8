#pragma once
// Watches the syncs of saves for one scope (through SetSyncFunction): what each one
// flushed, by path, and a chosen one that fails with EIO.
#include "FileSync.h"

#include <QFileInfo>
#include <cerrno>
#include <unistd.h>
#include <vector>

class SyncWatch {
public:
    SyncWatch()
    {
        s_current = this;
        SetSyncFunction(&Sync);
    }
    ~SyncWatch()
    {
        SetSyncFunction(nullptr);
        s_current = nullptr;
    }
    SyncWatch(const SyncWatch&) = delete;
    SyncWatch& operator=(const SyncWatch&) = delete;

    // The canonical paths synced, in order; a folder's for a folder.
    std::vector<QString> synced;
    // The sync (counted from 1) that fails; 0 for none.
    size_t failAt = 0;

private:
    static int Sync(int fd)
    {
        SyncWatch* watch = s_current;
        const QString link = QStringLiteral("/proc/self/fd/%1").arg(fd);
        watch->synced.push_back(QFileInfo(QFileInfo(link).symLinkTarget()).canonicalFilePath());
        if (watch->synced.size() == watch->failAt) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    }

    static inline SyncWatch* s_current = nullptr;
};
