// calcupdate/: the calculator update's decisions and the add-ins beside the program, as pure functions of
// what start-up knows; the application object carries them out. It includes only its own headers of RZ608/
// (RZ608/Layers.cmake); outside RZ608/ it builds on Qt Core only.

#pragma once

// The calculator update's decisions, as pure functions of what start-up knows: the
// recorded and the installed ROM versions, whether this run was started by the one
// before, what the backup folder holds; and the add-ins beside the program.
#include <QString>
#include <QStringList>
#include <cstdint>

// What the backup folder tells of the update. A run may be killed at any point, so only
// what a run has marked counts: the backup is whole once run 1 marked it after its
// playback had ended, and the memory is back once run 2 marked it after the calculator
// had saved its memory on the new ROM.
enum class BackupState {
    None,           // no backup file (marks without it vouch for nothing)
    Unmarked,       // a backup file nobody marked (a save cut off, or an older program's)
    Saved,          // a whole backup whose restore has not ended yet: it is as its mark records
    SavedUnchecked, // marked whole by an older version, whose mark records nothing to check
    Damaged,        // marked whole, but no longer as its mark records it (cut short, changed)
    Restored,       // the restore ended; the backup is no longer needed
};

struct UpdateDecision {
    bool firstStart = false;      // no ROM version recorded yet: the installed data overwrites
    bool updateMode = false;      // this run is one of the two hidden ones
    bool keep = true;             // the copies keep the user's files
    bool message69 = false;       // the update starts at the user's start
    bool copyPredecessor = false; // the earlier generation's data comes in first
    bool removeBackup = false;    // the restore has ended: the backup goes
    // A restarted run that still needs the update but finds no backup (the run before
    // could not make one), or that two hidden runs in a row came before (the second could
    // not record the new ROM or did not finish its restore). It shows message 63 and runs
    // as a normal start, so the runs never chain on without end; the user's next start
    // tries again.
    bool updateFailed = false;
    bool clearBackup = false;    // run 1 starts from an empty backup folder
    bool updateComplete = false; // the run after the update: add-ins, message 70
    // A backup the update cannot use: damaged, or unmarked while the memory images are
    // gone (then it may hold the only copy of the memory). It is never restored from and
    // never cleared: it is kept under a name of its own and the user is told, once. The
    // update ends at this start, a normal one, with the memory as it is; without memory
    // images the new ROM's data comes in now, as nothing of the memory is there for it
    // to replace, else the next start backs the images up afresh.
    bool setBackupAside = false;

    bool operator==(const UpdateDecision&) const = default;
};

// An update is needed when the recorded version is below the installed one, compared
// unsigned, and one was recorded; it is still under way when the recorded version is the
// installed one and a whole backup was never marked restored (run 2 ended early), and
// then run 2 runs again. The earlier generation's data is taken on NT platforms for a
// recorded version below 520. hiddenRunsBefore is how many hidden runs in a row led to
// this restarted one (the restart's command line tells it). memoryImages: a memory image
// of the calculator's is in the user's data (run 2 removes them before its restore).
//
// The memory images are replaced only from a backup that checks. A backup an older
// version marked cannot be checked: while the images still hold the memory it was made
// of (the new ROM not yet recorded), run 1 makes a new backup of them instead; once they
// are gone it is the only copy, and it is restored from as that version would have.
UpdateDecision DecideUpdate(int32_t useRomVer, int32_t rom, bool restarted, BackupState backup,
                            bool ntPlatform, int hiddenRunsBefore = 0, bool memoryImages = true);

// The update takes two hidden runs; a run after as many is never hidden again.
inline constexpr int kMaxHiddenRuns = 2;

// The version from which the user data lives in this product's own folders.
inline constexpr int32_t kOwnDataRomVersion = 520;

// The add-ins beside the program: the names of the folder's files whose extension, from
// the last ".", is exactly ".v1a", in byte order, at most ten. A name longer than the
// engine's 12-byte entry can never load; it is left out (rejected gets those names).
inline constexpr int kMaxAddins = 10;
inline constexpr int kAddinNameBytes = 12;
QStringList FindAddins(const QString& programFolder, QStringList* rejected = nullptr);

// The message's insert for an add-in: "(name without extension)".
QString AddinPrompt(const QString& fileName);
