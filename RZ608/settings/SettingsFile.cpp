/*
 * Keeps the settings folder in a file-scope string, reads and writes single ini values through
 * IniFile, and caches the profile's ShouldImport switch. A CSettingsFileString reads its file when
 * made and writes the value back when it goes, unless it is read-only or has no path. While the
 * switch is non-zero, an empty value falls back to the current profile's Settings section. The
 * switch is read lazily from the profile current at first use, and ReleaseAtExit writes to that
 * same profile even if the current one has changed since.
 */
#include "settings/SettingsFile.h"

#include "IniFile.h"
#include "ResourceModule.h"
#include "SettingsStores.h"
#include "base/AppDebugLog.h"

#include <QDir>
#include <optional>

namespace {

constexpr char kProfileSection[] = "Settings";
constexpr char kImportKey[] = "ShouldImport";
constexpr int kResourceTextUnits = 2047;

QString g_settingsFolder;

struct ImportSwitch {
    int value = 1;
    QString profile; // where it was read, and is written back at exit
};
// Empty means not read yet, which keeps a stored 0 apart from "never read".
std::optional<ImportSwitch> g_importSwitch;

// The profile name is stored with the value so that ReleaseAtExit writes back to the profile that
// was read.
const ImportSwitch& TheImportSwitch()
{
    if (!g_importSwitch) {
        const QString profile = CurrentProfileName();
        // A missing key reads as 1, so the import is on until something writes 0.
        const int value = int(ProfileStore(profile).GetProfileInt(QLatin1String(kProfileSection),
                                                                  QLatin1String(kImportKey), 1));
        g_importSwitch = ImportSwitch{value, profile};
    }
    return *g_importSwitch;
}

} // namespace

void SetSettingsFolder(const QString& folder)
{
    g_settingsFolder = folder;
}

QString SettingsFolder()
{
    return g_settingsFolder;
}

CSettingsFileString::CSettingsFileString(const QString& fileName, const QString& section, const QString& key,
                                         bool readOnly)
    : m_strSection(section), m_strKey(key), m_bReadOnly(readOnly)
{
    // Without a folder there is no file: never one at the root of the file system.
    if (!g_settingsFolder.isEmpty()) {
        m_strFilePath = QDir(g_settingsFolder).filePath(fileName + QStringLiteral(".ini"));
        IniFile file;
        // A failed load leaves the value empty but keeps the path, so the destructor still writes
        // the value back.
        if (file.Load(m_strFilePath))
            m_strValue = file.GetString(section, key, {}, kValueBufferSize);
    }
    // The profile is consulted only for an empty value: a value in the file always wins. The
    // fallback also applies when there is no settings folder.
    if (CSettingsFileImportSwitch::Value() != 0 && m_strValue.isEmpty())
        m_strValue = ProfileStore(CurrentProfileName()).GetProfileString(QLatin1String(kProfileSection), key);
}

CSettingsFileString::~CSettingsFileString()
{
    if (m_bReadOnly || m_strFilePath.isEmpty())
        return;
    // A destructor cannot report failure, so a failed write is only logged.
    if (!IniFile::WriteString(m_strFilePath, m_strSection, m_strKey, m_strValue))
        AppLog(LOGFLAG_WRAPPER, "CSettingsFileString: not written: %s %s\n",
               m_strFilePath.toUtf8().constData(), m_strKey.toUtf8().constData());
}

int CSettingsFileImportSwitch::Value()
{
    return TheImportSwitch().value;
}

void CSettingsFileImportSwitch::ReleaseAtExit()
{
    if (!g_importSwitch)
        return;
    // A switch read as 0 is already off and needs no write.
    if (g_importSwitch->value != 0) {
        ProfileStore store(g_importSwitch->profile);
        // The write and the Sync must both succeed, or the failure is logged; either way the
        // switch is forgotten below.
        if (!store.WriteProfileInt(QLatin1String(kProfileSection), QLatin1String(kImportKey), 0) ||
            !store.Sync())
            AppLog(LOGFLAG_WRAPPER, "CSettingsFileImportSwitch: not written: %s\n",
                   store.FileName().toUtf8().constData());
    }
    g_importSwitch.reset();
}

void CSettingsFileImportSwitch::Reset()
{
    g_importSwitch.reset();
}

QString LoadResourceText(uint32_t id)
{
    QString text = ResourceModule::LoadString(id);
    if (text.size() > kResourceTextUnits) {
        qsizetype keep = kResourceTextUnits;
        // With 2048 units where unit 2047 (index 2046) is a high surrogate, keeping 2047 would
        // split the pair; 2046 are kept instead.
        if (text[keep - 1].isHighSurrogate())
            --keep;
        text.truncate(keep);
    }
    return text;
}
