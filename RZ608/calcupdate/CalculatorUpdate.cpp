#include "calcupdate/CalculatorUpdate.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

UpdateDecision DecideUpdate(int32_t useRomVer, int32_t rom, bool restarted, BackupState backup,
                            bool ntPlatform, int hiddenRunsBefore, bool memoryImages)
{
    UpdateDecision decision;
    decision.firstStart = useRomVer == 0;
    const bool needed = uint32_t(useRomVer) < uint32_t(rom);
    if (backup == BackupState::SavedUnchecked)
        backup = needed && memoryImages ? BackupState::Unmarked : BackupState::Saved;
    if (backup == BackupState::Damaged || (backup == BackupState::Unmarked && !memoryImages)) {
        decision.setBackupAside = true;
        decision.keep = !needed || memoryImages;
        return decision;
    }
    // Run 2 recorded the new ROM but its restore never ended: the backup still holds the
    // memory, and run 2 runs again.
    const bool restorePending = !needed && useRomVer == rom && backup == BackupState::Saved;
    if ((needed && useRomVer != 0) || restorePending) {
        const bool whole = backup == BackupState::Saved;
        if (restarted && (!whole || hiddenRunsBefore >= kMaxHiddenRuns)) {
            decision.updateFailed = true;
            return decision;
        }
        decision.message69 = !restarted;
        decision.copyPredecessor = needed && ntPlatform && uint32_t(useRomVer) < uint32_t(kOwnDataRomVersion);
        decision.updateMode = true;
        decision.keep = !whole;
        // Whatever run 1 finds there, a cut-off save, an ended update's backup, marks
        // without a backup, goes, so that only this run's playback can leave a backup to
        // mark.
        decision.clearBackup = !whole;
    } else if (needed) {
        decision.keep = false;
    } else {
        decision.removeBackup = backup == BackupState::Restored;
        decision.updateComplete = restarted && backup == BackupState::Restored;
    }
    return decision;
}

QStringList FindAddins(const QString& programFolder, QStringList* rejected)
{
    // Byte order of the UTF-8 names, as the file system's listing would give them.
    // Each entry's own information: a name joined to the folder again would be taken for
    // one of Qt's resources when it starts with a colon.
    QFileInfoList files =
        QDir(programFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileName().toUtf8() < b.fileName().toUtf8();
    });
    QStringList found;
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || QStringView(name).sliced(dot) != QLatin1String(".v1a"))
            continue;
        if (!file.isFile())
            continue;
        if (name.toUtf8().size() > kAddinNameBytes) {
            if (rejected)
                rejected->append(name);
            continue;
        }
        if (found.size() == kMaxAddins)
            break;
        found.append(name);
    }
    return found;
}

QString AddinPrompt(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return QLatin1Char('(') + (dot < 0 ? fileName : fileName.first(dot)) + QLatin1Char(')');
}
