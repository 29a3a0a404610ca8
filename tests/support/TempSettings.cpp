#include "TempSettings.h"

#include "ProgramFolder.h"
#include "SettingsStores.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// QSettings has no getter for its paths; the file name it forms for a probe reveals the
// one in force: <path>/QELVO/probe.ini.
QString CurrentSettingsPath(QSettings::Scope scope)
{
    const QSettings probe(QSettings::IniFormat, scope, QStringLiteral("QELVO"), QStringLiteral("probe"));
    return QFileInfo(QFileInfo(probe.fileName()).absolutePath()).absolutePath();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // QSettings keeps parsed files in a process-wide cache and re-reads one only when its
    // size or modification time changed; two writes of equal size within a millisecond
    // would go unseen. A distinct time per write makes every write visible.
    static qint64 s_writes = 0;
    return file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(++s_writes),
                            QFileDevice::FileModificationTime);
}

} // namespace

TempSettings::TempSettings(const QString& programFolderName)
    : m_programFolderName(programFolderName), m_previousUserPath(CurrentSettingsPath(QSettings::UserScope)),
      m_previousSystemPath(CurrentSettingsPath(QSettings::SystemScope)),
      m_previousProfileName(CurrentProfileName())
{
    QDir().mkpath(UserFolder());
    QDir().mkpath(SystemFolder());
    QDir().mkpath(ProgramFolderPath());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, UserFolder());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, SystemFolder());
    SetProgramFolderOverride(ProgramFolderPath());
}

TempSettings::~TempSettings()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_previousUserPath);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_previousSystemPath);
    SetProgramFolderOverride({});
    SetCurrentProfileName(m_previousProfileName);
}

QString TempSettings::UserFolder() const
{
    return m_dir.filePath(QStringLiteral("user"));
}

QString TempSettings::SystemFolder() const
{
    return m_dir.filePath(QStringLiteral("system"));
}

QString TempSettings::ProgramFolderPath() const
{
    return m_dir.filePath(m_programFolderName) + QLatin1Char('/');
}

void TempSettings::UseProgramFolder(const QString& folder)
{
    SetProgramFolderOverride(folder);
}

QString TempSettings::ProfilePath(const QString& name) const
{
    return UserFolder() + QStringLiteral("/QELVO/") + name + QStringLiteral(".ini");
}

QString TempSettings::InstallPath(const QString& name) const
{
    return SystemFolder() + QStringLiteral("/QELVO/") + name + QStringLiteral(".ini");
}

bool TempSettings::WriteProfile(const QString& name, const QByteArray& bytes) const
{
    return WriteFile(ProfilePath(name), bytes);
}

bool TempSettings::WriteInstall(const QString& name, const QByteArray& bytes) const
{
    return WriteFile(InstallPath(name), bytes);
}

QByteArray TempSettings::ReadProfile(const QString& name) const
{
    QFile file(ProfilePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
