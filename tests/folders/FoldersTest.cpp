/*
 * Tests how the app forms its folder names and fills a user's folders from an installation. The
 * fixture gives each test a fresh settings store and program folder, and names the app, model and
 * data model "Lumbra" with ROM 7. Install writes an installed model's files tagged with a word,
 * and UserFiles writes what earlier runs leave behind. The tests then call the app's folder and
 * copy methods and compare file contents through Read, so each test must write its files before
 * the call it checks.
 */
#include "app/RZ608App.h"
#include "TempSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Makes the parent folders first, so any nested path can be written; true only when the file opens
// and every byte is written, though the tests ignore the result.
bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate makes a rewrite with shorter text leave no tail of the old content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    // An unreadable or absent file reads as "<missing>", so a failed expectation shows that
    // instead of an empty value, and a missing file is told apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.IsValid());
        // TestMain gives every test process its own home; make sure before writing there.
        ASSERT_TRUE(Documents().startsWith(qEnvironmentVariable("HOME")));
        // Base is where the user data goes, so it too must lie inside this process's own data home
        // before anything is written.
        ASSERT_TRUE(Base().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        app.SetAppName(QStringLiteral("Lumbra"));
        app.SetModel(QString(), QStringLiteral("Lumbra"));
        app.SetDataModelFolder(QStringLiteral("Lumbra"));
        // FillUserFolders(false) is expected to record this ROM number into m_nUseRomVer.
        app.GetAppParams().m_ConstParams.m_nRom = 7;
    }

    static QString Base() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
    static QString Documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
    // The program folder path ends with a separator: the expected names below append to it without
    // one.
    QString Program() const { return settings.ProgramFolderPath(); }
    QString UserData(const QString& model = QStringLiteral("Lumbra")) const
    {
        // No trailing separator, unlike the backup folder's name.
        return Base() + "/QELVO/" + model + "/EmulatorData";
    }

    // The installation of a model: project, model file, both ROM images; and the SD card.
    void Install(const QString& modelFolder, const QByteArray& tag)
    {
        // The tag marks installed content, so a test can tell which copy of a file ended up in the
        // user's folders.
        const QString data = Program() + modelFolder + "/EmulatorData/";
        Write(data + "TM214.dlp", "project " + tag);
        Write(data + "TM214.dlm", "model " + tag);
        Write(data + "INIT/Qelvo2ROMInit.mem", "rom " + tag);
        Write(data + "INIT/Qelvo2UserROMInit.mem", "user rom " + tag);
        Write(Program() + "SDCard/card.txt", "card " + tag);
    }

    // What a user has after earlier runs.
    void UserFiles()
    {
        Write(UserData() + "/TM214.dlp", "project user");
        Write(UserData() + "/Qelvo2UserROM.mem", "user rom in use");
        Write(UserData() + "/Qelvo2RAM.mem", "ram");
        Write(UserData() + "/Qelvo2RAMCPU.mem", "ram cpu");
        Write(Documents() + "/card.txt", "card user");
        Write(Documents() + "/mine.txt", "mine");
    }

    // Declared before app, so it is constructed before app and destroyed after it.
    TempSettings settings;
    CRZ608App app;
};

} // namespace

TEST_F(Folders, NamesAreFormedFromTheProgramAndDataFolders)
{
    struct Case {
        const char* what;
        std::function<bool(QString&)> form;
        QString expected;
    };
    // Each case pairs a getter with the path it must give; the lambdas capture the fixture by
    // reference. An empty model folder names the program folder itself, and only the backup name
    // ends with a separator.
    const Case cases[] = {
        {"program", [&](QString& o) { return app.GetProgramDirectory(o); }, Program()},
        {"model list", [&](QString& o) { return app.GetModelListPath(o); }, Program() + "ModelData.ini"},
        {"model file", [&](QString& o) { return app.GetInstalledModelFilePath("Lumbra", "libLUMBRA.so", o); },
         Program() + "Lumbra/libLUMBRA.so"},
        {"model file of the program folder",
         [&](QString& o) { return app.GetInstalledModelFilePath("", "BKUPSAV1.v1k", o); },
         Program() + "BKUPSAV1.v1k"},
        {"installed data", [&](QString& o) { return app.GetInstalledEmulatorDataFolder("Lumbra", o); },
         Program() + "Lumbra/EmulatorData"},
        {"installed data of the program folder",
         [&](QString& o) { return app.GetInstalledEmulatorDataFolder("", o); }, Program() + "EmulatorData"},
        {"installed SD card", [&](QString& o) { return app.GetInstalledSDCardFolder(o); },
         Program() + "SDCard"},
        {"user data", [&](QString& o) { return app.GetUserEmulatorDataFolder(o); }, UserData()},
        {"backup", [&](QString& o) { return app.GetBackupFolder(o); }, UserData() + "/T2W7R4E1/"},
        {"predecessor", [&](QString& o) { return app.GetPredecessorDataFolder(o); },
         Base() + "/QELVO/Lumbra_G1/EmulatorData"},
        {"SD card", [&](QString& o) { return app.GetSDCardFolder(o); }, Documents()},
    };
    for (const Case& c : cases) {
        QString out;
        EXPECT_TRUE(c.form(out)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // Forming the user data name creates nothing, while the SD card getter creates its folder when
    // it is missing.
    EXPECT_FALSE(QFileInfo::exists(UserData())) << "forming a name creates nothing";
    EXPECT_TRUE(QFileInfo(Documents()).isDir()) << "the SD card is created when missing";
}

TEST_F(Folders, PredecessorNamesMatchTheStartOfTheAppName)
{
    struct Case {
        const char* appName;
        const char* predecessor;
    };
    // The app name is matched by its start and without regard to case; the longer key wins, as
    // with "lumbraplus2". A name that is shorter than a key, such as "Lumbr", or that only
    // contains one later on, such as "XLumbra", gets no predecessor.
    const Case cases[] = {
        {"LumbraPlus", "LumbraPlus_G1"},
        {"lumbraplus2", "LumbraPlus_G1"}, // the longer key first
        {"Lumbra", "Lumbra_G1"},
        {"LUMBRA_G1", "Lumbra_G1"}, // own folder covered
        {"Orvik", "Orvik_G1"},
        {"SendalX", "Sendal_G1"},
        {"Tarrow", "Tarrow_G1"},
        {"Lumbr", ""},
        {"XLumbra", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRZ608App::PredecessorFolderName(c.appName), QString::fromLatin1(c.predecessor))
            << c.appName;

    // With no predecessor name, forming its folder fails.
    app.SetAppName(QStringLiteral("Unknown"));
    QString out;
    EXPECT_FALSE(app.GetPredecessorDataFolder(out));
}

TEST_F(Folders, AppNameKeeps255Bytes)
{
    app.SetAppName(QString(300, QLatin1Char('a')));
    EXPECT_EQ(app.GetAppNameText().size(), 255);
    // 255 bytes hold 127 two-byte characters whole; the half character that would be left is
    // dropped, not split.
    app.SetAppName(QString(200, QChar(0x00E9))); // two bytes each: 127 fit
    EXPECT_EQ(app.GetAppNameText().size(), 127);
}

TEST_F(Folders, FileExistsTakesPathsAndPatterns)
{
    Install("Lumbra", "a");
    const QString data = Program() + "Lumbra/EmulatorData";
    // The link's target does not exist, so only an entry check, not a look at the target, finds
    // it.
    QFile::link(data + "/gone", data + "/dangling");
    struct Case {
        QString path;
        bool exists;
    };
    // A plain path must match exactly, including case, while a pattern matches names without
    // regard to case. "*.mem" finds nothing in the data folder itself because the images lie in
    // INIT.
    const Case cases[] = {
        {data + "/TM214.dlp", true},  {data + "/TM214.DLP", false}, // a plain path is exact
        {data + "/INIT", true},       {data + "/dangling", true},   // an entry, whatever it is
        {data + "/INIT/*.mem", true}, {data + "/INIT/*.MEM", true},   {data + "/*.mem", false},
        {data + "/TM214.dl?", true},  {data + "/nothing/*.*", false}, {Program() + "missing", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRZ608App::FileExists(c.path), c.exists) << c.path.toStdString();
}

TEST_F(Folders, FirstStartOverwritesEverythingButTheUserROM)
{
    Install("Lumbra", "new");
    UserFiles();
    // A first start overwrites the installed files, keeps the user ROM in use, deletes both RAM
    // files and records the ROM number. On the SD card only the installed file is overwritten; the
    // user's own file stays.
    ASSERT_TRUE(app.FillUserFolders(false));

    EXPECT_EQ(Read(UserData() + "/TM214.dlp"), "project new");
    EXPECT_EQ(Read(UserData() + "/INIT/Qelvo2ROMInit.mem"), "rom new");
    EXPECT_EQ(Read(UserData() + "/Qelvo2UserROM.mem"), "user rom in use");
    EXPECT_FALSE(QFileInfo::exists(UserData() + "/Qelvo2RAM.mem"));
    EXPECT_FALSE(QFileInfo::exists(UserData() + "/Qelvo2RAMCPU.mem"));
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nUseRomVer, 7);
    EXPECT_EQ(Read(Documents() + "/card.txt"), "card new");
    EXPECT_EQ(Read(Documents() + "/mine.txt"), "mine");
}

TEST_F(Folders, NormalStartKeepsUserFilesAndAddsNewOnes)
{
    Install("Lumbra", "new");
    UserFiles();
    // Set to the installed ROM number, so the check below shows a normal start leaves it as it is.
    app.GetAppParams().m_SaveParams.m_nUseRomVer = 7;
    // A normal start keeps every file the user has and copies only the ones missing.
    ASSERT_TRUE(app.FillUserFolders(true));

    EXPECT_EQ(Read(UserData() + "/TM214.dlp"), "project user");
    EXPECT_EQ(Read(UserData() + "/TM214.dlm"), "model new");
    EXPECT_EQ(Read(UserData() + "/Qelvo2RAM.mem"), "ram");
    EXPECT_EQ(Read(UserData() + "/Qelvo2UserROM.mem"), "user rom in use");
    EXPECT_EQ(Read(Documents() + "/card.txt"), "card user");
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nUseRomVer, 7);
}

TEST_F(Folders, FailedCopyRecordsNothing)
{
    Install("Lumbra", "new");
    // A plain file where the user's folder belongs makes the data folder impossible to create.
    Write(Base() + "/QELVO/Lumbra", "a plain file where the user's folder belongs");
    EXPECT_FALSE(app.FillUserFolders(false));
    // Nothing is recorded on failure, and because the SD card is copied after the data, it is not
    // copied at all.
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nUseRomVer, 0);
    EXPECT_FALSE(QFileInfo::exists(Documents() + "/card.txt")) << "the SD card comes second";
}

TEST_F(Folders, ModelWithoutROMImagesUsesTheBaseModelsInstalledData)
{
    // Lumbra is marked as the base model; Second is not.
    Write(Program() + "ModelData.ini", "[Second]\nPath=Second\nDllName=libSECOND.so\n"
                                       "[Lumbra]\nPath=Lumbra\nDllName=libLUMBRA.so\nBaseMODEL=1\n");
    Install("Lumbra", "base");
    Write(Program() + "Second/EmulatorData/TM214.dlp", "project second");
    // Second's INIT holds no .mem image, so its own data counts as incomplete.
    Write(Program() + "Second/EmulatorData/INIT/readme.txt", "no image");
    app.SetAppName("Second");
    app.SetModel("Second", "Second");
    app.SetDataModelFolder("Second");

    // Only the data model folder moves to the base model; the model, its name and the app name
    // stay Second, so the user data goes under Second.
    ASSERT_TRUE(app.SelectInstalledDataModel());
    EXPECT_EQ(app.GetDataModelFolder(), "Lumbra");
    EXPECT_EQ(app.GetModelFolder(), "Second");
    EXPECT_EQ(app.GetModelName(), "Second");
    EXPECT_EQ(app.GetAppNameText(), "Second");
    ASSERT_TRUE(app.FillUserFolders(false));
    EXPECT_EQ(Read(UserData("Second") + "/TM214.dlp"), "project base");
    EXPECT_FALSE(QFileInfo::exists(UserData("Lumbra")));

    // A model with its images keeps its own data; without a base model there is none.
    app.SetDataModelFolder("Lumbra");
    // Lumbra has its images, so it keeps its own data folder.
    EXPECT_TRUE(app.SelectInstalledDataModel());
    EXPECT_EQ(app.GetDataModelFolder(), "Lumbra");
    // With no base model listed, a model without images has no data to fall back on.
    Write(Program() + "ModelData.ini", "[Second]\nPath=Second\nDllName=libSECOND.so\n");
    app.SetDataModelFolder("Second");
    EXPECT_FALSE(app.SelectInstalledDataModel());
}

TEST_F(Folders, PredecessorDataOverwritesTheUsersAndMarks520)
{
    const QString predecessor = Base() + "/QELVO/Lumbra_G1/EmulatorData";
    Write(predecessor + "/TM214.dlp", "project old generation");
    Write(predecessor + "/INIT/Qelvo2UserROMInit.mem", "old user rom");
    Write(UserData() + "/TM214.dlp", "project user");
    // Any prior value is replaced by 520 once the copy succeeds.
    app.GetAppParams().m_SaveParams.m_nUseRomVer = 300;

    ASSERT_TRUE(app.CopyPredecessorData());
    EXPECT_EQ(Read(UserData() + "/TM214.dlp"), "project old generation");
    // The predecessor's installed user ROM image becomes the user ROM in use.
    EXPECT_EQ(Read(UserData() + "/Qelvo2UserROM.mem"), "old user rom");
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nUseRomVer, 520);
}

TEST_F(Folders, PredecessorCopySkipsItsOwnFolderAndNeedsAPredecessor)
{
    app.SetAppName("Lumbra_G1"); // its predecessor folder is its own
    Write(UserData("Lumbra_G1") + "/TM214.dlp", "project");
    app.GetAppParams().m_SaveParams.m_nUseRomVer = 300;
    // The copy into its own folder is skipped, yet it still succeeds and records 520.
    ASSERT_TRUE(app.CopyPredecessorData());
    EXPECT_EQ(Read(UserData("Lumbra_G1") + "/TM214.dlp"), "project");
    EXPECT_FALSE(QFileInfo::exists(UserData("Lumbra_G1") + "/Qelvo2UserROM.mem"));
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nUseRomVer, 520);

    app.SetAppName("Unknown");
    app.GetAppParams().m_SaveParams.m_nUseRomVer = 300;
    // With no predecessor the copy fails and leaves the ROM version alone.
    EXPECT_FALSE(app.CopyPredecessorData());
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nUseRomVer, 300);
}

TEST_F(Folders, UserROMImageIsCopiedOnce)
{
    Write(UserData() + "/INIT/Qelvo2UserROMInit.mem", "installed");
    // The installed image is copied only while no user ROM exists; a second call returns false and
    // keeps the file in use.
    EXPECT_TRUE(app.CopyUserROMImage(UserData()));
    EXPECT_EQ(Read(UserData() + "/Qelvo2UserROM.mem"), "installed");
    Write(UserData() + "/Qelvo2UserROM.mem", "in use");
    EXPECT_FALSE(app.CopyUserROMImage(UserData()));
    EXPECT_EQ(Read(UserData() + "/Qelvo2UserROM.mem"), "in use");
}
