// Copy and paste in the key-log view: the texts and the HTML envelope a copy makes, what
// reaches the clipboard, and what a paste of rich text or text puts into the key log.
#include "Clipboard.h"
#include "FakeClipboard.h"
#include "KeyLogViewFixture.h"
#include "PumpUntil.h"
#include "QueuedInput.h"
#include "RtfReader.h"
#include "base/AppDebugLog.h"
#include "keylog/CChars.h"
#include "keylog/CRtfClip.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>

namespace {

constexpr uint32_t kUndo = 57643, kRedo = 57644, kPaste = 57637;
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");

// The numbers of an "HTML Format" header.
int HeaderNumber(const QByteArray& envelope, const char* key)
{
    const qsizetype at = envelope.indexOf(key);
    return at < 0 ? -1 : envelope.mid(at + qsizetype(strlen(key)), 8).toInt();
}

QByteArray Fragment(const QByteArray& envelope)
{
    const int from = HeaderNumber(envelope, "StartFragment:") + 5; // after "<div>"
    const int to = HeaderNumber(envelope, "EndFragment:") - 6;     // before "</div>"
    return envelope.mid(from, to - from);
}

class KeyLogClipboard : public KeyLogViewFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view);
        view->activateWindow();
        view->setFocus();
    }
    void Texts(QByteArray* fragment, QByteArray* text)
    {
        QByteArray html;
        view->MakeClipboardTexts(&html, text);
        *fragment = Fragment(html);
    }
    void Paste(const QString& mimeType, const QByteArray& bytes)
    {
        clipboard.Clear();
        clipboard.Offer(mimeType, bytes);
        view->OnEditPaste();
    }
    std::vector<QString> Paragraphs()
    {
        std::vector<QString> paragraphs;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            paragraphs.push_back(block.text());
        return paragraphs;
    }

    FakeClipboard clipboard;
};

TEST(KeyLogCfHtml, OffsetsPointAtTheirPlacesByteForByte)
{
    const QByteArray envelope = CTestKeyLogView::MakeCfHtml("<font face=\"Arial\", size=4>abc</font>");
    EXPECT_EQ(envelope.left(145),
              "Version:1.0\r\nStartHTML:00000211\r\nEndHTML:00000365\r\nStartFragment:00000281\r\n"
              "EndFragment:00000329\r\nStartSelection:00000281\r\nEndSelection:00000329\r\n");
    EXPECT_EQ(envelope.size(), 365);

    std::mt19937 random(7);
    for (int length : {0, 1, 37, 999, 123456}) {
        QByteArray fragment(length, 'x');
        for (char& c : fragment)
            c = char('a' + random() % 26);
        const QByteArray html = CTestKeyLogView::MakeCfHtml(fragment);
        SCOPED_TRACE(length);
        EXPECT_EQ(html.mid(HeaderNumber(html, "StartHTML:"), 6), "<HTML>");
        EXPECT_EQ(html.mid(HeaderNumber(html, "StartFragment:"), 5), "<div>");
        EXPECT_EQ(html.mid(HeaderNumber(html, "EndFragment:") - 6, 6), "</div>");
        EXPECT_EQ(HeaderNumber(html, "EndHTML:"), html.size());
        EXPECT_EQ(HeaderNumber(html, "StartSelection:"), HeaderNumber(html, "StartFragment:"));
        EXPECT_EQ(HeaderNumber(html, "EndSelection:"), HeaderNumber(html, "EndFragment:"));
        EXPECT_EQ(Fragment(html), fragment);
    }
    // Eight digits end below 100,000,000 bytes: no envelope with wrong numbers.
    EXPECT_TRUE(CTestKeyLogView::MakeCfHtml(QByteArray(100000000, 'x')).isEmpty());
}

TEST(KeyLogCfHtml, FontSizeDigit)
{
    const std::pair<int, char> sizes[] = {{0, '1'},   {240, '1'}, {479, '1'},  {480, '4'},
                                          {959, '4'}, {960, '7'}, {32760, '7'}};
    for (const auto& [twips, digit] : sizes)
        EXPECT_EQ(CTestKeyLogView::HtmlFontSize(twips), digit) << twips;
}

TEST_F(KeyLogClipboard, TextAndHtmlOfTheSelection)
{
    struct Case {
        const char* name;
        std::function<void()> fill;
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"plain", [&] { Append("Arial", "abc"); }, "abc", "<font face=\"Arial\", size=4>abc</font>"},
        {"key", [&] { Append("DZW01", "O"); }, "[AC/ON]", "<font face=\"DZW01\", size=4>O</font>"},
        {"key without a name", [&] { Append("DZW01", "A"); }, "[A]", "<font face=\"DZW01\", size=4>A</font>"},
        {"paragraph end", [&] { Append("Arial", "a\rb"); }, "a\r\nb",
         "<font face=\"Arial\", size=4>a<br>b</font>"},
        {"line break", [&] { Append("Arial", QStringLiteral("a\u2028b")); }, "a\r\nb",
         "<font face=\"Arial\", size=4>a<br>b</font>"},
        {"tab inside", [&] { Append("Arial", "a\tb"); }, "a\tb",
         "<font face=\"Arial\", size=4>a&#9;b</font>"},
        {"tab last", [&] { Append("Arial", "a\t"); }, "a\t", "<font face=\"Arial\", size=4>a</font>"},
        {"entities", [&] { Append("Arial", "<>&\""); }, "<>&\"",
         "<font face=\"Arial\", size=4>&lt;&gt;&amp;&quot;</font>"},
        {"face change",
         [&] {
             Append("Arial", "a");
             Append("DZW01", "1+");
             Append("Arial", "b");
         },
         "a[1][+]b",
         "<font face=\"Arial\", size=4>a</font><font face=\"DZW01\", size=4>1+</font>"
         "<font face=\"Arial\", size=4>b</font>"},
        {"sizes",
         [&] {
             AppendSized("Arial", "a", 12);
             AppendSized("Arial", "b", 24);
             AppendSized("Arial", "c", 48);
         },
         "abc",
         "<font face=\"Arial\", size=1>a</font><font face=\"Arial\", size=4>b</font>"
         "<font face=\"Arial\", size=7>c</font>"},
        {"unicode", [&] { Append("Arial", QStringLiteral("café Ω \U0001F600")); }, "café Ω \U0001F600",
         "<font face=\"Arial\", size=4>café Ω \U0001F600</font>"},
        {"face to escape", [&] { Append("a\"b<", "x"); }, "x",
         "<font face=\"a&quot;b&lt;\", size=4>x</font>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit().SelectAll();
        Edit().Clear();
        c.fill();
        Edit().SelectAll();
        QByteArray fragment, text;
        Texts(&fragment, &text);
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_EQ(fragment.toStdString(), c.fragment);
    }

    // Only the selection, and only the first character of each name setting.
    Edit().SelectAll();
    Edit().Clear();
    Append("Arial", "ab");
    Append("DZW01", "O");
    Edit().SetSel(1, 3);
    QByteArray fragment, text;
    const std::tuple<const char*, const char*, const char*> settings[] = {
        {"[", "]", "b[AC/ON]"}, {"<<", ">>", "b<AC/ON>"}, {"", "", "bAC/ON"}, {"Ω", "é", "bΩAC/ONé"}};
    for (const auto& [prefix, suffix, expected] : settings) {
        host.params.m_SaveParams.m_strKeyTopNamePrefix = QString::fromUtf8(prefix);
        host.params.m_SaveParams.m_strKeyTopNameSuffix = QString::fromUtf8(suffix);
        Texts(&fragment, &text);
        EXPECT_EQ(text.toStdString(), expected);
    }
    EXPECT_EQ(fragment, "<font face=\"Arial\", size=4>b</font><font face=\"DZW01\", size=4>O</font>");

    // Nothing is moved or marked by the walk.
    int start = 0, end = 0;
    Edit().GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    doc->SetModifiedFlag(false);
    Texts(&fragment, &text);
    EXPECT_FALSE(doc->IsModified());
}

// The texts of a copy are what other programs have read all along: a key log of every kind
// of character (keys of two faces, sizes, escapes, a tab, line ends, characters outside
// the Basic Multilingual Plane, a lone surrogate, a face name beyond ASCII) copies byte
// for byte as the fixtures hold it.
TEST_F(KeyLogClipboard, CopyTextsAreByteForByteTheFixtures)
{
    AppendSized("Arial", "Sum: ", 12);
    Append("DZW01", "1+2l");
    Append("DZW02", "Oz");
    AppendSized("Arial", QStringLiteral("\u00E9 \u03A9 \U0001F600 <&>\"\ta\u2028b\rc"), 48);
    Append("Arial", QString(QChar(0xD800)) + QStringLiteral("x"));
    Append("D\xE9j\xE0", "7");
    Append("DZW03", "7");
    Edit().SelectAll();
    QByteArray html, text;
    view->MakeClipboardTexts(&html, &text);
    for (const auto& [name, bytes] :
         {std::pair{"copy-mixed.html", html}, std::pair{"copy-mixed.txt", text}}) {
        QFile fixture(QStringLiteral(KEYLOG_FIXTURES "/") + QLatin1String(name));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(bytes, fixture.readAll()) << name;
    }
}

TEST_F(KeyLogClipboard, CopyPutsTextHtmlAndRichTextOnTheClipboard)
{
    Append("Arial", "Sum: ");
    Append("DZW01", "1+2l");
    Append("Arial", "\rend");
    clipboard.Offer(QStringLiteral("text/plain"), "old");
    Edit().SelectAll();
    view->OnEditCopy();

    QStringList formats = clipboard.Formats();
    formats.sort();
    EXPECT_EQ(formats, QStringList({"application/rtf", "text/html", "text/plain", kUtf8Text, "text/rtf"}));
    EXPECT_EQ(clipboard.Bytes(kUtf8Text), "Sum: [1][+][2][EXE]\nend");
    EXPECT_EQ(clipboard.Bytes("text/plain"), "Sum: [1][+][2][EXE]\nend");
    const QByteArray html = clipboard.Bytes("text/html");
    EXPECT_TRUE(html.startsWith("<HTML><HEAD><meta charset=\"utf-8\"><TITLE>KeyLog</TITLE>"))
        << html.toStdString();
    EXPECT_FALSE(html.contains("Version:"));
    EXPECT_TRUE(
        html.contains("<font face=\"DZW01\", size=4>1+2l<br></font><font face=\"Arial\", size=4>end</font>"))
        << html.toStdString();
    EXPECT_EQ(clipboard.Bytes("text/rtf"), clipboard.Bytes("application/rtf"));
    EXPECT_TRUE(view->m_KeptRtf.isEmpty());

    // The rich text reads back to the selection, faces and all.
    RichEdit back;
    back.SetByteFacePredicate(Edit().ByteFaces());
    ASSERT_TRUE(back.StreamIn(clipboard.Bytes("text/rtf"), RichEdit::StreamMode::Whole).ok);
    EXPECT_EQ(back.GetText(), Edit().GetText());
    EXPECT_EQ(back.GetCharFormat(5, 9).FaceName(), "DZW01");
    EXPECT_EQ(back.GetCharFormat(0, 5).FaceName(), "Arial");
}

TEST_F(KeyLogClipboard, CopyWithoutDeviceOrMemoryOrPublishFallsBack)
{
    Append("DZW01", "O");
    Append("Arial", "x");
    Edit().SelectAll();

    // Without a device the texts cannot name keys: the rich text alone.
    host.withDevice = false;
    view->OnEditCopy();
    QStringList formats = clipboard.Formats();
    formats.sort();
    EXPECT_EQ(formats, QStringList({"application/rtf", "text/rtf"}));
    host.withDevice = true;

    // Out of memory for the texts: message 30, and the control's own data as it stands.
    CChars::SetCapacityLimitForTesting(1);
    view->OnEditCopy();
    CChars::SetCapacityLimitForTesting(0);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Last().code, 30);
    formats = clipboard.Formats();
    formats.sort();
    EXPECT_EQ(formats, QStringList({"application/rtf", "text/plain", kUtf8Text, "text/rtf"}));
    EXPECT_EQ(clipboard.Bytes(kUtf8Text), "Ox");
    EXPECT_TRUE(view->m_KeptRtf.isEmpty());

    // A clipboard that refuses the copy keeps what it had.
    clipboard.Clear();
    clipboard.Offer(QStringLiteral("text/plain"), "old");
    clipboard.RefusePublishes(1);
    view->OnEditCopy();
    EXPECT_EQ(clipboard.Formats(), QStringList{"text/plain"});
    EXPECT_EQ(clipboard.Bytes("text/plain"), "old");
    EXPECT_TRUE(view->m_KeptRtf.isEmpty());
}

TEST_F(KeyLogClipboard, TheSelectionsDataLeavesTheClipboardAlone)
{
    // Qt asks for it for a drag and, on X11, after every key or mouse release that leaves
    // a selection: that must not be a copy.
    Append("DZW01", "O");
    Append("Arial", "x");
    clipboard.Offer(QStringLiteral("text/plain"), "old");
    Edit().SelectAll();
    const std::unique_ptr<QMimeData> data(view->createMimeDataFromSelection());
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->data("text/rtf").startsWith("{\\rtf"));
    EXPECT_EQ(data->data(kUtf8Text), "Ox");
    EXPECT_EQ(clipboard.PublishCount(), 0);
    EXPECT_EQ(clipboard.Bytes("text/plain"), "old");
    EXPECT_TRUE(view->m_KeptRtf.isEmpty());
}

TEST_F(KeyLogClipboard, SelectingOnX11LeavesTheClipboardAlone)
{
    // Only a platform with a selection clipboard (X11, run under a virtual X server).
    if (!QGuiApplication::clipboard()->supportsSelection())
        GTEST_SKIP() << "this platform has no selection clipboard";
    Append("DZW01", "O");
    Append("Arial", "x");
    clipboard.Offer(QStringLiteral("text/plain"), "old");
    Edit().SetSel(0, 0);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    // Qt made the selection the X11 selection, with the view's rich text...
    ASSERT_TRUE(PumpUntil([] {
        const QMimeData* selection = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
        return selection && selection->data(QStringLiteral("text/rtf")).startsWith("{\\rtf");
    }));
    // ...and nothing was copied.
    EXPECT_EQ(clipboard.PublishCount(), 0);
    EXPECT_EQ(clipboard.Bytes(QStringLiteral("text/plain")), "old");
    EXPECT_TRUE(view->m_KeptRtf.isEmpty());
}

TEST_F(KeyLogClipboard, RichTextTablesBecomeTabbedLinesInBlackAtTheCaretsParagraphFormat)
{
    // As a rich edit control writes a table, bold and red; and as a word processor does.
    const QByteArray control =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "\\trowd\\trgaph108\\cellx1000\\cellx2000\\pard\\intbl\\cf1\\b\\i\\ul a\\cell b\\cell\\row\r\n"
        "\\trowd\\trgaph108\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row\r\n\\pard\r\n}";
    const QByteArray writer =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\r\n"
        "\\trowd\\trql\\trleft0\\ltrrow\\trpaddft3\\trpaddl55\\cellx4819\\cellx9638\r\n"
        "\\pard\\plain \\intbl\\sl276\\slmult1{\\strike\\f0 a\\cell}\\pard\\plain \\intbl{\\f0 b\\cell}"
        "\\pard\\plain \\intbl{\\trowd\\trql\\cellx4819\\cellx9638\\row }\r\n"
        "\\trowd\\trql\\cellx4819\\cellx9638\r\n"
        "\\pard\\plain \\intbl{\\f0 c\\cell}\\pard\\plain \\intbl{\\f0 d\\cell}"
        "\\pard\\plain \\intbl{\\trowd\\cellx4819\\cellx9638\\row }\r\n"
        "\\pard\\plain \\par}";
    // And a table as LibreOffice Writer 7.4 put it on the clipboard: bold, shaded, spaced.
    QFile saved(QStringLiteral(KEYLOG_FIXTURES "/writer-table.rtf"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray fromWriter = saved.readAll();
    for (const QByteArray& rtf : {control, writer, fromWriter}) {
        Edit().SelectAll();
        Edit().Clear();
        ParaFormat centred;
        centred.alignment = ParaAlignment::Center;
        centred.leftIndent = 360;
        Edit().SetParaFormat(centred);
        Paste(QStringLiteral("text/rtf"), rtf);
        const auto paragraphs = Paragraphs();
        ASSERT_GE(paragraphs.size(), 2u) << rtf.toStdString();
        EXPECT_EQ(paragraphs[0], "a\tb");
        EXPECT_EQ(paragraphs[1], "c\td");
        const CharFormat format = Edit().GetCharFormat(0, 7);
        EXPECT_TRUE(format.dwMask & CFM_COLOR);
        EXPECT_EQ(format.crTextColor, 0u);
        EXPECT_FALSE(format.dwEffects & CFE_AUTOCOLOR);
        EXPECT_EQ(format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), 0u);
        Edit().SetSel(5, 5);
        EXPECT_EQ(Edit().GetParaFormat(), centred);
    }
}

TEST_F(KeyLogClipboard, DroppedFormattingKeepsItsText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\sl360\\slmult1\\f0 spaced text\\par}", "spaced text"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}\\f0 a\\highlight2 "
         "marked\\highlight0 "
         "b}",
         "amarkedb"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 x\\up6 raised\\up0  y\\super 2\\nosupersub  z}",
         "xraised y2 z"},
    };
    for (const auto& [rtf, text] : cases) {
        Edit().SelectAll();
        Edit().Clear();
        Paste(QStringLiteral("application/rtf"), rtf);
        EXPECT_EQ(Edit().GetText().remove(u'\r'), QString::fromUtf8(text)) << rtf;
    }
}

TEST_F(KeyLogClipboard, PasteIsOneUndoStepAndEndsRedo)
{
    Append("Arial", "abc");
    Clean();
    Edit().SetSel(1, 2);
    view->m_bRedoAllowed = true;
    Paste(kUtf8Text, "x\ny\r\nz\rw");
    EXPECT_EQ(Edit().GetText(), "ax\ry\rz\rwc");
    EXPECT_FALSE(view->m_bRedoAllowed);
    EXPECT_FALSE(Enabled(kRedo));
    ASSERT_TRUE(Enabled(kUndo));
    view->OnEditUndo();
    EXPECT_EQ(Edit().GetText(), "abc");

    // A copied final paragraph end comes back as one.
    Edit().SelectAll();
    Edit().Clear();
    Append("Arial", "one\rtwo");
    Edit().SetSel(0, 4);
    view->OnEditCopy();
    Edit().SetSel(-1, -1);
    view->OnEditPaste();
    EXPECT_EQ(Edit().GetText(), "one\rtwoone\r");
}

TEST_F(KeyLogClipboard, PastedTextTakesTheTypingFormatNeverAKeyFace)
{
    AppendSized("DZW01", "O", 30);
    AppendSized("DZW01", "l", 30);
    Edit().SetSel(1, 1);
    Paste(kUtf8Text, QByteArray("t\0x", 3));
    EXPECT_EQ(Edit().GetText(), "Otxl");
    const CharFormat pasted = Edit().GetCharFormat(1, 3);
    EXPECT_FALSE(view->IsKeyFontFace(pasted)) << pasted.FaceName().toStdString();
    EXPECT_EQ(pasted.yHeight, 600);

    // RTF that is no RTF gives way to the text beside it.
    Edit().SetSel(-1, -1);
    clipboard.Clear();
    clipboard.Offer(QStringLiteral("text/rtf"), "<b>html</b>");
    clipboard.Offer(kUtf8Text, "plain");
    view->OnEditPaste();
    EXPECT_EQ(Edit().GetText(), "Otxlplain");
}

// Plain text that skips the scratch control's rich text must come out as that round
// trip makes it: same characters, Qt formats of every run and paragraph, selection and
// undo, at carets in several formats, after a scratch control left centred and bold.
TEST_F(KeyLogClipboard, PastedTextEqualsItsRichTextRoundTrip)
{
    struct Piece {
        QString text;
        QMap<int, QVariant> format;
        bool operator==(const Piece&) const = default;
    };
    const auto snapshot = [this] {
        std::vector<Piece> pieces;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            pieces.push_back({QStringLiteral("<p>"), block.blockFormat().properties()});
            pieces.push_back({QStringLiteral("<mark>"), block.charFormat().properties()});
            for (auto it = block.begin(); !it.atEnd(); ++it)
                pieces.push_back({it.fragment().text(), it.fragment().charFormat().properties()});
        }
        int start = 0, end = 0;
        Edit().GetSel(start, end);
        pieces.push_back({QStringLiteral("%1-%2 %3").arg(start).arg(end).arg(Edit().CanUndo()), {}});
        return pieces;
    };
    auto& clip = dynamic_cast<CTestKeyLogFrame*>(view->GetParentFrame())->m_RtfClip;

    struct Context {
        QByteArray rtf;
        int start, end;
    };
    std::vector<Context> contexts = {{Edit().StreamOut(RichEdit::StreamMode::Whole), 0, 0}};
    AppendSized("DZW01", "Ol", 30);
    contexts.push_back({Edit().StreamOut(RichEdit::StreamMode::Whole), 1, 1});
    Append("Arial", "\rbold red\rnext");
    CharFormat bold;
    bold.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE;
    bold.dwEffects = CFE_BOLD;
    bold.crTextColor = RGB(200, 0, 0);
    bold.yHeight = 300;
    Edit().SetCharFormat(3, 11, bold);
    Edit().SetSel(5, 5);
    Edit().SetParaFormat(ParaFormat{ParaAlignment::Center, 200, 100, -50});
    contexts.push_back({Edit().StreamOut(RichEdit::StreamMode::Whole), 6, 6});
    contexts.push_back({contexts.back().rtf, 4, 14});

    const QByteArray texts[] = {"one",
                                "a\r\nb\nc\rd",
                                "line\n\n\nafter",
                                "ends\n",
                                "ends\r\n\r\n",
                                "\ttab {brace} \\back\\slash\\par 12",
                                "  leading\r\r",
                                QByteArray("nu\0l\n\0x", 7),
                                "\nleading line end",
                                "caf\xC3\xA9"};
    for (size_t c = 0; c < contexts.size(); ++c) {
        for (const QByteArray& text : texts) {
            SCOPED_TRACE(testing::Message() << "context " << c << ": " << text.toStdString());
            const auto prepare = [&] {
                Edit().StreamIn(contexts[c].rtf, RichEdit::StreamMode::Whole);
                Edit().SetSel(contexts[c].start, contexts[c].end);
                clip.m_wndEdit.reset();
                clip.Create(nullptr);
                // As a rich text paste at a centred caret leaves it.
                CRtfClip::StreamIn(*clip.m_wndEdit, "{\\rtf1\\b\\fs40 x\\par}", false);
                clip.m_wndEdit->SelectAll();
                clip.m_wndEdit->SetParaFormat(ParaFormat{ParaAlignment::Center, 200, 100, -50});
            };
            // The text, then one that shows what the first left in the scratch control.
            const QByteArray next = "\r\nnext";
            prepare();
            Paste(kUtf8Text, text);
            Paste(kUtf8Text, next);
            const std::vector<Piece> pasted = snapshot();

            prepare();
            RichEdit& hidden = *clip.m_wndEdit;
            for (const QByteArray& piece : {text, next}) {
                hidden.SetByteFacePredicate(Edit().ByteFaces());
                hidden.SetDefaultCharFormat(Edit().GetDefaultCharFormat());
                hidden.SelectAll();
                hidden.Clear();
                view->PasteTextWithCaretFormat(QString::fromUtf8(piece), hidden);
                hidden.SetSel(0, hidden.GetTextLength());
                CRtfClip::StreamIn(Edit(), CRtfClip::StreamOut(hidden, true), false);
            }
            EXPECT_TRUE(pasted == snapshot());
        }
    }
}

// Text the key log could not lay out (its view would hang for good) is refused whole,
// before anything changes, with a message naming the limit; text that fits is pasted.
// Lines of 400 points that wrap in two reach the limit in 8,000 paragraphs.
TEST_F(KeyLogClipboard, TextTooTallToLayOutIsRefusedUntouched)
{
    struct Case {
        QString mimeType;
        QByteArray tooTall;
        QByteArray fits;
    };
    for (const Case& c :
         {Case{kUtf8Text, QByteArray("x x\n").repeated(8000), "x x\n"},
          Case{QStringLiteral("text/rtf"), "{\\rtf1\\fs800 " + QByteArray("x x\\par ").repeated(8000) + "}",
               "{\\rtf1\\fs800 x x\\par}"}}) {
        SCOPED_TRACE(c.mimeType.toStdString());
        Edit().SelectAll();
        Edit().Clear();
        Append("Arial", "kept");
        CharFormat size;
        size.dwMask = CFM_SIZE;
        size.yHeight = 8000;
        Edit().SetSelectionCharFormat(size);
        Clean();
        boxes.Clear();
        // A wrong bound would let the paste hang the view for good: the verdict on the same
        // paragraphs comes first.
        const std::optional<RtfContent> tall =
            Edit().ReadContent("{\\rtf1\\fs800 " + QByteArray("x x\\par ").repeated(8000) + "}");
        ASSERT_TRUE(tall);
        ASSERT_FALSE(Edit().RoomFor(*tall).fits);
        Paste(c.mimeType, c.tooTall);
        EXPECT_EQ(Edit().GetText(), "kept");
        EXPECT_FALSE(Edit().CanUndo());
        EXPECT_FALSE(doc->IsModified());
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_TRUE(boxes.Last().text.startsWith("The text is too long to paste."));
        EXPECT_TRUE(boxes.Last().text.contains(QRegularExpression(" about [0-9,]{4,} lines at most")));

        Paste(c.mimeType, c.fits);
        EXPECT_EQ(Edit().GetText(), "keptx x\r");
        EXPECT_EQ(boxes.Requests().size(), 1u);
    }
}

// A letter with more marks on it than a character may hold would take the key log time
// that grows with its marks for each of them (300,000 took minutes): it is refused
// whole, as text, as rich text, and where its marks join a letter or marks already there.
// Letters with a few marks, and long emoji sequences, go in.
TEST_F(KeyLogClipboard, ALetterWithTooManyMarksIsRefusedUntouched)
{
    const auto marks = [](qsizetype count) { return QString(count, QChar(0x301)); };
    const qsizetype most = RichEdit::kMostInCharacter;
    struct Case {
        const char* name;
        QString mimeType;
        QByteArray pasted;
        QString before; // the caret at its end
        QString after;
    };
    const Case cases[] = {
        {"a letter with 300,000 marks", kUtf8Text, ("a" + marks(300'000)).toUtf8(), "kept", ""},
        {"the same as rich text", QStringLiteral("text/rtf"),
         "{\\rtf1\\uc0 a" + QByteArray("\\u769 ").repeated(most) + "}", "kept", ""},
        {"marks joining the letter before the caret", kUtf8Text, marks(most).toUtf8(), "kept", ""},
        {"marks joining the marks after the caret", kUtf8Text, marks(most / 2).toUtf8(), "ka",
         marks(most / 2) + "pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit().SelectAll();
        Edit().Clear();
        Append("Arial", c.before + c.after);
        Edit().SetSel(int(c.before.size()), int(c.before.size()));
        Clean();
        boxes.Clear();
        Paste(c.mimeType, c.pasted);
        // (Compared whole: a pasted letter would print as 300,000 marks.)
        EXPECT_TRUE(Edit().GetText() == c.before + c.after);
        EXPECT_FALSE(Edit().CanUndo());
        EXPECT_FALSE(doc->IsModified());
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_TRUE(boxes.Last().text.startsWith("The text cannot be pasted."));
        EXPECT_TRUE(boxes.Last().text.contains(QString(" at most %1 characters").arg(most)));
    }

    Edit().SelectAll();
    Edit().Clear();
    boxes.Clear();
    const QString fits = "e" + marks(8) + " " +
                         QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"
                                           "\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6");
    Paste(kUtf8Text, fits.toUtf8());
    EXPECT_EQ(Edit().GetText(), fits);
    EXPECT_EQ(boxes.Requests().size(), 0u);
}

// A clipboard that holds a web page's formatted text and nothing a key log pastes lets
// Paste run, pastes nothing and says why; other formats alone leave Paste off.
TEST_F(KeyLogClipboard, HtmlAloneIsNotPastedAndTheUserIsToldWhy)
{
    Append("Arial", "abc");
    Clean();
    boxes.Clear();
    clipboard.Clear();
    clipboard.Offer(QStringLiteral("text/html"), "<b>x</b>");
    ASSERT_TRUE(Enabled(kPaste));
    view->OnEditPaste();
    EXPECT_EQ(Edit().GetText(), "abc");
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(boxes.Last().text.startsWith("Nothing was pasted.")) << boxes.Last().text.toStdString();
    EXPECT_TRUE(boxes.Last().text.contains("(HTML)"));
}

// A recording leaves its keys in one row, with no blank between them: a copy of
// 8,000 keys at the key log's size pastes back whole, at the end of the same row (16,000
// keys in a row) or in a key log of its own.
TEST_F(KeyLogClipboard, ALongRowOfKeysPastesBackWhole)
{
    QString keys;
    for (int i = 0; i < 8'000; ++i)
        keys += QLatin1Char("O1+2l"[i % 5]);
    AppendSized("DZW01", keys, 24);
    Edit().SelectAll();
    view->OnEditCopy();
    const QByteArray rtf = clipboard.Bytes("text/rtf");
    ASSERT_FALSE(rtf.isEmpty());

    Edit().SetSel(Edit().GetTextLength(), Edit().GetTextLength());
    Paste(QStringLiteral("text/rtf"), rtf);
    EXPECT_EQ(boxes.Requests().size(), 0u);
    EXPECT_EQ(Edit().GetText(), keys + keys);

    Edit().SelectAll();
    Edit().Clear();
    Paste(QStringLiteral("text/rtf"), rtf);
    EXPECT_EQ(Edit().GetText(), keys);
    EXPECT_EQ(FaceAt(7'999), "DZW01");
    EXPECT_EQ(boxes.Requests().size(), 0u);

    // Key tops are glyphs of their own: their runs skip the text shaper, other text does not.
    Append("Arial", "words");
    const auto strategyAt = [this](int position) {
        QTextCursor cursor(view->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat().fontStyleStrategy();
    };
    EXPECT_EQ(strategyAt(7'999), QFont::PreferNoShaping);
    EXPECT_EQ(strategyAt(8'002), QFont::PreferDefault);
}

// Keys and clicks the user made while a paste, an undo, a copy (its texts made, or only
// the control's own data without a device) or the key scan kept the program busy never
// land; input made after it does.
TEST_F(KeyLogClipboard, InputQueuedDuringALongStepIsDropped)
{
    struct Case {
        const char* step;
        std::function<void()> prepare;
        std::function<void()> run;
        QString expected;
    };
    const Case cases[] = {
        {"paste", [] {}, [this] { Paste(kUtf8Text, "pasted"); }, "pastedb"},
        {"undo",
         [this] {
             Append("Arial", "kept");
             Clean();
             view->ResetTypingUndo();
             Edit().ReplaceSel("gone");
         },
         [this] { view->OnEditUndo(); }, "keptb"},
        {"copy",
         [this] {
             Append("Arial", "kept");
             Edit().SelectAll();
         },
         [this] { view->OnEditCopy(); }, "b"},
        {"copy without a device",
         [this] {
             Append("Arial", "kept");
             Edit().SelectAll();
             host.withDevice = false;
         },
         [this] { view->OnEditCopy(); }, "b"},
        {"the copy's texts",
         [this] {
             Append("Arial", "kept");
             Edit().SelectAll();
         },
         [this] {
             QByteArray html, text;
             view->MakeClipboardTexts(&html, &text);
         },
         "b"},
        {"key scan", [this] { Append("DZW01", "O"); }, [this] { view->CollectKeyPositions(); }, "Ob"},
    };
    QWindow* window = view->window()->windowHandle();
    ASSERT_TRUE(window);
    const auto queue = [window](QInputEvent* event, uint64_t stamp) {
        event->setTimestamp(stamp);
        QCoreApplication::postEvent(window, event);
    };
    const auto key = [&queue](QEvent::Type type, Qt::Key key, const QString& text, uint64_t stamp) {
        queue(new QKeyEvent(type, key, Qt::NoModifier, text), stamp);
    };
    const auto click = [&queue, this](QEvent::Type type, uint64_t stamp) {
        const QPointF at = view->viewport()->mapTo(view->window(), QPoint(2, 2));
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        queue(new QMouseEvent(type, at, view->viewport()->mapToGlobal(QPoint(2, 2)), Qt::LeftButton, held,
                              Qt::NoModifier),
              stamp);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Edit().SelectAll();
        Edit().Clear();
        host.withDevice = true;
        c.prepare();
        QueuedInput::SetClockForTest([] { return uint64_t(10'000); });
        // During the step: a key and a click before the caret; afterwards a key.
        key(QEvent::KeyPress, Qt::Key_A, "a", 9'000);
        key(QEvent::KeyRelease, Qt::Key_A, "a", 9'100);
        click(QEvent::MouseButtonPress, 9'500);
        click(QEvent::MouseButtonRelease, 9'600);
        key(QEvent::KeyPress, Qt::Key_B, "b", 10'500);
        key(QEvent::KeyRelease, Qt::Key_B, "b", 10'600);
        c.run();
        QCoreApplication::sendPostedEvents();
        QueuedInput::SetClockForTest(nullptr);
        EXPECT_EQ(Edit().GetText(), c.expected);
    }
    host.withDevice = true;
}

TEST_F(KeyLogClipboard, OnlyRichTextOrTextIsAccepted)
{
    AppDebugLogOwner owner;
    std::vector<std::string> lines;
    CpxDebugLog::SetDebuggerSink([&lines](std::string_view line) { lines.emplace_back(line); });
    AppDebugLog().SetTarget(LOGTARGET_DEBUGGER);
    AppDebugLog().SetReadFlag(0xFFFFFFFFu);

    Append("Arial", "abc");
    QMimeData picture;
    picture.setImageData(QImage(2, 2, QImage::Format_RGB32));
    picture.setData(QStringLiteral("text/html"), "<b>x</b>");
    clipboard.OfferData(std::make_unique<QMimeData>());
    clipboard.Offer(QStringLiteral("image/png"), "png");
    EXPECT_FALSE(Enabled(kPaste));
    EXPECT_FALSE(view->QueryAcceptData(picture));
    view->OnEditPaste();
    EXPECT_EQ(Edit().GetText(), "abc");

    lines.clear();
    QMimeData offered;
    offered.setData(QStringLiteral("text/uri-list"), "file:///x\r\n");
    offered.setData(QStringLiteral("application/x-qelvo-code-text"), "1");
    offered.setData(QStringLiteral("text/rtf"), "{\\rtf1 x}");
    offered.setData(QStringLiteral("application/rtf"), "{\\rtf1 x}");
    offered.setData(kUtf8Text, "x");
    offered.setData(QStringLiteral("text/html"), "<b>x</b>");
    EXPECT_TRUE(view->QueryAcceptData(offered));
    CpxDebugLog::SetDebuggerSink({});
    std::vector<std::string> expected = {"-----Formats---------\n", "CF_HDROP\n", "Rich Text Format\n",
                                         "CF_UNICODETEXT\n", "--------------------\n"};
    EXPECT_EQ(lines, expected);
}

TEST_F(KeyLogClipboard, ACopyPastedIntoAnEmptyLogComesBackAsKeys)
{
    AppendSized("Arial", "Sum: ", 12);
    Append("DZW01", "1+2l");
    Append("Arial", "\r");
    Append("DZW02", ".");
    Append("DZW04", "v");
    AppendSized("Arial", " end", 36);
    const QString text = Edit().GetText();
    Edit().SelectAll();
    view->OnEditCopy();
    std::vector<CharFormat> formats;
    for (int i = 0; i < Edit().GetTextLength(); ++i)
        formats.push_back(Edit().GetCharFormat(i, i + 1));

    Edit().SelectAll();
    Edit().Clear();
    view->OnEditPaste();
    EXPECT_EQ(Edit().GetText(), text);
    for (int i = 0; i < Edit().GetTextLength(); ++i) {
        if (text[i] == u'\r')
            continue;
        const CharFormat format = Edit().GetCharFormat(i, i + 1);
        EXPECT_EQ(format.FaceName(), formats[size_t(i)].FaceName()) << i;
        EXPECT_EQ(format.yHeight, formats[size_t(i)].yHeight) << i;
    }
    EXPECT_EQ(view->CollectKeyPositions(), 6);
}

} // namespace
