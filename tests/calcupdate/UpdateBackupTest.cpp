// The update's backup folder: what its files and marks say, and the marks and removals
// the runs make, each read back as a next start would read it.
#include "app/UpdateBackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class UpdateBackupTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(name); }
    void Touch(const char* name) const { ASSERT_TRUE(QFile(Path(name)).open(QIODevice::WriteOnly)); }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
    UpdateBackup m_backup{m_dir.path() + "/"};
};

TEST_F(UpdateBackupTest, OnlyMarksMakeABackupWholeOrItsRestoreEnded)
{
    constexpr const char* file = UpdateBackup::kBackupFile;
    constexpr const char* saved = UpdateBackup::kSavedMark;
    constexpr const char* restored = UpdateBackup::kRestoredMark;
    struct Case {
        std::vector<const char*> files;
        BackupState expected;
    };
    // Each state a run leaves, cut off at any step of a mark, a clearing or a removal.
    const Case cases[] = {
        {{}, BackupState::None},
        {{file}, BackupState::Unmarked},     // run 1 cut off before its mark
        {{saved}, BackupState::Unmarked},    // a mark without its backup vouches for nothing
        {{file, saved}, BackupState::Saved}, // run 1 ended; run 2 not
        {{file, saved, restored}, BackupState::Restored},
        {{saved, restored}, BackupState::Restored}, // a removal cut off after the backup file
        {{restored}, BackupState::Restored},        // ... and after the saved mark
        {{file, restored}, BackupState::Restored},  // a clearing cut off after the saved mark
    };
    const auto leave = [&](const std::vector<const char*>& files) {
        for (const QString& name : Files())
            ASSERT_TRUE(QFile::remove(m_dir.filePath(name)));
        for (const char* name : files)
            Touch(name);
    };
    for (const Case& c : cases) {
        leave(c.files);
        EXPECT_EQ(m_backup.State(), c.expected) << Files().join(' ').toStdString();
    }
    // A folder in the backup file's place is no backup.
    leave({saved});
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(file));
    EXPECT_EQ(m_backup.State(), BackupState::Unmarked);
}

TEST_F(UpdateBackupTest, AMarkNeedsWhatItVouchesFor)
{
    EXPECT_FALSE(m_backup.MarkSaved());
    EXPECT_TRUE(Files().isEmpty());
    Touch(UpdateBackup::kBackupFile);
    ASSERT_TRUE(m_backup.MarkSaved());
    EXPECT_EQ(m_backup.State(), BackupState::Saved);

    Touch("RAM.mem");
    EXPECT_FALSE(m_backup.MarkRestored({Path("RAM.mem"), Path("CPU.mem")}));
    EXPECT_EQ(m_backup.State(), BackupState::Saved);
    Touch("CPU.mem");
    ASSERT_TRUE(m_backup.MarkRestored({Path("RAM.mem"), Path("CPU.mem")}));
    EXPECT_EQ(m_backup.State(), BackupState::Restored);
}

TEST_F(UpdateBackupTest, ClearingAndRemovingTakeOnlyTheUpdatesFiles)
{
    for (const char* name :
         {UpdateBackup::kBackupFile, UpdateBackup::kSavedMark, UpdateBackup::kRestoredMark})
        Touch(name);
    Touch("mine.v2m");
    ASSERT_TRUE(m_backup.Clear());
    EXPECT_EQ(m_backup.State(), BackupState::None);
    EXPECT_EQ(Files(), QStringList{"mine.v2m"});

    for (const char* name :
         {UpdateBackup::kBackupFile, UpdateBackup::kSavedMark, UpdateBackup::kRestoredMark})
        Touch(name);
    ASSERT_TRUE(m_backup.Remove());
    EXPECT_EQ(Files(), QStringList{"mine.v2m"});
    EXPECT_TRUE(QDir(m_dir.path()).exists()) << "a file of the user's keeps the folder";
    ASSERT_TRUE(QFile::remove(Path("mine.v2m")));
    Touch(UpdateBackup::kRestoredMark);
    ASSERT_TRUE(m_backup.Remove());
    EXPECT_FALSE(QDir(m_dir.path()).exists());
}

} // namespace
