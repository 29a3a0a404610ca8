// The update decision from the recorded and installed ROM versions, and the add-ins
// found beside the program.
#include "calcupdate/CalculatorUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The fields a decision sets; every other one, keep included, is false.
using Field = bool UpdateDecision::*;
constexpr Field First = &UpdateDecision::firstStart, Mode = &UpdateDecision::updateMode,
                Keep = &UpdateDecision::keep, M69 = &UpdateDecision::message69,
                Predecessor = &UpdateDecision::copyPredecessor, Remove = &UpdateDecision::removeBackup,
                Failed = &UpdateDecision::updateFailed, Clear = &UpdateDecision::clearBackup,
                Complete = &UpdateDecision::updateComplete, Aside = &UpdateDecision::setBackupAside;

} // namespace

// The fields set, by name, when a decision differs.
void PrintTo(const UpdateDecision& decision, std::ostream* out)
{
    const std::pair<bool UpdateDecision::*, const char*> fields[] = {
        {&UpdateDecision::firstStart, "firstStart"},
        {&UpdateDecision::updateMode, "updateMode"},
        {&UpdateDecision::keep, "keep"},
        {&UpdateDecision::message69, "message69"},
        {&UpdateDecision::copyPredecessor, "copyPredecessor"},
        {&UpdateDecision::removeBackup, "removeBackup"},
        {&UpdateDecision::updateFailed, "updateFailed"},
        {&UpdateDecision::clearBackup, "clearBackup"},
        {&UpdateDecision::updateComplete, "updateComplete"},
        {&UpdateDecision::setBackupAside, "setBackupAside"},
    };
    *out << "{";
    for (const auto& [field, name] : fields) {
        if (decision.*field)
            *out << " " << name;
    }
    *out << " }";
}

namespace {

UpdateDecision Decision(const std::vector<Field>& set)
{
    UpdateDecision decision;
    decision.keep = false;
    for (Field field : set)
        decision.*field = true;
    return decision;
}

TEST(DecideUpdateTest, TheThreeRunsAndTheirNeighbours)
{
    using enum BackupState;
    struct Case {
        const char* what;
        int32_t useRomVer;
        int32_t rom;
        bool restarted;
        BackupState backup;
        int hiddenRunsBefore;
        std::vector<Field> expected;
    };
    const Case cases[] = {
        {"first start", 0, 610, false, None, 0, {First}},
        {"run 1", 600, 610, false, None, 0, {Mode, Keep, M69, Clear}},
        {"run 2", 600, 610, true, Saved, 1, {Mode}},
        {"run 3", 610, 610, true, Restored, 2, {Keep, Remove, Complete}},
        {"run 2 again at the user's start", 600, 610, false, Saved, 0, {Mode, M69}},
        {"restarted without a backup fails", 600, 610, true, None, 1, {Keep, Failed}},
        {"earlier generation", 3, 610, false, None, 0, {Mode, Keep, M69, Predecessor, Clear}},
        {"installed ROM older", 610, 600, false, None, 0, {Keep}},
        {"recorded -1 is above every ROM", -1, 610, false, None, 0, {Keep}},
        // After two hidden runs in a row a third is never decided, backup or not.
        {"a third hidden run", 600, 610, true, Saved, 2, {Keep, Failed}},
        // A backup nobody marked whole is no backup: run 1 clears it and makes its own,
        // and the run it started must not load it.
        {"run 1 over a cut-off backup", 600, 610, false, Unmarked, 0, {Mode, Keep, M69, Clear}},
        {"run 2 after a cut-off backup", 600, 610, true, Unmarked, 1, {Keep, Failed}},
        // An ended update's backup left behind when a newer ROM comes: a new backup.
        {"run 1 over an ended update", 600, 610, false, Restored, 0, {Mode, Keep, M69, Clear}},
        {"run 2 after an ended update", 600, 610, true, Restored, 1, {Keep, Failed}},
        // Run 2 recorded the new ROM but its restore did not end: run 2 again, hidden,
        // unless two hidden runs came before; the backup stays meanwhile.
        {"run 3 before the restore ended", 610, 610, true, Saved, 2, {Keep, Failed}},
        {"the user's start before the restore ended", 610, 610, false, Saved, 0, {Mode, M69}},
        {"the run that start started", 610, 610, true, Saved, 1, {Mode}},
        // The run after the restore was cut off before removing the backup: the user's
        // start removes it, without calling the update complete.
        {"the user's start after the restore ended", 610, 610, false, Restored, 0, {Keep, Remove}},
        // Nothing marked restored: never called complete, nothing removed.
        {"restarted, no backup", 610, 610, true, None, 2, {Keep}},
        {"restarted, a backup nobody marked", 610, 610, true, Unmarked, 2, {Keep}},
        {"a normal start keeps an unmarked backup", 610, 610, false, Unmarked, 0, {Keep}},
        {"recorded above installed, a whole backup", 620, 610, false, Saved, 0, {Keep}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideUpdate(c.useRomVer, c.rom, c.restarted, c.backup, true, c.hiddenRunsBefore),
                  Decision(c.expected))
            << c.what;
    // Off the NT platforms the earlier generation is never copied.
    EXPECT_FALSE(DecideUpdate(3, 610, false, None, false).copyPredecessor);
}

// The memory images are replaced only from a backup that checks, and no start discards
// the only copy of the memory: a backup the update cannot use is set aside, the update
// ends at that start with the memory as it is.
TEST(DecideUpdateTest, ABackupThatCannotBeUsedIsSetAsideAndTheUpdateEnds)
{
    using enum BackupState;
    struct Case {
        const char* what;
        int32_t useRomVer;
        bool restarted;
        BackupState backup;
        bool memoryImages;
        std::vector<Field> expected;
    };
    const Case cases[] = {
        // Damaged: whatever the run, never restored from. While the images hold the
        // memory the old ROM stays, and the next start backs them up afresh; without them
        // the new ROM's data comes in now, with nothing of the memory for it to replace.
        {"damaged, the user's start", 600, false, Damaged, true, {Aside, Keep}},
        {"damaged, run 2", 600, true, Damaged, true, {Aside, Keep}},
        {"damaged, the images removed", 600, false, Damaged, false, {Aside}},
        {"damaged, the new ROM recorded", 610, false, Damaged, false, {Aside, Keep}},
        {"damaged, a third hidden run", 610, true, Damaged, true, {Aside, Keep}},
        // Unmarked while the images are gone: it may be the only copy, never cleared.
        {"unmarked, the images removed", 600, false, Unmarked, false, {Aside}},
        {"unmarked, the images removed, the new ROM recorded", 610, false, Unmarked, false, {Aside, Keep}},
        {"unmarked beside the images: run 1 clears it", 600, false, Unmarked, true, {Mode, Keep, M69, Clear}},
        // An older version's mark: no check, so never over the images that hold the
        // memory (run 1 backs them up again), but restored from once they are gone.
        {"an older mark beside the images", 600, false, SavedUnchecked, true, {Mode, Keep, M69, Clear}},
        {"an older mark beside the images, run 2", 600, true, SavedUnchecked, true, {Keep, Failed}},
        {"an older mark, the images removed", 600, false, SavedUnchecked, false, {Mode, M69}},
        {"an older mark, the images removed, run 2", 600, true, SavedUnchecked, false, {Mode}},
        {"an older mark, the new ROM recorded", 610, false, SavedUnchecked, true, {Mode, M69}},
        // A whole backup is restored from whether the images are there or not.
        {"a whole backup, the images removed", 600, false, Saved, false, {Mode, M69}},
        // Nothing of the update there: no backup to set aside.
        {"no backup, no images", 600, false, None, false, {Mode, Keep, M69, Clear}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideUpdate(c.useRomVer, 610, c.restarted, c.backup, true,
                               c.restarted ? 2 - (c.useRomVer == 600) : 0, c.memoryImages),
                  Decision(c.expected))
            << c.what;
}

TEST(FindAddinsTest, TenExactV1aNamesOfTwelveBytesAtMostInByteOrder)
{
    QTemporaryDir dir;
    const auto touch = [&](const QString& name) {
        QFile file(dir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("add-in");
    };
    // Eleven that count, written out of order; twelve bytes fit the engine's entry.
    // A leading colon is part of a name, as any other character.
    for (const char* name : {"K.v1a", "B.v1a", "A1234567.v1a", "J.v1a", ":C.v1a", "D.v1a", "E.v1a", "F.v1a",
                             "G.v1a", "H.v1a", "I.v1a"})
        touch(QString::fromUtf8(name));
    // Never add-ins: another case, a later extension, none, a folder; thirteen bytes, also
    // in fewer characters.
    for (const char* name : {"A.V1A", "a.v1a.bak", "v1a", "AB12345678.v1a", "A\u00C9345678.v1a"})
        touch(QString::fromUtf8(name));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Ax.v1a"));

    QStringList rejected;
    const QStringList found = FindAddins(dir.path() + "/", &rejected);
    EXPECT_EQ(found, QStringList({":C.v1a", "A1234567.v1a", "B.v1a", "D.v1a", "E.v1a", "F.v1a", "G.v1a",
                                  "H.v1a", "I.v1a", "J.v1a"}));
    EXPECT_EQ(rejected, QStringList({"AB12345678.v1a", QString::fromUtf8("A\u00C9345678.v1a")}));
    EXPECT_EQ(AddinPrompt("AddA.v1a"), "(AddA)");
    EXPECT_EQ(AddinPrompt("a.b.v1a"), "(a.b)");
}

} // namespace
