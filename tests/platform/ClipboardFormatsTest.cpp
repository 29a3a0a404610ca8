/*
 * Checks the mapping between clipboard formats, their format names and MIME types, and the lookups
 * into QMimeData. Each format round-trips through its name and its written MIME type. Other
 * spellings of names and types map in, and unknown ones give nullopt. Finding a format in offered
 * data tolerates changed parameters for SYLK and Link but keeps text types exact.
 */
#include "ClipboardFormats.h"

#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

TEST(ClipboardFormats, EachFormatHasOneNameAndAWrittenMimeTypeThatMapsBack)
{
    struct Case {
        ClipboardFormat format;
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {ClipboardFormat::Text, "CF_TEXT", "text/plain"},
        {ClipboardFormat::UnicodeText, "CF_UNICODETEXT", "text/plain;charset=utf-8"},
        {ClipboardFormat::Html, "HTML Format", "text/html"},
        {ClipboardFormat::RichText, "Rich Text Format", "text/rtf"},
        {ClipboardFormat::Sylk, "CF_SYLK", "application/x-openoffice-sylk;windows_formatname=\"Sylk\""},
        {ClipboardFormat::Bitmap, "CF_BITMAP", "image/png"},
        {ClipboardFormat::CodeText, "QELVO Code Text", "application/x-qelvo-code-text"},
        {ClipboardFormat::CodeSpreadSheet, "QELVO Code Spread Sheet",
         "application/x-qelvo-code-spread-sheet"},
        {ClipboardFormat::Link, "Link", "application/x-openoffice-link;windows_formatname=\"Link\""},
        {ClipboardFormat::Files, "CF_HDROP", "text/uri-list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipboardFormatName(c.format), c.name);
        EXPECT_EQ(ClipboardFormatFromName(QString::fromLatin1(c.name)), c.format);
        EXPECT_EQ(ClipboardMimeType(c.format), c.written);
        // The written MIME type is the first accepted type. Every accepted type must map back to
        // the format.
        EXPECT_EQ(ClipboardMimeTypes(c.format).value(0), c.written);
        for (const QString& mimeType : ClipboardMimeTypes(c.format))
            EXPECT_EQ(ClipboardFormatFromMimeType(mimeType), c.format) << mimeType.toStdString();
    }
}

TEST(ClipboardFormats, LookupsByOtherSpellings)
{
    // Name lookup ignores case, accepts CF_DIB for Bitmap and rejects extra words.
    EXPECT_EQ(ClipboardFormatFromName(u"rich text format"), ClipboardFormat::RichText);
    EXPECT_EQ(ClipboardFormatFromName(u"CF_DIB"), ClipboardFormat::Bitmap);
    EXPECT_EQ(ClipboardFormatFromName(u"Rich Text Format Without Objects"), std::nullopt);
    EXPECT_EQ(ClipboardFormatFromName(u""), std::nullopt);

    struct Case {
        const char* mimeType;
        std::optional<ClipboardFormat> expected;
    };
    const Case cases[] = {
        {"Text/Plain; Charset=UTF-8", ClipboardFormat::UnicodeText},
        {"TEXT/HTML", ClipboardFormat::Html},
        {"application/rtf", ClipboardFormat::RichText},
        {"application/x-openoffice-sylk; windows_formatname=\"Sylk\"", ClipboardFormat::Sylk},
        {"text/spreadsheet", ClipboardFormat::Sylk},
        {"image/jpeg", ClipboardFormat::Bitmap},
        {"application/x-qt-image", ClipboardFormat::Bitmap},
        {"text/plain;charset=iso-8859-1", std::nullopt},
        {"text/csv", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mimeType);
        EXPECT_EQ(ClipboardFormatFromMimeType(QString::fromLatin1(c.mimeType)), c.expected);
    }
}

TEST(ClipboardFormats, OfferedMimeTypeFindsTheFormatInClipboardData)
{
    // Cells as the office suite here puts them on the clipboard.
    QMimeData cells;
    cells.setData(QStringLiteral("text/plain;charset=utf-8"), "1\t2");
    cells.setData(QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"Sylk\""),
                  "ID;P\r\nE\r\n");
    // Returns the exact string offered in the data, not a normalised form.
    EXPECT_EQ(OfferedMimeType(cells, ClipboardFormat::Sylk),
              "application/x-openoffice-sylk;windows_formatname=\"Sylk\"");
    EXPECT_TRUE(HasClipboardFormat(cells, ClipboardFormat::UnicodeText));
    // UTF-8 text counts as Unicode text only, not as plain Text.
    EXPECT_FALSE(HasClipboardFormat(cells, ClipboardFormat::Text));
    EXPECT_FALSE(HasClipboardFormat(cells, ClipboardFormat::CodeSpreadSheet));

    // The office suite varies the parameters of its SYLK and Link types; text keeps to
    // exact types, so a plain text in another charset is not Unicode text.
    QMimeData other;
    other.setData(QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"SYLK\";x=1"), "ID;P\r\nE\r\n");
    // The explicit length keeps the embedded NUL bytes. The type differs in case and has no
    // parameter, yet it still counts as Link.
    other.setData(QStringLiteral("Application/X-OpenOffice-Link"), QByteArray("soffice\0x\0", 10));
    other.setData(QStringLiteral("text/plain;charset=iso-8859-1"), "a");
    EXPECT_TRUE(HasClipboardFormat(other, ClipboardFormat::Sylk));
    EXPECT_TRUE(HasClipboardFormat(other, ClipboardFormat::Link));
    EXPECT_FALSE(HasClipboardFormat(other, ClipboardFormat::UnicodeText));
    EXPECT_FALSE(HasClipboardFormat(other, ClipboardFormat::Text));

    QMimeData picture;
    // setImageData alone is enough for Bitmap to be found.
    picture.setImageData(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_TRUE(HasClipboardFormat(picture, ClipboardFormat::Bitmap));
    EXPECT_FALSE(HasClipboardFormat(picture, ClipboardFormat::Html));
}

} // namespace
