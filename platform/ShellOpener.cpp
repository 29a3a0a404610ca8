#include "ShellOpener.h"

#include <QCoreApplication>
#include <QProcess>
#include <atomic>
#include <cstdio>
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
    Current().OpenUrl(url, std::move(done));
    return true;
}

bool OpenFile(const QString& path, OpenDone done)
{
    if (path.isEmpty())
        return false;
    Current().OpenFile(path, std::move(done));
    return true;
}
