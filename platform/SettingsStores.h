#pragma once

// The two settings files of the system, both QSettings files in INI format under the
// organisation "QELVO", one file per name:
//
//  - InstallStore: the installation values, in the system scope (<system>/QELVO/<name>.ini,
//    <name> being the program folder's name). The installer writes them; the program
//    only reads. Groups may be nested ("Lumbra/Version").
//  - ProfileStore: the user's settings, in the user scope (<user>/QELVO/<name>.ini), with
//    sections such as "Params" and "ColorSetup". The application's own profile is named by
//    CurrentProfileName(); the program-folder profile by the program folder's name.
//
// Both places follow QSettings::setPath, which is how tests keep them in a temporary folder.
// Integers are stored as decimal text and read back as 32-bit numbers, so "-1" and
// "4294967295" are the same value; a value that is not a number counts as missing.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QSettings;
class QVariant;

// A 32-bit value written as decimal (signed or unsigned, optional sign) or as hexadecimal
// after "0x"; surrounding blanks are ignored. Anything else, an empty text or a value that
// does not fit 32 bits, is no number.
std::optional<uint32_t> ParseDword(QStringView text);

class InstallStore {
public:
    explicit InstallStore(const QString& name);
    ~InstallStore();
    InstallStore(const InstallStore&) = delete;
    InstallStore& operator=(const InstallStore&) = delete;

    // Whether the group opens: it holds at least one value of its own. A group that is
    // missing or has nothing but subgroups does not open. Nested groups are written
    // "Lumbra/Version" (a backslash works too); names are matched without regard to case,
    // as the installer's tools treat them.
    bool HasGroup(const QString& group) const;
    // The value as a 32-bit number; empty when the group or the value is missing or the
    // value is not a number.
    std::optional<uint32_t> ReadDword(const QString& group, const QString& value) const;
    // The value as text; empty when the group or the value is missing or the value is
    // not one plain text (a list of comma-separated parts, for one).
    std::optional<QString> ReadString(const QString& group, const QString& value) const;

    QString FileName() const;

private:
    std::optional<QString> ResolveGroup(const QString& group) const;
    QVariant ReadValue(const QString& group, const QString& value) const;

    std::unique_ptr<QSettings> m_settings;
};

class ProfileStore {
public:
    explicit ProfileStore(const QString& name);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // The stored number read as 32 bits; the default when the entry is missing or not a
    // number.
    uint32_t GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    // The stored text; the default when the entry is missing.
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = {}) const;

    // Writes reach the file with Sync() (or when the store is destroyed). Each is false
    // when the file cannot be written, and then Sync() is false as well.
    bool WriteProfileInt(const QString& section, const QString& entry, int32_t value);
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
    bool RemoveEntry(const QString& section, const QString& entry);
    bool RemoveSection(const QString& section);

    // Writes the pending changes; true only when every write was accepted and the file
    // was written.
    bool Sync();

    QString FileName() const;

private:
    bool CanWrite();

    std::unique_ptr<QSettings> m_settings;
    std::optional<bool> m_writable;
    bool m_failedWrite = false;
};

// The application's profile name (the chosen model's folder name once the model is
// known). Empty until the application sets it.
void SetCurrentProfileName(const QString& name);
QString CurrentProfileName();
