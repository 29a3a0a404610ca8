// The main window's test harness on the stand-in engine: import, play and the result
// file; the checks of answers and screens; the batch by list; what test mode gates; the
// count; the input timing file.
#include "HarnessFixture.h"
#include "ResultFileShape.h"

#include "RZDevice.h"
#include "RichEdit.h"
#include "enginehost/JRAITask.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QRegularExpression>
#include <QToolBar>
#include <csignal>
#include <map>
#include <optional>
#include <sys/resource.h>

namespace harness {
namespace {

using namespace TestHarness;

bool Matches(const QRegularExpression& pattern, const QByteArray& line)
{
    return pattern.match(QString::fromUtf8(line)).hasMatch();
}

// The check lines of a result file: between the start line and the end line(s).
QList<QByteArray> CheckLines(const QList<QByteArray>& results)
{
    QList<QByteArray> checks;
    for (qsizetype i = 2; i < results.size(); ++i)
        if (!harness::IsEndLine(results[i]))
            checks.append(results[i]);
    return checks;
}

// 1 + 2 EXE and its answer, then the main menu's screen (the run screen would show the
// calculations of every play so far).
constexpr char kSumLog[] = "; one plus two\r\n"
                           "[AC/ON]\r\n"
                           "[1]\r\n"
                           "[+]\r\n"
                           "[2]\r\n"
                           "[EXE]\r\n"
                           "[Cap.Ans.0001]\r\n"
                           "[MENU]\r\n"
                           "[Cap.Screen.0002]\r\n"
                           "[1]\r\n";

// ---------------------------------------------------------------- import and play

TEST_F(HarnessTest, ImportedLogPlaysAndItsResultFileReadsOk)
{
    StartHarness();
    const QString log = WriteFile("sum.log", kSumLog);
    ASSERT_TRUE(Import(log));
    // One paragraph a key; the ids follow their check keys as text.
    EXPECT_EQ(Edit().GetText(), QStringLiteral("O\r1\r+\r2\rl\rQ[0001]\rp\rH[0002]\r1\r"));
    EXPECT_FALSE(View()->GetKeyLogDoc()->IsModified());
    EXPECT_TRUE(m_frame->IsEditorMode());
    // The id's characters (Q, "." or digits would do) are never taken for keys.
    EXPECT_EQ(View()->CollectKeyPositions(), 9);
    CRZDevice* device = m_frame->GetDevice();
    for (int position : {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26}) {
        const QByteArray face = Edit().GetCharFormat(position, position + 1).FaceName().toLatin1();
        EXPECT_FALSE(device->IsKeyFont(face.constData())) << position;
    }

    // The first play has nothing to compare with; its received files become the
    // expected ones, and the second play of the same log matches them.
    ASSERT_TRUE(PlayTest());
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
    EXPECT_EQ(CheckLines(Results("sum.log")),
              (QList<QByteArray>{"Ans0001\tERROR", "Capture0002\tERROR(Miss File)"}));
    EXPECT_EQ(Lines(ReplayAnswersPath(Base("sum.log"))), QList<QByteArray>{"Ans0001\tR\t3\t"});
    Bless("sum.log", {"0002"});

    ASSERT_TRUE(PlayTest());
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
    const QList<QByteArray> results = Results("sum.log");
    ASSERT_GE(results.size(), 5);
    EXPECT_EQ(QString::fromUtf8(results[0]), log);
    EXPECT_TRUE(harness::IsStartLine(results[1])) << results[1].toStdString();
    EXPECT_EQ(results[2], "Ans0001\tOK");
    EXPECT_EQ(results[3], "Capture0002\tOK");
    EXPECT_TRUE(harness::IsEndLine(results[4])) << results[4].toStdString();
    EXPECT_FALSE(QFile::exists(DiffScreenPath(Base("sum.log"), "0002")));
    const std::vector<uint8_t> keys = {0x11, 0x73, 0x43, 0x63, 0x32, kCapAns, 0x49, kCapScreen, 0x73};
    std::vector<uint8_t> twice = keys;
    twice.insert(twice.end(), keys.begin(), keys.end());
    EXPECT_EQ(PlayedKeys(), twice);
}

// A key that ends in an error reaches the engine once, wherever it stands: the engine
// reports it done and then ends its play, and only the first goes on. Mid-log the next
// key is on its way by then; at the end the play stands on the erring key, which must
// not go again. Each log starts with AC/ON: an error left on the screen by the log
// before swallows every other key, and the next log's error would never come.
TEST_F(HarnessTest, EveryKeyIsPlayedOnceAroundAnError)
{
    StartHarness();
    struct Case {
        const char* name;
        QByteArray log;
        std::vector<uint8_t> keys;
    };
    constexpr uint8_t kAcOn = 0x11;
    const Case cases[] = {
        {"error mid-log",
         "[AC/ON]\n[1]\n[\x81\x80]\n[0]\n[EXE]\n[2]\n[EXE]\n",
         {kAcOn, 0x73, kDivide, kZero, 0x32, 0x63, 0x32}},
        {"error at the end", "[AC/ON]\n[1]\n[\x81\x80]\n[0]\n[EXE]\n", {kAcOn, 0x73, kDivide, kZero, 0x32}},
    };
    for (const Case& c : cases) {
        jorn::control::ClearLogs();
        ASSERT_TRUE(RunLog(QStringLiteral("error.log"), c.log)) << c.name;
        EXPECT_EQ(PlayedKeys(), c.keys) << c.name;
        EXPECT_EQ(State(), STATE_STOP) << c.name;
    }
}

// Right after start-up no state has been shown yet; the first Stop shown then, after the
// play's result file was made, ends no play and writes no end line into it.
TEST_F(HarnessTest, OnlyTheStopThatEndsAPlayEndsTheResultFile)
{
    StartHarness();
    const QString log = WriteFile("first.log", "[1]\n[Cap.Ans.1]\n");
    ASSERT_TRUE(Import(log));
    m_frame->Player().SetLastShownState(0);
    ASSERT_TRUE(PlayTest());
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
    QStringList problems;
    EXPECT_EQ(harness::CheckResultShape(Results("first.log"), log, problems),
              QList<QByteArray>{"Ans1\tERROR"});
    EXPECT_TRUE(problems.isEmpty()) << problems.join(", ").toStdString();
}

TEST_F(HarnessTest, EnginesEndOfPlayGoesOnWhenNoKeyIsOnItsWay)
{
    StartHarness();
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo});
    CaretToStart();
    // The first key's done notice is held back; when it comes, the second key meets a
    // refusal, and the play stands still without a key on its way.
    jorn::control::WithholdNotices(JRAI_TASK_KEYLOGDATAIN, 1);
    Command(Cmd::AutoPlay);
    Settle();
    ASSERT_EQ(PlayedKeys(), std::vector<uint8_t>{kOne});
    jorn::control::FailNext(jorn::control::Operation::RequestResidentTask, JRAI_TASK_KEYLOGDATAIN,
                            JRAI_RESULT_TASK_RUNNING);
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_KEYLOGDATAIN, 0));
    Settle();
    ASSERT_EQ(PlayedKeys(), std::vector<uint8_t>{kOne});
    ASSERT_EQ(State(), STATE_PLAY);
    // The engine's end of play hands the waiting key over again.
    ASSERT_TRUE(jorn::control::InjectPlayNotice(9));
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo}));
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
}

// ---------------------------------------------------------------- checks

// While it stands, no file grows past `bytes`: a write there fails as on a full disk
// (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit limit = m_limit;
        limit.rlim_cur = std::min(bytes, m_limit.rlim_max);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_limit{};
    void (*m_signal)(int) = SIG_DFL;
};

TEST_F(HarnessTest, CheckDataGiveTheirResultLines)
{
    StartHarness();
    struct Case {
        const char* name;
        QByteArray log;
        std::optional<jorn::control::CheckData> data;
        std::function<void(const QString& base)> prepare;
        QList<QByteArray> lines; // after the start line, before the end line
        // The received answers fill the disk once the play has made them.
        bool fullDisk = false;
    };
    const QByteArray failedAnswer =
        "答えデータチェックフェイズにおいて、答えデータの取得に失敗しました。(052)";
    const Case cases[] = {
        {"answer as expected",
         "[Cap.Ans.0001]\n",
         jorn::control::CheckData{1, 'R', "5", ""},
         [&](const QString& base) { WriteFile(QFileInfo(base).fileName() + ".ans", "Ans0001\tR\t5\t\r\n"); },
         {"Ans0001\tOK"}},
        {"answer code X",
         "[Cap.Ans.0001]\n",
         jorn::control::CheckData{1, 'X', "5", ""},
         {},
         {failedAnswer, ""}},
        {"screen of type 3",
         "[Cap.Screen.0001]\n",
         jorn::control::CheckData{3, 0, "", ""},
         {},
         {"LCD のデータチェックフェイズにおいて、取得した電卓のデータタイプが不正でした。(002)", ""}},
        {"answer without id",
         "[Cap.Ans.]\n",
         {},
         {},
         {"答えデータチェックフェイズにおいて、検証データIDの取得に失敗しました。(055)", ""}},
        {"screen without id",
         "[Cap.Screen.]\n",
         {},
         {},
         {"LCD のデータチェックフェイズにおいて、検証データIDの取得に失敗しました。(005)", ""}},
        // An id that would reach outside the log's own file names.
        {"id with a slash",
         "[Cap.Ans.a/b]\n",
         {},
         {},
         {"答えデータチェックフェイズにおいて、検証データIDの取得に失敗しました。(055)", ""}},
        {"replay answers unopenable",
         "[Cap.Ans.0001]\n",
         {},
         [](const QString& base) { QDir().mkpath(ReplayAnswersPath(base)); },
         {"答えデータチェックフェイズにおいて、答えデータ保存ファイルのオープンに失敗しました。(053)", "",
          "Ans0001\tERROR"}},
        {"replay answers on a full disk",
         "[Cap.Ans.0001]\n",
         {},
         {},
         {"答えデータチェックフェイズにおいて、答えデータ保存ファイルの下記込みに失敗しました。(054)", "",
          "Ans0001\tERROR"},
         true},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("check%1.log").arg(index++);
        const QString log = WriteFile(name, c.log);
        if (c.prepare)
            c.prepare(Base(name));
        ASSERT_TRUE(Import(log)) << c.name;
        if (c.data)
            jorn::control::SetNextCheckData(*c.data);
        ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestPlayLog)) << c.name;
        std::optional<FileSizeLimit> limit;
        if (c.fullDisk) {
            // The result file stays far below the limit.
            constexpr rlim_t kFull = 1 << 20;
            QFile replay(ReplayAnswersPath(Base(name)));
            ASSERT_TRUE(replay.open(QIODevice::Append));
            ASSERT_TRUE(replay.resize(kFull));
            limit.emplace(kFull);
        }
        ASSERT_TRUE(PlayToStop()) << c.name;
        limit.reset();
        m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
        EXPECT_EQ(CheckLines(Results(name)), c.lines) << c.name;
    }
    EXPECT_TRUE(LogContains("答えのログを出力失敗"));
    // Nothing of an id that cannot name a file was written.
    EXPECT_EQ(QDir(m_folder).entryList({"*a*b*"}, QDir::AllEntries), QStringList{});
}

TEST_F(HarnessTest, RawScreenDumpsAreNumberedPerPlay)
{
    StartHarness(CMainFrame::MODEFLAG_AUTOTEST | CMainFrame::MODEFLAG_LCDRAWDATA);
    const QByteArray log = "[Cap.Screen.0001]\n[1]\n[Cap.Screen.0002]\n";
    ASSERT_TRUE(RunLog("dumps.log", log));
    ASSERT_TRUE(PlayTest());
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
    EXPECT_EQ(QDir(m_folder).entryList({"dumps_LCDrawData_*"}),
              (QStringList{"dumps_LCDrawData_0000000000.bin", "dumps_LCDrawData_0000000001.bin"}));
    // The second dump is the screen with the "1" typed: its picture is that screen.
    const QByteArray dump = ReadFile(Path("dumps_LCDrawData_0000000001.bin"));
    ASSERT_EQ(dump.size(), kLcdImageSize);
    EXPECT_EQ(LcdImageToBmp(dump), ReadFile(ReplayScreenPath(Base("dumps.log"), "0002")));
    EXPECT_NE(dump, ReadFile(Path("dumps_LCDrawData_0000000000.bin")));
}

TEST_F(HarnessTest, AScreenThatCannotBeWrittenNeverPassesWithAnOldOne)
{
    StartHarness();
    ASSERT_TRUE(RunLog("old.log", "[Cap.Screen.0001]\n"));
    Bless("old.log", {"0001"});
    const QString received = ReplayScreenPath(Base("old.log"), "0001");
    ASSERT_TRUE(QFile::exists(received));
    AtomicSaveFile::Faults faults;
    faults.failCommit = true;
    AtomicSaveFile::SetFaults(&faults);
    ASSERT_TRUE(PlayTest());
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
    EXPECT_EQ(CheckLines(Results("old.log")), QList<QByteArray>{"Capture0001\tERROR(Miss File)"});
    EXPECT_FALSE(QFile::exists(received));
}

TEST_F(HarnessTest, ChangedScreenGivesADifferencePicture)
{
    StartHarness();
    ASSERT_TRUE(RunLog("screen.log", "[AC/ON]\n[7]\n[Cap.Screen.0001]\n"));
    Bless("screen.log", {"0001"});
    ASSERT_TRUE(RunLog("screen.log", "[AC/ON]\n[1]\n[Cap.Screen.0001]\n"));
    EXPECT_EQ(CheckLines(Results("screen.log")), QList<QByteArray>{"Capture0001\tERROR(No File)"});
    const QByteArray diff = ReadFile(DiffScreenPath(Base("screen.log"), "0001"));
    ASSERT_EQ(diff.size(), kDiffBmpSize);
    // The 7's own dots are red (expected only), the 1's blue (received only).
    std::map<int, int> colours;
    for (qsizetype i = kDiffBmpHeaderSize; i < diff.size(); ++i) {
        ++colours[uint8_t(diff[i]) >> 4];
        ++colours[uint8_t(diff[i]) & 0x0F];
    }
    EXPECT_GT(colours[5], 0);
    EXPECT_GT(colours[8], 0);
    for (const auto& [colour, count] : colours)
        EXPECT_TRUE(colour == 0 || colour == 5 || colour == 8 || colour == 11) << colour;
}

// ---------------------------------------------------------------- batch

TEST_F(HarnessTest, ListPlaysItsLogsOneAfterTheOtherOnTimerFive)
{
    StartHarness();
    WriteFile("runs/one.log", "[AC/ON]\n[2]\n[EXE]\n[Cap.Ans.1]\n");
    WriteFile("runs/sub/two.log", "[AC/ON]\n[3]\n[EXE]\n[Cap.Ans.2]\n");
    WriteFile("runs/one.ans", "Ans1\tR\t2\t\n");
    WriteFile("runs/sub/two.ans", "Ans2\tR\t3\t\n");
    // Entries from the list's folder; blank lines are passed over.
    const QString list = WriteFile("runs/all.lst", "one.log\r\n\r\n\nsub/two.log\r\n");
    m_dialogs.QueueAccept({list});
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestBatchByList));
    EXPECT_EQ(m_dialogs.Last().defaultSuffix, "lst");
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(m_frame->Harness().TestIndex(), 1);
    // Timer 5 plays the next log once the state is Stop.
    ASSERT_TRUE(FireIfActive(TestHarnessRunner::kTimerTestBatch));
    ASSERT_TRUE(PlayToStop());
    ASSERT_TRUE(FireIfActive(TestHarnessRunner::kTimerTestBatch));
    EXPECT_EQ(m_frame->Harness().TestIndex(), -1);
    EXPECT_FALSE(m_timers->IsTimerActive(TestHarnessRunner::kTimerTestBatch));
    EXPECT_EQ(m_dialogs.Requests().size(), 1u);
    EXPECT_EQ(QString::fromUtf8(Results("runs/one.log").value(0)), Path("runs/one.log"));
    EXPECT_EQ(QString::fromUtf8(Results("runs/sub/two.log").value(0)), Path("runs/sub/two.log"));
    EXPECT_EQ(CheckLines(Results("runs/one.log")), QList<QByteArray>{"Ans1\tOK"});
    EXPECT_EQ(CheckLines(Results("runs/sub/two.log")), QList<QByteArray>{"Ans2\tOK"});
}

TEST_F(HarnessTest, TimerFiveWaitsWhileAPlayRunsOrPauses)
{
    StartHarness();
    ASSERT_TRUE(Import(WriteFile("wait.log", "[1]\n[+]\n[2]\n")));
    jorn::control::WithholdNotices(JRAI_TASK_KEYLOGDATAIN, 1);
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestPlayLog));
    Settle();
    ASSERT_EQ(State(), STATE_PLAY);
    m_timers->ClearCalls();
    m_frame->Harness().TF_TimeOut_WaitStop();
    EXPECT_EQ(m_timers->Calls(), std::vector<FakeTimerHost::Call>{FakeTimerHost::Set(5, 1000)});
    // In a pause the batch waits for the user.
    Command(Cmd::Pause);
    Settle();
    ASSERT_EQ(State(), STATE_PAUSE);
    m_timers->ClearCalls();
    m_frame->Harness().TF_TimeOut_WaitStop();
    EXPECT_TRUE(m_timers->Calls().empty());
    EXPECT_EQ(m_dialogs.Requests().size(), 1u);
    Command(Cmd::Stop);
    ASSERT_TRUE(PlayToStop());
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
}

TEST_F(HarnessTest, UnreadableEntryEndsTheBatchWithALineInItsOwnFile)
{
    StartHarness();
    WriteFile("one.log", "[1]\n");
    WriteFile("three.log", "[3]\n");
    const QString list = WriteFile("all.lst", "one.log\nmissing.log\nthree.log\n");
    m_dialogs.QueueAccept({list});
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestBatchByList));
    ASSERT_TRUE(PlayToStop());
    const QByteArray first = ReadFile(ResultPath(Base("one.log")));
    ASSERT_TRUE(FireIfActive(TestHarnessRunner::kTimerTestBatch));
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(Results("missing.log"),
              QList<QByteArray>{"キーログファイルのインポートがキャンセルされました。(100)"});
    EXPECT_EQ(ReadFile(ResultPath(Base("one.log"))), first);
    EXPECT_EQ(m_frame->Harness().TestIndex(), -1);
    EXPECT_TRUE(m_frame->Harness().TestLogPath().isEmpty());
    EXPECT_FALSE(QFile::exists(ResultPath(Base("three.log"))));
    EXPECT_FALSE(m_timers->IsTimerActive(TestHarnessRunner::kTimerTestBatch));
}

// A log whose files would land on a test log of its batch is passed over and every test
// log stays as it was; the reason goes into the log's result file where that is no test
// log itself.
TEST_F(HarnessTest, NoFileOfATestLandsOnATestLogOfTheBatch)
{
    StartHarness();
    const QByteArray keys = "[1]\n[Cap.Ans.1]\n";
    // calc.txt would be its own result file, a.log's result file would be a.txt, c.log's
    // received answers would be c_replay.ans; c_replay.ans and d.log play.
    const QStringList names = {"calc.txt", "a.log", "a.txt", "c.log", "c_replay.ans", "d.log"};
    for (const QString& name : names)
        WriteFile(name, keys);
    const QString list = WriteFile("all.lst", names.join('\n').toUtf8());
    m_dialogs.QueueAccept({list});
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestBatchByList));
    ASSERT_TRUE(PlayToStop());
    ASSERT_TRUE(FireIfActive(TestHarnessRunner::kTimerTestBatch));
    ASSERT_TRUE(PlayToStop());
    ASSERT_TRUE(FireIfActive(TestHarnessRunner::kTimerTestBatch));
    EXPECT_EQ(m_frame->Harness().TestIndex(), -1);

    for (const QString& name : names)
        EXPECT_EQ(ReadFile(Path(name)), keys) << name.toStdString();
    EXPECT_EQ(Results("c.log"),
              QList<QByteArray>{"テストログ " + Path("c_replay.ans").toUtf8() +
                                " に結果を上書きするため、このテストログは再生しませんでした。(101)"});
    EXPECT_EQ(CheckLines(Results("c_replay.ans")), QList<QByteArray>{"Ans1\tERROR"});
    EXPECT_EQ(CheckLines(Results("d.log")), QList<QByteArray>{"Ans1\tERROR"});
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kCapAns, kOne, kCapAns}));

    // Imported alone, a log named as its own result file is not imported either, and
    // playing then plays nothing.
    const QString kept = WriteFile("one.txt", keys);
    ASSERT_TRUE(Import(kept));
    EXPECT_TRUE(m_frame->Harness().TestLogPath().isEmpty());
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestPlayLog));
    Settle();
    EXPECT_EQ(ReadFile(kept), keys);
    EXPECT_EQ(PlayedKeys().size(), 4u);
}

// x.log's received answers and screens would be x_replay.log's expected ones: x.log is
// passed over with the reason, and x_replay.log passes against its own files. A log
// listed again would write over its first play's results: its line follows them.
TEST_F(HarnessTest, NoFileOfATestLandsOnAnExpectedFileOrAnEarlierResult)
{
    StartHarness();
    // A log imported alone is a batch of one, which ends at the next step.
    ASSERT_TRUE(Import(WriteFile("x_replay.log", kSumLog)));
    ASSERT_TRUE(PlayTest());
    ASSERT_TRUE(FireIfActive(TestHarnessRunner::kTimerTestBatch));
    ASSERT_EQ(m_frame->Harness().TestIndex(), -1);
    Bless(QStringLiteral("x_replay.log"), {QStringLiteral("0002")});
    const QString answers = ExpectedAnswersPath(Base("x_replay.log"));
    const QString screen = ExpectedScreenPath(Base("x_replay.log"), QStringLiteral("0002"));
    const QByteArray expectedAnswers = ReadFile(answers);
    const QByteArray expectedScreen = ReadFile(screen);
    // Other answers and another screen under the same ids.
    WriteFile("x.log", "[AC/ON]\n[2]\n[+]\n[2]\n[EXE]\n[Cap.Ans.0001]\n[Cap.Screen.0002]\n");
    m_dialogs.QueueAccept({WriteFile("all.lst", "x.log\nx_replay.log\nx_replay.log\n")});
    jorn::control::ClearLogs();
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestBatchByList));
    ASSERT_TRUE(PlayToStop());
    ASSERT_TRUE(FireIfActive(TestHarnessRunner::kTimerTestBatch));
    EXPECT_EQ(m_frame->Harness().TestIndex(), -1);
    EXPECT_EQ(State(), STATE_STOP);

    EXPECT_EQ(ReadFile(answers), expectedAnswers);
    EXPECT_EQ(ReadFile(screen), expectedScreen);
    EXPECT_EQ(Results("x.log"),
              QList<QByteArray>{"期待値ファイル " + answers.toUtf8() +
                                " に結果を上書きするため、このテストログは再生しませんでした。(102)"});
    const QList<QByteArray> results = Results("x_replay.log");
    ASSERT_EQ(results.size(), 6);
    EXPECT_EQ(CheckLines(results.first(5)), (QList<QByteArray>{"Ans0001\tOK", "Capture0002\tOK"}));
    EXPECT_EQ(results[5], "テストログ " + Path("x_replay.log").toUtf8() +
                              " の結果を上書きするため、このテストログは再生しませんでした。(104)");
    EXPECT_EQ(PlayedKeys().size(), 9u) << "x_replay.log once";
    // The self-check reads the result file as the harness wrote it, the line after the
    // results included.
    const QStringList batch = ReadListFile(Path("all.lst"));
    const std::vector<QList<QByteArray>> after = LinesAfterResults(batch, BatchGuard(batch, Path("all.lst")));
    QStringList problems;
    EXPECT_EQ(CheckResultShape(results, Path("x_replay.log"), problems, after[1]),
              (QList<QByteArray>{"Ans0001\tOK", "Capture0002\tOK"}));
    EXPECT_EQ(problems, QStringList{});
}

// Links stand where a log writes, onto the next log and its expected answers and onto
// files outside the batch, as symbolic and as hard links: every file of the log is written
// as a file of its own, and what the links led to keeps its bytes. The next log then
// plays against its own answers.
TEST_F(HarnessTest, NoFileOfATestIsWrittenThroughALink)
{
    StartHarness(CMainFrame::MODEFLAG_AUTOTEST | CMainFrame::MODEFLAG_LCDRAWDATA);
    for (const bool symbolic : {true, false}) {
        const QString folder = symbolic ? QStringLiteral("symbolic/") : QStringLiteral("hard/");
        WriteFile(folder + "a.log", "[AC/ON]\n[1]\n[EXE]\n[Cap.Ans.0001]\n[Cap.Screen.0002]\n");
        // An expected screen all dark: the received one differs.
        WriteFile(folder + "a_0002.bmp", LcdImageToBmp(QByteArray(kLcdImageSize, '\xFF')));
        const QByteArray bLog = "[AC/ON]\n[2]\n[EXE]\n[Cap.Ans.0001]\n";
        WriteFile(folder + "b.log", bLog);
        WriteFile(folder + "b.ans", "Ans0001\tR\t2\t\n");
        // The written name and what it leads to.
        const std::pair<QString, QString> links[] = {
            {"a.txt", "b.log"},
            {"a_replay.ans", "b.ans"},
            {"a_replay_0002.bmp", "kept_screen"},
            {"a_error_0002.bmp", "kept_difference"},
            {"a_LCDrawData_0000000000.bin", "kept_dump"},
            {"missing.txt", "kept_result"},
        };
        std::map<QString, QByteArray> kept;
        for (const auto& [name, target] : links) {
            if (!QFile::exists(Path(folder + target)))
                WriteFile(folder + target, "kept " + target.toUtf8());
            kept[target] = ReadFile(Path(folder + target));
            if (symbolic)
                ASSERT_TRUE(QFile::link(target, Path(folder + name))) << name.toStdString();
            else
                ASSERT_TRUE(HardLink(Path(folder + target), Path(folder + name))) << name.toStdString();
        }
        m_dialogs.QueueAccept({WriteFile(folder + "all.lst", "a.log\nb.log\nmissing.log\n")});
        ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestBatchByList));
        // Two plays, then the missing log ends the batch.
        for (int play = 0; play < 3 && m_frame->Harness().TestIndex() != -1; ++play) {
            ASSERT_TRUE(PlayToStop());
            FireIfActive(TestHarnessRunner::kTimerTestBatch);
        }
        EXPECT_EQ(m_frame->Harness().TestIndex(), -1);

        const std::string what = folder.toStdString();
        for (const auto& [target, bytes] : kept)
            EXPECT_EQ(ReadFile(Path(folder + target)), bytes) << what << target.toStdString();
        for (const auto& [name, target] : links) {
            const QFileInfo written(Path(folder + name));
            EXPECT_TRUE(written.isFile() && !written.isSymLink()) << what << name.toStdString();
            EXPECT_EQ(Links(written.filePath()), 1u) << what << name.toStdString();
        }
        EXPECT_EQ(CheckLines(Results(folder + "a.log")),
                  (QList<QByteArray>{"Ans0001\tERROR", "Capture0002\tERROR(No File)"}))
            << what;
        EXPECT_EQ(CheckLines(Results(folder + "b.log")), QList<QByteArray>{"Ans0001\tOK"}) << what;
        EXPECT_EQ(Results(folder + "missing.log"),
                  QList<QByteArray>{"キーログファイルのインポートがキャンセルされました。(100)"})
            << what;
    }
}

// A list entry holding NUL names no file ("b\0.log" would be "b" to the system): it is
// refused as an unreadable log, and nothing is read from or written to the name before
// the NUL.
TEST_F(HarnessTest, AnEntryHoldingNulIsAnUnreadableName)
{
    StartHarness();
    WriteFile("one.log", "[1]\n");
    const QByteArray keys = "[2]\n[Cap.Ans.1]\n";
    WriteFile("b", keys);
    WriteFile("three.log", "[3]\n");
    m_dialogs.QueueAccept({WriteFile("all.lst", QByteArray("one.log\nb\0.log\nthree.log\n", 25))});
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestBatchByList));
    ASSERT_TRUE(PlayToStop());
    ASSERT_TRUE(FireIfActive(TestHarnessRunner::kTimerTestBatch));
    Settle();
    EXPECT_EQ(m_frame->Harness().TestIndex(), -1);
    EXPECT_FALSE(m_timers->IsTimerActive(TestHarnessRunner::kTimerTestBatch));
    EXPECT_EQ(ReadFile(Path("b")), keys);
    EXPECT_EQ(PlayedKeys(), std::vector<uint8_t>{kOne});
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files),
              (QStringList{"all.lst", "b", "one.log", "one.txt", "one_replay.ans", "three.log"}));
}

TEST_F(HarnessTest, EscEndsTheImportAndTheBatch)
{
    StartHarness();
    WriteFile("one.log", "[1]\n[2]\n[3]\n");
    WriteFile("two.log", "[4]\n");
    const QString list = WriteFile("all.lst", "one.log\ntwo.log\n");
    EscapeKeyProbe::SetPressedForTest(true);
    m_dialogs.QueueAccept({list});
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestBatchByList));
    Settle();
    // The first line came in, then the import ended; nothing plays.
    EXPECT_EQ(Edit().GetText(), QStringLiteral("1\r"));
    EXPECT_EQ(Results("one.log"),
              QList<QByteArray>{"キーログファイルのインポートがキャンセルされました。(100)"});
    EXPECT_EQ(m_frame->Harness().TestIndex(), -1);
    EXPECT_EQ(State(), STATE_STOP);
    EXPECT_TRUE(PlayedKeys().empty());
    EXPECT_FALSE(QFile::exists(ResultPath(Base("two.log"))));
}

TEST_F(HarnessTest, EmptyOrUnreadableListStartsNothing)
{
    StartHarness();
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_folder));
    for (const QString& list : {WriteFile("empty.lst", "\r\n\n"), Path("missing.lst")}) {
        m_dialogs.QueueAccept({list});
        ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestBatchByList));
        Settle();
        EXPECT_EQ(m_frame->Harness().TestIndex(), -1);
        EXPECT_EQ(View(), nullptr);
    }
    // Playing without an imported log does nothing either.
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestPlayLog));
    Settle();
    QDir::setCurrent(current);
    EXPECT_EQ(State(), STATE_STOP);
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), (QStringList{"empty.lst"}));
}

// ---------------------------------------------------------------- test mode gates it all

QMenu* ShownTestMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->objectName() == QStringLiteral("TestHarnessMenu") ? menu : nullptr;
}

void RightClick(QWidget* widget)
{
    const QPoint middle = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, middle, widget->mapToGlobal(middle));
    QApplication::sendEvent(widget, &event);
}

TEST_F(HarnessTest, WithoutTestModeNothingIsReachable)
{
    StartHarness(0);
    QToolBar* toolBar = m_frame->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    for (QWidget* widget : {m_frame->GetMdiArea()->viewport(), static_cast<QWidget*>(toolBar)}) {
        RightClick(widget);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    for (uint32_t id = Cmd::TestBatchByList; id <= Cmd::TestCountLog; ++id) {
        EXPECT_FALSE(m_frame->HasCommandHandler(id)) << id;
        EXPECT_FALSE(m_frame->Router().Execute(id)) << id;
    }
    EXPECT_TRUE(m_dialogs.Requests().empty());

    // Check data of a play leave no file anywhere: not without test mode, and not in
    // test mode while no test log is imported.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_folder));
    NewKeyLog();
    AppendKeys({kOne, kCapAns, kCapScreen});
    for (int32_t modeFlag : {0, CMainFrame::MODEFLAG_AUTOTEST | CMainFrame::MODEFLAG_LCDRAWDATA}) {
        m_app->GetAppParams().m_ConstParams.m_nModeFlag = modeFlag;
        // Without test mode the check keys are no keys: the "1" brings a screen.
        jorn::control::SetNextCheckData({2, 0, "", ""});
        View()->m_bKeyPosValid = false;
        CaretToStart();
        Command(Cmd::AutoPlay);
        ASSERT_TRUE(PlayToStop());
        m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
    }
    QDir::setCurrent(current);
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kOne, kCapAns, kCapScreen}));
    EXPECT_TRUE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(HarnessTest, TestModeOffersTheFourCommandsOnlyInStop)
{
    StartHarness();
    QToolBar* toolBar = m_frame->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    for (QWidget* widget : {m_frame->GetMdiArea()->viewport(), static_cast<QWidget*>(toolBar)}) {
        RightClick(widget);
        QMenu* menu = ShownTestMenu();
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts.append(action->text());
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        }
        EXPECT_EQ(texts, (QStringList{"Batch processing by the list", "Import auto test log",
                                      "Playng auto test log", "Counting log data"}));
        menu->close();
        Settle();
    }

    const auto enabled = [&](uint32_t id) { return m_frame->Router().QueryState(id).enabled; };
    ASSERT_TRUE(Import(WriteFile("held.log", "[1]\n[2]\n")));
    // Playing: the first key's done notice is held back.
    jorn::control::WithholdNotices(JRAI_TASK_KEYLOGDATAIN, 1);
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestPlayLog));
    Settle();
    ASSERT_EQ(State(), STATE_PLAY);
    for (uint32_t id : {Cmd::TestBatchByList, Cmd::TestImportLog, Cmd::TestPlayLog})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(Cmd::TestCountLog));
    EXPECT_FALSE(m_frame->Router().Execute(Cmd::TestImportLog));
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_KEYLOGDATAIN, 0));
    ASSERT_TRUE(PlayToStop());
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
    EXPECT_TRUE(enabled(Cmd::TestImportLog));

    Command(Cmd::Record);
    Settle();
    ASSERT_EQ(State(), STATE_RECORD);
    for (uint32_t id : {Cmd::TestBatchByList, Cmd::TestImportLog, Cmd::TestPlayLog})
        EXPECT_FALSE(enabled(id)) << id;
    Command(Cmd::Stop);
    ASSERT_TRUE(PlayToStop());
    EXPECT_TRUE(m_dialogs.Requests().size() == 1);
}

// ---------------------------------------------------------------- count, timing file

TEST_F(HarnessTest, CountShowsLinesCharactersKeysAndComment)
{
    StartHarness();
    Command(Cmd::FileNew);
    Settle();
    ASSERT_NE(View(), nullptr);
    AppendKeys({kOne, kPlus});
    AppendComment("ab\r\n");
    AppendKeys({kTwo});
    AppendComment("cd");
    Edit().SetSel(3, 5);
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::TestCountLog));
    ASSERT_FALSE(m_boxes.Requests().empty());
    EXPECT_EQ(m_boxes.Last().text, QStringLiteral("全行数=2\n全文字数=9\nキートップ数=3\nコメント文字数=6"));
    EXPECT_EQ(m_boxes.Last().caption, QStringLiteral("Tavrin"));
    EXPECT_EQ(m_boxes.Last().code, -1);
    // The selection stays as it was.
    int start = 0, end = 0;
    Edit().GetSel(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(3, 5));
}

TEST_F(HarnessTest, InputTimingGivesALinePerImportedLine)
{
    StartHarness(CMainFrame::MODEFLAG_AUTOTEST | CMainFrame::MODEFLAG_MEASURE_INPUT);
    const QString log = WriteFile("timed.log", "[1]\n; not a key\n[+]\n[Cap.Ans.1]\n");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_settings.Root()));
    const bool imported = Import(log);
    QDir::setCurrent(current);
    ASSERT_TRUE(imported);
    const QList<QByteArray> lines = Lines(m_settings.Root() + QStringLiteral("/MesureInput.log"));
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression pattern(QStringLiteral("^WM_APP_KEY_LOG_RECORD 処理時間 = \\d+ \\[ms\\]$"));
    for (const QByteArray& line : lines)
        EXPECT_TRUE(Matches(pattern, line)) << line.toStdString();
}

} // namespace
} // namespace harness
