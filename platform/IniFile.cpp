#include "IniFile.h"

#include "Encodings.h"
#include "HexDigit.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

// Only ASCII blanks: a no-break space or another Unicode space at either end of a value
// is data.
QStringView Trimmed(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

QStringView Unquoted(QStringView value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.sliced(1, value.size() - 2);
    }
    return value;
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const uchar* in = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = bigEndian ? qFromBigEndian<char16_t>(in + 2 * i) : qFromLittleEndian<char16_t>(in + 2 * i);
    if (bytes.size() % 2)
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

// A byte-order mark decides; without one, UTF-8 when every sequence is valid, else the
// ANSI code page, which reads any byte.
QString DecodeIniText(const QByteArray& data)
{
    if (data.startsWith("\xFF\xFE"))
        return DecodeUtf16(QByteArrayView(data).sliced(2), false);
    if (data.startsWith("\xFE\xFF"))
        return DecodeUtf16(QByteArrayView(data).sliced(2), true);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data); // drops a leading UTF-8 byte-order mark
    if (!utf8.hasError() || data.startsWith("\xEF\xBB\xBF"))
        return text;
    return Cp1252ToUnicode(data);
}

// ASCII digits only: other scripts' digits are text to the profile functions.
int DigitValue(QChar c, int base)
{
    const int digit = HexDigitValue(c.unicode());
    return digit < base ? digit : -1;
}

// A number beyond 32 bits wraps around as 32-bit arithmetic would; nothing overflows.
int ParseProfileInt(QStringView value)
{
    qsizetype i = 0;
    bool negative = false;
    if (value[i] == u'-' || value[i] == u'+') {
        negative = value[i] == u'-';
        ++i;
    }
    uint32_t number = 0;
    if (value.sliced(i).startsWith(u"0x", Qt::CaseInsensitive)) {
        for (i += 2; i < value.size() && DigitValue(value[i], 16) >= 0; ++i)
            number = number * 16 + uint32_t(DigitValue(value[i], 16));
    } else {
        for (; i < value.size() && DigitValue(value[i], 10) >= 0; ++i)
            number = number * 10 + uint32_t(DigitValue(value[i], 10));
    }
    return int(negative ? 0u - number : number);
}

// ---- Writing: the file's encoding, its lines as byte spans ----

enum class TextCoding { Utf8, Utf16Le, Utf16Be, Cp1252 };

struct CodedText {
    TextCoding coding = TextCoding::Utf8;
    qsizetype bodyStart = 0; // after the byte-order mark
    int unit = 1;            // bytes per code unit
};

// The same choice the reader makes.
CodedText DetectCoding(const QByteArray& data)
{
    if (data.startsWith("\xFF\xFE"))
        return {TextCoding::Utf16Le, 2, 2};
    if (data.startsWith("\xFE\xFF"))
        return {TextCoding::Utf16Be, 2, 2};
    if (data.startsWith("\xEF\xBB\xBF"))
        return {TextCoding::Utf8, 3, 1};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder only runs when its result is taken.
    [[maybe_unused]] const QString decoded = utf8.decode(data);
    return {utf8.hasError() ? TextCoding::Cp1252 : TextCoding::Utf8, 0, 1};
}

char16_t UnitAt(const QByteArray& data, qsizetype pos, const CodedText& coded)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData()) + pos;
    switch (coded.coding) {
    case TextCoding::Utf16Le:
        return qFromLittleEndian<char16_t>(bytes);
    case TextCoding::Utf16Be:
        return qFromBigEndian<char16_t>(bytes);
    default:
        return char16_t(*bytes);
    }
}

QString DecodeSpan(QByteArrayView bytes, TextCoding coding)
{
    switch (coding) {
    case TextCoding::Utf16Le:
        return DecodeUtf16(bytes, false);
    case TextCoding::Utf16Be:
        return DecodeUtf16(bytes, true);
    case TextCoding::Cp1252:
        return Cp1252ToUnicode(bytes);
    default: {
        // A byte-order mark at a line's start is text, as the reader sees it: only the
        // file's first bytes can be its mark (fromUtf8 would drop one at every line).
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(bytes);
    }
    }
}

bool EncodeText(QStringView text, TextCoding coding, QByteArray& out)
{
    switch (coding) {
    case TextCoding::Utf16Le:
    case TextCoding::Utf16Be:
        for (QChar c : text) {
            uchar unit[2];
            if (coding == TextCoding::Utf16Le)
                qToLittleEndian<char16_t>(c.unicode(), unit);
            else
                qToBigEndian<char16_t>(c.unicode(), unit);
            out.append(reinterpret_cast<const char*>(unit), 2);
        }
        return true;
    case TextCoding::Cp1252: {
        bool lossy = false;
        out += UnicodeToCp1252(text, &lossy);
        return !lossy;
    }
    default: {
        // A lone surrogate has no UTF-8 form.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        out += utf8.encode(text);
        return !utf8.hasError();
    }
    }
}

// Without a byte-order mark the reader picks UTF-8 or Windows-1252 for the file as a
// whole, so a write can flip that choice for every line: removing the last sequence that
// is not UTF-8, or adding the first. Only a file of ASCII alone reads the same either way.
bool ReadsAs(const QByteArray& data, const CodedText& coded)
{
    const TextCoding now = DetectCoding(data).coding;
    if (now == coded.coding)
        return true;
    return std::all_of(data.cbegin(), data.cend(), [](char c) { return uchar(c) < 0x80; });
}

struct LineSpan {
    qsizetype begin = 0;
    qsizetype end = 0; // the terminator (CR or LF) is not part of it
};

std::vector<LineSpan> SplitLines(const QByteArray& data, const CodedText& coded)
{
    std::vector<LineSpan> lines;
    qsizetype pos = coded.bodyStart;
    while (pos + coded.unit <= data.size()) {
        qsizetype end = pos;
        while (end + coded.unit <= data.size()) {
            const char16_t u = UnitAt(data, end, coded);
            if (u == u'\n' || u == u'\r')
                break;
            end += coded.unit;
        }
        lines.push_back({pos, end});
        pos = end + coded.unit;
    }
    return lines;
}

bool HasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

bool IsPlainName(QStringView name)
{
    return !name.isEmpty() && !HasLineBreak(name) && Trimmed(name).size() == name.size();
}

// What the reader gives back unchanged: quoted when it would trim or unquote it.
QString ValueAsWritten(const QString& value)
{
    const bool blankEnd = !value.isEmpty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool quoted = Unquoted(value).size() != value.size();
    return blankEnd || quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

// Hashes the case-folded code points, the same folding QString::compare uses without
// case, so names that compare equal always hash equal.
size_t IniFile::Name::Hash(QStringView text, size_t seed) noexcept
{
    size_t hash = seed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        hash = (hash ^ c) * 0x100000001B3ull;
    }
    return hash;
}

void IniFile::Clear()
{
    m_text.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    m_error.clear();
}

bool IniFile::Load(const QString& path)
{
    Clear();
    if (QFileInfo(path).isDir()) {
        m_error = QStringLiteral("%1 is a folder").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxFileSize) {
        m_error = QStringLiteral("%1 is larger than 16 MiB").arg(path);
        return false;
    }
    // Read in pieces up to one byte past the limit, so a file that grows or reports no
    // size still cannot make us hold more than that.
    QByteArray data;
    while (data.size() <= kMaxFileSize) {
        const QByteArray piece = file.read(qMin<qint64>(1 << 20, kMaxFileSize + 1 - data.size()));
        if (piece.isEmpty())
            break;
        data += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    if (!LoadFromData(data)) {
        m_error = QStringLiteral("%1: %2").arg(path, m_error);
        return false;
    }
    return true;
}

bool IniFile::LoadFromData(const QByteArray& data)
{
    Clear();
    if (data.size() > kMaxFileSize) {
        m_error = QStringLiteral("larger than 16 MiB");
        return false;
    }
    m_text = DecodeIniText(data);
    Parse();
    return true;
}

void IniFile::Parse()
{
    const QStringView text(m_text);
    Section* current = nullptr; // null before the first section and inside a repeated one
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = Trimmed(text.sliced(pos, end - pos));
        pos = end + 1;
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            qsizetype close = line.indexOf(u']');
            if (close < 0)
                close = line.size();
            const Name name{Trimmed(line.sliced(1, close - 1))};
            current = nullptr;
            if (!m_sectionIndex.contains(name)) {
                m_sectionIndex.insert(name, qsizetype(m_sections.size()));
                m_sections.push_back(Section{name.text, {}, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals < 0)
            continue;
        const Name key{Trimmed(line.first(equals))};
        if (key.text.isEmpty() || current->keyIndex.contains(key))
            continue;
        current->keyIndex.insert(key, qsizetype(current->entries.size()));
        current->entries.push_back(Entry{key.text, Unquoted(Trimmed(line.sliced(equals + 1)))});
    }
}

const IniFile::Section* IniFile::FindSection(QStringView name) const
{
    const auto it = m_sectionIndex.constFind(Name{name});
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[size_t(*it)];
}

const IniFile::Entry* IniFile::FindEntry(QStringView section, QStringView key) const
{
    const Section* found = FindSection(section);
    if (!found)
        return nullptr;
    const auto it = found->keyIndex.constFind(Name{key});
    return it == found->keyIndex.cend() ? nullptr : &found->entries[size_t(*it)];
}

QStringList IniFile::SectionNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_sections.size()));
    for (const Section& section : m_sections)
        names.append(section.name.toString());
    return names;
}

QStringList IniFile::KeyNames(const QString& section) const
{
    QStringList names;
    if (const Section* found = FindSection(section)) {
        names.reserve(qsizetype(found->entries.size()));
        for (const Entry& entry : found->entries)
            names.append(entry.key.toString());
    }
    return names;
}

bool IniFile::HasSection(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindEntry(section, key) != nullptr;
}

QString IniFile::GetString(const QString& section, const QString& key, const QString& defaultValue,
                           int maxChars) const
{
    const Entry* entry = FindEntry(section, key);
    QStringView value = entry ? entry->value : QStringView(defaultValue);
    if (maxChars > 0 && value.size() > maxChars - 1) {
        qsizetype keep = maxChars - 1;
        if (keep > 0 && value[keep - 1].isHighSurrogate())
            --keep;
        value.truncate(keep);
    }
    if (!entry && value.size() == defaultValue.size())
        return defaultValue;
    return value.toString();
}

int IniFile::GetInt(const QString& section, const QString& key, int defaultValue) const
{
    const Entry* entry = FindEntry(section, key);
    if (!entry || entry->value.isEmpty())
        return defaultValue;
    return ParseProfileInt(entry->value);
}

bool IniFile::WriteString(const QString& path, const QString& section, const QString& key,
                          const QString& value)
{
    if (!IsPlainName(section) || section.contains(u']') || !IsPlainName(key) || key.contains(u'=') ||
        key.front() == u';' || key.front() == u'[' || HasLineBreak(value))
        return false;

    QByteArray data;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
            return false;
        data = file.readAll();
        if (file.error() != QFileDevice::NoError || data.size() > kMaxFileSize)
            return false;
    }
    const CodedText coded = DetectCoding(data);
    // A UTF-16 file cut in the middle of a unit has no place to write after.
    if ((data.size() - coded.bodyStart) % coded.unit != 0)
        return false;
    const std::vector<LineSpan> lines = SplitLines(data, coded);
    const auto lineText = [&](const LineSpan& line) {
        return DecodeSpan(QByteArrayView(data).sliced(line.begin, line.end - line.begin), coded.coding);
    };

    // New lines end as the file's first line does.
    QString eol = QStringLiteral("\n");
    if (!lines.empty() && lines.front().end + coded.unit <= data.size()) {
        const qsizetype at = lines.front().end;
        const bool crlf = UnitAt(data, at, coded) == u'\r' && at + 2 * coded.unit <= data.size() &&
                          UnitAt(data, at + coded.unit, coded) == u'\n';
        eol = crlf ? QStringLiteral("\r\n") : QString(QChar(UnitAt(data, at, coded)));
    }

    // The first section of that name, and in it the first key of that name, as the
    // reader finds them.
    const QString written = ValueAsWritten(value);
    qsizetype sectionEntry = -1; // the section's header or last entry
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString raw = lineText(lines[i]);
        const QStringView line = Trimmed(raw);
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            if (sectionEntry >= 0)
                break;
            qsizetype close = line.indexOf(u']');
            if (close < 0)
                close = line.size();
            if (Trimmed(line.sliced(1, close - 1)).compare(section, Qt::CaseInsensitive) == 0)
                sectionEntry = qsizetype(i);
            continue;
        }
        if (sectionEntry < 0)
            continue;
        sectionEntry = qsizetype(i);
        const qsizetype equals = raw.indexOf(u'=');
        if (equals < 0 || Trimmed(QStringView(raw).first(equals)).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // The key and its "=" stay as they are: every coding reads "=" from one unit of its
        // own, so the first such unit is the decoded text's first "=".
        qsizetype valueStart = lines[i].begin;
        while (UnitAt(data, valueStart, coded) != u'=')
            valueStart += coded.unit;
        valueStart += coded.unit;
        QByteArray replacement;
        if (!EncodeText(written, coded.coding, replacement))
            return false;
        data.replace(valueStart, lines[i].end - valueStart, replacement);
        sectionEntry = -2;
        break;
    }
    if (sectionEntry >= 0) {
        QByteArray insert;
        if (!EncodeText(eol + key + QLatin1Char('=') + written, coded.coding, insert))
            return false;
        data.insert(lines[size_t(sectionEntry)].end, insert);
    } else if (sectionEntry == -1) {
        QString text;
        const bool endsOpen = data.size() >= coded.bodyStart + coded.unit &&
                              UnitAt(data, data.size() - coded.unit, coded) != u'\n' &&
                              UnitAt(data, data.size() - coded.unit, coded) != u'\r';
        if (endsOpen)
            text += eol;
        text += QLatin1Char('[') + section + QLatin1Char(']') + eol + key + QLatin1Char('=') + written + eol;
        if (!EncodeText(text, coded.coding, data))
            return false;
    }
    // What the reader would refuse, however it was before: the file would read as nothing,
    // and every later write to it be refused.
    if (data.size() > kMaxFileSize || !ReadsAs(data, coded))
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    return file.commit();
}
