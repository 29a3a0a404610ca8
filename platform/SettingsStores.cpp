#include "SettingsStores.h"

#include "HexDigit.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <mutex>

namespace {

const QString kOrganisation = QStringLiteral("QELVO");

std::mutex g_profileNameLock;
QString g_profileName;

bool IsDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::optional<uint32_t> ParseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    uint64_t value = 0;
    for (QChar c : digits) {
        const int digit = HexDigitValue(c.unicode());
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + uint64_t(digit);
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return uint32_t(value);
}

std::optional<uint32_t> ParseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    uint64_t magnitude = 0;
    for (QChar c : text) {
        if (!IsDecimalDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + uint64_t(c.unicode() - '0');
        if (magnitude > UINT32_MAX)
            return std::nullopt;
    }
    if (!negative)
        return uint32_t(magnitude);
    if (magnitude > uint64_t(INT32_MAX) + 1)
        return std::nullopt;
    // A negative value keeps its 32-bit two's-complement pattern, as a stored DWORD would.
    return uint32_t(0) - uint32_t(magnitude);
}

// QSettings hands back what its INI reader made of the text: a plain string, a list when
// the text held unquoted commas, or a decoded "@..." form. Only a plain string can be a
// number.
std::optional<uint32_t> VariantToDword(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return ParseDword(value.toString());
}

QString KeyOf(const QString& section, const QString& entry)
{
    return section + QLatin1Char('/') + entry;
}

} // namespace

std::optional<uint32_t> ParseDword(QStringView text)
{
    text = text.trimmed();
    if (text.size() > 2 && text[0] == QLatin1Char('0') &&
        (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X')))
        return ParseHex(text.mid(2));
    return ParseDecimal(text);
}

// --- InstallStore ---------------------------------------------------------------------

InstallStore::InstallStore(const QString& name)
    : m_settings(
          std::make_unique<QSettings>(QSettings::IniFormat, QSettings::SystemScope, kOrganisation, name))
{
    // Only <name>.ini: the organisation-wide file is no part of the installation values.
    m_settings->setFallbacksEnabled(false);
}

InstallStore::~InstallStore() = default;

QString InstallStore::FileName() const
{
    return m_settings->fileName();
}

std::optional<QString> InstallStore::ResolveGroup(const QString& group) const
{
    // The installer's key names are not case-sensitive; the INI file's are. Each level
    // takes the exact name when present, else the first that differs only in case.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = group.split(separators);
    QString resolved;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        m_settings->beginGroup(resolved);
        const QStringList children = m_settings->childGroups();
        m_settings->endGroup();
        QString match;
        if (children.contains(part))
            match = part;
        else {
            for (const QString& child : children) {
                if (child.compare(part, Qt::CaseInsensitive) == 0) {
                    match = child;
                    break;
                }
            }
        }
        if (match.isEmpty())
            return std::nullopt;
        resolved = resolved.isEmpty() ? match : KeyOf(resolved, match);
    }
    return resolved;
}

bool InstallStore::HasGroup(const QString& group) const
{
    const auto resolved = ResolveGroup(group);
    if (!resolved)
        return false;
    m_settings->beginGroup(*resolved);
    const bool hasValues = !m_settings->childKeys().isEmpty();
    m_settings->endGroup();
    return hasValues;
}

QVariant InstallStore::ReadValue(const QString& group, const QString& value) const
{
    const auto resolved = ResolveGroup(group);
    if (!resolved || value.isEmpty())
        return {};
    m_settings->beginGroup(*resolved);
    const QStringList keys = m_settings->childKeys();
    QString key;
    if (keys.contains(value))
        key = value;
    else {
        for (const QString& candidate : keys) {
            if (candidate.compare(value, Qt::CaseInsensitive) == 0) {
                key = candidate;
                break;
            }
        }
    }
    const QVariant stored = key.isEmpty() ? QVariant() : m_settings->value(key);
    m_settings->endGroup();
    return stored;
}

std::optional<uint32_t> InstallStore::ReadDword(const QString& group, const QString& value) const
{
    return VariantToDword(ReadValue(group, value));
}

std::optional<QString> InstallStore::ReadString(const QString& group, const QString& value) const
{
    const QVariant stored = ReadValue(group, value);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

// --- ProfileStore ---------------------------------------------------------------------

ProfileStore::ProfileStore(const QString& name)
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation, name))
{
    // Without this a value missing from the user's file would be taken from the system
    // file of the same name, which for the program-folder profile is the installation
    // values file.
    m_settings->setFallbacksEnabled(false);
}

ProfileStore::~ProfileStore() = default;

QString ProfileStore::FileName() const
{
    return m_settings->fileName();
}

uint32_t ProfileStore::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    if (section.isEmpty() || entry.isEmpty())
        return uint32_t(defaultValue);
    return VariantToDword(m_settings->value(KeyOf(section, entry))).value_or(uint32_t(defaultValue));
}

QString ProfileStore::GetProfileString(const QString& section, const QString& entry,
                                       const QString& defaultValue) const
{
    if (section.isEmpty() || entry.isEmpty())
        return defaultValue;
    const QVariant stored = m_settings->value(KeyOf(section, entry));
    switch (stored.typeId()) {
    case QMetaType::QString:
        return stored.toString();
    case QMetaType::QStringList:
        // A hand-edited text with unquoted commas; what we write is always quoted.
        return stored.toStringList().join(QLatin1Char(','));
    case QMetaType::QByteArray:
        return QString::fromUtf8(stored.toByteArray());
    default:
        if (stored.isValid() && stored.canConvert<QString>())
            return stored.toString();
        return defaultValue;
    }
}

bool ProfileStore::CanWrite()
{
    // isWritable() probes the file system (it opens the file or a temporary beside it);
    // one probe per store is enough for a batch of writes.
    if (!m_writable)
        m_writable = m_settings->isWritable();
    if (!*m_writable)
        m_failedWrite = true;
    return *m_writable;
}

bool ProfileStore::WriteProfileInt(const QString& section, const QString& entry, int32_t value)
{
    return WriteProfileString(section, entry, QString::number(value));
}

bool ProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    if (section.isEmpty() || entry.isEmpty()) {
        m_failedWrite = true;
        return false;
    }
    if (!CanWrite())
        return false;
    m_settings->setValue(KeyOf(section, entry), value);
    return true;
}

bool ProfileStore::RemoveEntry(const QString& section, const QString& entry)
{
    if (section.isEmpty() || entry.isEmpty() || !CanWrite())
        return false;
    m_settings->remove(KeyOf(section, entry));
    return true;
}

bool ProfileStore::RemoveSection(const QString& section)
{
    // An empty name would remove every section.
    if (section.isEmpty() || !CanWrite())
        return false;
    m_settings->remove(section);
    return true;
}

bool ProfileStore::Sync()
{
    m_settings->sync();
    // A FormatError comes from reading a damaged file and stays set; the rewrite itself
    // can still succeed, so only an access error counts against the write.
    return !m_failedWrite && m_settings->status() != QSettings::AccessError;
}

// --- Profile name ---------------------------------------------------------------------

void SetCurrentProfileName(const QString& name)
{
    std::lock_guard lock(g_profileNameLock);
    g_profileName = name;
}

QString CurrentProfileName()
{
    std::lock_guard lock(g_profileNameLock);
    return g_profileName;
}
