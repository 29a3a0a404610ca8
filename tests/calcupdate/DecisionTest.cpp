// The update decision from the recorded and installed ROM versions, and the add-ins
// found beside the program.
#include "calcupdate/CalculatorUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DecideUpdateTest, TheThreeRunsAndTheirNeighbours)
{
    struct Case {
        const char* what;
        int32_t useRomVer;
        int32_t rom;
        bool restarted;
        bool backup;
        UpdateDecision expected;
    };
    // firstStart, updateMode, keep, message69, copyPredecessor, removeBackup, updateFailed
    const Case cases[] = {
        {"first start", 0, 610, false, false, {true, false, false, false, false, false, false}},
        {"run 1", 600, 610, false, false, {false, true, true, true, false, false, false}},
        {"run 2", 600, 610, true, true, {false, true, false, false, false, false, false}},
        {"run 2 again at the user's start",
         600,
         610,
         false,
         true,
         {false, true, false, true, false, false, false}},
        {"restarted without a backup fails",
         600,
         610,
         true,
         false,
         {false, false, true, false, false, false, true}},
        {"run 3", 610, 610, true, true, {false, false, true, false, false, true, false}},
        {"a normal start keeps a backup",
         610,
         610,
         false,
         true,
         {false, false, true, false, false, false, false}},
        {"earlier generation", 3, 610, false, false, {false, true, true, true, true, false, false}},
        {"installed ROM older", 610, 600, false, false, {false, false, true, false, false, false, false}},
        {"recorded -1 is above every ROM",
         -1,
         610,
         false,
         false,
         {false, false, true, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideUpdate(c.useRomVer, c.rom, c.restarted, c.backup, true), c.expected) << c.what;
    // Off the NT platforms the earlier generation is never copied.
    EXPECT_FALSE(DecideUpdate(3, 610, false, false, false).copyPredecessor);
    // After two hidden runs in a row a third is never decided, backup or not; after one,
    // run 2 goes on; the run after a good update is not touched.
    EXPECT_EQ(DecideUpdate(600, 610, true, true, true, 2),
              (UpdateDecision{false, false, true, false, false, false, true}));
    EXPECT_EQ(DecideUpdate(600, 610, true, true, true, 1),
              (UpdateDecision{false, true, false, false, false, false, false}));
    EXPECT_EQ(DecideUpdate(610, 610, true, true, true, 2),
              (UpdateDecision{false, false, true, false, false, true, false}));
}

TEST(FindAddinsTest, TenExactV1aNamesOfTwelveBytesAtMostInByteOrder)
{
    QTemporaryDir dir;
    const auto touch = [&](const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("add-in");
    };
    // Eleven that count, written out of order; twelve bytes fit the engine's entry.
    for (const char* name : {"K.v1a", "B.v1a", "A1234567.v1a", "J.v1a", "C.v1a", "D.v1a", "E.v1a", "F.v1a",
                             "G.v1a", "H.v1a", "I.v1a"})
        touch(QString::fromUtf8(name));
    // Never add-ins: another case, a later extension, none, a folder; thirteen bytes, also
    // in fewer characters.
    for (const char* name : {"A.V1A", "a.v1a.bak", "v1a", "AB12345678.v1a", "A\u00C9345678.v1a"})
        touch(QString::fromUtf8(name));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Ax.v1a"));

    QStringList rejected;
    const QStringList found = FindAddins(dir.path() + "/", &rejected);
    EXPECT_EQ(found, QStringList({"A1234567.v1a", "B.v1a", "C.v1a", "D.v1a", "E.v1a", "F.v1a", "G.v1a",
                                  "H.v1a", "I.v1a", "J.v1a"}));
    EXPECT_EQ(rejected, QStringList({"AB12345678.v1a", QString::fromUtf8("A\u00C9345678.v1a")}));
    EXPECT_EQ(AddinPrompt("AddA.v1a"), "(AddA)");
    EXPECT_EQ(AddinPrompt("a.b.v1a"), "(a.b)");
}

} // namespace
