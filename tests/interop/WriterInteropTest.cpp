// A copied key log as a word processor reads it: the clipboard's rich text, HTML and text
// converted by LibreOffice Writer (run headless with a profile of its own), the key faces
// read back from its documents, embedded in its PDFs, and its rich text pasted back
// into a key log. Without soffice every test is skipped.
#include "FakeClipboard.h"
#include "KeyLogViewFixture.h"
#include "keylog/UserKeyTopFonts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <map>

namespace {

// Command ids passed to the view's OnCommand, first to select all of the key log and then to copy
// it to the fake clipboard.
constexpr uint32_t kSelectAll = 57642, kCopy = 57634;
// Every key face used in FillAndCopy; each of them must appear embedded in the PDFs.
const char* const kKeyFaces[] = {"DZW01", "DZW02", "DZW03", "DZW04"};

// One stretch of text in one font, as Writer's flat document holds it.
struct TextRun {
    QString text;
    // The family name after family() has resolved it, with quotes removed; it is empty when no
    // style along the way named a font.
    QString font;
};
using Paragraph = std::vector<TextRun>;

QString Soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The paragraphs of a flat document, each as runs with the font their style names (a
// span's style, else its paragraph's style); tabs, line breaks and spaces as text.
std::vector<Paragraph> ReadFodt(const QByteArray& fodt)
{
    // Fonts are reached in two steps, from style to font declaration and then from declaration to
    // family. A style's font is read only after the whole document has been scanned, when text is
    // added.
    std::map<QString, QString> faces;  // font declaration -> family
    std::map<QString, QString> styles; // style -> font declaration
    std::vector<Paragraph> paragraphs;
    QXmlStreamReader xml(fodt);
    QString styleName;
    // The top of this stack is the font of the innermost open span. Its bottom entry is the font
    // of the paragraph's style and is never popped.
    std::vector<QString> fontStack;
    bool inParagraph = false;
    // A declaration that was never seen is used as the family name itself. Quotes are removed
    // because svg:font-family may quote the name, for example 'DZW01'.
    const auto family = [&](const QString& declared) {
        const auto found = faces.find(declared);
        QString name = found == faces.end() ? declared : found->second;
        name.remove(u'\'');
        return name;
    };
    // Text outside a paragraph, such as characters between style elements, is dropped. A run that
    // has the same font as the one before it is joined to that run, so adjacent spans of one face
    // form a single run.
    const auto add = [&](const QString& text) {
        if (!inParagraph || text.isEmpty())
            return;
        const QString font = fontStack.empty() ? QString() : family(fontStack.back());
        Paragraph& paragraph = paragraphs.back();
        if (!paragraph.empty() && paragraph.back().font == font)
            paragraph.back().text += text;
        else
            paragraph.push_back({text, font});
    };
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == u"style:font-face") {
                faces[attributes.value(QLatin1StringView("style:name")).toString()] =
                    attributes.value(QLatin1StringView("svg:font-family")).toString();
            } else if (name == u"style:style") {
                styleName = attributes.value(QLatin1StringView("style:name")).toString();
                const QString parent =
                    attributes.value(QLatin1StringView("style:parent-style-name")).toString();
                // A style takes its parent's font only if the parent came earlier in the document.
                // Its own text-properties, which follow, can then override that font.
                if (styles.count(parent))
                    styles[styleName] = styles[parent];
            } else if (name == u"style:text-properties" &&
                       attributes.hasAttribute(QLatin1StringView("style:font-name"))) {
                // This goes to the most recently opened style:style, the one that encloses these
                // text-properties.
                styles[styleName] = attributes.value(QLatin1StringView("style:font-name")).toString();
            } else if (name == u"text:p" || name == u"text:h") {
                paragraphs.emplace_back();
                inParagraph = true;
                const QString style = attributes.value(QLatin1StringView("text:style-name")).toString();
                // Each paragraph starts a fresh stack, so spans left over from an earlier
                // paragraph cannot leak into this one.
                fontStack = {styles.count(style) ? styles[style] : QString()};
            } else if (name == u"text:span") {
                const QString style = attributes.value(QLatin1StringView("text:style-name")).toString();
                // A span whose style names no font keeps the font of the span or paragraph around
                // it.
                fontStack.push_back(styles.count(style) ? styles[style] : fontStack.back());
            } else if (name == u"text:tab") {
                add(QStringLiteral("\t"));
            } else if (name == u"text:line-break") {
                add(QStringLiteral("\n"));
            } else if (name == u"text:s") {
                // text:s stands for a run of spaces; text:c gives their number and defaults to
                // one.
                const int count = attributes.hasAttribute(QLatin1StringView("text:c"))
                                      ? attributes.value(QLatin1StringView("text:c")).toInt()
                                      : 1;
                add(QString(count, u' '));
            }
        } else if (xml.isEndElement()) {
            // The size check keeps the paragraph's own font on the stack even when end tags are
            // unbalanced.
            if (name == u"text:span" && fontStack.size() > 1)
                fontStack.pop_back();
            else if (name == u"text:p" || name == u"text:h")
                inParagraph = false;
        } else if (xml.isCharacters()) {
            add(xml.text().toString());
        }
    }
    // Empty paragraphs say nothing here.
    std::erase_if(paragraphs, [](const Paragraph& paragraph) { return paragraph.empty(); });
    return paragraphs;
}

// Each paragraph's runs are joined into one line, and the lines are joined with newlines. Fonts
// are ignored here.
QString PlainText(const std::vector<Paragraph>& paragraphs)
{
    QStringList lines;
    for (const Paragraph& paragraph : paragraphs) {
        QString line;
        for (const TextRun& run : paragraph)
            line += run.text;
        lines << line;
    }
    return lines.join(u'\n');
}

// The font of every occurrence of a text inside the runs of the document.
QStringList FontsOf(const std::vector<Paragraph>& paragraphs, const QString& text)
{
    QStringList fonts;
    for (const Paragraph& paragraph : paragraphs) {
        for (const TextRun& run : paragraph) {
            // Only whole runs are compared. A key's text is therefore found only when it forms its
            // own run, set apart from its neighbours by a change of font.
            if (run.text == text)
                fonts << run.font;
        }
    }
    return fonts;
}

class WriterInterop : public KeyLogViewFixture {
protected:
    // Each test gets a new fixture, and so a fresh work folder, Writer profile and set of
    // clipboard files.
    void SetUp() override
    {
        if (Soffice().isEmpty())
            GTEST_SKIP() << "soffice (LibreOffice Writer) is not installed; these checks are run by hand";
        ASSERT_TRUE(view);
        ASSERT_TRUE(work.isValid());
        // The model's fonts for Writer, in this test's own data folder.
        ASSERT_TRUE(EnsureUserKeyTopFonts(QStringLiteral(RZ_PROGRAM_DIR "/Lumbra")));
        // The three clipboard formats written here are the inputs that every test converts.
        FillAndCopy();
    }

    void FillAndCopy()
    {
        // Arial text alternates with key-face text, so every key in the flat document is bounded
        // by a change of font. The size passed is 24 throughout.
        AppendSized("Arial", QStringLiteral("Sum: "), 24);
        AppendSized("DZW01", QStringLiteral("1+2l"), 24);
        // The tab, the quote, the markup characters and the non-ASCII letters test escaping in
        // each format. The trailing carriage return ends the first paragraph.
        AppendSized("Arial", QStringLiteral(" café Ω < & \"q\"\t\r"), 24);
        AppendSized("DZW01", QStringLiteral("O"), 24);
        AppendSized("DZW02", QStringLiteral("."), 24);
        AppendSized("DZW03", QStringLiteral("7"), 24);
        AppendSized("DZW04", QStringLiteral("v"), 24);
        AppendSized("Arial", QStringLiteral(" end"), 24);
        view->OnCommand(kSelectAll);
        view->OnCommand(kCopy);
        // The files are named by format, so the soffice outputs derived from their base names
        // never collide.
        ASSERT_TRUE(WriteFile(Path("keylog-rtf.rtf"), clipboard.Bytes(QStringLiteral("text/rtf"))));
        ASSERT_TRUE(WriteFile(Path("keylog-html.html"), clipboard.Bytes(QStringLiteral("text/html"))));
        ASSERT_TRUE(
            WriteFile(Path("keylog-text.txt"), clipboard.Bytes(QStringLiteral("text/plain;charset=utf-8"))));
    }

    QString Path(const QString& name) const { return work.path() + QLatin1Char('/') + name; }

    // soffice --convert-to into a folder; the converted file's path, empty when none was
    // written (soffice says 0 even then). userFonts false hides our fonts from it.
    QString Convert(const QString& input, const QString& format, const QString& filter, const QString& folder,
                    bool userFonts = true)
    {
        QDir().mkpath(folder);
        // UserInstallation takes a URL, so the profile folder under work is given as a file URL;
        // all conversions in one test share that profile.
        QStringList arguments = {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                 QStringLiteral("-env:UserInstallation=") +
                                     QUrl::fromLocalFile(Path(QStringLiteral("profile"))).toString()};
        if (!filter.isEmpty())
            arguments << QStringLiteral("--infilter=") + filter;
        arguments << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << folder
                  << input;
        QProcess soffice;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing the user data folder at a path under work that nothing here creates hides the
        // user fonts from fontconfig.
        if (!userFonts)
            environment.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("no-fonts")));
        soffice.setProcessEnvironment(environment);
        soffice.start(Soffice(), arguments);
        if (!soffice.waitForFinished(180000)) {
            soffice.kill();
            soffice.waitForFinished();
            ADD_FAILURE() << "soffice did not finish: " << input.toStdString();
            return {};
        }
        // The output name is the input name without its last suffix, plus the format up to any
        // colon. For example, keylog-rtf.rtf converted to fodt becomes keylog-rtf.fodt in the
        // given folder.
        const QString output = folder + QLatin1Char('/') + QFileInfo(input).completeBaseName() +
                               QLatin1Char('.') + format.section(u':', 0, 0);
        // The exit code is not trusted, so the check for a failed conversion is whether the
        // expected file exists.
        if (!QFileInfo::exists(output)) {
            ADD_FAILURE() << "soffice wrote no " << output.toStdString() << ": "
                          << soffice.readAllStandardError().toStdString();
            return {};
        }
        return output;
    }

    // The list is empty when pdffonts does not finish in time.
    QStringList EmbeddedFonts(const QString& pdf)
    {
        QProcess pdffonts;
        pdffonts.start(QStringLiteral("pdffonts"), {pdf});
        if (!pdffonts.waitForFinished(60000))
            return {};
        QStringList embedded;
        for (const QString& line : QString::fromUtf8(pdffonts.readAllStandardOutput()).split(u'\n')) {
            const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
            // name type [encoding] emb sub uni object ID: "yes" in the emb column.
            if (columns.size() >= 7 && columns[columns.size() - 5] == u"yes")
                embedded << columns[0].section(u'+', -1);
        }
        // Names are returned without any subset prefix before a plus sign, so they can be compared
        // with the bare face names.
        return embedded;
    }

    QTemporaryDir work;
    FakeClipboard clipboard;
};

TEST_F(WriterInterop, WriterReadsKeyFacesAndTextFromEachFormat)
{
    // RTF needs no filter. HTML is given the Writer HTML import filter by name.
    for (const auto& [input, filter] :
         {std::pair{"keylog-rtf.rtf", ""}, std::pair{"keylog-html.html", "HTML (StarWriter)"}}) {
        SCOPED_TRACE(input);
        const QString fodt =
            Convert(Path(input), QStringLiteral("fodt"), QString::fromLatin1(filter), Path("fodt"));
        ASSERT_FALSE(fodt.isEmpty());
        const std::vector<Paragraph> paragraphs = ReadFodt(ReadFile(fodt));
        const std::pair<const char*, const char*> keys[] = {
            {"1+2l", "DZW01"}, {"O", "DZW01"}, {".", "DZW02"}, {"7", "DZW03"}, {"v", "DZW04"}};
        // Each key text must occur exactly once as a run, and in its own face.
        for (const auto& [text, face] : keys)
            EXPECT_EQ(FontsOf(paragraphs, QString::fromLatin1(text)), QStringList{QString::fromLatin1(face)})
                << text;
        // The free text in its own face; the HTML import moves blanks at a span's edge out
        // of it and makes the paragraph end a line break.
        QString free;
        for (const Paragraph& paragraph : paragraphs) {
            for (const TextRun& run : paragraph) {
                if (run.font == u"Arial")
                    free += run.text;
            }
        }
        EXPECT_TRUE(free.contains(QStringLiteral("café Ω < & \"q\"\t"))) << free.toStdString();
        const QString all = PlainText(paragraphs);
        // The text must not begin with a header line such as Version:, which would show that a
        // format header was read as text.
        EXPECT_FALSE(all.contains(QStringLiteral("Version:")));
        EXPECT_TRUE(all.contains(QStringLiteral("Sum: "))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral(" end")));
    }

    // In the plain text, the expected line shows each key as a bracketed key name rather than its
    // face character. The carriage return becomes a paragraph break.
    const QString text = Convert(Path("keylog-text.txt"), QStringLiteral("fodt"),
                                 QStringLiteral("Text (encoded):UTF8"), Path("fodt"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(PlainText(ReadFodt(ReadFile(text))),
              QStringLiteral("Sum: [1][+][2][EXE] café Ω < & \"q\"\t\n[AC/ON][PAUSE][7][S<>D] end"));
}

TEST_F(WriterInterop, PdfsEmbedTheKeyFacesOnlyWhenTheFontsAreInstalled)
{
    for (const char* input : {"keylog-rtf.rtf", "keylog-html.html"}) {
        SCOPED_TRACE(input);
        // This is the same filter choice as in the other tests, derived here from the file's
        // suffix.
        const QString filter =
            QString::fromLatin1(input).endsWith(u".html") ? QStringLiteral("HTML (StarWriter)") : QString();
        const QString pdf = Convert(Path(input), QStringLiteral("pdf"), filter, Path("pdf"));
        ASSERT_FALSE(pdf.isEmpty());
        const QStringList embedded = EmbeddedFonts(pdf);
        for (const char* face : kKeyFaces)
            EXPECT_TRUE(embedded.contains(QString::fromLatin1(face)))
                << face << ": " << embedded.join(u' ').toStdString();

        // A separate folder is used because this conversion produces the same output name as the
        // one before it.
        const QString bare =
            Convert(Path(input), QStringLiteral("pdf"), filter, Path("pdf-without-fonts"), false);
        ASSERT_FALSE(bare.isEmpty());
        // Without the user fonts, no key face may be embedded, even under a substitute name that
        // keeps the face's prefix.
        for (const QString& font : EmbeddedFonts(bare))
            EXPECT_FALSE(font.startsWith(u"DZW0")) << font.toStdString();
    }
}

TEST_F(WriterInterop, RichTextWrittenByWriterPastesBackAsKeys)
{
    // The text and key count before any paste serve as the reference for every round trip.
    const QString original = Edit().GetText();
    const int keys = view->CollectKeyPositions();
    ASSERT_EQ(keys, 8);
    for (const auto& [input, filter] :
         {std::pair{"keylog-rtf.rtf", ""}, std::pair{"keylog-html.html", "HTML (StarWriter)"}}) {
        SCOPED_TRACE(input);
        // The output goes to the rtf folder, so converting keylog-rtf.rtf never overwrites its own
        // input.
        const QString rtf =
            Convert(Path(input), QStringLiteral("rtf"), QString::fromLatin1(filter), Path("rtf"));
        ASSERT_FALSE(rtf.isEmpty());
        Edit().SelectAll();
        Edit().Clear();
        // With only text/rtf offered, the paste has to take Writer's rich text.
        clipboard.Clear();
        clipboard.Offer(QStringLiteral("text/rtf"), ReadFile(rtf));
        view->OnEditPaste();
        // A line break may stand for the paragraph end; Writer may end with one more.
        QString pasted = Edit().GetText();
        // Line separators are mapped to the editor's paragraph ending so that they compare equal
        // to the original's carriage returns.
        pasted.replace(QChar(0x2028), u'\r');
        // The original ends in " end", so every trailing carriage return that Writer adds is
        // removed.
        while (pasted.endsWith(u'\r') && !original.endsWith(u'\r'))
            pasted.chop(1);
        EXPECT_EQ(pasted, original);
        // Matching text alone is not enough: the pasted text must also yield as many keys as the
        // original did.
        EXPECT_EQ(view->CollectKeyPositions(), keys);
    }
}

} // namespace
