/*
 * Checks the file-dialog layer from end to end. MfcFilterToQt and FilterSuffix rewrite and read
 * filter text. BuildFileDialog turns a FileDialogRequest into a configured QFileDialog, and
 * FileDialogResultOf reads a dialog back into a result. ShowFileDialog runs a request either
 * against TypedFileDialogs, which drives the real dialog, or against FakeFileDialogs, which
 * answers from a queue and records each request. The last test shows that ShowFileDialog picks
 * each kind of dialog's start folder from state kept in the current profile, so it switches to a
 * scratch profile and restores the old one at the end.
 */
#include "FileDialogs.h"
#include "FakeFileDialogs.h"
#include "SettingsStores.h"
#include "TypedFileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each MFC filter is a run of name|patterns pairs, usually ended by "||". The name's own
// parenthesis is replaced by one built from the patterns, which are joined by spaces, and "*.*"
// becomes "*". So "JPEG Files(*.jpg, *.jpeg)|*.jpg; *.jpeg" gives "JPEG Files (*.jpg *.jpeg)". An
// empty pattern field gives "(*)", and a pair with an empty name is dropped. A final name with no
// "|" after it is dropped too.
TEST(MfcFilterToQtTest, PairsBecomeQtNameFilters)
{
    struct Case {
        const char* mfc;
        const char* qt;
    };
    const Case cases[] = {
        {"A(*.v1k)|*.v1k|All(*.*)|*.*||", "A (*.v1k);;All (*)"},
        {"Key-Log Files (*.v1k)|*.v1k||", "Key-Log Files (*.v1k)"},
        {"Bitmap Files (*.bmp)|*.bmp|JPEG Files(*.jpg, *.jpeg)|*.jpg; *.jpeg||",
         "Bitmap Files (*.bmp);;JPEG Files (*.jpg *.jpeg)"},
        {"Pictures|*.bmp;*.BMP", "Pictures (*.bmp *.BMP)"},
        {"Empty||", "Empty (*)"},
        {"|*.v1k||", ""},
        {"Dangling|*.a|Name without patterns", "Dangling (*.a)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MfcFilterToQt(QString::fromUtf8(c.mfc)), QString::fromUtf8(c.qt)) << c.mfc;
}

TEST(BuildFileDialogTest, SaveDialogShowsTheRequestedFilterAndLeavesOverwriteToTheCaller)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.title = QStringLiteral("Save As");
    request.filters =
        MfcFilterToQtList("Bitmap Files (*.bmp)|*.bmp|JPEG Files(*.jpg, *.jpeg)|*.jpg; *.jpeg||");
    // filterIndex counts from 1, so 2 selects filters[1], the JPEG filter.
    request.filterIndex = 2;
    const auto dialog = BuildFileDialog(request);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Overwrite is not confirmed by the dialog, so the caller has to ask before replacing a file.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->windowTitle(), "Save As");
    EXPECT_EQ(dialog->selectedNameFilter(), request.filters[1]);

    // A cancelled dialog still reports which filter was showing, again counted from 1.
    const FileDialogResult cancelled = FileDialogResultOf(*dialog, false);
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_TRUE(cancelled.paths.isEmpty());
    EXPECT_EQ(cancelled.filterIndex, 2);

    // With only two filters, index 7 falls back to the first filter, which the result reports as
    // 1.
    request.filterIndex = 7; // past the list: the first filter
    EXPECT_EQ(FileDialogResultOf(*BuildFileDialog(request), false).filterIndex, 1);
}

// The suffix comes from the first pattern in the last parenthesis, or in the whole text when there
// is none. It is empty when that pattern's extension holds a wildcard or when the pattern has no
// extension at all, as in "*" or "* *.bmp".
TEST(FilterSuffixTest, TheFirstPatternsExtensionWithoutWildcards)
{
    struct Case {
        const char* filter;
        const char* suffix;
    };
    const Case cases[] = {
        {"JPEG Files (*.jpg *.jpeg)", "jpg"},
        {"Key-Log Files (*.v1k)", "v1k"},
        {"Pictures (v2) (*.bmp)", "bmp"},
        {"*.txt *.log", "txt"},
        {"All (*)", ""},
        {"Logs (*.v?k)", ""},
        {"Any (* *.bmp)", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterSuffix(QString::fromUtf8(c.filter)), QString::fromUtf8(c.suffix)) << c.filter;
}

// The real dialog, a filter chosen and a name typed as a user does.
TEST(BuildFileDialogTest, ANameWithoutExtensionTakesTheChosenFiltersOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.folder = dir.path();
    request.filters = MfcFilterToQtList(
        "Bitmap Files (*.bmp)|*.bmp|JPEG Files(*.jpg, *.jpeg)|*.jpg; *.jpeg|All(*.*)|*.*||");
    request.defaultSuffix = QStringLiteral("bmp");
    struct Case {
        int filter;
        const char* typed;
        const char* chosen;
    };
    // Filter 2 is JPEG, so "filtertest" gets ".jpg", its first pattern. A typed extension is kept
    // even if it does not match the filter. Filter 3 ("All (*)") has no suffix, so the request's
    // defaultSuffix "bmp" applies.
    const Case cases[] = {
        {2, "filtertest", "filtertest.jpg"}, {1, "filtertest", "filtertest.bmp"},
        {2, "shot.bmp", "shot.bmp"},                                    // an extension of its own decides
        {1, "shot.JPEG", "shot.JPEG"},       {3, "notes", "notes.bmp"}, // a filter without one: the request's
    };
    for (const Case& c : cases) {
        // A fresh TypedFileDialogs per case, so each case's queued typing drives exactly one
        // ShowFileDialog call.
        TypedFileDialogs dialogs;
        dialogs.QueueTyping(c.filter, QString::fromUtf8(c.typed));
        const FileDialogResult result = ShowFileDialog(request);
        ASSERT_TRUE(result.accepted) << c.typed;
        // Joining with '|' makes any extra path show up as a mismatch instead of passing unseen.
        EXPECT_EQ(result.paths.join(u'|').toStdString(),
                  dir.filePath(QString::fromUtf8(c.chosen)).toStdString());
        EXPECT_EQ(result.filterIndex, c.filter) << c.typed;
    }
}

// Save is covered above; every other kind opens in AcceptOpen mode, and its file mode depends on
// the kind.
TEST(BuildFileDialogTest, KindsPickTheDialogMode)
{
    struct Case {
        FileDialogKind kind;
        QFileDialog::FileMode mode;
    };
    const Case cases[] = {
        {FileDialogKind::Open, QFileDialog::ExistingFile},
        {FileDialogKind::OpenMultiple, QFileDialog::ExistingFiles},
        {FileDialogKind::Folder, QFileDialog::Directory},
    };
    for (const Case& c : cases) {
        FileDialogRequest request;
        request.kind = c.kind;
        const auto dialog = BuildFileDialog(request);
        EXPECT_EQ(dialog->fileMode(), c.mode);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    }
}

TEST(BuildFileDialogTest, AcceptedDialogGivesTheChosenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("keys.v1k");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    FileDialogRequest request;
    request.folder = dir.path();
    // fileName is a full path to a file that exists, so accepting the dialog straight away yields
    // exactly that path.
    request.fileName = path;
    request.filters = MfcFilterToQtList("Key-Log Files (*.v1k)|*.v1k|All(*.*)|*.*||");
    const FileDialogResult result = FileDialogResultOf(*BuildFileDialog(request), true);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.paths, QStringList{path});
    // No filterIndex is set, and the result reports the first filter as 1.
    EXPECT_EQ(result.filterIndex, 1);
}

// Kept here although it checks the fake alone: FakeFileDialogs serves many suites.
TEST(FileDialogSeamTest, FakeRecordsAndAnswersThenCancels)
{
    FakeFileDialogs dialogs;
    // Only the first ShowFileDialog call takes this answer (filter 2). The queue is then empty, so
    // the next call is cancelled.
    dialogs.QueueAccept({"/tmp/a.bmp"}, 2);
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.title = QStringLiteral("Save");

    const FileDialogResult first = ShowFileDialog(request);
    EXPECT_TRUE(first.accepted);
    EXPECT_EQ(first.paths, QStringList{"/tmp/a.bmp"});
    EXPECT_EQ(first.filterIndex, 2);
    EXPECT_FALSE(ShowFileDialog(request).accepted);
    // Requests holds every request, including the cancelled one, and Last is the most recent.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Last().title, "Save");
}

// A dialog that names no folder starts in the documents folder before any choice, then
// in the folder last chosen in that kind of dialog, which the user's profile keeps over a
// restart, and in the documents folder again once that folder is gone. A dialog that names
// its folder (the SD-card ones) keeps it and changes no start folder.
TEST(FileDialogSeamTest, DialogsStartInTheFolderLastChosen)
{
    // The caller's profile is saved here and set back at the end, so the start folders this test
    // records land in the scratch "DialogStart" profile.
    const QString profile = CurrentProfileName();
    SetCurrentProfileName(QStringLiteral("DialogStart"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Made absolute because the start folder is compared as an exact string.
    const QString chosen = QDir(dir.filePath("chosen")).absolutePath();
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString documents = UserDocumentsFolder();
    ASSERT_FALSE(documents.isEmpty());

    FakeFileDialogs dialogs;
    FileDialogRequest open;
    open.kind = FileDialogKind::Open;
    FileDialogRequest save;
    save.kind = FileDialogKind::Save;
    save.fileName = QStringLiteral("KeyLog1.v1k");
    FileDialogRequest sdCard;
    sdCard.kind = FileDialogKind::Open;
    sdCard.folder = dir.filePath("sd");

    // The first open call consumes this answer. Later calls find the queue empty and are
    // cancelled, which still records the folder each one started in.
    dialogs.QueueAccept({chosen + "/a.v1k"});
    ShowFileDialog(open);
    EXPECT_EQ(dialogs.Last().folder, documents) << "no choice yet";
    EXPECT_TRUE(QFileInfo(documents).isDir());
    ShowFileDialog(open);
    EXPECT_EQ(dialogs.Last().folder, chosen) << "after a choice";
    ShowFileDialog(save);
    // The save dialog has its own start folder, still unset, so it starts in the documents folder
    // despite the open dialog's choice.
    EXPECT_EQ(dialogs.Last().folder, documents) << "another kind of dialog";

    // A file chosen in a dialog that names its own folder must not become the open dialog's start
    // folder.
    dialogs.QueueAccept({dir.filePath("sd/b.g1m")});
    ShowFileDialog(sdCard);
    EXPECT_EQ(dialogs.Last().folder, sdCard.folder) << "a folder the caller names";
    ShowFileDialog(open);
    EXPECT_EQ(dialogs.Last().folder, chosen) << "unchanged by the named folder's choice";

    // What a restarted program reads: the profile file itself.
    QFile file(ProfileStore(CurrentProfileName()).FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The chosen folder must appear as UTF-8 text in the profile file that a restarted program
    // would read.
    EXPECT_TRUE(file.readAll().contains(chosen.toUtf8()));

    // Once the remembered folder is deleted, the dialog falls back to the documents folder.
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    ShowFileDialog(open);
    EXPECT_EQ(dialogs.Last().folder, documents) << "the chosen folder is gone";
    SetCurrentProfileName(profile);
}

} // namespace
