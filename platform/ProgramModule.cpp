#include "ProgramModule.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

void* OpenProgramModule(const char* fileName, const char* versionExport, int version, QString* why)
{
    QString reason;
    void* handle = nullptr;
    const QString folder = ProgramFolder();
    const QString path = folder + QString::fromUtf8(fileName);
    // Without a folder the path would be a bare name again.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        reason = QStringLiteral("%1: the program folder is unknown").arg(QString::fromUtf8(fileName));
    } else if (void* opened = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL); !opened) {
        reason = QString::fromLocal8Bit(::dlerror());
    } else if (const auto reported = reinterpret_cast<ModuleVersionFunction>(::dlsym(opened, versionExport));
               !reported) {
        reason = QStringLiteral("%1 has no %2").arg(path, QLatin1String(versionExport));
    } else if (const int theirs = reported(); theirs != version) {
        reason = QStringLiteral("%1 is of interface version %2, not %3")
                     .arg(path, QString::number(theirs), QString::number(version));
    } else {
        handle = opened;
    }
    if (!handle && why)
        *why = reason;
    return handle;
}
