#pragma once

#include <QString>
#include <QUrl>

// The seam through which the program hands an address or a file to the desktop (the
// browser, the PDF viewer, the word processor). Runs on the user-interface thread.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // true when the desktop took the request.
    virtual bool OpenUrl(const QUrl& url) = 0;
    virtual bool OpenFile(const QString& path) = 0;
};

// Replaces the opener and returns the one it replaces; nullptr restores the desktop's.
// The opener is not owned.
ShellOpener* SetShellOpener(ShellOpener* opener);

// Only http and https addresses go out; anything else is refused with a line on
// standard error, so an address read from a file or a setting cannot start a program.
bool OpenUrl(const QUrl& url);
bool OpenFile(const QString& path);
