// harness_run: plays a list of test logs with the program's own test harness and checks
// what the harness wrote.
//
//   harness_run [--timeout SECONDS] [--expect FILE | --bless DIR] LIST
//
// The list's folder is copied into a fresh temporary folder; the program starts in this
// process, offscreen, on a private home (a cold calculator) with test mode and raw screen
// dumps on ([ForDebug] ModeFlag=3); the list is chosen in the batch command's Open dialog
// and the batch runs to its end. Then, for every log of the list:
//   - it was played: none of its files would overwrite a file the batch reads (the list,
//     a test log, expected answers or screens) or an earlier log's files;
//   - its result file holds the log's path, the start line, one line per check key of the
//     log with the key's id, and the end line, in this order and nothing out of it but
//     the lines of later logs passed over because they would overwrite its files;
//   - every received screen is a 128 x 64 picture, black exactly where the raw dump of
//     the same check has a dark dot;
//   - by default every check is OK, no difference picture was written, the received
//     answers pass for the expected file's lines and every expected screen was compared;
//   - with --expect, instead, the check lines of all logs in list order are the file's
//     lines, and difference pictures exist exactly for the screens that differed.
// Any message box fails the run. On failure the temporary folder stays for a look.
//
// --bless DIR, after a run without such failures, makes what the logs received the
// expected files in DIR (the list's own folder): LOG_replay.ans becomes LOG.ans and
// LOG_replay_<id>.bmp becomes LOG_<id>.bmp; expected screens of ids no longer in the log
// go, files already equal stay untouched, nothing else is written.
#include "CopyTree.h"
#include "FileDialogs.h"
#include "JornControl.h"
#include "KeyFontEntry.h"
#include "AnsweringBoxes.h"
#include "PrivateHome.h"
#include "RZDevice.h"
#include "ResultFileShape.h"
#include "TempSettings.h"
#include "TimerHost.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "enginehost/StateDiagram.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TestHarnessFiles.h"
#include "mainframe/TestHarnessRunner.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace {

using namespace TestHarness;

struct Options {
    int timeoutSeconds = 120;
    QString list;
    QString expect;
    QString bless;
};

struct Check {
    bool screen = false;
    QString id;
    QByteArray Prefix() const { return (screen ? "Capture" : "Ans") + id.toUtf8() + '\t'; }
};

struct Log {
    QString path;     // in the work folder
    QString relative; // to the work folder
    std::vector<Check> checks;
    QStringList problems;
    QList<QByteArray> checkLines;
};

void Usage()
{
    std::fprintf(stderr, "usage: harness_run [--timeout SECONDS] [--expect FILE | --bless DIR] LIST\n");
}

std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--timeout") && hasValue) {
            bool ok = false;
            options.timeoutSeconds = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || options.timeoutSeconds <= 0)
                return std::nullopt;
        } else if (arg == QLatin1String("--expect") && hasValue) {
            options.expect = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        } else if (arg == QLatin1String("--bless") && hasValue) {
            options.bless = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        } else if (!arg.startsWith(QLatin1String("--")) && options.list.isEmpty()) {
            options.list = QFileInfo(arg).absoluteFilePath();
        } else {
            return std::nullopt;
        }
    }
    if (options.list.isEmpty() || (!options.expect.isEmpty() && !options.bless.isEmpty()))
        return std::nullopt;
    return options;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return NamesAFile(path) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines split at LF with a trailing CR dropped; the empty text after a last LF is none.
QList<QByteArray> Lines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// The batch command's Open dialog gets the list; any other dialog is a failure.
class ListDialog final : public FileDialogPresenter {
public:
    explicit ListDialog(QString list) : m_list(std::move(list)) {}
    FileDialogResult Show(const FileDialogRequest& request) override
    {
        ++shown;
        if (shown > 1 || request.kind != FileDialogKind::Open) {
            std::fprintf(stderr, "unexpected file dialog: %s\n", request.title.toUtf8().constData());
            return {};
        }
        return {true, {m_list}, 1};
    }
    int shown = 0;

private:
    QString m_list;
};

bool ProcessUntil(const std::function<bool()>& done, int boundMs)
{
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

// The check keys of a log, in order, as the program's import finds them.
std::vector<Check> ChecksOf(const QString& path, CRZDevice* device)
{
    std::vector<Check> checks;
    const KeyNameToCodeFn lookup = [device](const char* name, uint8_t* code) {
        return device->KeyNameToCode(name, code);
    };
    for (const QByteArray& raw : ReadFile(path).split('\n')) {
        const TestLogLine line = ParseTestLogLine(raw, u'[', u']', lookup);
        if (!line.accepted || line.text.isEmpty())
            continue;
        checks.push_back({line.flags == kKeyFlagCapScreen, line.text.mid(1, line.text.size() - 2)});
    }
    return checks;
}

// The expected screens beside a log: base_<id>.bmp with an id of at most four characters.
std::map<QString, QString> ExpectedScreens(const QString& folder, const QString& logBase)
{
    std::map<QString, QString> screens;
    // The id stands where the wildcard does.
    const QString wildcard = ExpectedScreenPath(logBase, QStringLiteral("*"));
    const qsizetype at = wildcard.lastIndexOf(QLatin1Char('*'));
    for (const QFileInfo& file : QDir(folder).entryInfoList({wildcard}, QDir::Files)) {
        const QString id = file.fileName().sliced(at, file.fileName().size() - wildcard.size() + 1);
        if (id.size() <= kMaxCheckIdLength)
            screens[id] = file.absoluteFilePath();
    }
    return screens;
}

// The result file's shape and one line per check key; the check lines are kept.
void CheckResultFile(Log& log, const QList<QByteArray>& after)
{
    const QString base = HarnessBase(log.path);
    log.checkLines =
        harness::CheckResultShape(Lines(ReadFile(ResultPath(base))), log.path, log.problems, after);
    for (const QByteArray& line : log.checkLines) {
        if (line.endsWith(')') && !line.contains('\t'))
            log.problems.append(QStringLiteral("harness failure: ") + QString::fromUtf8(line));
    }
    if (log.checkLines.size() != qsizetype(log.checks.size()))
        log.problems.append(QStringLiteral("%1 check lines for %2 check keys")
                                .arg(log.checkLines.size())
                                .arg(log.checks.size()));
    const size_t count = std::min(size_t(log.checkLines.size()), log.checks.size());
    for (size_t i = 0; i < count; ++i) {
        if (!log.checkLines[qsizetype(i)].startsWith(log.checks[i].Prefix()))
            log.problems.append(QStringLiteral("check %1 (%2) answered by \"%3\"")
                                    .arg(i + 1)
                                    .arg(QString::fromUtf8(log.checks[i].Prefix().chopped(1)))
                                    .arg(QString::fromUtf8(log.checkLines[qsizetype(i)])));
    }
}

// Each received screen against the raw dump of the last check that wrote it.
void CheckScreensAgainstDumps(Log& log)
{
    const QString base = HarnessBase(log.path);
    std::map<QString, int> lastDump;
    int dump = 0;
    for (const Check& check : log.checks)
        if (check.screen)
            lastDump[check.id] = dump++;
    for (const auto& [id, number] : lastDump) {
        const QByteArray raw = ReadFile(RawScreenPath(base, number));
        const QImage picture(ReplayScreenPath(base, id), "BMP");
        if (raw.size() != kLcdImageSize || picture.size() != QSize(128, 64)) {
            log.problems.append(QStringLiteral("screen %1: no 128 x 64 picture or no raw dump").arg(id));
            continue;
        }
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 128; ++x) {
                const bool dark = (uint8_t(raw[(x / 8) * 64 + y]) >> (7 - x % 8)) & 1;
                if ((qGray(picture.pixel(x, y)) == 0) != dark) {
                    log.problems.append(QStringLiteral("screen %1 differs from its raw dump at (%2, %3)")
                                            .arg(id)
                                            .arg(x)
                                            .arg(y));
                    return;
                }
            }
        }
    }
}

void CheckAllOk(Log& log)
{
    const QString base = HarnessBase(log.path);
    const QFileInfo info(log.path);
    for (const QByteArray& line : log.checkLines)
        if (!line.endsWith("\tOK"))
            log.problems.append(QStringLiteral("not OK: ") + QString::fromUtf8(line));
    if (!QDir(info.path())
             .entryList({DiffScreenPath(info.completeBaseName(), QStringLiteral("*"))})
             .isEmpty())
        log.problems.append(QStringLiteral("difference pictures were written"));
    const QList<QByteArray> received = Lines(ReadFile(ReplayAnswersPath(base)));
    const QList<QByteArray> expected = Lines(ReadFile(ExpectedAnswersPath(base)));
    if (!std::equal(expected.begin(), expected.end(), received.begin(), received.end(), AnswerLineMatches))
        log.problems.append(QStringLiteral("received answers differ from the expected file"));
    std::set<QString> compared;
    for (const Check& check : log.checks)
        if (check.screen)
            compared.insert(check.id);
    for (const auto& [id, path] : ExpectedScreens(info.path(), info.completeBaseName()))
        if (!compared.count(id))
            log.problems.append(QStringLiteral("expected screen %1 was never compared").arg(id));
}

// With --expect: the difference pictures that the screen lines call for, and no other.
void CheckDifferencePictures(Log& log)
{
    const QString base = HarnessBase(log.path);
    for (const QByteArray& line : log.checkLines) {
        if (!line.startsWith("Capture"))
            continue;
        const qsizetype tab = line.indexOf('\t');
        const QString id = QString::fromUtf8(line.mid(7, tab - 7));
        const bool differed = line.endsWith("\tERROR(No File)");
        if (QFile::exists(DiffScreenPath(base, id)) != differed)
            log.problems.append(
                QStringLiteral("difference picture of %1 %2")
                    .arg(id, differed ? QStringLiteral("missing") : QStringLiteral("unexpected")));
    }
}

// Makes the received files the expected ones in the source folder; what it changed is
// printed.
bool Bless(const Log& log, const QString& blessFolder)
{
    const QString base = HarnessBase(log.path);
    const QFileInfo target(QDir(blessFolder).filePath(log.relative));
    const QString targetBase = HarnessBase(target.filePath());
    bool ok = true;
    const auto update = [&](const QString& from, const QString& to) {
        const QByteArray bytes = ReadFile(from);
        if (QFile::exists(to) && ReadFile(to) == bytes)
            return false;
        QFile out(to);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", to.toUtf8().constData());
            ok = false;
        }
        return true;
    };
    const QByteArray answers = ReadFile(ReplayAnswersPath(base));
    for (const QByteArray& line : Lines(answers))
        std::printf("  %s\n", line.constData());
    if (!answers.isEmpty() || QFile::exists(ExpectedAnswersPath(targetBase))) {
        if (update(ReplayAnswersPath(base), ExpectedAnswersPath(targetBase)))
            std::printf("  changed %s\n", ExpectedAnswersPath(targetBase).toUtf8().constData());
    }
    std::set<QString> ids;
    for (const Check& check : log.checks) {
        if (!check.screen || !ids.insert(check.id).second)
            continue;
        if (update(ReplayScreenPath(base, check.id), ExpectedScreenPath(targetBase, check.id)))
            std::printf("  changed screen %s\n",
                        ExpectedScreenPath(targetBase, check.id).toUtf8().constData());
    }
    for (const auto& [id, path] : ExpectedScreens(target.path(), target.completeBaseName())) {
        if (ids.count(id))
            continue;
        QFile::remove(path);
        std::printf("  removed screen %s\n", path.toUtf8().constData());
    }
    return ok;
}

int Run(const Options& options, const QString& outerTemp)
{
    const QFileInfo listInfo(options.list);
    if (!listInfo.isFile()) {
        std::fprintf(stderr, "no list file %s\n", options.list.toUtf8().constData());
        return 2;
    }
    // The logs play in a copy: the results land beside them.
    QString work = outerTemp + QStringLiteral("/harness-XXXXXX");
    QByteArray pattern = work.toLocal8Bit();
    if (!mkdtemp(pattern.data()) || !CopyTree(listInfo.absolutePath(), QString::fromLocal8Bit(pattern))) {
        std::fprintf(stderr, "cannot copy %s\n", listInfo.absolutePath().toUtf8().constData());
        return 2;
    }
    work = QString::fromLocal8Bit(pattern);
    const QString workList = QDir(work).filePath(listInfo.fileName());

    AppDebugLogOwner debugLog;
    InstallEnglishTexts();
    TempSettings settings;
    settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR) + QLatin1Char('/'));
    settings.WriteInstall(QStringLiteral("Tavrin"), "[Version]\nMajor=3\nMinor=10\n[ForDebug]\nModeFlag=3\n");
    AnsweringBoxes boxes(AnsweringBoxes::Log::KeepAndPrint); // every box fails the run
    ListDialog dialog(workList);
    SetFileDialogPresenter(&dialog);

    std::vector<Log> logs;
    QStringList failures;
    {
        CRZ608App application;
        if (!application.InitInstance({QStringLiteral("-nTavrin")}) || !application.GetMainFrame()) {
            failures.append(QStringLiteral("the program did not start"));
        } else {
            CMainFrame& frame = *application.GetMainFrame();
            for (const QString& path : ReadListFile(workList))
                logs.push_back(
                    {path, QDir(work).relativeFilePath(path), ChecksOf(path, frame.GetDevice()), {}, {}});
            const int boundMs = options.timeoutSeconds * 1000;
            if (!ProcessUntil([] { return jorn::control::WaitIdle(0); }, boundMs))
                failures.append(QStringLiteral("the calculator did not become idle"));
            else if (!frame.Router().Execute(Cmd::TestBatchByList))
                failures.append(QStringLiteral("the batch command is not available"));
            CStateDiagram* machine = &application.GetStateDiagram();
            const auto over = [&] {
                return frame.Harness().TestIndex() == -1 && machine->GetStateID() == STATE_STOP &&
                       machine->GetRequestedState() == STATE_STOP &&
                       !frame.Timers().IsTimerActive(KeyLogPlayer::kTimerAutoStop) &&
                       !frame.Timers().IsTimerActive(TestHarnessRunner::kTimerTestBatch) &&
                       jorn::control::WaitIdle(0);
            };
            if (failures.isEmpty() && !ProcessUntil(over, boundMs))
                failures.append(QStringLiteral("timed out after %1 s playing %2 in state %3")
                                    .arg(options.timeoutSeconds)
                                    .arg(QDir(work).relativeFilePath(frame.Harness().TestLogPath()))
                                    .arg(machine->GetStateID()));
            frame.close();
        }
        application.ExitInstance();
        application.DeleteMainWindow();
    }
    SetFileDialogPresenter(nullptr);
    for (const MessageBoxRequest& box : boxes.Requests())
        failures.append(QStringLiteral("message box: ") + box.text);
    if (dialog.shown != 1)
        failures.append(QStringLiteral("%1 file dialogs instead of one").arg(dialog.shown));

    QList<QByteArray> allCheckLines;
    const QStringList batch = ReadListFile(workList);
    const BatchGuard guard(batch, workList);
    const std::vector<QList<QByteArray>> after = harness::LinesAfterResults(batch, guard);
    for (qsizetype index = 0; index < qsizetype(logs.size()); ++index) {
        Log& log = logs[size_t(index)];
        if (const BatchClash clash = guard.Clash(index); clash.kind != BatchClash::Kind::None) {
            const QString what = clash.kind == BatchClash::Kind::EarlierResults
                                     ? QStringLiteral("the files of %1")
                                     : QStringLiteral("%1");
            log.problems.append(QStringLiteral("not played: its files would overwrite ") +
                                what.arg(QDir(work).relativeFilePath(clash.file)));
            continue;
        }
        CheckResultFile(log, after[size_t(index)]);
        CheckScreensAgainstDumps(log);
        if (options.expect.isEmpty() && options.bless.isEmpty())
            CheckAllOk(log);
        if (!options.expect.isEmpty())
            CheckDifferencePictures(log);
        allCheckLines += log.checkLines;
    }
    if (!options.expect.isEmpty() && allCheckLines != Lines(ReadFile(options.expect))) {
        failures.append(QStringLiteral("check lines differ from %1:").arg(options.expect));
        for (const QByteArray& line : allCheckLines)
            failures.append(QStringLiteral("  ") + QString::fromUtf8(line));
    }

    bool failed = !failures.isEmpty();
    for (const Log& log : logs) {
        failed = failed || !log.problems.isEmpty();
        std::printf("%s %s (%zu checks)\n", log.problems.isEmpty() ? "PASS" : "FAIL",
                    log.relative.toUtf8().constData(), log.checks.size());
        for (const QString& problem : log.problems)
            std::printf("  %s\n", problem.toUtf8().constData());
    }
    for (const QString& failure : failures)
        std::printf("FAIL %s\n", failure.toUtf8().constData());
    if (!failed && !options.bless.isEmpty()) {
        for (const Log& log : logs) {
            std::printf("bless %s\n", log.relative.toUtf8().constData());
            failed = !Bless(log, options.bless) || failed;
        }
    }
    if (failed) {
        std::printf("the played copy stays in %s\n", work.toUtf8().constData());
        return 1;
    }
    QDir(work).removeRecursively();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    // The work folder lives in the caller's temporary folder, so it can stay for a look.
    const char* outer = std::getenv("TMPDIR");
    const QString outerTemp = QString::fromLocal8Bit(outer && *outer ? outer : "/tmp");
    const std::filesystem::path home = MakePrivateHome();
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        result = Run(*options, outerTemp);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
