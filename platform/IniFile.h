#pragma once

// Reader for Windows-style ini files (model list, function-name tables, the engine's
// project files). Keeps section and key order, compares names without regard to case
// (the first duplicate wins), trims names and values, removes one pair of surrounding
// quotes (double or single) and keeps commas. Reads UTF-16 LE/BE or UTF-8 with a
// byte-order mark, else UTF-8 when valid, else Windows-1252. Lines starting with ";",
// lines without "=" and lines before the first section are ignored. A repeated section
// is ignored as a whole, keys included, as the system's profile functions never reach
// it. Load once, then read from any number of threads.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class IniFile {
public:
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    // False, with Error() telling why, when the file is unreadable or above 16 MiB.
    bool Load(const QString& path);
    // Same rules over bytes already in memory (limit and encodings included).
    bool LoadFromData(const QByteArray& data);
    QString Error() const { return m_error; }

    QStringList SectionNames() const;
    QStringList KeyNames(const QString& section) const;
    bool HasSection(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;

    // The value, or the default when the key is missing, cut to maxChars - 1 characters as
    // a buffer of maxChars would hold it (maxChars <= 0: no limit). A cut never splits a
    // surrogate pair.
    QString GetString(const QString& section, const QString& key, const QString& defaultValue = {},
                      int maxChars = 0) const;
    // Missing or empty: the default; else the leading decimal number with its sign, or
    // hexadecimal after "0x"; no digits: 0.
    int GetInt(const QString& section, const QString& key, int defaultValue) const;

    // Writes one value into the file at path, as the reader above finds it: the first
    // key of that name in the first section of that name gets the new value; without
    // one the key goes after the section's last entry, and without the section both go
    // at the end of the file (a missing file is made, UTF-8). Every other line stays
    // byte for byte and the file keeps its encoding; the file is replaced atomically.
    // A value with blanks at either end or between a pair of quotes is written quoted,
    // so that it reads back as given. False, with nothing written, when the file cannot
    // be read or written, its encoding cannot hold the value, the file as written would
    // be larger than Load takes (16 MiB), or a name or the value would change other
    // entries: a line break anywhere, a section name holding "]",
    // a key holding "=" or starting with ";" or "[", a name empty or with blanks at
    // either end, or a file without a byte-order mark that would read in the other of
    // UTF-8 and Windows-1252 afterwards (unless it holds ASCII alone, which reads the
    // same in both).
    static bool WriteString(const QString& path, const QString& section, const QString& key,
                            const QString& value);

private:
    // Names and values are views into m_text, the decoded file, which is never changed
    // after loading (copies share it), so loading makes no string per line.

    // A name as the index holds it: equal and hashed without regard to case, so neither
    // loading nor a lookup has to make a folded copy.
    struct Name {
        QStringView text;
        friend bool operator==(const Name& a, const Name& b) noexcept
        {
            return a.text.compare(b.text, Qt::CaseInsensitive) == 0;
        }
        friend size_t qHash(const Name& name, size_t seed) noexcept { return Hash(name.text, seed); }
        static size_t Hash(QStringView text, size_t seed) noexcept;
    };
    struct Entry {
        QStringView key;
        QStringView value;
    };
    struct Section {
        QStringView name;
        std::vector<Entry> entries;
        QHash<Name, qsizetype> keyIndex; // -> entries
    };
    const Section* FindSection(QStringView name) const;
    const Entry* FindEntry(QStringView section, QStringView key) const;

    void Clear();
    void Parse();

    QString m_text;
    std::vector<Section> m_sections;
    QHash<Name, qsizetype> m_sectionIndex; // -> m_sections
    QString m_error;
};
