// The picture document on a stand-in main window: opening BMP files, the save's
// formats, names and failures, the save question and the recent-file rule.
#include "AppMainWindow.h"
#include "PictureTestSupport.h"
#include "TypedFileDialogs.h"
#include "WinTypes.h"
#include "documents/AtomicSaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QtEndian>
#include <sys/stat.h>

namespace {

// Permission bits of the file; the zeroed stat record makes a failed stat give 0.
mode_t Mode(const QString& path)
{
    struct stat status {};
    ::stat(path.toLocal8Bit().constData(), &status);
    return status.st_mode & 07777;
}

// Compares the path's absolute form with each entry as an exact string.
bool RecentHas(const RecentFileList& recent, const QString& path)
{
    for (int i = 0; i < recent.Count(); ++i) {
        if (recent[i] == QFileInfo(path).absoluteFilePath())
            return true;
    }
    return false;
}

} // namespace

// Zoom comes from the file, and the picture size is the file's pixels divided by it: capture_x3 is
// stored at 396 by 204 and shown at 132 by 68.
TEST_F(PictureTest, BmpFilesOpenAtTheirZoomAndDepth)
{
    struct Case {
        const char* file;
        int zoom;
        QSize size;
        int bits;
    };
    // wide_2000x100 at zoom 10 shows 200 by 10; for low_2000x5, rounding down would give 5 / 10 =
    // 0 rows, but the picture keeps 1.
    const Case cases[] = {
        {"capture_x3.bmp", 3, {132, 68}, 1},
        {"screen_x1.bmp", 1, {128, 64}, 1},
        {"wide_2000x100.bmp", 10, {200, 10}, 1},
        // Lower than its zoom: one row, not none.
        {"low_2000x5.bmp", 10, {200, 1}, 1},
        {"depth4.bmp", 1, {21, 10}, 4},
        {"depth8.bmp", 1, {21, 10}, 8},
        {"depth16.bmp", 1, {21, 10}, 16},
        {"depth24.bmp", 1, {21, 10}, 24},
        {"depth32.bmp", 1, {21, 10}, 32},
        {"rle8.bmp", 1, {20, 10}, 8},
        {"topdown.bmp", 1, {21, 10}, 24},
        {"core.bmp", 1, {21, 10}, 8},
    };
    for (const Case& c : cases) {
        CTestBitmapDoc* document = dynamic_cast<CTestBitmapDoc*>(manager.OpenDocumentFile(Fixture(c.file)));
        ASSERT_NE(document, nullptr) << c.file;
        EXPECT_EQ(document->GetZoom(), c.zoom) << c.file;
        EXPECT_EQ(document->GetPictureSize(), c.size) << c.file;
        EXPECT_EQ(document->m_nBitsPixel, c.bits) << c.file;
        EXPECT_FALSE(document->IsModified()) << c.file;
        // Opening a file enters it in the recent list.
        EXPECT_TRUE(RecentHas(recent, Fixture(c.file))) << c.file;
        // No alpha channel, the 32-bit file included.
        EXPECT_FALSE(document->m_pBitmap->hasAlphaChannel()) << c.file;
        if (std::string(c.file) == "topdown.bmp")
            EXPECT_EQ(document->m_pBitmap->pixel(0, 0), qRgb(255, 0, 0)) << "the first row is the top";
        // Closed each round so the next file starts with no picture open.
        document->OnCloseDocument();
    }
    // No message was shown for any of them.
    EXPECT_TRUE(Codes().empty());
}

TEST_F(PictureTest, WhatIsNoReadableBmpOpensNothing)
{
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    QFile cut(Path(QStringLiteral("trunc.bmp")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The header stays whole but the rows are cut: at 396 by 204 and one bit a dot, each row takes
    // 52 bytes, about 10600 bytes of rows against 3000 in the file.
    cut.write(Read(Fixture("capture_x3.bmp")).left(3000));
    cut.close();
    struct Case {
        QString path;
        int code;
    };
    // Content that is no BMP gives message 25; a path that cannot be read as a whole picture file
    // gives 50. Each message names the path as its first insert.
    const Case cases[] = {
        {Fixture("png_named.bmp"), 25},
        {Fixture("cut_header.bmp"), 25},
        {Path(QStringLiteral("missing.bmp")), 50},
        {Path(QStringLiteral("folder")), 50},
        // Its header promises rows the file has lost.
        {Path(QStringLiteral("trunc.bmp")), 50},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        EXPECT_EQ(Open(c.path), nullptr) << c.path.toStdString();
        ASSERT_EQ(Codes(), std::vector<int>{c.code}) << c.path.toStdString();
        EXPECT_EQ(boxes.Last().insert1, c.path);
        // A failed open leaves no document in the template and, once settled, no window.
        EXPECT_EQ(PictureTemplate()->GetDocumentCount(), 0);
        Settle();
        EXPECT_TRUE(host.GetMdiArea()->subWindowList().isEmpty());
    }
}

TEST_F(PictureTest, TheExtensionDecidesTheFormat)
{
    CTestBitmapDoc* document = Capture();
    ASSERT_NE(document, nullptr);
    struct Case {
        const char* name;
        const char* magic; // nullptr: refused with message 38
    };
    // Only the last suffix counts, in any letter case: a.b.JPG is JPEG while x.bmp.txt is refused,
    // as are .gif and names with no suffix.
    const Case cases[] = {
        {"x.bmp", "BM"},    {"y.BMP", "BM"}, {"a.b.JPG", "\xFF\xD8"}, {"z.jpeg", "\xFF\xD8"},
        {"x.gif", nullptr}, {"x.", nullptr}, {"x", nullptr},          {"x.bmp.txt", nullptr},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        const QStringList before = Files();
        const bool saved = document->OnSaveDocument(Path(QLatin1String(c.name)));
        if (c.magic) {
            EXPECT_TRUE(saved) << c.name;
            EXPECT_TRUE(Read(Path(QLatin1String(c.name))).startsWith(c.magic)) << c.name;
            EXPECT_TRUE(Codes().empty()) << c.name;
        } else {
            EXPECT_FALSE(saved) << c.name;
            EXPECT_EQ(Codes(), std::vector<int>{38}) << c.name;
            // A refused name writes nothing, not even a temporary file.
            EXPECT_EQ(Files(), before) << c.name;
        }
    }
}

TEST_F(PictureTest, SavedPicturesKeepTheirDepth)
{
    struct Case {
        const char* file;
        uint32_t offset;
        uint16_t bits;
    };
    // The pixel-data offset is 54 header bytes plus the palette: 8 bits add 256 * 4 = 1024 for
    // 1078, 4 bits add 16 * 4 for 118, and 1 bit adds 2 * 4 for 62. A 16-bit picture is written as
    // 24.
    for (const Case c : {Case{"depth24.bmp", 54, 24}, Case{"depth8.bmp", 1078, 8}, Case{"depth4.bmp", 118, 4},
                         Case{"depth16.bmp", 54, 24}, Case{"capture_x3.bmp", 62, 1}}) {
        CTestBitmapDoc* document = Open(Fixture(c.file));
        ASSERT_NE(document, nullptr) << c.file;
        const QString out = Path(QStringLiteral("out.bmp"));
        ASSERT_TRUE(document->OnSaveDocument(out)) << c.file;
        const QByteArray bytes = Read(out);
        // Byte 10 holds the offset, and byte 28 holds the bits per pixel in the info header that
        // follows the 14-byte file header.
        EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 10), c.offset) << c.file;
        EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 28), c.bits) << c.file;
        if (std::string(c.file) == "capture_x3.bmp")
            EXPECT_EQ(bytes, Read(Fixture(c.file))) << "a picture saved at its zoom comes back byte for byte";
        document->OnCloseDocument();
    }
}

TEST_F(PictureTest, AReadOnlyFileIsNeitherReplacedNorRetried)
{
    QStringList made;
    // Each round adds one read-only file, so the folder list grows by one name.
    for (const char* name : {"locked.bmp", "locked.jpg"}) {
        CTestBitmapDoc* document = Capture();
        ASSERT_NE(document, nullptr);
        const QString path = Path(QLatin1String(name));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old bytes");
        }
        ::chmod(path.toLocal8Bit().constData(), 0444);
        made << QLatin1String(name);
        boxes.Clear();
        // Retry would be answered if the box offered it.
        boxes.QueueAnswer(IDRETRY);
        EXPECT_FALSE(document->DoSave(path));
        // A locked JPEG gives 59, a locked BMP 60.
        ASSERT_EQ(Codes(), std::vector<int>{QFileInfo(path).suffix() == "jpg" ? 59 : 60}) << name;
        EXPECT_EQ(boxes.Last().style & MB_TYPEMASK, MB_OK) << name;
        EXPECT_EQ(Read(path), "old bytes") << name;
        EXPECT_EQ(Mode(path), 0444u) << name;
        EXPECT_TRUE(document->IsModified()) << name;
        EXPECT_EQ(Files(), made) << "no temporary file left";
        // Cleared so that closing asks nothing.
        document->SetModifiedFlag(false);
        document->OnCloseDocument();
    }
}

TEST_F(PictureTest, WriteFailuresNameTheirCauseAndKeepTheOldFile)
{
    QDir(dir.path()).mkdir(QStringLiteral("taken.bmp"));
    QDir(dir.path()).mkdir(QStringLiteral("taken.jpg"));
    struct Case {
        const char* what;
        const char* name;
        AtomicSaveFile::Faults faults;
        int code;
    };
    // JPEG failures always give 29. BMP ones split: a full disk gives 28, other write or commit
    // failures give 54, and a target that can't be created gives 55.
    const Case cases[] = {
        {"disk full, BMP", "a.bmp", {1, FileException::diskFull, false}, 28},
        {"disk full, JPEG", "a.jpg", {1, FileException::diskFull, false}, 29},
        {"other write, BMP", "a.bmp", {2, FileException::generic, false}, 54},
        {"commit, BMP", "a.bmp", {0, FileException::generic, true}, 54},
        {"commit, JPEG", "a.jpg", {0, FileException::generic, true}, 29},
        {"missing folder, BMP", "none/a.bmp", {}, 55},
        {"missing folder, JPEG", "none/a.jpg", {}, 29},
        {"folder at the target, BMP", "taken.bmp", {}, 55},
        {"folder at the target, JPEG", "taken.jpg", {}, 29},
    };
    CTestBitmapDoc* document = Capture();
    ASSERT_NE(document, nullptr);
    for (const Case& c : cases) {
        const QString path = Path(QLatin1String(c.name));
        // Old bytes go only where a file can stand, so a missing folder or a folder at the target
        // stays as it is.
        if (!QFileInfo(path).isDir() && QFileInfo(path).dir().exists()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old bytes");
        }
        const QStringList before = Files();
        AtomicSaveFile::SetFaults(&c.faults);
        boxes.Clear();
        EXPECT_FALSE(document->OnSaveDocument(path)) << c.what;
        // Faults are cleared before any ASSERT can end the test early with them still installed.
        AtomicSaveFile::SetFaults(nullptr);
        ASSERT_EQ(Codes(), std::vector<int>{c.code}) << c.what;
        // A full disk is no case for Retry; the others offer it.
        EXPECT_EQ(boxes.Last().style & MB_TYPEMASK, c.code == 28 ? MB_OK : MB_RETRYCANCEL) << c.what;
        // The document stays modified, and no file, temporary or not, is added or changed.
        EXPECT_TRUE(document->IsModified()) << c.what;
        EXPECT_EQ(Files(), before) << c.what;
        if (QFileInfo(path).isFile())
            EXPECT_EQ(Read(path), "old bytes") << c.what;
    }
}

TEST_F(PictureTest, RetrySavesAgainAndAFailedSaveAsKeepsTheFileThatWasThere)
{
    CTestBitmapDoc* document = Capture();
    ASSERT_NE(document, nullptr);
    const QString path = Path(QStringLiteral("a.bmp"));
    // Every save's first write fails.
    const AtomicSaveFile::Faults faults{1, FileException::generic, false};
    AtomicSaveFile::SetFaults(&faults);
    // With a path, Retry writes to it again; Cancel ends.
    boxes.QueueAnswer(IDRETRY);
    boxes.QueueAnswer(IDCANCEL);
    // Retry with a path saves again at once and fails the same way, so there are two 54s and no
    // file dialog.
    EXPECT_FALSE(document->DoSave(path));
    EXPECT_EQ(Codes(), (std::vector<int>{54, 54}));
    EXPECT_TRUE(dialogs.Requests().empty());
    // Without one, Retry asks for the name again.
    boxes.Clear();
    dialogs.QueueAccept({path});
    dialogs.QueueAccept({path});
    boxes.QueueAnswer(IDRETRY);
    boxes.QueueAnswer(IDCANCEL);
    // An empty path asks for a name before each try: two dialogs for two saves.
    EXPECT_FALSE(document->DoSave({}));
    EXPECT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(Codes(), (std::vector<int>{54, 54}));
    AtomicSaveFile::SetFaults(nullptr);
    EXPECT_TRUE(Files().isEmpty()) << "neither the target nor a temporary file";

    // Save As over an existing file fails: that file stays as it was.
    ASSERT_TRUE(document->OnSaveDocument(path));
    const QByteArray saved = Read(path);
    // Zoom 2 changes what would be written, so an unchanged file proves the old one was kept.
    document->SetZoom(2);
    AtomicSaveFile::SetFaults(&faults);
    boxes.Clear();
    dialogs.QueueAccept({path});
    boxes.QueueAnswer(IDYES); // replace the existing file
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(document->DoSave({}));
    AtomicSaveFile::SetFaults(nullptr);
    // 47 is the overwrite question answered Yes, and 54 is the failed write answered Cancel.
    EXPECT_EQ(Codes(), (std::vector<int>{47, 54}));
    EXPECT_EQ(Read(path), saved);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("a.bmp")});
    EXPECT_TRUE(document->IsModified());
}

TEST_F(PictureTest, OnlyBmpNamesEnterTheRecentFileList)
{
    CTestBitmapDoc* document = Capture();
    ASSERT_NE(document, nullptr);
    // Each save clears the modified flag and takes the new path, but only c.bmp, the one with a
    // .bmp suffix, is added to the recent list.
    for (const char* name : {"a.jpg", "b.JPEG", "c.bmp"}) {
        dialogs.QueueAccept({Path(QLatin1String(name))}, 1);
        ASSERT_TRUE(document->DoSave({})) << name;
        EXPECT_EQ(document->GetPathName(), QFileInfo(Path(QLatin1String(name))).absoluteFilePath()) << name;
        EXPECT_FALSE(document->IsModified()) << name;
        EXPECT_EQ(RecentHas(recent, Path(QLatin1String(name))), name[0] == 'c') << name;
    }
    // The Save As dialog offered the JPEG filter after the bitmap one.
    EXPECT_EQ(dialogs.Last().filters.size(), 2);
}

// Save As through the real dialog: the JPEG filter chosen and a bare name typed.
TEST_F(PictureTest, SaveAsWritesTheFormatOfTheChosenFilter)
{
    CTestBitmapDoc* document = Capture();
    ASSERT_NE(document, nullptr);
    TypedFileDialogs typed;
    const QString jpeg = Path(QStringLiteral("filtertest.jpg"));
    // A bare name with the JPEG filter picked is saved as filtertest.jpg in JPEG format.
    typed.QueueTyping(2, Path(QStringLiteral("filtertest")));
    ASSERT_TRUE(document->DoSave({}));
    EXPECT_TRUE(Read(jpeg).startsWith("\xFF\xD8"));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("filtertest.jpg")});
    EXPECT_EQ(document->GetPathName().toStdString(), jpeg.toStdString());
    EXPECT_TRUE(Codes().empty());

    // Once more: the overwrite question names the file the dialog chose.
    document->SetModifiedFlag(true);
    typed.QueueTyping(2, Path(QStringLiteral("filtertest")));
    boxes.QueueAnswer(IDYES);
    ASSERT_TRUE(document->DoSave({}));
    ASSERT_EQ(Codes(), std::vector<int>{47});
    // The question's first insert is the full .jpg path the dialog returned, not the typed bare
    // name.
    EXPECT_EQ(boxes.Last().insert1.toStdString(), jpeg.toStdString());
    EXPECT_EQ(Files(), QStringList{QStringLiteral("filtertest.jpg")});
}

TEST_F(PictureTest, TheSaveQuestion)
{
    struct Case {
        const char* what;
        bool copyAndClose;
        bool modified;
        int answer;
        bool saveFails;
        bool closes;
        std::vector<int> codes;
        int clearedNextModel;
    };
    // Copy-and-close and unmodified pictures close without a question; otherwise message 51 asks.
    // No closes, Yes closes once the save works, and Cancel or a failed save keeps the picture
    // open and calls clearNextModel once. Every case ends with m_bCopyAndClose cleared.
    const Case cases[] = {
        {"one-step copy", true, true, 0, false, true, {}, 0},
        {"unmodified", false, false, 0, false, true, {}, 0},
        {"No", false, true, IDNO, false, true, {51}, 0},
        {"Yes saving", false, true, IDYES, false, true, {51}, 0},
        {"Yes failing", false, true, IDYES, true, false, {51, 55}, 1},
        {"Cancel", false, true, IDCANCEL, false, false, {51}, 1},
    };
    for (const Case& c : cases) {
        CTestBitmapDoc* document = Capture();
        ASSERT_NE(document, nullptr);
        // A path inside the missing folder none makes the save fail with 55; the queued Cancel
        // then answers its retry message.
        document->SetPathName(Path(c.saveFails ? QStringLiteral("none/a.bmp") : QStringLiteral("a.bmp")),
                              false);
        document->m_bCopyAndClose = c.copyAndClose;
        document->SetModifiedFlag(c.modified);
        boxes.Clear();
        if (c.answer)
            boxes.QueueAnswer(c.answer);
        if (c.saveFails)
            boxes.QueueAnswer(IDCANCEL);
        const int clearedBefore = host.clearNextModelCalls;
        EXPECT_EQ(document->SaveModified(), c.closes) << c.what;
        EXPECT_EQ(Codes(), c.codes) << c.what;
        EXPECT_EQ(host.clearNextModelCalls - clearedBefore, c.clearedNextModel) << c.what;
        EXPECT_FALSE(document->m_bCopyAndClose) << c.what;
        document->SetModifiedFlag(false);
        document->OnCloseDocument();
    }
}

TEST_F(PictureTest, JpegQualityComesFromTheSettingWhenItIsAPercentage)
{
    CTestBitmapDoc* document = Capture();
    ASSERT_NE(document, nullptr);
    document->SetZoom(3);
    struct Case {
        int stored;
        int quantizer;
    };
    // 0 and 101 are no percentage and give the same first luminance quantizer as 81, namely 6; 50
    // gives 16, and 1 gives 255.
    for (const Case c : {Case{0, 6}, Case{101, 6}, Case{81, 6}, Case{50, 16}, Case{1, 255}}) {
        host.jpegQuality = c.stored;
        const QString path = Path(QStringLiteral("q%1.jpg").arg(c.stored));
        ASSERT_TRUE(document->OnSaveDocument(path)) << c.stored;
        const JpegFacts facts = ReadJpeg(Read(path));
        ASSERT_TRUE(facts.ok);
        EXPECT_EQ(facts.firstLuminanceQuantizer, c.quantizer) << c.stored;
        // Zoom 3 of the 132 by 68 capture gives 396 by 204, in three components, baseline JFIF.
        EXPECT_EQ(QSize(facts.width, facts.height), QSize(396, 204));
        EXPECT_EQ(facts.components, 3);
        EXPECT_TRUE(facts.jfif);
        EXPECT_FALSE(facts.progressive);
    }
    // Without a picture host (another main window): 81.
    host.jpegQuality = 50;
    QObject other;
    SetAppMainWindow(&other);
    // Saved while another object is main window, the stored 50 is ignored.
    const bool saved = document->OnSaveDocument(Path(QStringLiteral("nohost.jpg")));
    SetAppMainWindow(&host);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ReadJpeg(Read(Path(QStringLiteral("nohost.jpg")))).firstLuminanceQuantizer, 6);
}

TEST_F(PictureTest, ACaptureNeedsTheScreenWindowAndItsRectangle)
{
    // The fake's screen window is never attached: the engine paints nothing, the screen
    // stays white inside the frame, however black its memory was.
    const BlackScreenMemory black;
    CTestBitmapDoc* document = Capture();
    ASSERT_NE(document, nullptr);
    // The outline is still drawn: a black corner and a white middle.
    EXPECT_EQ(document->GetPictureSize(), QSize(132, 68));
    EXPECT_EQ(document->m_pBitmap->pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(document->m_pBitmap->pixel(60, 30), qRgb(255, 255, 255));
    EXPECT_TRUE(document->IsModified());
    document->SetModifiedFlag(false);
    document->OnCloseDocument();
    Settle();

    // A failed screen rectangle, a missing screen window or a foreign main window each make
    // Capture return nullptr.
    host.rectResult = false;
    EXPECT_EQ(Capture(), nullptr);
    host.rectResult = true;
    host.hasScreenWindow = false;
    EXPECT_EQ(Capture(), nullptr);
    host.hasScreenWindow = true;
    QObject other;
    SetAppMainWindow(&other);
    EXPECT_EQ(Capture(), nullptr);
    SetAppMainWindow(&host);
    Settle();
    // None of the three leaves a document, a window or a message.
    EXPECT_EQ(PictureTemplate()->GetDocumentCount(), 0);
    EXPECT_TRUE(host.GetMdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(Codes().empty());
}
