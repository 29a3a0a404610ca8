#include "app/TestHooks.h"

#if TAVRIN_TEST_HOOKS

#include "DialogRunner.h"
#include "MessageBoxes.h"
#include "app/RZ608App.h"
#include "base/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "update/PHttpRequest.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <deque>
#include <fcntl.h>
#include <map>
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
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
}

void Journal(const QString& line)
{
    AppendLine("TAVRIN_TEST_JOURNAL", line);
}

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
        static TestBoxes boxes;
        SetMessageBoxPresenter(&boxes);
    }
    if (qEnvironmentVariableIsSet("TAVRIN_TEST_JOURNAL")) {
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
    if (!frame->IsUpdateMode() && qEnvironmentVariableIntValue("TAVRIN_TEST_QUIT_AFTER_STARTUP") != 0)
        frame->PostCommand(Cmd::AppExit);
}

void TestHookExit(int exitCode)
{
    Journal(QStringLiteral("exit code=%1").arg(exitCode));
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

#endif
