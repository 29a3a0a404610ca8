// The key-top fonts in the user's font folder: copied when the first key log shows, left
// alone when they are there, replaced when they differ, and a folder that cannot be made
// costs nothing but a debug-log line.
#include "Clipboard.h"
#include "FakeClipboard.h"
#include "KeyLogShellFixture.h"
#include "base/CommandIds.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "keylog/UserKeyTopFonts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>

namespace {

using namespace shell;

// The four font files the first test compares byte for byte between the model folder and the
// user's folder.
const char* const kFonts[] = {"DZW01.ttf", "DZW02.ttf", "DZW03.ttf", "DZW04.ttf"};

// An unreadable or missing file gives an empty array, so the first test asserts the model bytes
// are non-empty before comparing.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The inode shows whether a file stayed in place or was replaced by a new one; a failed stat gives
// 0.
ino_t Inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class KeyTopFonts : public KeyLogShellFixture {
protected:
    void SetUp() override
    {
        // Both a folder and a plain file at the user path are removed, so each test starts with
        // neither; the second test puts a file there on purpose.
        KeyLogShellFixture::SetUp();
        QDir(UserFonts()).removeRecursively();
        QFile::remove(UserFonts());
    }
    void TearDown() override
    {
        QFile::remove(UserFonts());
        QDir(UserFonts()).removeRecursively();
        KeyLogShellFixture::TearDown();
    }
    static QString UserFonts()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/fonts/QELVO");
    }
    static QString ModelFonts() { return QStringLiteral(RZ_PROGRAM_DIR "/Lumbra"); }
    void ShowKeyLog()
    {
        Frame();
        ASSERT_TRUE(Command(Cmd::FileNew));
        ASSERT_TRUE(Doc());
    }
};

TEST_F(KeyTopFonts, TheFirstKeyLogPutsTheModelsFontsIntoTheUsersFontFolder)
{
    ShowKeyLog();
    for (const char* font : kFonts) {
        const QByteArray model = Bytes(ModelFonts() + "/" + font);
        ASSERT_FALSE(model.isEmpty()) << font;
        EXPECT_EQ(Bytes(UserFonts() + "/" + font), model) << font;
    }

    // Equal files stay as they are; a changed one is replaced.
    const QString second = UserFonts() + "/DZW02.ttf";
    // Read before the rewrite, to show that the equal DZW01 keeps its inode when the fonts are
    // ensured again.
    const ino_t before = Inode(UserFonts() + "/DZW01.ttf");
    {
        QFile file(second);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a font");
    }
    // Called directly with the model folder; with an empty folder name it returns false.
    ASSERT_TRUE(EnsureUserKeyTopFonts(ModelFonts()));
    EXPECT_EQ(Inode(UserFonts() + "/DZW01.ttf"), before);
    EXPECT_EQ(Bytes(second), Bytes(ModelFonts() + "/DZW02.ttf"));
    // Exactly four files: a replacement made through a temporary file must leave none behind.
    EXPECT_TRUE(QDir(UserFonts()).entryList(QDir::Files).size() == 4) << "no temporary file left";
    EXPECT_FALSE(EnsureUserKeyTopFonts(QString()));
}

TEST_F(KeyTopFonts, AFolderThatCannotBeMadeLeavesCopyWorkingWithoutABox)
{
    // A file where the folder would go.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(UserFonts()).absolutePath()));
    {
        // An empty plain file at the folder's path is what stops the folder being made.
        QFile blocker(UserFonts());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    FakeClipboard clipboard;
    ShowKeyLog();
    EXPECT_TRUE(LogContains("key-top fonts could not be put"));
    CTestKeyLogView* view = m_app->GetKeyLogDoc()->GetKeyLogView();
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::Editor));
    view->setFocus();
    QTest::keyClicks(view, "12");
    view->GetRichEditCtrl().SelectAll();
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::EditCopy));
    EXPECT_EQ(clipboard.Bytes(QStringLiteral("text/plain;charset=utf-8")), "12");
    // The failed folder shows no message box, only the debug-log line.
    EXPECT_TRUE(m_boxes.Requests().empty());
}

} // namespace
