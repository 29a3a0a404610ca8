#include "ShellOpener.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

ProcessShellOpener& Desktop()
{
    static ProcessShellOpener opener(QStringLiteral("xdg-open"));
    return opener;
}

std::atomic<ShellOpener*> g_opener{nullptr};

ShellOpener& Current()
{
    ShellOpener* opener = g_opener.load();
    return opener ? *opener : Desktop();
}

// The busy cursor is one override for all waiting requests, on the user-interface thread.
int g_busyBoundMs = kOpenBusyBoundMs;
int g_waiting = 0;

// Shows the busy cursor until done hears its answer or the bound passes, whichever comes
// first; each request ends its own share once.
OpenDone BusyUntilAnswered(OpenDone done)
{
    if (!done || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return done;
    if (g_waiting++ == 0)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    auto ended = std::make_shared<bool>(false);
    const auto end = [ended] {
        if (*ended)
            return;
        *ended = true;
        if (--g_waiting == 0)
            QGuiApplication::restoreOverrideCursor();
    };
    QTimer::singleShot(g_busyBoundMs, QCoreApplication::instance(), end);
    return [end, done = std::move(done)](bool opened) {
        end();
        done(opened);
    };
}

} // namespace

ProcessShellOpener::ProcessShellOpener(QString program) : m_program(std::move(program))
{
}

void ProcessShellOpener::OpenUrl(const QUrl& url, OpenDone done)
{
    Run(url.toString(QUrl::FullyEncoded), std::move(done));
}

void ProcessShellOpener::OpenFile(const QString& path, OpenDone done)
{
    Run(path, std::move(done));
}

void ProcessShellOpener::Run(const QString& argument, OpenDone done)
{
    // The opener may run as long as the program it starts: the application keeps the
    // process object and hears its end from the event loop.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(m_program);
    process->setArguments({argument});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const auto finish = [process, done = std::move(done)](bool opened) {
        process->disconnect();
        process->deleteLater();
        // Posted: a failure to start may come before start() returns. A run ended by the
        // application's own end tells nobody.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done, opened] {
                if (done && !QCoreApplication::closingDown())
                    done(opened);
            },
            Qt::QueuedConnection);
    };
    QObject::connect(process, &QProcess::finished, process, [finish](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    process->start();
}

ShellOpener* SetShellOpener(ShellOpener* opener)
{
    return g_opener.exchange(opener);
}

bool OpenUrl(const QUrl& url, OpenDone done)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        std::fprintf(stderr, "OpenUrl: not an http or https address, not opened: %s\n",
                     qUtf8Printable(url.toDisplayString()));
        return false;
    }
    Current().OpenUrl(url, BusyUntilAnswered(std::move(done)));
    return true;
}

bool OpenFile(const QString& path, OpenDone done)
{
    if (path.isEmpty())
        return false;
    Current().OpenFile(path, BusyUntilAnswered(std::move(done)));
    return true;
}

int SetOpenBusyBound(int ms)
{
    return std::exchange(g_busyBoundMs, ms);
}
