/*
 * Opens a shared library only by absolute path and hands back its handle once its exports and
 * interface version match. OpenProgramModule builds that path from the program folder and a
 * relative name that must stay inside it. Each step is tried in order, and the first that fails
 * gives the reason.
 */
#include "ProgramModule.h"

#include "LocalPath.h"
#include "ProgramFolder.h"

#include <QFile>
#include <algorithm>
#include <dlfcn.h>

void* OpenModuleFile(const QString& path, const char* versionExport, int version, QString* why,
                     std::initializer_list<const char*> entries)
{
    QString reason;
    void* handle = nullptr;
    void* opened = nullptr;
    ModuleVersionFunction reported = nullptr;
    // A bare or relative name would be looked up along the library search path.
    if (!LocalPath::IsAbsolute(path)) {
        reason = QStringLiteral("%1: not a full path").arg(path);
    } else if (opened = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL); !opened) {
        reason = QString::fromLocal8Bit(::dlerror());
    } else if (reported = reinterpret_cast<ModuleVersionFunction>(::dlsym(opened, versionExport));
               !reported) {
        reason = QStringLiteral("%1 has no %2").arg(path, QLatin1String(versionExport));
    } else if (const auto absent =
                   std::find_if(entries.begin(), entries.end(),
                                [opened](const char* entry) { return !::dlsym(opened, entry); });
               absent != entries.end()) {
        reason = QStringLiteral("%1 has no %2").arg(path, QLatin1String(*absent));
    } else if (const int theirs = reported(); theirs != version) {
        reason = QStringLiteral("%1 is of interface version %2, not %3")
                     .arg(path, QString::number(theirs), QString::number(version));
    } else {
        handle = opened;
    }
    // *why is written only on failure; on success the caller's string is left as it was.
    if (!handle && why)
        *why = reason;
    return handle;
}

void* OpenProgramModule(const char* fileName, const char* versionExport, int version, QString* why,
                        std::initializer_list<const char*> entries)
{
    const QString folder = ProgramFolder();
    // A null fileName becomes an empty name, which the check below refuses.
    const QString name = QString::fromUtf8(fileName ? fileName : "");
    // Without a folder the path would be a bare name again.
    if (!LocalPath::IsAbsolute(folder)) {
        if (why)
            *why = QStringLiteral("%1: the program folder is unknown").arg(name);
        return nullptr;
    }
    if (name.isEmpty() || !LocalPath::StaysInside(name)) {
        if (why)
            *why = QStringLiteral("%1: not a name inside the program folder").arg(name);
        return nullptr;
    }
    // ProgramFolder ends in "/", so the plain concatenation gives a path inside it.
    return OpenModuleFile(folder + name, versionExport, version, why, entries);
}
