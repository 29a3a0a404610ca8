/*
 * Holds the table that ties each clipboard format to its system names and MIME types, and answers
 * every lookup by walking that table in order. Offered MIME types are normalised (lower case,
 * blanks removed) before comparison. RowMatches adds two looser rules: any image type is the
 * bitmap, and SYLK and Link match by the part before ';'. The walk stops at the first matching
 * row, so table order decides between rows that could both match.
 */
#include "ClipboardFormats.h"

#include <QMimeData>
#include <array>

namespace {

// One format's entry. Up to four MIME types are listed, and null slots are skipped.
struct FormatRow {
    ClipboardFormat format;
    const char* name;
    const char* otherName;                // a second name for the same data, or nullptr
    std::array<const char*, 4> mimeTypes; // the first is written; unused slots nullptr
};

// SYLK: the office suite here offers it under its own type with the Windows format name
// as a parameter; the others are the shared MIME database's type and its common aliases.
constexpr std::array<FormatRow, 10> kFormats = {{
    {ClipboardFormat::Text, "CF_TEXT", nullptr, {"text/plain"}},
    {ClipboardFormat::UnicodeText, "CF_UNICODETEXT", nullptr, {"text/plain;charset=utf-8"}},
    {ClipboardFormat::Html, "HTML Format", nullptr, {"text/html"}},
    {ClipboardFormat::RichText, "Rich Text Format", nullptr, {"text/rtf", "application/rtf", "text/richtext"}},
    {ClipboardFormat::Sylk,
     "CF_SYLK",
     nullptr,
     {"application/x-openoffice-sylk;windows_formatname=\"Sylk\"", "text/spreadsheet", "application/x-sylk",
      "text/x-sylk"}},
    {ClipboardFormat::Bitmap, "CF_BITMAP", "CF_DIB", {"image/png", "image/bmp", "application/x-qt-image"}},
    {ClipboardFormat::CodeText, "QELVO Code Text", nullptr, {"application/x-qelvo-code-text"}},
    {ClipboardFormat::CodeSpreadSheet,
     "QELVO Code Spread Sheet",
     nullptr,
     {"application/x-qelvo-code-spread-sheet"}},
    {ClipboardFormat::Link, "Link", nullptr, {"application/x-openoffice-link;windows_formatname=\"Link\""}},
    {ClipboardFormat::Files, "CF_HDROP", nullptr, {"text/uri-list"}},
}};

const FormatRow& RowOf(ClipboardFormat format)
{
    for (const FormatRow& row : kFormats)
        if (row.format == format)
            return row;
    // A value missing from the table falls back to the Text row.
    return kFormats[0];
}

// "Text/Plain; Charset=UTF-8" and "text/plain;charset=utf-8" are one type.
QString NormalisedMimeType(QStringView mimeType)
{
    // Drops every blank, even inside quoted parameters, and lowers the rest.
    QString normal;
    normal.reserve(mimeType.size());
    for (QChar c : mimeType)
        if (!c.isSpace())
            normal.append(c.toLower());
    return normal;
}

QStringView BaseOf(QStringView normalMimeType)
{
    const qsizetype semicolon = normalMimeType.indexOf(u';');
    // Everything before the first ';', or the whole type when there is none.
    return semicolon < 0 ? normalMimeType : normalMimeType.first(semicolon);
}

bool RowMatches(const FormatRow& row, const QString& normalMimeType)
{
    if (row.format == ClipboardFormat::Bitmap && normalMimeType.startsWith(u"image/"))
        return true;
    // Only these two rows compare by base, so "text/plain;charset=iso-8859-1" matches neither text
    // row.
    const bool byBase = row.format == ClipboardFormat::Sylk || row.format == ClipboardFormat::Link;
    for (const char* mimeType : row.mimeTypes) {
        if (!mimeType)
            continue;
        // Table entries are normalised too, so their own spacing and case do not matter.
        const QString normal = NormalisedMimeType(QString::fromLatin1(mimeType));
        if (normal == normalMimeType || (byBase && BaseOf(normal) == BaseOf(normalMimeType)))
            return true;
    }
    return false;
}

} // namespace

QString ClipboardFormatName(ClipboardFormat format)
{
    return QString::fromLatin1(RowOf(format).name);
}

std::optional<ClipboardFormat> ClipboardFormatFromName(QStringView name)
{
    for (const FormatRow& row : kFormats) {
        // The second name lets CF_DIB find the bitmap.
        if (name.compare(QLatin1StringView(row.name), Qt::CaseInsensitive) == 0 ||
            (row.otherName && name.compare(QLatin1StringView(row.otherName), Qt::CaseInsensitive) == 0))
            return row.format;
    }
    return std::nullopt;
}

QStringList ClipboardMimeTypes(ClipboardFormat format)
{
    QStringList mimeTypes;
    for (const char* mimeType : RowOf(format).mimeTypes)
        if (mimeType)
            mimeTypes.append(QString::fromLatin1(mimeType));
    return mimeTypes;
}

QString ClipboardMimeType(ClipboardFormat format)
{
    // The first slot is the type to write, and every row fills it.
    return QString::fromLatin1(RowOf(format).mimeTypes[0]);
}

std::optional<ClipboardFormat> ClipboardFormatFromMimeType(QStringView mimeType)
{
    // Rows are tried in table order: "Text/Plain; Charset=UTF-8" normalises to
    // "text/plain;charset=utf-8", misses the Text row and matches UnicodeText.
    const QString normal = NormalisedMimeType(mimeType);
    for (const FormatRow& row : kFormats)
        if (RowMatches(row, normal))
            return row.format;
    return std::nullopt;
}

QString OfferedMimeType(const QMimeData& data, ClipboardFormat format)
{
    const FormatRow& row = RowOf(format);
    const QStringList offered = data.formats();
    // Returns the type as data offers it, not normalised, so data.data() can find it.
    for (const QString& mimeType : offered)
        if (RowMatches(row, NormalisedMimeType(mimeType)))
            return mimeType;
    return {};
}
