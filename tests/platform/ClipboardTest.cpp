/*
 * Tests ClipboardTransaction, which stages a copy with Empty and SetData and publishes it only
 * through a successful Close, while the static GetData and IsAvailable read what is offered. Each
 * test that uses FakeClipboard creates it before any transaction. The fake's Offer, PublishCount,
 * Formats and Bytes set up and inspect the content. The last test has no fake and goes through the
 * platform clipboard, clearing it afterward. The expectations fix the line-ending conversions, the
 * UTF-8 check, the MIME types each format is published under and how HtmlFromEnvelope cuts out the
 * HTML.
 */
#include "Clipboard.h"
#include "FakeClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Text formats are published under both this UTF-8 type and kPlainText, and reads try this one
// first, as the later expectations show.
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kPlainText = QStringLiteral("text/plain");

TEST(Clipboard, OneCopyIsPublishedWholeOrNotAtAll)
{
    // Old content is offered first so the test can tell whether a failed copy wiped it.
    FakeClipboard clipboard;
    clipboard.Offer(kPlainText, "old");
    {
        ClipboardTransaction copy;
        copy.Empty();
        EXPECT_TRUE(copy.SetData(ClipboardFormat::UnicodeText, "a\r\nb"));
        // The literal is given its two bytes explicitly and the zero is appended. The same three
        // bytes are built below with an explicit length, since a literal passed without one would
        // stop at its embedded zero.
        EXPECT_TRUE(copy.SetData(ClipboardFormat::CodeText, QByteArray("\x32\x89", 2) + '\0'));
        copy.Fail(); // a later step failed
        // Both SetData calls succeeded, yet after Fail the Close returns false and publishes
        // nothing, so a partial copy never replaces the old content.
        EXPECT_FALSE(copy.Close());
    }
    EXPECT_EQ(clipboard.PublishCount(), 0);
    EXPECT_EQ(clipboard.Formats(), QStringList{kPlainText}) << "the old content stays";

    {
        // Leaving scope without Close discards the staged data; destroying a transaction never
        // publishes.
        ClipboardTransaction unclosed;
        unclosed.Empty();
        unclosed.SetData(ClipboardFormat::Text, "x");
    }
    EXPECT_EQ(clipboard.PublishCount(), 0);

    ClipboardTransaction copy;
    copy.Empty();
    copy.SetData(ClipboardFormat::UnicodeText, "a\r\nb");
    copy.SetData(ClipboardFormat::CodeText, QByteArray("\x32\x89\0", 3));
    ASSERT_TRUE(copy.Close());
    EXPECT_FALSE(copy.Close()) << "a transaction publishes once";
    EXPECT_EQ(clipboard.PublishCount(), 1);
    // The staged CR LF is published as a lone LF, under both text types.
    EXPECT_EQ(clipboard.Bytes(kUtf8Text), "a\nb");
    EXPECT_EQ(clipboard.Bytes(kPlainText), "a\nb");
    // Binary data keeps its embedded zero because QByteArray carries an explicit size.
    EXPECT_EQ(clipboard.Bytes("application/x-qelvo-code-text"), QByteArray("\x32\x89\0", 3));
}

TEST(Clipboard, ARefusedPublishKeepsTheOldContentAndWithoutEmptyFormatsAreAdded)
{
    FakeClipboard clipboard;
    clipboard.Offer(kPlainText, "old");
    // Only the next publish is refused, so the second transaction below succeeds.
    clipboard.RefusePublishes(1);
    ClipboardTransaction refused;
    refused.Empty();
    refused.SetData(ClipboardFormat::Text, "new");
    EXPECT_FALSE(refused.Close());
    EXPECT_EQ(clipboard.Bytes(kPlainText), "old");

    // Without Empty the new format is added beside what the clipboard already holds, so the old
    // plain text survives.
    ClipboardTransaction added;
    added.SetData(ClipboardFormat::RichText, "{\\rtf1 x}");
    ASSERT_TRUE(added.Close());
    EXPECT_EQ(clipboard.Bytes(kPlainText), "old");
    EXPECT_EQ(clipboard.Bytes("text/rtf"), "{\\rtf1 x}");
    // Rich text is published under two RTF types at once.
    EXPECT_EQ(clipboard.Bytes("application/rtf"), "{\\rtf1 x}");
}

TEST(Clipboard, TextIsReadAsUtf8FirstWithLoneLineFeedsAsCrLf)
{
    FakeClipboard clipboard;
    // With nothing offered there is no value rather than empty text.
    EXPECT_FALSE(ClipboardTransaction::GetData(ClipboardFormat::UnicodeText));

    clipboard.Offer(kPlainText, "\xE9t\xE9\n"); // Windows-1252 from an old program
    EXPECT_FALSE(ClipboardTransaction::GetData(ClipboardFormat::UnicodeText)) << "not UTF-8";
    // Text returns the bytes without a UTF-8 check, only turning the lone LF into CR LF.
    EXPECT_EQ(ClipboardTransaction::GetData(ClipboardFormat::Text), QByteArray("\xE9t\xE9\r\n"));
    clipboard.Offer(kPlainText, "t\xE9");
    EXPECT_FALSE(ClipboardTransaction::GetData(ClipboardFormat::UnicodeText)) << "cut off at the end";

    clipboard.Offer(kPlainText, "a\nb\r\nc");
    // Lone LFs become CR LF while an existing CR LF is left as it is, so no CR is doubled.
    EXPECT_EQ(ClipboardTransaction::GetData(ClipboardFormat::UnicodeText), QByteArray("a\r\nb\r\nc"));
    clipboard.Offer(kUtf8Text, "\xC3\xA9\n");
    // Once the UTF-8 type is offered it is read in preference to plain text.
    EXPECT_EQ(ClipboardTransaction::GetData(ClipboardFormat::UnicodeText), QByteArray("\xC3\xA9\r\n"));
}

TEST(Clipboard, RichTextIsTheFirstRtfTypeThatHoldsRtf)
{
    FakeClipboard clipboard;
    clipboard.Offer(QStringLiteral("text/richtext"), "<bold>not rtf</bold>");
    // A type named for rich text does not count unless its bytes hold RTF.
    EXPECT_FALSE(ClipboardTransaction::IsAvailable(ClipboardFormat::RichText));
    clipboard.Offer(QStringLiteral("application/rtf"), "{\\rtf1\\ansi a}");
    EXPECT_TRUE(ClipboardTransaction::IsAvailable(ClipboardFormat::RichText));
    EXPECT_EQ(ClipboardTransaction::GetData(ClipboardFormat::RichText), QByteArray("{\\rtf1\\ansi a}"));
}

TEST(Clipboard, HtmlEnvelopeBecomesItsHtmlWithACharset)
{
    struct Case {
        const char* html;     // between StartHTML and EndHTML
        const char* expected; // what text/html holds
    };
    const Case cases[] = {
        {"<HTML><HEAD>\r\n</HEAD><BODY>x</BODY></HTML>",
         "<HTML><HEAD>\r\n<meta charset=\"utf-8\"></HEAD><BODY>x</BODY></HTML>"},
        {"<html><head lang=\"en\"><title>t</title></head></html>",
         "<html><head lang=\"en\"><meta charset=\"utf-8\"><title>t</title></head></html>"},
        {"<html><header>h</header></html>", "<meta charset=\"utf-8\"><html><header>h</header></html>"},
    };
    for (const Case& c : cases) {
        const QByteArray html(c.html);
        // Version:0.9 with CR LF takes 13 bytes, StartHTML with ten digits and CR LF 22, EndHTML:
        // 8, the ten end digits 10 and the last CR LF 2, so the header is 55 bytes and StartHTML
        // points just past it; EndHTML is 55 plus the fragment size, which leaves the trailing
        // text outside.
        const QByteArray header = "Version:0.9\r\nStartHTML:0000000055\r\nEndHTML:" +
                                  QByteArray::number(55 + html.size()).rightJustified(10, '0') + "\r\n";
        ASSERT_EQ(header.size(), 55);
        // The charset meta goes right after the opening head tag, attributes included, and at the
        // very start when only a header element is there.
        EXPECT_EQ(HtmlFromEnvelope(header + html + "trailing"), c.expected) << c.html;
    }
    // An end offset before the start, or no envelope header at all, gives empty HTML.
    EXPECT_TRUE(HtmlFromEnvelope("Version:0.9\r\nStartHTML:0000000090\r\nEndHTML:0000000010\r\n").isEmpty());
    EXPECT_TRUE(HtmlFromEnvelope("<html></html>").isEmpty());

    FakeClipboard clipboard;
    ClipboardTransaction copy;
    copy.Empty();
    // HTML without an envelope header is refused, and that one failed step makes the whole
    // transaction fail.
    EXPECT_FALSE(copy.SetData(ClipboardFormat::Html, "no header"));
    EXPECT_FALSE(copy.Close()) << "a failed step publishes nothing";
    EXPECT_EQ(clipboard.PublishCount(), 0);
}

TEST(Clipboard, FilesFromAFileManagerAreReadNeverWritten)
{
    FakeClipboard clipboard;
    clipboard.Offer(QStringLiteral("text/uri-list"), "file:///tmp/a.v1k\r\n");
    EXPECT_TRUE(ClipboardTransaction::IsAvailable(ClipboardFormat::Files));
    ClipboardTransaction copy;
    // Files can be read from a uri-list but never staged; the refused step blocks Close even
    // though Empty was never called.
    EXPECT_FALSE(copy.SetData(ClipboardFormat::Files, "file:///tmp/b.v1k\r\n"));
    EXPECT_FALSE(copy.Close());
    EXPECT_EQ(clipboard.PublishCount(), 0);
}

TEST(Clipboard, ThePlatformClipboardKeepsOurTypes)
{
    // The offscreen platform's clipboard is the process's own; the types must come back
    // as written, or reads through the real backend would see nothing.
    ClipboardTransaction copy;
    copy.Empty();
    // The tab and the line break must read back unchanged through the platform backend.
    copy.SetData(ClipboardFormat::UnicodeText, "1\t2\r\n");
    copy.SetData(ClipboardFormat::CodeText, QByteArray("\x31\0", 2));
    copy.SetImage(QImage(3, 2, QImage::Format_RGB32));
    ASSERT_TRUE(copy.Close());
    EXPECT_EQ(ClipboardTransaction::GetData(ClipboardFormat::UnicodeText), QByteArray("1\t2\r\n"));
    EXPECT_EQ(ClipboardTransaction::GetData(ClipboardFormat::CodeText), QByteArray("\x31\0", 2));
    EXPECT_TRUE(ClipboardTransaction::IsAvailable(ClipboardFormat::Bitmap));
    // Clearing leaves the process clipboard empty for whatever test runs next.
    QGuiApplication::clipboard()->clear();
}

} // namespace
