// The calculator update as a user meets it: the program, installed with a newer ROM and
// two add-ins beside it, is started once; it runs three times, the first two hidden, and
// the user's calculator keeps its memory on the new ROM. Real processes on a temporary
// installation and home; the runs tell their course through the test hooks' journal.
#include "LocalHttpsServer.h"
#include "PumpUntil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace {

constexpr char kNewOs[] = "02.61.0000";

struct JournalLine {
    qint64 pid = 0;
    QString what; // after the pid
};

class UpdateThreeRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : {"home", "config", "data", "cache", "runtime", "tmp", "system"}) {
            ASSERT_TRUE(QDir().mkpath(Path(folder)));
            QFile::setPermissions(Path(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ASSERT_TRUE(m_server.Start());
        LocalHttpsServer::Answer answer;
        answer.body = "1";
        m_server.SetAnswer(answer);
        MakeInstallation();
        MakeUser();
    }

    void TearDown() override
    {
        // Only the processes this test's runs say they are, while they still run this
        // test's copy of the program (an ended one's id may have gone to another).
        for (const JournalLine& line : Journal()) {
            if (line.what.startsWith("start") &&
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(line.pid)).symLinkTarget() ==
                    Program() + "Tavrin")
                ::kill(pid_t(line.pid), SIGKILL);
        }
    }

    QString Path(const QString& name) const { return m_root.filePath(name); }
    QString Program() const { return Path("Tavrin") + "/"; }
    QString UserData() const { return Path("data") + "/QELVO/Lumbra/EmulatorData"; }

    // The build's program folder as an installation: the program and its libraries as
    // files of their own (the program folder is the executable's real folder), the data
    // copied, a newer ROM, the installation values and two add-ins.
    void MakeInstallation()
    {
        const QString build = QStringLiteral(RZ_PROGRAM_DIR) + "/";
        QDirIterator it(build, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = Program() + source.mid(build.size());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
                ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
        }
        const QString init = Program() + "Lumbra/EmulatorData/INIT";
        QFile::remove(init + "/Qelvo2ROMInit.mem");
        QFile::remove(init + "/Qelvo2UserROMInit.mem");
        ASSERT_EQ(QProcess::execute(RZ_JORN_ROMGEN, {init, "--rom-id", "0x02610000", "--os-version", kNewOs}),
                  0);
        QSettings installation(Path("system") + "/QELVO/Tavrin.ini", QSettings::IniFormat);
        installation.setValue("Lumbra/Version/Rom", 610);
        installation.setValue("Update/Host", m_server.HostText());
        installation.sync();
        for (const char* name : {"AddA.v1a", "AddB.v1a"}) {
            QFile addin(Program() + name);
            ASSERT_TRUE(addin.open(QIODevice::WriteOnly));
            addin.write("add-in");
        }
    }

    // A user of the older ROM: Ans 7 and 42 in cell A1 on the calculator.
    void MakeUser()
    {
        QSettings profile(Path("config") + "/QELVO/Lumbra.ini", QSettings::IniFormat);
        profile.setValue("Params/UseRomVer", 600);
        profile.setValue("Params/PlayingInterval", 4);
        profile.sync();
        QSettings programProfile(Path("config") + "/QELVO/Tavrin.ini", QSettings::IniFormat);
        programProfile.setValue("Params/ModelName", "Lumbra");
        programProfile.sync();
        const QString screen = Demo(UserData(), "MENU,1,3,+,4,EXE,MENU,2,4,2,EXE");
        ASSERT_TRUE(screen.contains("Ans: 7")) << screen.toStdString();
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", Path("home"));
        environment.insert("XDG_CONFIG_HOME", Path("config"));
        environment.insert("XDG_DATA_HOME", Path("data"));
        environment.insert("XDG_CACHE_HOME", Path("cache"));
        environment.insert("XDG_RUNTIME_DIR", Path("runtime"));
        environment.insert("XDG_CONFIG_DIRS", Path("system"));
        environment.insert("TMPDIR", Path("tmp"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // As the shell tests' second instance: the program is no test binary and leaks
        // at exit what its libraries keep.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        return environment;
    }

    QString Demo(const QString& data, const QString& keys) const
    {
        QProcess demo;
        demo.setProcessEnvironment(Environment());
        demo.start(RZ_JORN_DEMO, {"--data", data, "--keys", keys});
        EXPECT_TRUE(demo.waitForFinished(60000));
        EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
        return QString::fromUtf8(demo.readAllStandardOutput());
    }

    std::vector<JournalLine> Journal() const
    {
        std::vector<JournalLine> lines;
        QFile file(Path("journal.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        static const QRegularExpression form(QStringLiteral("^pid=(\\d+) (.*)$"));
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QRegularExpressionMatch match = form.match(QString::fromUtf8(raw));
            if (match.hasMatch())
                lines.push_back({match.captured(1).toLongLong(), match.captured(2)});
        }
        return lines;
    }

    QTemporaryDir m_root;
    LocalHttpsServer m_server;
};

TEST_F(UpdateThreeRunsTest, UpdateThreeRunsKeepTheCalculatorsMemory)
{
    QProcessEnvironment environment = Environment();
    environment.insert("TAVRIN_TEST_JOURNAL", Path("journal.txt"));
    environment.insert("TAVRIN_TEST_BOXES", Path("journal.txt"));
    environment.insert("TAVRIN_TEST_BOX_ANSWERS", "77=6,7");
    environment.insert("TAVRIN_TEST_QUIT_AFTER_STARTUP", "1");
    environment.insert("TAVRIN_TEST_CA_FILE", LocalHttpsServer::CertificateFolder() + "/ca.pem");
    environment.insert("JORNAPPIF_OVERRIDES", Path("overrides.ini"));
    {
        QFile overrides(Path("overrides.ini"));
        ASSERT_TRUE(overrides.open(QIODevice::WriteOnly));
        overrides.write("[Calculator]\nBootMs=0\n");
    }
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setWorkingDirectory(Path("home"));
    // A file, not a pipe: the runs after the first inherit its output, and a pipe would
    // close with the first run (their next write would end them by SIGPIPE).
    first.setStandardOutputFile(Path("output.txt"));
    first.setStandardErrorFile(Path("output.txt"), QIODevice::Append);
    first.start(Program() + "Tavrin", {"-nTavrin"});
    ASSERT_TRUE(first.waitForStarted(10000));

    const auto exits = [&] {
        int n = 0;
        for (const JournalLine& line : Journal())
            n += line.what.startsWith("exit");
        return n;
    };
    const bool ended = PumpUntil([&] { return exits() == 3; }, 240000);
    first.waitForFinished(10000);
    // The journal, for whoever reads the test's output.
    {
        QFile file(Path("journal.txt"));
        if (file.open(QIODevice::ReadOnly))
            std::cout << "---- journal ----\n" << file.readAll().toStdString() << "-----------------\n";
    }
    if (!ended) {
        QFile output(Path("output.txt"));
        if (output.open(QIODevice::ReadOnly))
            std::cout << "---- output, last part ----\n"
                      << output.readAll().right(6000).toStdString() << "\n";
    }
    ASSERT_TRUE(ended) << "three runs did not end";

    // Three runs, each started by the one before and going on only after its exit.
    std::vector<qint64> pids;
    std::vector<QString> started, starts, boxes, dialogs;
    std::map<qint64, size_t> exitAt, startedAt;
    const std::vector<JournalLine> journal = Journal();
    for (size_t i = 0; i < journal.size(); ++i) {
        const JournalLine& line = journal[i];
        if (line.what.startsWith("start argv=")) {
            pids.push_back(line.pid);
            starts.push_back(line.what);
        } else if (line.what.startsWith("started ")) {
            started.push_back(line.what);
            startedAt[line.pid] = i;
        } else if (line.what.startsWith("exit ")) {
            EXPECT_EQ(line.what, "exit code=0") << line.pid;
            exitAt[line.pid] = i;
        } else if (line.what.startsWith("box ")) {
            boxes.push_back(line.what.section(' ', 1, 1));
        } else if (line.what.startsWith("dialog ")) {
            dialogs.push_back(line.what);
        }
    }
    ASSERT_EQ(pids.size(), 3u);
    EXPECT_TRUE(starts[0].endsWith(" -nTavrin"));
    EXPECT_TRUE(starts[1].endsWith(QStringLiteral(" /waitterminate %1 -nLumbra -hiddenrun=1").arg(pids[0])))
        << starts[1].toStdString();
    EXPECT_TRUE(starts[2].endsWith(QStringLiteral(" /waitterminate %1 -nLumbra -hiddenrun=2").arg(pids[1])))
        << starts[2].toStdString();
    EXPECT_EQ(started, (std::vector<QString>{"started update-mode=1 window=hidden",
                                             "started update-mode=1 window=hidden",
                                             "started update-mode=0 window=shown"}));
    EXPECT_GT(startedAt[pids[1]], exitAt[pids[0]]);
    EXPECT_GT(startedAt[pids[2]], exitAt[pids[1]]);
    EXPECT_EQ(boxes, (std::vector<QString>{"code=69", "code=77", "code=77", "code=70"}));
    EXPECT_TRUE(dialogs.empty()) << "a dialog in a run of the update";
    EXPECT_LE(m_server.Requests().size(), 1u);

    // The user's side: the backup gone, the new ROM recorded, the interval back, no
    // recent files, the accepted add-in loaded (no 78: the calculator found its copy in
    // the user's data) and removed again, the other never copied.
    EXPECT_FALSE(QFileInfo::exists(UserData() + "/T2W7R4E1"));
    QSettings profile(Path("config") + "/QELVO/Lumbra.ini", QSettings::IniFormat);
    EXPECT_EQ(profile.value("Params/UseRomVer").toInt(), 610);
    EXPECT_EQ(profile.value("Params/PlayingInterval").toInt(), 4);
    profile.beginGroup("Recent File List");
    EXPECT_TRUE(profile.childKeys().isEmpty());
    profile.endGroup();
    EXPECT_FALSE(QFile::exists(UserData() + "/AddA.v1a"));
    EXPECT_FALSE(QFile::exists(UserData() + "/AddB.v1a"));

    // The calculator on a copy of the user's data: its memory on the new ROM.
    const auto demo = [&](const QString& keys) {
        const QString copy = Path("copy");
        QDir(copy).removeRecursively();
        QDirIterator it(UserData(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            QDir().mkpath(QFileInfo(copy + source.mid(UserData().size())).absolutePath());
            QFile::copy(source, copy + source.mid(UserData().size()));
        }
        return Demo(copy, keys);
    };
    EXPECT_TRUE(demo("").contains("Ans: 7"));
    EXPECT_TRUE(demo("MENU,2").contains("42"));
    EXPECT_TRUE(demo("MENU,4").contains(kNewOs));
}

} // namespace
