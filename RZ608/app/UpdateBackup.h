#pragma once

// The calculator update's backup folder: the backup file the calculator writes in run 1
// and reads in run 2, and the marks the runs leave beside it. A run may be killed at any
// point (power loss, logout, a crash), so a file that is there proves nothing: run 1
// marks the backup whole once its playback has ended, run 2 marks the memory restored
// once the calculator has saved it on the new ROM, and each mark reaches the disk after
// what it vouches for. Every change keeps an order in which a run cut off between two
// steps leaves a state that the next start reads right (BackupState).
#include "calcupdate/CalculatorUpdate.h"

#include <QString>
#include <QStringList>

class UpdateBackup {
public:
    static constexpr char kBackupFile[] = "BACKUP.v2m";
    static constexpr char kSavedMark[] = "BACKUP.v2m.saved";
    static constexpr char kRestoredMark[] = "BACKUP.v2m.restored";

    // The backup folder, with or without its closing "/".
    explicit UpdateBackup(const QString& folder);

    // A restored mark counts whatever else is there (a removal cut off leaves it last); a
    // saved mark counts only beside the backup file.
    BackupState State() const;
    // Run 1, before its playback: the saved mark, the restored mark, then the backup file
    // go, so that only this run's playback can leave a backup to mark. False when one of
    // them stays.
    bool Clear() const;
    // Run 1, once its playback has ended: the backup file reaches the disk, then its mark.
    // False, and no mark, without a backup file.
    bool MarkSaved() const;
    // Run 2, once the calculator has saved its memory into these files: they reach the
    // disk, then the mark. False, and no mark, when one of them is missing.
    bool MarkRestored(const QStringList& memoryFiles) const;
    // After the restore: the backup file, the saved mark, the restored mark, then the
    // folder when nothing else is in it.
    bool Remove() const;

    QString FilePath(const char* name) const;

private:
    QString m_folder;
};
