/*
 * When built with TAVRIN_TEST_HOOKS, the program's message boxes, launches of further runs and
 * dialogs are replaced by versions driven by environment variables, so that tests running the
 * program as separate processes can script answers and read back what each run did. Every record
 * is one line appended to a shared file, prefixed by the process id. InstallTestHooks must run
 * before anything shows a box or starts a run; the other hooks then write to the journal. Without
 * the macro every function is empty.
 */
#include "app/TestHooks.h"

#if TAVRIN_TEST_HOOKS

#include "DialogRunner.h"
#include "MessageBoxes.h"
#include "ProcessLauncher.h"
#include "app/RZ608App.h"
#include "base/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "update/PHttpRequest.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString Pid()
{
    return QString::number(QCoreApplication::applicationPid());
}

// One line per write, appended: several processes share the file.
void AppendLine(const QByteArray& variable, const QString& line)
{
    const QByteArray path = qgetenv(variable.constData());
    if (path.isEmpty())
        return;
    const QByteArray bytes =
        (QStringLiteral("pid=") + Pid() + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8();
    // O_APPEND puts each write at the end even while other processes append. A missing file is
    // created with mode 0600; when the open fails, the line is dropped silently.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The write's result is ignored, and a short write is not retried.
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
}

void Journal(const QString& line)
{
    AppendLine("TAVRIN_TEST_JOURNAL", line);
}

// Appends "step <name>" under the journal's lock and returns how many times any run has
// reached the step, this time included; 0 without a journal.
int JournalStep(const QString& step)
{
    const QByteArray path = qgetenv("TAVRIN_TEST_JOURNAL");
    if (path.isEmpty())
        return 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    ::flock(fd, LOCK_EX);
    const QByteArray tail = " step " + step.toUtf8();
    int count = 1;
    QFile journal(QFile::decodeName(path));
    if (journal.open(QIODevice::ReadOnly)) {
        // Lines from every process count: with two earlier lines ending " step copied", the count
        // is 3. The leading space in the tail keeps " step xcopied" from matching.
        for (const QByteArray& line : journal.readAll().split('\n'))
            count += line.endsWith(tail) ? 1 : 0;
    }
    const QByteArray line = "pid=" + Pid().toUtf8() + tail + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return count;
}

// The next run is started as ever, and the journal says so first.
class JournalledLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) const override
    {
        Journal(QStringLiteral("launch ") + arguments.join(QLatin1Char(' ')));
        // After the journal line, the launch itself still goes through the system launcher.
        return SystemProcessLauncher().StartDetached(program, arguments, workingDirectory);
    }
};

class TestBoxes final : public MessageBoxPresenter {
public:
    TestBoxes()
    {
        // "77=6,7;69=1"
        const QString answers = qEnvironmentVariable("TAVRIN_TEST_BOX_ANSWERS");
        for (const QString& entry : answers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(QLatin1Char('='));
            if (parts.size() != 2)
                continue;
            // An entry without exactly one '=' is skipped. A code that is not a number reads as 0,
            // and repeated codes add to the same queue.
            std::deque<int>& queue = m_answers[parts[0].trimmed().toInt()];
            for (const QString& answer : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts))
                queue.push_back(answer.trimmed().toInt());
        }
    }

    int Show(const MessageBoxRequest& request) override
    {
        AppendLine("TAVRIN_TEST_BOXES", QStringLiteral("box code=%1 style=0x%2 insert1=%3 insert2=%4")
                                            .arg(request.code)
                                            .arg(request.style, 0, 16)
                                            .arg(request.insert1, request.insert2));
        // operator[] makes an empty queue for a code with no answers, which then gets the style's
        // default answer.
        std::deque<int>& queue = m_answers[request.code];
        if (queue.empty())
            return MessageBoxDefaultAnswer(request.style);
        const int answer = queue.front();
        queue.pop_front();
        return answer;
    }

private:
    std::map<int, std::deque<int>> m_answers;
};

} // namespace

void InstallTestHooks()
{
    if (qEnvironmentVariableIsSet("TAVRIN_TEST_BOXES")) {
        // The presenter is static so that it outlives every box. The answers are parsed only here,
        // so they are read only when TAVRIN_TEST_BOXES is set.
        static TestBoxes boxes;
        SetMessageBoxPresenter(&boxes);
    }
    if (qEnvironmentVariableIsSet("TAVRIN_TEST_JOURNAL")) {
        static JournalledLauncher launcher;
        ProcessLauncher::SetCurrent(&launcher);
        // No dialog is shown; each one is only journalled by its object name and answered
        // IDCANCEL.
        SetDialogRunner([](QDialog& dialog) {
            Journal(QStringLiteral("dialog ") + dialog.objectName());
            return IDCANCEL;
        });
    }
    CPHttpRequest::SetExtraCaFile(qEnvironmentVariable("TAVRIN_TEST_CA_FILE"));
}

void TestHookStart(const QStringList& arguments)
{
    Journal(QStringLiteral("start argv=") + arguments.join(QLatin1Char(' ')));
}

void TestHookStartedUp(CRZ608App& app)
{
    CMainFrame* frame = app.GetMainFrame();
    if (!frame)
        return;
    Journal(QStringLiteral("started update-mode=%1 window=%2")
                .arg(frame->IsUpdateMode() ? 1 : 0)
                .arg(frame->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
    // The exit command is posted only outside update mode and only when the variable parses to a
    // non-zero integer.
    if (!frame->IsUpdateMode() && qEnvironmentVariableIntValue("TAVRIN_TEST_QUIT_AFTER_STARTUP") != 0)
        frame->PostCommand(Cmd::AppExit);
}

void TestHookExit(int exitCode)
{
    Journal(QStringLiteral("exit code=%1").arg(exitCode));
}

void TestHookStep(const char* step)
{
    const QString name = QString::fromUtf8(step);
    const int count = JournalStep(name);
    // "<step>#<n>", or "<step>" for the first time.
    const QStringList halt = qEnvironmentVariable("TAVRIN_TEST_HALT_AT").split(QLatin1Char('#'));
    // With TAVRIN_TEST_HALT_AT="copied#2", halt is ["copied","2"], so the second reaching of
    // "copied" stops the run. Without a journal the count is 0 and the run never halts.
    if (count == 0 || halt.front() != name || count != (halt.size() > 1 ? halt[1].toInt() : 1))
        return;
    // The halt is journalled before the process stops itself, so a test can see it first.
    Journal(QStringLiteral("halt step=") + name);
    ::raise(SIGSTOP);
}

#else

void InstallTestHooks()
{
}
void TestHookStart(const QStringList&)
{
}
void TestHookStartedUp(CRZ608App&)
{
}
void TestHookExit(int)
{
}
void TestHookStep(const char*)
{
}

#endif
