#pragma once

// The calculator update's backup folder: the backup file the calculator writes in run 1
// and reads in run 2, and the marks the runs leave beside it. A run may be killed at any
// point (power loss, logout, a crash), so a file that is there proves nothing: run 1
// marks the backup whole once its playback has ended, run 2 marks the memory restored
// once the calculator has saved it on the new ROM, and each mark reaches the disk after
// what it vouches for. Every change keeps an order in which a run cut off between two
// steps leaves a state that the next start reads right (BackupState), each removal
// reaching the disk before the next step.
//
// The saved mark records the backup's size and SHA-256 checksum ("size=<n>" and
// "sha256=<hex>" lines), so a backup cut short or changed after it was marked (storage
// damage, a copy, a hand edit) is known before anything is restored from it. A mark
// that records neither, as older versions wrote them (empty), is still read: the backup
// counts as whole without a check (SavedUnchecked), and the decision says what that is
// worth.
#include "calcupdate/CalculatorUpdate.h"
#include "documents/FileException.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class UpdateBackup {
public:
    static constexpr char kBackupFile[] = "BACKUP.v2m";
    static constexpr char kSavedMark[] = "BACKUP.v2m.saved";
    static constexpr char kRestoredMark[] = "BACKUP.v2m.restored";
    // An unusable backup is kept under this name (a number after it when taken).
    static constexpr char kKeptFile[] = "BACKUP.v2m.kept";

    // What State found wrong with a marked backup (Damaged), or with an unmarked one.
    struct Finding {
        enum class Fault { None, SizeDiffers, ContentDiffers, Unreadable };
        Fault fault = Fault::None;
        int64_t size = 0;       // the backup's bytes as read
        int64_t markedSize = 0; // as the mark records them
        int error = 0;          // errno when Unreadable
    };

    // The backup folder, with or without its closing "/".
    explicit UpdateBackup(const QString& folder);

    // A restored mark counts whatever else is there (a removal cut off leaves it last).
    // Without the backup file nothing else counts; with it, a saved mark makes it Saved
    // when the backup's size and checksum are the ones it records, Damaged when they are
    // not, SavedUnchecked when it records none.
    BackupState State(Finding* finding = nullptr) const;
    // Run 1, before its playback: the saved mark, the restored mark, then the backup file
    // go (an empty folder in a mark's or the backup's place too), and the temporary files
    // that saves of the backup by processes that have gone left there, so that only this
    // run's playback can leave a backup to mark. False when one of them stays (stays: its
    // path).
    bool Clear(QString* stays = nullptr) const;
    // Run 1, once its playback has ended: the backup file reaches the disk, then its mark
    // with the backup's size and checksum. False, and no mark, without a backup file.
    bool MarkSaved() const;
    // Run 2, once the calculator has saved its memory into these files: they reach the
    // disk, then the mark. False, and no mark, when one of them is missing.
    bool MarkRestored(const QStringList& memoryFiles) const;
    // After the restore: the backup file, the saved mark and left temporary files, then
    // the restored mark, then the folder when nothing else is in it.
    bool Remove() const;

    // A backup the update cannot use is never restored from and never cleared (it may
    // hold the only copy of the memory): it keeps its bytes under a name of its own in
    // the folder, and the saved mark goes, so that no start takes it up again.
    // KeptName is the first free name of kKeptFile, kKeptFile2, ...; SetAside renames the
    // backup to it without replacing anything. False when the backup stays as it was.
    QString KeptName() const;
    bool SetAside(const QString& keptName) const;

    // Why the update cannot write in a folder it writes (the backup's, the user's data):
    // what a save of a file of its own there meets, a name beside the calculator's files
    // and never one of them. None when it can.
    static std::optional<FileException> WriteProbe(const QString& folder);

    QString Folder() const { return m_folder; }
    QString FilePath(const char* name) const;

private:
    QString FilePath(const QString& name) const;
    bool RemoveLeftTemporaries(QString* stays) const;

    QString m_folder;
};
