#pragma once

// Keeps a test's settings and program folder inside one temporary folder:
//
//   <root>/user/QELVO/<name>.ini     user profiles (QSettings user scope)
//   <root>/system/QELVO/<name>.ini   installation values (QSettings system scope)
//   <root>/<program folder name>/    the program folder (ProgramFolder())
//
// The two scopes get separate folders because the installation values and the
// program-folder profile share one file name. On destruction the previous settings
// paths and the current profile name come back, the program-folder override is removed
// and the folder is deleted.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempSettings {
public:
    explicit TempSettings(const QString& programFolderName = QStringLiteral("Tavrin"));
    ~TempSettings();
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    QString Root() const { return m_dir.path(); }
    QString UserFolder() const;
    QString SystemFolder() const;
    // With a trailing "/", as ProgramFolder() gives it.
    QString ProgramFolderPath() const;
    QString ProgramFolderName() const { return m_programFolderName; }

    // Points ProgramFolder() at another folder (e.g. the build's program folder) while
    // the settings stay here.
    void UseProgramFolder(const QString& folder);

    QString ProfilePath(const QString& name) const;
    QString InstallPath(const QString& name) const;
    // Write a settings file as raw bytes (folders made as needed); false on failure.
    bool WriteProfile(const QString& name, const QByteArray& bytes) const;
    bool WriteInstall(const QString& name, const QByteArray& bytes) const;
    // The file's bytes; empty when it is missing.
    QByteArray ReadProfile(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_programFolderName;
    QString m_previousUserPath;
    QString m_previousSystemPath;
    QString m_previousProfileName;
};
