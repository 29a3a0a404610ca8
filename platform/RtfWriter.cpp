#include "RtfWriter.h"

#include "CodePages.h"

#include <charconv>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One \fonttbl entry; its position in m_fonts is its \fN number.
struct FontEntry {
    QString face;
    uint8_t charset;
    uint8_t pitchAndFamily;
};

// The family comes from the high nibble of the pitch-and-family byte: 0x22 gives family 2,
// \fswiss. Unknown families fall back to \fnil, and the low bits are left to WriteFontTable.
const char* FamilyWord(uint8_t pitchAndFamily)
{
    switch (pitchAndFamily >> 4) {
    case 1:
        return "\\froman";
    case 2:
        return "\\fswiss";
    case 3:
        return "\\fmodern";
    case 4:
        return "\\fscript";
    case 5:
        return "\\fdecor";
    default:
        return "\\fnil";
    }
}

// A control word with its number, such as \\fs48, without a string made for it.
void AppendWord(QByteArray& out, const char* word, int number)
{
    // Sixteen bytes hold any int in decimal, sign included, so to_chars cannot run out of room.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), number);
    out += word;
    out.append(digits, result.ptr - digits);
}

void AppendHex(QByteArray& out, uint8_t byte)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\'";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

class Writer {
public:
    Writer(const RtfContent& content, const RtfWriteOptions& options) : m_content(content), m_options(options)
    {
        const CharFormat& base = options.defaultFormat;
        // Font 0 is the default format, matching \deff0 in the header, so text in that face and
        // character set reuses entry 0.
        m_fonts.push_back({base.FaceName(), base.bCharSet, base.bPitchAndFamily});
        CollectTables();
    }

    QByteArray Write()
    {
        m_out.reserve(256);
        m_out += "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(m_options.codePage) + "\\deff0\\deflang1033";
        WriteFontTable();
        m_out += "\r\n";
        // Index 0 is the automatic colour and needs no table entry, so the table is written only
        // when some run has an explicit colour.
        if (m_colors.size() > 0)
            WriteColorTable();
        m_out += "\\viewkind4\\uc1";
        const ParaFormat* previous = nullptr;
        for (const RtfParagraph& paragraph : m_content.paragraphs) {
            // \pard resets paragraph properties, so a full format is written only when a
            // paragraph's format differs from the one before it.
            if (!previous || !(paragraph.format == *previous))
                WriteParagraphFormat(paragraph.format);
            previous = &paragraph.format;
            for (const RtfRun& run : paragraph.runs) {
                if (run.text.isEmpty())
                    continue;
                WriteRunFormat(run.format);
                WriteText(run);
            }
            // An unended last paragraph gets no \par. An empty ended paragraph has no runs to
            // carry a format, so its mark format is written before \par.
            if (paragraph.ended) {
                if (paragraph.IsEmpty())
                    WriteRunFormat(paragraph.markFormat);
                m_out += "\\par\r\n";
                // The line break after \par already ends that control word, so the next literal
                // needs no space.
                m_afterWord = false;
            }
        }
        m_out += "}\r\n";
        // m_out is moved out, so Write is meant to be called once per Writer.
        return std::move(m_out);
    }

private:
    bool IsByteFace(const CharFormat& format) const
    {
        // Symbol-charset text and faces the predicate names go out as raw bytes instead of through
        // the charset's code page.
        return format.bCharSet == SYMBOL_CHARSET ||
               (m_options.isByteFace && m_options.isByteFace(format.FaceName()));
    }

    // A run's table entries and code page. A text repeats a few formats many times:
    // each is looked up once (the tables are complete once collected).
    struct RunTables {
        CharFormat format;
        int font;
        int color;
        int codePage;
    };
    const RunTables& TablesOf(const CharFormat& format)
    {
        for (const RunTables& tables : m_runTables) {
            if (tables.format == format)
                return tables;
        }
        // At most 16 formats are cached, and the oldest is dropped first. A dropped format is
        // simply looked up again; FontIndex and ColorIndex find the entries CollectTables already
        // added.
        if (m_runTables.size() >= 16)
            m_runTables.erase(m_runTables.begin());
        const int codePage =
            IsByteFace(format) ? kBytesCodePage : CodePageOfCharset(format.bCharSet, m_options.codePage);
        m_runTables.push_back({format, FontIndex(format), ColorIndex(format), codePage});
        return m_runTables.back();
    }

    int FontIndex(const CharFormat& format)
    {
        // Entries are shared by face and character set, so the pitch and family written are those
        // of the first format seen with them.
        const QString face = format.FaceName();
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts[i].face == face && m_fonts[i].charset == format.bCharSet)
                return int(i);
        }
        m_fonts.push_back({face, format.bCharSet, format.bPitchAndFamily});
        return int(m_fonts.size() - 1);
    }

    int ColorIndex(const CharFormat& format)
    {
        if (format.dwEffects & CFE_AUTOCOLOR)
            return 0;
        const auto found = m_colorIndex.find(format.crTextColor);
        if (found != m_colorIndex.end())
            return found->second;
        m_colors.push_back(format.crTextColor);
        // Indices are 1-based: the first explicit colour becomes 1, after the automatic entry.
        const int index = int(m_colors.size());
        m_colorIndex.emplace(format.crTextColor, index);
        return index;
    }

    // Makes the same lookups Write will make, skipping the same empty runs, so every index exists
    // before the tables are written.
    void CollectTables()
    {
        for (const RtfParagraph& paragraph : m_content.paragraphs) {
            for (const RtfRun& run : paragraph.runs) {
                if (run.text.isEmpty())
                    continue;
                FontIndex(run.format);
                ColorIndex(run.format);
            }
            if (paragraph.ended && paragraph.IsEmpty()) {
                FontIndex(paragraph.markFormat);
                ColorIndex(paragraph.markFormat);
            }
        }
    }

    void WriteFontTable()
    {
        m_out += "{\\fonttbl";
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            const FontEntry& font = m_fonts[i];
            m_out += "{\\f" + QByteArray::number(qsizetype(i)) + FamilyWord(font.pitchAndFamily);
            // The low two bits are the pitch; zero writes no \fprq.
            if (const int pitch = font.pitchAndFamily & 0x03)
                m_out += "\\fprq" + QByteArray::number(pitch);
            m_out += "\\fcharset" + QByteArray::number(font.charset) + ' ';
            WriteFontName(font);
            m_out += ";}";
        }
        m_out += '}';
    }

    void WriteFontName(const FontEntry& font)
    {
        // A symbol-charset face is encoded byte for byte; other faces go through their charset's
        // code page.
        const bool bytes = font.charset == SYMBOL_CHARSET;
        CodePageConverter converter(bytes ? kBytesCodePage
                                          : CodePageOfCharset(font.charset, m_options.codePage));
        for (qsizetype i = 0; i < font.face.size(); ++i) {
            char32_t c = font.face[i].unicode();
            // A surrogate pair is joined into one code point before encoding; a lone surrogate is
            // passed on as it is.
            if (font.face[i].isHighSurrogate() && i + 1 < font.face.size() &&
                font.face[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(font.face[i], font.face[i + 1]);
                ++i;
            }
            // A semicolon ends the name in the font table, so it is hex-escaped along with braces
            // and backslashes.
            if (c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}' && c != ';') {
                m_out += char(c);
                continue;
            }
            QByteArray encoded;
            // A character the code page cannot encode becomes '?', written as \'3f.
            if (!converter.EncodeChar(c, &encoded))
                encoded = "?";
            for (char byte : encoded)
                AppendHex(m_out, uint8_t(byte));
        }
    }

    void WriteColorTable()
    {
        // The leading ';' is the empty automatic entry, index 0.
        m_out += "{\\colortbl ;";
        for (COLORREF color : m_colors) {
            m_out += "\\red" + QByteArray::number(GetRValue(color)) + "\\green" +
                     QByteArray::number(GetGValue(color)) + "\\blue" + QByteArray::number(GetBValue(color)) +
                     ';';
        }
        m_out += "}\r\n";
    }

    void Word(const QByteArray& word)
    {
        m_out += word;
        m_afterWord = true;
    }

    void WriteParagraphFormat(const ParaFormat& format)
    {
        Word("\\pard");
        switch (format.alignment) {
        case ParaAlignment::Center:
            Word("\\qc");
            break;
        case ParaAlignment::Right:
            Word("\\qr");
            break;
        case ParaAlignment::Justify:
            Word("\\qj");
            break;
        case ParaAlignment::Left:
            break;
        }
        // \pard has just reset alignment and indents to left and zero, so only other values are
        // written.
        if (format.leftIndent != 0)
            Word("\\li" + QByteArray::number(format.leftIndent));
        if (format.rightIndent != 0)
            Word("\\ri" + QByteArray::number(format.rightIndent));
        if (format.firstIndent != 0)
            Word("\\fi" + QByteArray::number(format.firstIndent));
    }

    void Toggle(uint32_t effects, uint32_t bit, const char* on, const char* off)
    {
        // A control word is written only where the bit differs from m_effects, the effects last
        // written.
        if ((effects & bit) != (m_effects & bit))
            Word((effects & bit) ? on : off);
    }

    void WriteRunFormat(const CharFormat& format)
    {
        const RunTables& tables = TablesOf(format);
        // Colour, font and size are each written only on change. m_color starts at 0, so automatic
        // colour at the start writes nothing. m_font and m_halfPoints start at -1, so the first
        // run always states its font and size.
        if (tables.color != m_color) {
            AppendWord(m_out, "\\cf", tables.color);
            m_afterWord = true;
            m_color = tables.color;
        }
        if (tables.font != m_font) {
            AppendWord(m_out, "\\f", tables.font);
            m_afterWord = true;
            m_font = tables.font;
        }
        // yHeight is in twips and is rounded to half points, the unit of \fs: 240 gives (240 + 5)
        // / 10 = 24, \fs24, and 245 gives 25.
        const int halfPoints = (format.yHeight + 5) / 10;
        if (halfPoints != m_halfPoints) {
            AppendWord(m_out, "\\fs", halfPoints);
            m_afterWord = true;
            m_halfPoints = halfPoints;
        }
        Toggle(format.dwEffects, CFE_BOLD, "\\b", "\\b0");
        Toggle(format.dwEffects, CFE_ITALIC, "\\i", "\\i0");
        Toggle(format.dwEffects, CFE_UNDERLINE, "\\ul", "\\ulnone");
        Toggle(format.dwEffects, CFE_STRIKEOUT, "\\strike", "\\strike0");
        Toggle(format.dwEffects, CFE_PROTECTED, "\\protect", "\\protect0");
        // Only the five toggled effects are kept, so other bits never make Toggle write a word.
        m_effects =
            format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED);
    }

    CodePageConverter& ConverterFor(int codePage)
    {
        // One converter per code page, made on first use and kept for the whole write.
        auto& converter = m_converters[codePage];
        if (!converter)
            converter = std::make_unique<CodePageConverter>(codePage);
        return *converter;
    }

    void Literal(char c)
    {
        // After a control word, a following letter or digit would join it, so a space delimits it
        // first: \b then 'x' becomes "\b x", not "\bx".
        if (m_afterWord)
            m_out += ' ';
        m_afterWord = false;
        m_out += c;
    }

    void Symbol(const char* text)
    {
        m_out += text;
        m_afterWord = false;
    }

    void Unicode(char16_t unit)
    {
        m_out += "\\u" + QByteArray::number(int16_t(unit)) + '?';
        m_afterWord = false;
    }

    void WriteText(const RtfRun& run)
    {
        CodePageConverter& converter = ConverterFor(TablesOf(run.format).codePage);
        const QString& text = run.text;
        QByteArray encoded;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x20 && c < 0x7F) {
                if (c == '\\' || c == '{' || c == '}') {
                    // Backslash and braces become control symbols, which need no delimiting space.
                    m_out += '\\';
                    m_out += char(c);
                    m_afterWord = false;
                } else {
                    Literal(char(c));
                }
                continue;
            }
            if (c == u'\t') {
                Symbol("\\tab ");
                continue;
            }
            if (c == 0x2028) {
                Symbol("\\line ");
                continue;
            }
            const bool pair =
                QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const char32_t codePoint = pair ? QChar::surrogateToUcs4(c, text[i + 1].unicode()) : c;
            encoded.clear();
            if (!QChar::isSurrogate(codePoint) && converter.EncodeChar(codePoint, &encoded)) {
                for (char byte : encoded)
                    AppendHex(m_out, uint8_t(byte));
                m_afterWord = false;
            } else {
                Unicode(c);
                if (pair)
                    Unicode(text[i + 1].unicode());
            }
            if (pair)
                ++i;
        }
    }

    const RtfContent& m_content;
    const RtfWriteOptions& m_options;
    std::vector<FontEntry> m_fonts;
    std::vector<COLORREF> m_colors;
    std::map<COLORREF, int> m_colorIndex;
    std::map<int, std::unique_ptr<CodePageConverter>> m_converters;
    std::vector<RunTables> m_runTables;
    QByteArray m_out;
    bool m_afterWord = false;
    int m_color = 0;
    int m_font = -1;
    int m_halfPoints = -1;
    uint32_t m_effects = 0;
};

} // namespace

QByteArray WriteRtf(const RtfContent& content, const RtfWriteOptions& options)
{
    return Writer(content, options).Write();
}
