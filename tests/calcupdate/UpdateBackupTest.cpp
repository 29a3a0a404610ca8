// The update's backup folder: what its files and marks say, and the marks, removals and
// the setting aside the runs make, each read back as a next start would read it.
#include "app/UpdateBackup.h"

#include "FileSync.h"
#include "ProcessProbe.h"
#include "WithoutDacOverride.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <unistd.h>

namespace {

constexpr const char* kFile = UpdateBackup::kBackupFile;
constexpr const char* kSaved = UpdateBackup::kSavedMark;
constexpr const char* kRestored = UpdateBackup::kRestoredMark;

class UpdateBackupTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    void Write(const QString& name, const QByteArray& content = {}) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList Entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    void Empty() const
    {
        for (const QString& name : Entries())
            ASSERT_TRUE(QFileInfo(Path(name)).isDir() ? QDir(Path(name)).removeRecursively()
                                                      : QFile::remove(Path(name)));
    }

    QTemporaryDir m_dir;
    UpdateBackup m_backup{m_dir.path() + "/"};
};

TEST_F(UpdateBackupTest, OnlyMarksMakeABackupWholeOrItsRestoreEnded)
{
    struct Case {
        std::vector<const char*> files;
        BackupState expected;
    };
    // Each state a run leaves, cut off at any step of a mark, a clearing or a removal.
    const Case cases[] = {
        {{}, BackupState::None},
        {{kFile}, BackupState::Unmarked},               // run 1 cut off before its mark
        {{kSaved}, BackupState::None},                  // a mark without its backup vouches for nothing
        {{kFile, kSaved}, BackupState::SavedUnchecked}, // an older version's empty mark
        {{kFile, kSaved, kRestored}, BackupState::Restored},
        {{kSaved, kRestored}, BackupState::Restored}, // a removal cut off after the backup file
        {{kRestored}, BackupState::Restored},         // ... and after the saved mark
        {{kFile, kRestored}, BackupState::Restored},  // a clearing cut off after the saved mark
    };
    for (const Case& c : cases) {
        Empty();
        for (const char* name : c.files)
            Write(name);
        EXPECT_EQ(m_backup.State(), c.expected) << Entries().join(' ').toStdString();
    }
    // A folder in the backup file's place is no backup, one in a mark's place no mark.
    Empty();
    Write(kSaved);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(kFile));
    EXPECT_EQ(m_backup.State(), BackupState::None);
    Empty();
    Write(kFile, "backup");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(kSaved));
    EXPECT_EQ(m_backup.State(), BackupState::Unmarked);
}

// The saved mark records the backup's size and checksum: a backup cut short or changed
// after it was marked is known before anything is restored from it.
TEST_F(UpdateBackupTest, TheMarkVouchesForTheBackupsSizeAndChecksum)
{
    QByteArray whole;
    for (int i = 0; i < 1000; ++i)
        whole += char(i * 7);
    Write(kFile, whole);
    ASSERT_TRUE(m_backup.MarkSaved());
    EXPECT_EQ(Read(kSaved), "size=1000\nsha256=" +
                                QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex() + "\n");
    UpdateBackup::Finding finding;
    EXPECT_EQ(m_backup.State(&finding), BackupState::Saved);
    EXPECT_EQ(finding.fault, UpdateBackup::Finding::Fault::None);

    using Fault = UpdateBackup::Finding::Fault;
    const QByteArray mark = Read(kSaved);
    struct Case {
        const char* what;
        QByteArray content;
        Fault fault;
    };
    QByteArray changed = whole;
    changed[500] = char(changed[500] ^ 1);
    const Case cases[] = {
        {"cut to nothing", {}, Fault::SizeDiffers},
        {"cut to one byte", whole.left(1), Fault::SizeDiffers},
        {"cut to 16 bytes", whole.left(16), Fault::SizeDiffers},
        {"cut to half", whole.left(500), Fault::SizeDiffers},
        {"cut to 99 %", whole.left(990), Fault::SizeDiffers},
        {"a byte more", whole + 'x', Fault::SizeDiffers},
        {"a byte changed", changed, Fault::ContentDiffers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(kFile, c.content);
        EXPECT_EQ(m_backup.State(&finding), BackupState::Damaged);
        EXPECT_EQ(finding.fault, c.fault);
        EXPECT_EQ(finding.size, c.content.size());
        EXPECT_EQ(finding.markedSize, 1000);
        EXPECT_EQ(Read(kSaved), mark) << "reading changes nothing";
    }
    // A mark that records no whole pair is an older version's: nothing to check.
    for (const QByteArray& older :
         {QByteArray(), QByteArray("size=1000\n"), QByteArray("sha256=" + mark.right(65)),
          QByteArray("size=x\nsha256=" + mark.right(65))}) {
        Write(kSaved, older);
        EXPECT_EQ(m_backup.State(), BackupState::SavedUnchecked) << older.toStdString();
    }
}

// Without the right to read it (root only without its capabilities to pass file modes),
// a marked backup cannot be checked: it is damaged, and says why.
TEST_F(UpdateBackupTest, AMarkedBackupThatCannotBeReadIsDamaged)
{
    Write(kFile, "backup");
    ASSERT_TRUE(m_backup.MarkSaved());
    ASSERT_TRUE(QFile::setPermissions(Path(kFile), QFileDevice::WriteOwner));
    UpdateBackup::Finding finding;
    BackupState state = BackupState::None;
    {
        WithoutDacOverride asAnyUser(1u << CAP_DAC_READ_SEARCH);
        state = m_backup.State(&finding);
    }
    EXPECT_EQ(state, BackupState::Damaged);
    EXPECT_EQ(finding.fault, UpdateBackup::Finding::Fault::Unreadable);
    EXPECT_EQ(finding.error, EACCES);
}

TEST_F(UpdateBackupTest, AMarkNeedsWhatItVouchesFor)
{
    EXPECT_FALSE(m_backup.MarkSaved());
    EXPECT_TRUE(Entries().isEmpty());
    Write(kFile, "backup");
    ASSERT_TRUE(m_backup.MarkSaved());
    EXPECT_EQ(m_backup.State(), BackupState::Saved);

    Write("RAM.mem");
    EXPECT_FALSE(m_backup.MarkRestored({Path("RAM.mem"), Path("CPU.mem")}));
    EXPECT_EQ(m_backup.State(), BackupState::Saved);
    Write("CPU.mem");
    ASSERT_TRUE(m_backup.MarkRestored({Path("RAM.mem"), Path("CPU.mem")}));
    EXPECT_EQ(m_backup.State(), BackupState::Restored);
}

// What is in the folder each time it is synced: each step of a clearing or a removal
// reaches the disk before the next.
class FolderAtSyncs {
public:
    explicit FolderAtSyncs(const QString& folder)
    {
        s_folder = folder;
        s_seen.clear();
        SetSyncFunction(&Sync);
    }
    ~FolderAtSyncs() { SetSyncFunction(nullptr); }
    FolderAtSyncs(const FolderAtSyncs&) = delete;
    FolderAtSyncs& operator=(const FolderAtSyncs&) = delete;

    // The folder's entries at each of its syncs.
    static std::vector<QStringList> Seen() { return s_seen; }

private:
    static int Sync(int fd)
    {
        const QString synced =
            QFileInfo(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget())
                .canonicalFilePath();
        if (synced == QFileInfo(s_folder).canonicalFilePath())
            s_seen.push_back(
                QDir(s_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name));
        return ::fsync(fd);
    }
    static inline QString s_folder;
    static inline std::vector<QStringList> s_seen;
};

TEST_F(UpdateBackupTest, ClearingAndRemovingTakeOnlyTheUpdatesFilesEachStepOnTheDisk)
{
    const qint64 gone = 4100001, alive = 4100002;
    FunctionProcessProbe probe([&](int64_t pid) { return pid == alive; });
    ScopedProcessProbe scoped(probe);
    const QString leftTemporary = QStringLiteral("BACKUP.v2m.tmp%1").arg(gone);
    const QString liveTemporary = QStringLiteral("BACKUP.v2m.tmp%1").arg(alive);
    const QString ownTemporary = QStringLiteral("BACKUP.v2m.tmp%1").arg(::getpid());
    const auto leave = [&] {
        Empty();
        for (const QString& name :
             {QString(kFile), QString(kSaved), QString(kRestored), leftTemporary, liveTemporary, ownTemporary,
              QStringLiteral("BACKUP.v2m.tmpx"), QStringLiteral("mine.v2m")})
            Write(name);
    };
    const QStringList mine = {"BACKUP.v2m.tmp" + QString::number(alive),
                              "BACKUP.v2m.tmp" + QString::number(::getpid()), "BACKUP.v2m.tmpx", "mine.v2m"};
    const auto with = [&](QStringList names) {
        names += mine;
        names.sort();
        return names;
    };
    {
        leave();
        FolderAtSyncs syncs(m_dir.path());
        ASSERT_TRUE(m_backup.Clear());
        // The saved mark gone first, on the disk on its own; then the rest.
        EXPECT_EQ(syncs.Seen(),
                  (std::vector<QStringList>{with({kFile, kRestored, leftTemporary}), with({})}));
        EXPECT_EQ(m_backup.State(), BackupState::None);
    }
    {
        leave();
        FolderAtSyncs syncs(m_dir.path());
        ASSERT_TRUE(m_backup.Remove());
        // The restored mark last, once the rest is gone on the disk.
        EXPECT_EQ(syncs.Seen(), (std::vector<QStringList>{with({kRestored}), with({})}));
        EXPECT_TRUE(QDir(m_dir.path()).exists()) << "files of others keep the folder";
    }
    // Once nothing else is there, the folder goes too.
    Empty();
    Write(kRestored);
    Write(leftTemporary);
    ASSERT_TRUE(m_backup.Remove());
    EXPECT_FALSE(QDir(m_dir.path()).exists());
}

// A folder in the place of a mark or of the backup would keep run 1 from marking its
// backup at every start: an empty one goes with the clearing; one that holds anything
// stays and is named.
TEST_F(UpdateBackupTest, AClearingTakesAnEmptyFolderInAMarksPlaceAndNamesOneThatHoldsAnything)
{
    for (const char* name : {kSaved, kRestored, kFile}) {
        SCOPED_TRACE(name);
        Empty();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(name));
        QString stays;
        EXPECT_TRUE(m_backup.Clear(&stays));
        EXPECT_TRUE(Entries().isEmpty());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString(name) + "/inside"));
        EXPECT_FALSE(m_backup.Clear(&stays));
        EXPECT_EQ(stays, Path(name));
        EXPECT_EQ(Entries(), QStringList{name});
    }
}

// A backup the update cannot use keeps its bytes under a name of its own, never over
// another file, and its mark goes: no start takes it up again.
TEST_F(UpdateBackupTest, AnUnusableBackupIsSetAsideUnderAFreeName)
{
    Write(kFile, "first");
    ASSERT_TRUE(m_backup.MarkSaved());
    ASSERT_EQ(m_backup.KeptName(), "BACKUP.v2m.kept");
    ASSERT_TRUE(m_backup.SetAside(m_backup.KeptName()));
    EXPECT_EQ(Entries(), QStringList{"BACKUP.v2m.kept"});
    EXPECT_EQ(Read("BACKUP.v2m.kept"), "first");
    EXPECT_EQ(m_backup.State(), BackupState::None);

    ASSERT_TRUE(QDir(m_dir.path()).mkdir("BACKUP.v2m.kept2"));
    Write(kFile, "second");
    Write(kSaved);
    EXPECT_EQ(m_backup.KeptName(), "BACKUP.v2m.kept3");
    EXPECT_FALSE(m_backup.SetAside("BACKUP.v2m.kept")) << "never over another file";
    EXPECT_EQ(Read("BACKUP.v2m.kept"), "first");
    EXPECT_EQ(Read(kFile), "second");
    EXPECT_TRUE(QFile::exists(Path(kSaved)));
    ASSERT_TRUE(m_backup.SetAside(m_backup.KeptName()));
    EXPECT_EQ(Read("BACKUP.v2m.kept3"), "second");
    EXPECT_EQ(Entries(), (QStringList{"BACKUP.v2m.kept", "BACKUP.v2m.kept2", "BACKUP.v2m.kept3"}));
}

} // namespace
