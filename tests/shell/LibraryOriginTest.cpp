// Where the program's libraries come from: its own folder, before LD_LIBRARY_PATH (where
// an empty entry means the current folder). A library planted under the name of each of
// the program folder's libraries, in a folder of LD_LIBRARY_PATH or in the current
// folder, writes a mark when anything loads it; no run may leave a mark.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The libraries of the build's program folder and its model folders, by full path.
QStringList ProgramLibraries()
{
    QStringList libraries;
    QDirIterator it(QStringLiteral(RZ_PROGRAM_DIR), {QStringLiteral("*.so")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        libraries << it.next();
    libraries.sort();
    return libraries;
}

// A folder holding the planted library under the name of each of the program's.
class Plant {
public:
    Plant()
    {
        EXPECT_TRUE(m_folder.isValid());
        for (const QString& library : ProgramLibraries()) {
            const QString name = QFileInfo(library).fileName();
            if (!QFileInfo::exists(Folder() + name))
                EXPECT_TRUE(QFile::copy(QStringLiteral(RZ_PLANTED_LIBRARY), Folder() + name))
                    << name.toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(Folder() + "libParvel.so"));
        EXPECT_TRUE(QFileInfo::exists(Folder() + "libLUMBRA.so"));
    }
    QString Folder() const { return m_folder.path() + "/"; }
    QString MarkFile() const { return m_folder.filePath(QStringLiteral("marks.txt")); }
    // The planted libraries that were loaded, a path a line.
    QByteArray Marks() const
    {
        QFile file(MarkFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The two ways to the plant: LD_LIBRARY_PATH names it, or holds an empty entry and the
    // process starts in it.
    struct Way {
        const char* what;
        bool inCurrentFolder;
    };
    static constexpr Way kWays[] = {{"LD_LIBRARY_PATH names the folder", false},
                                    {"an empty entry of LD_LIBRARY_PATH, started in the folder", true}};

    // A process set to find the plant that way.
    void Prepare(QProcess& process, const Way& way, QProcessEnvironment environment) const
    {
        environment.insert("LD_LIBRARY_PATH", way.inCurrentFolder ? QStringLiteral(":") : Folder());
        environment.insert("TAVRIN_PLANTED_MARK", MarkFile());
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(way.inCurrentFolder ? m_folder.path() : QDir::tempPath());
    }

private:
    QTemporaryDir m_folder;
};

QByteArray RunToEnd(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    const bool ended = process.waitForFinished(120000);
    if (!ended)
        process.kill();
    process.waitForFinished(5000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return process.readAllStandardError();
}

// The build's program folder as an installation elsewhere, as a user starts it: the
// start-up, the model's plug-in, the French module.
TEST(shell_LibraryOrigin, AnInstalledProgramTakesItsOwnLibraries)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString build = QStringLiteral(RZ_PROGRAM_DIR) + "/";
    const QString program = root.filePath("Tavrin") + "/";
    QDirIterator it(build, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = program + source.mid(build.size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
            ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
    }
    const Plant plant;
    for (const Plant::Way& way : Plant::kWays) {
        SCOPED_TRACE(way.what);
        const QString journal = root.filePath("journal.txt");
        QFile::remove(journal);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LC_ALL", "fr_FR.UTF-8");
        environment.insert("TAVRIN_TEST_JOURNAL", journal);
        environment.insert("TAVRIN_TEST_BOXES", journal);
        environment.insert("TAVRIN_TEST_QUIT_AFTER_STARTUP", "1");
        QProcess run;
        plant.Prepare(run, way, environment);
        const QByteArray errors = RunToEnd(run, program + "Tavrin", {"-nTavrin"});
        EXPECT_EQ(run.exitCode(), 0) << errors.toStdString();
        QFile noted(journal);
        ASSERT_TRUE(noted.open(QIODevice::ReadOnly)) << errors.toStdString();
        const QByteArray course = noted.readAll();
        EXPECT_TRUE(course.contains("started update-mode=0 window=shown")) << course.toStdString();
        EXPECT_EQ(plant.Marks().toStdString(), "");
    }
}

// Each module on its own, loaded as the program loads it, by a process that brings none
// of the program's libraries along: what the module needs comes from its own folder (or
// the folder above, for a model's plug-in).
TEST(shell_LibraryOrigin, EachModuleTakesTheProgramsLibraries)
{
    const QStringList modules = ProgramLibraries();
    ASSERT_TRUE(modules.contains(QStringLiteral(RZ_PROGRAM_DIR "/Lumbra/libLUMBRA.so")));
    ASSERT_TRUE(modules.contains(QStringLiteral(RZ_PROGRAM_DIR "/libTavrinPrint.so")));
    const Plant plant;
    for (const Plant::Way& way : Plant::kWays) {
        SCOPED_TRACE(way.what);
        for (const QString& module : modules) {
            QProcess probe;
            plant.Prepare(probe, way, QProcessEnvironment::systemEnvironment());
            const QByteArray errors = RunToEnd(probe, QStringLiteral(RZ_MODULE_LOAD_PROBE), {module});
            EXPECT_EQ(probe.exitCode(), 0) << module.toStdString() << ": " << errors.toStdString();
            EXPECT_EQ(plant.Marks().toStdString(), "") << module.toStdString();
        }
    }
}

// The test tree's programs link the same libraries: this one lists its tests.
TEST(shell_LibraryOrigin, TheTestProgramsTakeTheBuildsLibraries)
{
    const Plant plant;
    for (const Plant::Way& way : Plant::kWays) {
        SCOPED_TRACE(way.what);
        QProcess tests;
        plant.Prepare(tests, way, QProcessEnvironment::systemEnvironment());
        const QByteArray errors = RunToEnd(tests, QCoreApplication::applicationFilePath(),
                                           {"--gtest_list_tests", "--gtest_filter=shell_LibraryOrigin.*"});
        EXPECT_EQ(tests.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(tests.readAllStandardOutput().contains("TheTestProgramsTakeTheBuildsLibraries"));
        EXPECT_EQ(plant.Marks().toStdString(), "");
    }
}

} // namespace
