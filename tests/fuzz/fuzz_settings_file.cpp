// Input: section NUL key NUL value NUL file bytes. The file is written, the value set with
// IniFile::WriteString and the file read back: a write that succeeds gives the value
// back and leaves every other entry as it was; the bytes it replaced lie within one line.
// A refused write leaves the file as it was.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray NextPart(QByteArray& rest)
{
    const qsizetype zero = rest.indexOf('\0');
    if (zero < 0) {
        const QByteArray part = rest;
        rest.clear();
        return part;
    }
    const QByteArray part = rest.first(zero);
    rest = rest.sliced(zero + 1);
    return part;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));

    QByteArray rest(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString section = QString::fromUtf8(NextPart(rest));
    const QString key = QString::fromUtf8(NextPart(rest));
    const QString value = QString::fromUtf8(NextPart(rest));
    const QByteArray before = rest;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(before) != before.size())
            std::abort();
    }
    IniFile old;
    old.LoadFromData(before);

    const bool written = IniFile::WriteString(path, section, key, value);
    const QByteArray after = ReadAll(path);
    if (!written) {
        if (after != before)
            std::abort();
        return 0;
    }
    IniFile now;
    if (!now.LoadFromData(after) || now.GetString(section, key) != value)
        std::abort();
    for (const QString& s : old.SectionNames()) {
        for (const QString& k : old.KeyNames(s)) {
            const bool target =
                s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0;
            if (!target && now.GetString(s, k) != old.GetString(s, k))
                std::abort();
        }
    }
    // Byte files: what changed of the old bytes holds no line break.
    if (!before.startsWith("\xFF\xFE") && !before.startsWith("\xFE\xFF")) {
        qsizetype prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        const QByteArray removed = before.sliced(prefix, before.size() - prefix - suffix);
        if (removed.contains('\n') || removed.contains('\r'))
            std::abort();
    }
    return 0;
}
