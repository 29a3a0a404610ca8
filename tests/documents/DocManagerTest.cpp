/*
 * Drives the document manager through DocumentFixture's manager and host, with fakes that record
 * message boxes and file dialogs and answer them from queues. Files are written into a temporary
 * folder, and the tests check which paths open (regular files only, length limits, quotes and
 * links), how the extension picks a template, that an open file is activated rather than reopened,
 * and that key logs are refused while the host is busy. They also cover the Save As and Open
 * prompts, the one-at-a-time key-log template and the recent file list. Settle is called after a
 * close so it finishes before the next step.
 */
#include "DocumentFixture.h"

#include <QDir>
#include <QMdiArea>
#include <sys/stat.h>

using DocManagerTest = DocumentFixture;

namespace {

// One key-log file with a single record, written by several tests.
const QByteArray kKeyLog = KeyLogFile({{"Data1", RecordRtf("x")}});

} // namespace

TEST_F(DocManagerTest, OnlyRegularFilesOpen)
{
    // A missing path, a folder and a named pipe all carry the .v1k extension, so only the
    // file-type check can refuse them; each refusal shows one box with code 46 naming the path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.v1k")).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.v1k");
    for (const QString& path : {Path("missing.v1k"), Path("folder.v1k"), Path("fifo.v1k")}) {
        boxes.Clear();
        EXPECT_EQ(manager.OpenDocumentFile(path), nullptr);
        ASSERT_EQ(Codes(), std::vector<int>{46}) << path.toStdString();
        EXPECT_EQ(boxes.Last().insert1, path);
    }
    // A link to something that is no regular file is no better.
    ASSERT_TRUE(QFile::link(Path("fifo.v1k"), Path("fifolink.v1k")));
    boxes.Clear();
    EXPECT_EQ(manager.OpenDocumentFile(Path("fifolink.v1k")), nullptr);
    EXPECT_EQ(Codes(), std::vector<int>{46});
}

TEST_F(DocManagerTest, OverlongPathsAreRefusedSilently)
{
    QString folder = dir.path();
    // Grows the folder by 41 characters at a time until it is at least 250 long, so with
    // "/log.v1k" the path reaches the asserted 260 or more.
    while (folder.size() < 250)
        folder += "/" + QString(40, u'd');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/log.v1k";
    ASSERT_GE(path.size(), 260);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kKeyLog);
    file.close();
    // Refused without any message box.
    EXPECT_EQ(manager.OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(DocManagerTest, QuotesAndLinksLeadToTheFile)
{
    const QString path = Write("log.v1k", kKeyLog);
    // A path wrapped in double quotes opens the same file, and the document keeps the unquoted
    // path.
    Document* quoted = manager.OpenDocumentFile("\"" + path + "\"");
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->GetPathName(), path);
    // Closed and settled so the link below opens a new document rather than activating this one.
    quoted->OnCloseDocument();
    Settle();

    // The .lnk name is a symbolic link; the document records the target's path, not the link's.
    ASSERT_TRUE(QFile::link(path, Path("shortcut.lnk")));
    Document* linked = manager.OpenDocumentFile(Path("shortcut.lnk"));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->GetPathName(), path);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(DocManagerTest, TheExtensionChoosesTheTemplate)
{
    // The extension is matched regardless of case: .BMP opens a picture document.
    Document* picture = manager.OpenDocumentFile(Write("shot.BMP", "BM"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDocTemplate(), PictureTemplate());

    EXPECT_EQ(manager.OpenDocumentFile(Write("notes.txt", "x")), nullptr);
    ASSERT_EQ(Codes(), std::vector<int>{43});
    // An unknown extension opens nothing and shows code 43 with the path followed by " Invalid
    // Extension".
    EXPECT_EQ(boxes.Last().text, Path("notes.txt") + " Invalid Extension");
}

TEST_F(DocManagerTest, AnOpenFileIsActivatedNotOpenedAgain)
{
    const QString path = Write("log.v1k", kKeyLog);
    Document* first = manager.OpenDocumentFile(path);
    ASSERT_NE(first, nullptr);
    Document* picture = manager.OpenDocumentFile(Write("shot.bmp", "BM"));
    ASSERT_NE(picture, nullptr);
    // The picture is now the active window, so reactivation of the key log is visible below.
    ASSERT_NE(host.GetMdiArea()->activeSubWindow(), first->GetFirstView()->GetParentFrame());

    // Opening the same path again returns the existing document, adds none to the template and
    // brings its frame back to the front.
    EXPECT_EQ(manager.OpenDocumentFile(path), first);
    EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 1);
    EXPECT_EQ(host.GetMdiArea()->activeSubWindow(), first->GetFirstView()->GetParentFrame());
}

TEST_F(DocManagerTest, KeyLogsWaitWhilePlayingOrRecordingPicturesDoNot)
{
    ASSERT_NE(NewKeyLog(), nullptr);
    const QString keyLog = Write("log.v1k", kKeyLog);
    const QString picture = Write("shot.bmp", "BM");
    // Each host state from 2 to 6 refuses a key log with code 52, while a picture still opens in
    // the last of them; with STATE_STOP the key log opens.
    for (int state : {2, 3, 4, 5, 6}) {
        host.state = state;
        boxes.Clear();
        EXPECT_EQ(manager.OpenDocumentFile(keyLog), nullptr);
        EXPECT_EQ(Codes(), std::vector<int>{52}) << "state " << state;
    }
    EXPECT_NE(manager.OpenDocumentFile(picture), nullptr);
    host.state = STATE_STOP;
    EXPECT_NE(manager.OpenDocumentFile(keyLog), nullptr);
}

TEST_F(DocManagerTest, PictureSaveAsDropsTheExtensionAndOffersJpeg)
{
    ASSERT_NE(manager.OpenDocumentFile(Write("shot.bmp", "BM")), nullptr);
    struct Case {
        QString proposed;
        QString shown;
    };
    const Case cases[] = {
        {"x.jpeg", "x"}, {"x.BMP", "x"}, {"x.jpg.bmp", "x.jpg"}, {".bmp", ".bmp"}, {"x", "x"}};
    for (const Case& c : cases) {
        // Each dialog is cancelled, so DoPromptFileName returns false and only the request it made
        // is checked.
        dialogs.QueueCancel();
        QString name = c.proposed;
        EXPECT_FALSE(manager.DoPromptFileName(name, DocStringId::SaveFileTitle, 0, false, PictureTemplate()));
        const FileDialogRequest& request = dialogs.Last();
        EXPECT_EQ(request.fileName, c.shown);
        EXPECT_EQ(request.filters, QStringList({"Bitmap Files (*.bmp)", "JPEG Files (*.jpg *.jpeg)"}));
        EXPECT_EQ(request.filterIndex, 1);
        EXPECT_EQ(request.defaultSuffix, "bmp");
        EXPECT_EQ(request.title, "Save As");
        EXPECT_FALSE(request.confirmOverwrite);
    }
    // Without a document of its kind there is nothing to save.
    QString name = "y";
    // No key-log document is open here, so no dialog is offered and the result is false.
    EXPECT_FALSE(manager.DoPromptFileName(name, DocStringId::SaveFileTitle, 0, false, KeyLogTemplate()));
}

TEST_F(DocManagerTest, OpenPromptOffersEveryTemplate)
{
    // The queued file is accepted by the open dialog and opened; the filters list the key-log
    // template first.
    dialogs.QueueAccept({Write("log.v1k", kKeyLog)});
    Document* opened = manager.OnFileOpen();
    ASSERT_NE(opened, nullptr);
    const FileDialogRequest& request = dialogs.Last();
    EXPECT_EQ(request.kind, FileDialogKind::Open);
    EXPECT_EQ(request.filters, QStringList({"Key-Log Files (*.v1k)", "Bitmap Files (*.bmp)"}));
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.defaultSuffix, "v1k");
}

TEST_F(DocManagerTest, OverwriteQuestionAndOverlongNamesKeepTheDialogOpen)
{
    ASSERT_NE(NewKeyLog(), nullptr);
    const QString existing = Write("existing.v1k", "x");
    // The length works out to 257: the folder path, one slash, then 257 - size - 1 letters.
    const QString overlong = dir.path() + "/" + QString(257 - dir.path().size() - 1, u'n');
    ASSERT_EQ(overlong.size(), 257);

    dialogs.QueueAccept({existing}); // 47, No: asked again with the name
    dialogs.QueueAccept({overlong}); // 18: asked again
    dialogs.QueueAccept({existing}); // 47, Yes
    // Answers are taken in order: No to the first overwrite question, OK to the overlong-name
    // message, Yes to the second overwrite question, which ends the prompt with the existing name.
    boxes.QueueAnswer(IDNO);
    boxes.QueueAnswer(IDOK);
    boxes.QueueAnswer(IDYES);
    QString name = "KeyLog1.v1k";
    EXPECT_TRUE(manager.DoPromptFileName(name, DocStringId::SaveFileTitle, 0, false, KeyLogTemplate()));
    EXPECT_EQ(name, existing);
    EXPECT_EQ(Codes(), (std::vector<int>{47, 18, 47}));
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    // Each refusal reopens the dialog with the refused name proposed again.
    EXPECT_EQ(dialogs.Requests()[1].fileName, existing);
    EXPECT_EQ(dialogs.Requests()[2].fileName, overlong);
}

TEST_F(DocManagerTest, KeyLogTemplateOpensOneAtATime)
{
    CTestKeyLogDoc* first = NewKeyLog();
    ASSERT_NE(first, nullptr);
    // Making the second sends the first on its way out; until Settle finishes that, the template
    // counts two documents and refuses a third.
    ASSERT_NE(NewKeyLog(), nullptr);
    // The first is still on its way out: a third waits.
    EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 2);
    EXPECT_EQ(NewKeyLog(), nullptr);
    Settle();
    EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 1);
    EXPECT_NE(NewKeyLog(), nullptr);
}

TEST_F(DocManagerTest, RecentFilesKeepFourNewestFirst)
{
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << Write(QString("log%1.v1k").arg(i), kKeyLog);
    // Each file is opened and closed in turn, and the list keeps only the four most recent, newest
    // first.
    for (const QString& path : paths) {
        Document* document = manager.OpenDocumentFile(path);
        ASSERT_NE(document, nullptr);
        document->OnCloseDocument();
        Settle();
    }
    EXPECT_EQ(recent.Names(), QStringList({paths[4], paths[3], paths[2], paths[1]}));
    // Adding a listed name moves it to the front instead of duplicating it.
    recent.Add(paths[2]);
    EXPECT_EQ(recent.Names(), QStringList({paths[2], paths[4], paths[3], paths[1]}));

    RecentFileList reread;
    // A fresh list read from the settings matches, so the list is stored as it changes.
    reread.ReadList();
    EXPECT_EQ(reread.Names(), recent.Names());
    // The section name is accepted both with plain spaces and with them written as %20.
    EXPECT_EQ(settings.ReadProfile("Lumbra").contains("[Recent%20File%20List]") ||
                  settings.ReadProfile("Lumbra").contains("[Recent File List]"),
              true);

    // A file that no longer opens leaves the list.
    QFile::remove(paths[4]);
    // The index is zero-based: after the move, index 1 names paths[4], which was just deleted, so
    // the open fails and the entry is dropped.
    EXPECT_EQ(manager.OpenRecentFile(1), nullptr);
    EXPECT_EQ(recent.Names(), QStringList({paths[2], paths[3], paths[1]}));

    recent.Clear();
    EXPECT_EQ(recent.Count(), 0);
    // Clear also empties the stored list, as the reread shows.
    reread.ReadList();
    EXPECT_EQ(reread.Count(), 0);
}
