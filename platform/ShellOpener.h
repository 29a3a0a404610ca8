#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// How a request handed to the desktop ended: true when its opener reported success,
// false when no opener could be started or it reported a failure (no program for the
// file's type, say). Called once, on the user-interface thread, always after the call
// that made the request has returned: the desktop's opener may take its time.
using OpenDone = std::function<void(bool opened)>;

// The seam through which the program hands an address or a file to the desktop (the
// browser, the PDF viewer, the word processor). Runs on the user-interface thread.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // Hands the request over without waiting for its end; done (when set) hears it.
    virtual void OpenUrl(const QUrl& url, OpenDone done) = 0;
    virtual void OpenFile(const QString& path, OpenDone done) = 0;
};

// The desktop's opener: a program (xdg-open) run with the address or path as its one
// argument, whose exit status tells whether the desktop could open it. Nothing waits for
// it; a run still going when the application ends is not reported.
class ProcessShellOpener final : public ShellOpener {
public:
    explicit ProcessShellOpener(QString program);
    void OpenUrl(const QUrl& url, OpenDone done) override;
    void OpenFile(const QString& path, OpenDone done) override;

private:
    void Run(const QString& argument, OpenDone done);
    QString m_program;
};

// Replaces the opener and returns the one it replaces; nullptr restores the desktop's.
// The opener is not owned.
ShellOpener* SetShellOpener(ShellOpener* opener);

// Only http and https addresses go out; anything else is refused with a line on
// standard error, so an address read from a file or a setting cannot start a program.
// false when refused (an empty path likewise): done is then never called.
//
// While a request handed over with a done waits for its answer, the application shows
// the busy cursor: the desktop's opener may take seconds to find that nothing opens the
// file (xdg-open tries every way it knows, some ten seconds, before it says so). The
// cursor goes back when the answer comes, or after kOpenBusyBoundMs without one: an
// opener that started a viewer may wait for the viewer to end. A later answer is still
// heard.
bool OpenUrl(const QUrl& url, OpenDone done = {});
bool OpenFile(const QString& path, OpenDone done = {});

inline constexpr int kOpenBusyBoundMs = 15000;
// For tests: replaces the bound and returns the one it replaces.
int SetOpenBusyBound(int ms);
