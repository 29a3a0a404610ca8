/*
 * Checks how the key-log document writes itself through AtomicSaveFile: refused targets, injected
 * write and commit faults, Retry and Cancel on the error box, flushing, links, permissions and the
 * save question. The fixture starts each test with a changed new key log and a file holding "old
 * contents". A failed save therefore shows as that text surviving and as the folder listing only
 * the original file, with no temporary left behind. Faults are set through
 * AtomicSaveFile::SetFaults and cleared in the fixture's destructor.
 */
#include "DocumentFixture.h"
#include "SyncWatch.h"
#include "WithoutDacOverride.h"
#include "documents/AtomicSaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

class KeyLogSave : public DocumentFixture {
protected:
    KeyLogSave()
    {
        document = NewKeyLog();
        Edit(document).ReplaceSel("new text");
        path = Write("log.v1k", "old contents");
    }
    // Clears the faults so no later test inherits them, and clears the flag of a still-open
    // document so closing it asks nothing.
    ~KeyLogSave() override
    {
        AtomicSaveFile::SetFaults(nullptr);
        if (document && KeyLogTemplate()->GetDocumentCount() > 0)
            document->SetModifiedFlag(false);
    }

    // Hidden files are listed too, so a leftover temporary named with a leading dot would show up.
    QStringList FilesInFolder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    static mode_t Mode(const QString& file)
    {
        struct stat status {};
        ::stat(QFile::encodeName(file).constData(), &status);
        // Keeps the permission bits and the setuid, setgid and sticky bits; if stat fails, the
        // zeroed status gives 0.
        return status.st_mode & 07777;
    }

    CTestKeyLogDoc* document = nullptr;
    QString path;
};

} // namespace

TEST_F(KeyLogSave, ReadOnlyFileIsRefused)
{
    // 0444 makes the target read-only for its owner as well.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_FALSE(document->DoSave(path));
    EXPECT_EQ(Codes(), std::vector<int>{58});
    EXPECT_EQ(boxes.Last().insert1, path);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Read(path), "old contents");
    // Save on a read-only file becomes Save As.
    document->SetPathName(path, false);
    dialogs.QueueCancel();
    // Cancelling the file dialog ends the save with false after exactly one request.
    EXPECT_FALSE(document->DoFileSave());
    EXPECT_EQ(dialogs.Requests().size(), 1u);
}

TEST_F(KeyLogSave, FailedWritesLeaveTheOldFileAndNoTemporaryFile)
{
    struct Case {
        const char* name;
        AtomicSaveFile::Faults faults;
        int code;
    };
    // Each case injects a fault at a different step, a write or the final commit, and expects its
    // own message code; Cancel answers the Retry box.
    const Case cases[] = {
        {"disk full", {2, FileException::diskFull, false}, 57},
        {"write error", {1, FileException::generic, false}, 56},
        {"commit fails", {0, FileException::generic, true}, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        boxes.QueueAnswer(IDCANCEL); // Retry is the default answer
        AtomicSaveFile::SetFaults(&c.faults);
        EXPECT_FALSE(document->DoSave(path));
        EXPECT_EQ(Codes(), std::vector<int>{c.code});
        EXPECT_TRUE(document->IsModified());
        EXPECT_EQ(Read(path), "old contents");
        EXPECT_EQ(FilesInFolder(), QStringList{"log.v1k"});
    }
}

TEST_F(KeyLogSave, RetryOnSaveAsAsksForTheNameAgain)
{
    // Every save fails at its first write, so both names chosen below fail.
    const AtomicSaveFile::Faults faults{1, FileException::generic, false};
    AtomicSaveFile::SetFaults(&faults);
    dialogs.QueueAccept({Path("first.v1k")});
    dialogs.QueueAccept({Path("second.v1k")});
    // Retry after a failed Save As opens the name dialog again instead of writing to first.v1k a
    // second time; Cancel then ends it.
    boxes.QueueAnswer(IDRETRY);
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(document->DoSave({}));
    EXPECT_EQ(Codes(), (std::vector<int>{56, 56}));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    // The dialog proposes KeyLog1.v1k for a new key log.
    EXPECT_EQ(dialogs.Requests()[0].fileName, "KeyLog1.v1k");
    EXPECT_EQ(FilesInFolder(), QStringList{"log.v1k"});

    // Retry with a path repeats the save there, which now works.
    boxes.Clear();
    const AtomicSaveFile::Faults once{1, FileException::generic, false};
    AtomicSaveFile::SetFaults(&once);
    boxes.QueueAnswer(IDRETRY);
    int attempts = 0;
    // The fault hits the first write of every save; lift it after the first one.
    struct Lift : MessageBoxPresenter {
        FakeMessageBoxes* inner;
        int* attempts;
        int Show(const MessageBoxRequest& request) override
        {
            ++*attempts;
            AtomicSaveFile::SetFaults(nullptr);
            return inner->Show(request);
        }
    } lift;
    lift.inner = &boxes;
    lift.attempts = &attempts;
    // The previous presenter is put back right after the save, since lift lives only in this
    // scope.
    MessageBoxPresenter* previous = SetMessageBoxPresenter(&lift);
    EXPECT_TRUE(document->DoSave(path));
    SetMessageBoxPresenter(previous);
    // One error box means one failed attempt followed by one successful retry.
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(CTestKeyLogDoc::IsKeyLogFile(path));
}

// A save reported as done is on the disk: the file is flushed before it replaces the old
// one and the folder after; a failed flush of the file fails the save.
TEST_F(KeyLogSave, ASaveIsFlushedAndAFailedFlushFailsIt)
{
    // Canonical, so the folder the sync hook records compares equal even when the temporary folder
    // is reached through a link.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    {
        // Scoped so this watch ends before the second one starts.
        SyncWatch watch;
        ASSERT_TRUE(document->DoSave(path));
        // Two flushes: the written file first, then the folder holding it.
        ASSERT_EQ(watch.synced.size(), 2u);
        EXPECT_EQ(watch.synced[1], folder);
    }
    Edit(document).ReplaceSel("more");
    const QByteArray saved = Read(path);
    SyncWatch watch;
    // Fails the first flush, the new file's, before it can replace the old one.
    watch.failAt = 1;
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(document->DoSave(path));
    EXPECT_EQ(Codes(), std::vector<int>{56});
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Read(path), saved);
    EXPECT_EQ(FilesInFolder(), QStringList{"log.v1k"});
}

TEST_F(KeyLogSave, SymbolicLinkStaysALinkAndPermissionsStay)
{
    // Root keeps any mode through Qt's own copy; this one comes back 0710 unless the
    // save keeps the target's own bits.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0610), 0);
    const QString link = Path("link.v1k");
    ASSERT_TRUE(QFile::link(path, link));
    // Saving through the link writes the target and keeps the link; the target keeps mode 0610 and
    // no extra file appears.
    ASSERT_TRUE(document->DoSave(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(CTestKeyLogDoc::IsKeyLogFile(path));
    EXPECT_EQ(Mode(path), mode_t(0610));
    EXPECT_EQ(FilesInFolder(), QStringList({"link.v1k", "log.v1k"}));
}

TEST_F(KeyLogSave, AFileThatCannotBeMadeIsNamedWithTheReason)
{
    QDir(dir.path()).mkdir("folder.v1k");
    QDir(dir.path()).mkdir("locked");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);
    // Three paths that cannot be created, each with the reason the message must give: a read-only
    // folder, a folder in the file's way, a missing folder.
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"locked/log.v1k", "The folder or the file is read-only, or you may not write there."},
        {"folder.v1k", "A folder of that name is in the way."},
        {"none/log.v1k", "The folder does not exist."},
    };
    WithoutDacOverride asAnyUser;
    for (const auto& c : cases) {
        boxes.Clear();
        EXPECT_FALSE(document->DoSave(Path(c.name))) << c.name;
        ASSERT_EQ(boxes.Requests().size(), 1u) << c.name;
        // The box has code -1, and its text gives the path and the reason on lines of their own.
        EXPECT_EQ(boxes.Last().code, -1);
        EXPECT_EQ(boxes.Last().text, "Failed to save document.\n" + Path(c.name) + "\n" + c.reason);
        EXPECT_TRUE(document->IsModified());
    }
    // No temporary file was left in the read-only folder.
    EXPECT_TRUE(QDir(Path("locked")).isEmpty());
}

TEST_F(KeyLogSave, UnsavedChangesQuestion)
{
    // Cancel, and Yes with a failed save, forget the next model.
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(document->SaveModified());
    EXPECT_EQ(host.clearNextModelCalls, 1);

    boxes.QueueAnswer(IDYES);
    dialogs.QueueCancel();
    // Yes with a cancelled file dialog also fails and counts a second call.
    EXPECT_FALSE(document->SaveModified());
    EXPECT_EQ(host.clearNextModelCalls, 2);

    boxes.QueueAnswer(IDNO);
    // No returns true and adds no call, as the final count of 2 shows.
    EXPECT_TRUE(document->SaveModified());

    boxes.QueueAnswer(IDYES);
    dialogs.QueueAccept({Path("saved.v1k")});
    // Yes with a chosen name saves there, clears the flag and takes the new path.
    EXPECT_TRUE(document->SaveModified());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetPathName(), Path("saved.v1k"));
    EXPECT_EQ(host.clearNextModelCalls, 2);
    EXPECT_EQ(Codes(), (std::vector<int>{48, 48, 48, 48}));
}
