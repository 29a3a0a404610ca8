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
#include <optional>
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
    // at a step (TAVRIN_TEST_HALT_AT) is handed to atHalt, then killed. A run it had
    // started already is held meanwhile, until the killed one is down to its last thread
    // (every file it held closed): then it meets what a run after a crash meets, at once.
    bool AllRunsEnd(const std::function<void()>& atHalt = {})
    {
        const bool ended = PumpUntil(
            [&] {
                size_t starts = 0, launches = 0, ends = 0;
                for (const JournalLine& line : Journal()) {
                    starts += line.what.startsWith("start argv=");
                    launches += line.what.startsWith("launch ");
                    ends += line.what.startsWith("exit ");
                    if (line.what.startsWith("halt ") && m_killed.insert(line.pid).second)
                        KillHalted(line.pid, atHalt);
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

    void KillHalted(qint64 pid, const std::function<void()>& atHalt)
    {
        qint64 next = 0;
        const auto launched = [&] {
            for (const JournalLine& line : Journal())
                if (line.pid == pid && line.what.startsWith("launch "))
                    return true;
            return false;
        };
        if (launched()) {
            const QString waits = QStringLiteral(" /waitterminate %1 ").arg(pid);
            EXPECT_TRUE(PumpUntil(
                [&] {
                    for (const JournalLine& line : Journal())
                        if (line.what.startsWith("start argv=") && line.what.contains(waits))
                            next = line.pid;
                    return next != 0;
                },
                20000))
                << "the run started before the halt never came";
            if (next != 0)
                EXPECT_EQ(::kill(pid_t(next), SIGSTOP), 0);
        }
        if (atHalt)
            atHalt();
        EXPECT_EQ(::kill(pid_t(pid), SIGKILL), 0);
        EXPECT_TRUE(PumpUntil([&] { return IsDown(pid); }, 20000)) << pid << " never went down";
        if (next != 0)
            EXPECT_EQ(::kill(pid_t(next), SIGCONT), 0);
    }

    // Gone, or a zombie whose other threads have ended too.
    static bool IsDown(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        const qsizetype close = fields.lastIndexOf(')');
        const char state = close >= 0 && close + 2 < fields.size() ? fields[close + 2] : '?';
        const auto all = QDir::AllEntries | QDir::NoDotAndDotDot;
        return (state == 'Z' || state == 'X') &&
               QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(all).size() <= 1;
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

// A run killed at a step: the n-th time any run reaches it; and the user's starts after
// it, as many as it takes to end the update, each with its boxes.
struct KilledAt {
    const char* step;
    const char* what;
    int userStarts;
    // Every box of every run, in turn (-1 for a warning of the update's own).
    std::vector<int> boxes;
    // The backup file as the halted run leaves it, cut: to that many bytes, or (negative)
    // to that many hundredths of its size. A marked one is then no longer what its mark
    // records, as after storage damage; run 1's, before its mark, as a calculator that
    // writes in place leaves it.
    std::optional<int> cutTo;
    // The cut backup was marked: it is kept aside, never restored from.
    bool keptAside = false;
};

void PrintTo(const KilledAt& at, std::ostream* out)
{
    *out << at.step;
    if (at.cutTo)
        *out << " cut to " << *at.cutTo;
}

class UpdateRunKilledTest : public UpdateThreeRunsTest, public ::testing::WithParamInterface<KilledAt> {};

TEST_P(UpdateRunKilledTest, TheUsersNextStartsEndTheUpdateWithTheMemory)
{
    const KilledAt& at = GetParam();
    SCOPED_TRACE(at.what);
    QProcessEnvironment environment = RunEnvironment();
    environment.insert("TAVRIN_TEST_HALT_AT", at.step);
    const QString folder = UserData() + "/T2W7R4E1";
    const QString backup = folder + "/BACKUP.v2m";
    QByteArray cut;
    const auto atHalt = [&] {
        if (!at.cutTo)
            return;
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << "no backup to cut";
        const qint64 size = *at.cutTo >= 0 ? *at.cutTo : file.size() * -*at.cutTo / 100;
        ASSERT_TRUE(file.resize(size));
        cut = file.readAll();
    };
    for (int start = 0; start < at.userStarts; ++start) {
        StartAsTheUser(environment);
        const bool ended = AllRunsEnd(atHalt);
        ASSERT_TRUE(ended) << "start " << start + 1;
        // A backup that no longer matches its mark is never restored from: the memory
        // stays as it is, with the old ROM.
        if (at.keptAside && start == 1) {
            const QString sheet = UserCalculator("MENU,2");
            EXPECT_TRUE(sheet.contains("Ans: 7") && sheet.contains("42")) << sheet.toStdString();
            EXPECT_FALSE(UserCalculator("MENU,4").contains(kNewOs));
        }
    }
    ShowJournal();
    ASSERT_EQ(m_killed.size(), 1u) << "no run reached " << at.step;
    // The update ended: the new ROM recorded, nothing of the update's left but a backup
    // it could not use.
    EXPECT_EQ(UseRomVer(), 610);
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (at.keptAside) {
        EXPECT_EQ(left, QStringList{"BACKUP.v2m.kept"});
        QFile kept(folder + "/BACKUP.v2m.kept");
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly) && kept.readAll() == cut);
    } else {
        EXPECT_FALSE(QFileInfo::exists(folder)) << left.join(' ').toStdString();
    }

    // Exactly these starts and boxes: the user's, each run started by the one before,
    // every run ending well but the killed one, and never a dialog.
    std::vector<int> boxes;
    size_t userStarts = 0, starts = 0, launches = 0;
    for (const JournalLine& line : Journal()) {
        if (line.what.startsWith("box code="))
            boxes.push_back(line.what.section(' ', 1, 1).mid(5).toInt());
        userStarts += line.what.startsWith("start argv=") && line.what.endsWith(" -nTavrin");
        starts += line.what.startsWith("start argv=");
        launches += line.what.startsWith("launch ");
        if (line.what.startsWith("exit "))
            EXPECT_EQ(line.what, "exit code=0") << line.pid;
        EXPECT_FALSE(line.what.startsWith("dialog ")) << "a dialog in a run of the update";
    }
    EXPECT_EQ(boxes, at.boxes);
    EXPECT_EQ(userStarts, size_t(at.userStarts));
    EXPECT_EQ(starts, userStarts + launches);
    ExpectTheMemoryOnTheNewRom();
}

// The full update's boxes: 69 as it starts, the two add-ins offered (the first taken) and
// 70 as it ends.
const std::vector<int> kUpdate = {69, 77, 77, 70};

std::vector<int> Boxes(std::initializer_list<int> before, const std::vector<int>& then = kUpdate)
{
    std::vector<int> boxes(before);
    boxes.insert(boxes.end(), then.begin(), then.end());
    return boxes;
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, UpdateRunKilledTest,
    ::testing::Values(
        // Run 1 cut off: the user's next start backs the memory up again. When it had
        // started run 2 already, run 2 finds no whole backup and says so (63).
        KilledAt{"decided#1", "run 1, told the update starts", 2, Boxes({69})},
        KilledAt{"exiting#1", "run 1, its backup half written", 2, Boxes({69, 63}), -50},
        KilledAt{"stopped#1", "run 1, its backup made, not yet marked", 2, Boxes({69, 63})},
        KilledAt{"marked#1", "run 1, its backup marked", 1, kUpdate},
        // Run 2 cut off: the user's next start restores again (69), from the backup its
        // mark vouches for; a run 3 started already is a third hidden run and stops (63).
        KilledAt{"decided#2", "run 2, before the new ROM's data comes in", 2, Boxes({69})},
        KilledAt{"copied#2", "run 2, the memory images deleted, the ROM not recorded", 2, Boxes({69})},
        KilledAt{"playing#2", "run 2, the ROM recorded and run 3 started, the restore not played", 2,
                 Boxes({69, 63})},
        KilledAt{"exiting#2", "run 2, the restore played, the memory not saved", 2, Boxes({69, 63})},
        KilledAt{"stopped#2", "run 2, the memory saved, the restore not marked", 2, Boxes({69, 63})},
        KilledAt{"marked#2", "run 2, the restore marked", 1, kUpdate},
        // Run 3 cut off: the user's next start only removes the backup.
        KilledAt{"decided#3", "run 3, before the backup is removed", 2, {69}},
        KilledAt{"backup-removed#1", "run 3, the backup removed, the update not told", 1, {69}},
        // The backup cut short after its mark, before run 2 restores from it: the next
        // start tells where and why and keeps the memory, the one after updates afresh.
        KilledAt{"decided#2", "run 2 stopped, its backup cut to nothing", 3, Boxes({69, -1}), 0, true},
        KilledAt{"decided#2", "run 2 stopped, its backup cut to one byte", 3, Boxes({69, -1}), 1, true},
        KilledAt{"decided#2", "run 2 stopped, its backup cut to 16 bytes", 3, Boxes({69, -1}), 16, true},
        KilledAt{"decided#2", "run 2 stopped, its backup cut to half", 3, Boxes({69, -1}), -50, true},
        KilledAt{"decided#2", "run 2 stopped, its backup cut to 99 %", 3, Boxes({69, -1}), -99, true}),
    [](const ::testing::TestParamInfo<KilledAt>& info) {
        QString name = QString::fromLatin1(info.param.step);
        name.replace('#', '_').replace('-', '_');
        if (info.param.keptAside)
            name += QStringLiteral("_cut_to_%1")
                        .arg(*info.param.cutTo < 0 ? QStringLiteral("%1_percent").arg(-*info.param.cutTo)
                                                   : QString::number(*info.param.cutTo));
        return name.toStdString();
    });

} // namespace
