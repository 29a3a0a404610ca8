/*
 * Answers the running executable's path and its folder, by reading the /proc/self/exe link, unless
 * a folder override is set. The override is kept under one mutex, shared by both queries and the
 * setter. Any non-empty folder returned ends in "/".
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_overrideLock;
QString g_override;

QString ExecutablePath()
{
    char buffer[4096];
    // One byte is left spare, and the returned length n bounds the text, since readlink writes no
    // terminating zero.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    return QString::fromLocal8Bit(buffer, int(n));
}

QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString ProgramFilePath()
{
    {
        std::lock_guard lock(g_overrideLock);
        if (!g_override.isEmpty())
            return g_override + QStringLiteral("Tavrin");
    }
    return ExecutablePath();
}

QString ProgramFolder()
{
    {
        std::lock_guard lock(g_overrideLock);
        if (!g_override.isEmpty())
            return g_override;
    }
    const QString exe = ExecutablePath();
    if (exe.isEmpty())
        return {};
    return WithSlash(QFileInfo(exe).absolutePath());
}

void SetProgramFolderOverride(const QString& folder)
{
    std::lock_guard lock(g_overrideLock);
    // cleanPath drops a trailing slash, so WithSlash then adds exactly one: "/opt/x//y/" becomes
    // "/opt/x/y/".
    g_override = folder.isEmpty() ? QString() : WithSlash(QDir::cleanPath(folder));
}
