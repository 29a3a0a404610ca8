#pragma once

// Single values of a private settings file (an ini file in the settings folder), each
// held by a short-lived object: made on a file, section and key, it reads the value; it
// writes the value back when it goes, unless it was made read-only. While the profile
// switch ShouldImport is on, a value the file leaves empty is taken from the
// application's profile (section "Settings", same key) instead.
//
// User-interface thread only.
#include <QString>
#include <cstdint>

// The folder the settings files live in, shared by every value object; empty (the
// default) means that there is no settings file: nothing is read from or written to
// any file.
void SetSettingsFolder(const QString& folder);
QString SettingsFolder();

class CSettingsFileString {
public:
    // Reads <folder>/<fileName>.ini, at most 1039 characters of the value; an unreadable
    // or missing file reads as empty.
    CSettingsFileString(const QString& fileName, const QString& section, const QString& key, bool readOnly);
    ~CSettingsFileString();
    CSettingsFileString(const CSettingsFileString&) = delete;
    CSettingsFileString& operator=(const CSettingsFileString&) = delete;

    QString Value() const { return m_strValue; }
    QString& ValueRef() { return m_strValue; }
    // Empty without a settings folder.
    QString FilePath() const { return m_strFilePath; }

    static constexpr int kValueBufferSize = 1040;

private:
    QString m_strSection;
    QString m_strKey;
    QString m_strValue;
    bool m_bReadOnly;
    QString m_strFilePath;
};

// The profile switch: the application profile's Settings/ShouldImport (1 when missing),
// read once, on first use, from the profile current then.
class CSettingsFileImportSwitch {
public:
    static int Value();
    // At exit: a switch that was read as non-zero is written back as 0, so the import
    // happens in one run only. Then it is forgotten.
    static void ReleaseAtExit();
    // Forgets the value read without writing anything; the next use reads again.
    static void Reset();
};

// A text of the active resource module (French when loaded), at most 2047 UTF-16 units
// and never half a surrogate pair.
QString LoadResourceText(uint32_t id);
