#pragma once

// The one map between the clipboard formats the system speaks of and the MIME types of
// the clipboard here. A format may have several MIME types: the first is the one we
// write, every one is recognised when reading (other programs on this platform use
// different names for the same data). Matching of MIME types ignores letter case and
// blanks; SYLK and Link match any offered type with the same base before ";" (the
// office suite varies the parameters).
//
// CF_TEXT is "text/plain" and CF_UNICODETEXT "text/plain;charset=utf-8"; note that Qt's
// QMimeData::text() already gives Unicode for either.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class QMimeData;

enum class ClipboardFormat {
    Text,            // CF_TEXT, the ANSI code page
    UnicodeText,     // CF_UNICODETEXT
    Html,            // "HTML Format"
    RichText,        // "Rich Text Format"
    Sylk,            // CF_SYLK, spreadsheet cells with their formulas
    Bitmap,          // CF_BITMAP, CF_DIB: any image
    CodeText,        // "QELVO Code Text", calculator bytes
    CodeSpreadSheet, // "QELVO Code Spread Sheet", only ever recognised
    Link,            // "Link": the office suite's source of copied cells (program, file, range)
    Files,           // CF_HDROP: files copied in a file manager, only ever recognised
};

// The format's name as the system knows it: its registered name, or CF_... for the
// predefined ones (CF_BITMAP for the bitmap).
QString ClipboardFormatName(ClipboardFormat format);
// By registered or CF_... name, without regard to case (CF_DIB is the bitmap too).
std::optional<ClipboardFormat> ClipboardFormatFromName(QStringView name);

// Every MIME type of the format, the one to write first.
QStringList ClipboardMimeTypes(ClipboardFormat format);
QString ClipboardMimeType(ClipboardFormat format);
// The format a MIME type carries; every "image/..." type is the bitmap.
std::optional<ClipboardFormat> ClipboardFormatFromMimeType(QStringView mimeType);

// The first MIME type data offers for the format (in data's own order), empty when none.
QString OfferedMimeType(const QMimeData& data, ClipboardFormat format);
inline bool HasClipboardFormat(const QMimeData& data, ClipboardFormat format)
{
    return !OfferedMimeType(data, format).isEmpty();
}
