// The calculator update as a user meets it: the program, installed with a newer ROM and
// two add-ins beside it, is started once; it runs three times, the first two hidden, and
// the user's calculator keeps its memory on the new ROM. And when a run is killed at any
// step of the three, the user starts the program again until the update is done, and the
// memory is still there. Real processes on a temporary installation and home; the runs
// tell their course through the test hooks' journal, and stop where a test kills them.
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
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <set>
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

    // What the runs need for this test: the journal, the answers to the boxes, a quick
    // calculator, an exit right after a shown run's start-up.
    QProcessEnvironment RunEnvironment() const
    {
        QProcessEnvironment environment = Environment();
        environment.insert("TAVRIN_TEST_JOURNAL", Path("journal.txt"));
        environment.insert("TAVRIN_TEST_BOXES", Path("journal.txt"));
        environment.insert("TAVRIN_TEST_BOX_ANSWERS", "77=6,7");
        environment.insert("TAVRIN_TEST_QUIT_AFTER_STARTUP", "1");
        environment.insert("TAVRIN_TEST_CA_FILE", LocalHttpsServer::CertificateFolder() + "/ca.pem");
        environment.insert("JORNAPPIF_OVERRIDES", Path("overrides.ini"));
        QFile overrides(Path("overrides.ini"));
        EXPECT_TRUE(overrides.open(QIODevice::WriteOnly));
        overrides.write("[Calculator]\nBootMs=0\n");
        return environment;
    }

    // The user starts the program.
    void StartAsTheUser(const QProcessEnvironment& environment)
    {
        auto& run = m_userRuns.emplace_back(std::make_unique<QProcess>());
        run->setProcessEnvironment(environment);
        run->setWorkingDirectory(Path("home"));
        // A file, not a pipe: the runs after the first inherit its output, and a pipe would
        // close with the first run (their next write would end them by SIGPIPE).
        run->setStandardOutputFile(Path("output.txt"), QIODevice::Append);
        run->setStandardErrorFile(Path("output.txt"), QIODevice::Append);
        run->start(Program() + "Tavrin", {"-nTavrin"});
        ASSERT_TRUE(run->waitForStarted(10000));
    }

    // Until every run the user and the runs started has ended. A run that stops itself
    // at a step (TAVRIN_TEST_HALT_AT) is handed to atHalt, then killed.
    bool AllRunsEnd(const std::function<void()>& atHalt = {})
    {
        const bool ended = PumpUntil(
            [&] {
                size_t starts = 0, launches = 0, ends = 0;
                for (const JournalLine& line : Journal()) {
                    starts += line.what.startsWith("start argv=");
                    launches += line.what.startsWith("launch ");
                    ends += line.what.startsWith("exit ");
                    if (line.what.startsWith("halt ") && m_killed.insert(line.pid).second) {
                        if (atHalt)
                            atHalt();
                        EXPECT_EQ(::kill(pid_t(line.pid), SIGKILL), 0);
                    }
                }
                return starts == m_userRuns.size() + launches && ends + m_killed.size() == starts;
            },
            240000);
        for (const auto& run : m_userRuns)
            run->waitForFinished(10000);
        if (!ended)
            ShowOutput();
        return ended;
    }

    void ShowJournal() const
    {
        QFile file(Path("journal.txt"));
        if (file.open(QIODevice::ReadOnly))
            std::cout << "---- journal ----\n" << file.readAll().toStdString() << "-----------------\n";
    }

    void ShowOutput() const
    {
        QFile output(Path("output.txt"));
        if (output.open(QIODevice::ReadOnly))
            std::cout << "---- output, last part ----\n"
                      << output.readAll().right(6000).toStdString() << "\n";
    }

    // The calculator on a copy of the user's data.
    QString UserCalculator(const QString& keys) const
    {
        const QString copy = Path("copy");
        QDir(copy).removeRecursively();
        QDirIterator it(UserData(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            QDir().mkpath(QFileInfo(copy + source.mid(UserData().size())).absolutePath());
            QFile::copy(source, copy + source.mid(UserData().size()));
        }
        return Demo(copy, keys);
    }

    // The user's memory on the new ROM: Ans 7 (on every screen), 42 in cell A1.
    void ExpectTheMemoryOnTheNewRom() const
    {
        const QString sheet = UserCalculator("MENU,2");
        EXPECT_TRUE(sheet.contains("Ans: 7") && sheet.contains("42")) << sheet.toStdString();
        EXPECT_TRUE(UserCalculator("MENU,4").contains(kNewOs));
    }

    int UseRomVer() const
    {
        return QSettings(Path("config") + "/QELVO/Lumbra.ini", QSettings::IniFormat)
            .value("Params/UseRomVer")
            .toInt();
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
    std::vector<std::unique_ptr<QProcess>> m_userRuns;
    std::set<qint64> m_killed;
};

TEST_F(UpdateThreeRunsTest, UpdateThreeRunsKeepTheCalculatorsMemory)
{
    StartAsTheUser(RunEnvironment());
    const bool ended = AllRunsEnd();
    ShowJournal();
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

    // The calculator's memory on the new ROM.
    ExpectTheMemoryOnTheNewRom();
}

// A run killed at a step: the n-th time any run reaches it.
struct KilledAt {
    const char* step;
    const char* what;
    // The backup file as a calculator that writes in place leaves it, cut off halfway.
    bool cutBackup = false;
};

void PrintTo(const KilledAt& at, std::ostream* out)
{
    *out << at.step;
}

class UpdateRunKilledTest : public UpdateThreeRunsTest, public ::testing::WithParamInterface<KilledAt> {};

TEST_P(UpdateRunKilledTest, TheUsersNextStartsEndTheUpdateWithTheMemory)
{
    const KilledAt& at = GetParam();
    SCOPED_TRACE(at.what);
    QProcessEnvironment environment = RunEnvironment();
    environment.insert("TAVRIN_TEST_HALT_AT", at.step);
    const QString backup = UserData() + "/T2W7R4E1/BACKUP.v2m";
    const auto atHalt = [&] {
        if (!at.cutBackup)
            return;
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << "no backup to cut";
        ASSERT_TRUE(file.resize(file.size() / 2));
    };
    // The user starts the program until the update is done, three times at most.
    const auto done = [&] { return UseRomVer() == 610 && !QFileInfo::exists(UserData() + "/T2W7R4E1"); };
    bool ended = true;
    for (int start = 0; start < 3 && ended && !done(); ++start) {
        StartAsTheUser(environment);
        ended = AllRunsEnd(atHalt);
    }
    ShowJournal();
    ASSERT_TRUE(ended);
    ASSERT_EQ(m_killed.size(), 1u) << "no run reached " << at.step;
    EXPECT_TRUE(done()) << "the update did not end";

    // Every run ends well. One exception: the run after the killed one finds the killed
    // run gone but may still find its lock held while the system has not yet reaped it
    // (message 27, exit 1); the user's next start takes the update up, as after any
    // failed start.
    std::vector<QString> boxes;
    std::map<qint64, std::vector<QString>> boxesOf;
    for (const JournalLine& line : Journal()) {
        if (line.what.startsWith("box ")) {
            boxes.push_back(line.what.section(' ', 1, 1));
            boxesOf[line.pid].push_back(boxes.back());
        } else if (line.what.startsWith("exit ") && line.what != "exit code=0") {
            EXPECT_EQ(boxesOf[line.pid], std::vector<QString>{"code=27"})
                << line.pid << " " << line.what.toStdString();
        }
        EXPECT_FALSE(line.what.startsWith("dialog ")) << "a dialog in a run of the update";
    }
    EXPECT_LE(std::count(boxes.begin(), boxes.end(), "code=70"), 1);
    ExpectTheMemoryOnTheNewRom();
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, UpdateRunKilledTest,
    ::testing::Values(KilledAt{"decided#1", "run 1, told the update starts"},
                      KilledAt{"exiting#1", "run 1, its backup half written", true},
                      KilledAt{"stopped#1", "run 1, its backup made, not yet marked"},
                      KilledAt{"marked#1", "run 1, its backup marked"},
                      KilledAt{"decided#2", "run 2, before the new ROM's data comes in"},
                      KilledAt{"copied#2", "run 2, the memory images deleted, the ROM not recorded"},
                      KilledAt{"playing#2",
                               "run 2, the ROM recorded and run 3 started, the restore not played"},
                      KilledAt{"exiting#2", "run 2, the restore played, the memory not saved"},
                      KilledAt{"stopped#2", "run 2, the memory saved, the restore not marked"},
                      KilledAt{"marked#2", "run 2, the restore marked"},
                      KilledAt{"decided#3", "run 3, before the backup is removed"},
                      KilledAt{"backup-removed#1", "run 3, the backup removed, the update not told"}),
    [](const ::testing::TestParamInfo<KilledAt>& info) {
        QString name = QString::fromLatin1(info.param.step);
        name.replace('#', '_').replace('-', '_');
        return name.toStdString();
    });

} // namespace
