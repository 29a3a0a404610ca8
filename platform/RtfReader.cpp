#include "RtfReader.h"

#include "CodePages.h"
#include "HexDigit.h"

#include <QByteArray>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// A longer word reads as invalid and is dropped.
constexpr int kMaxWordLetters = 32;
// Font-name bytes past this are dropped; the entry still ends at its ';'.
constexpr int kMaxFontNameBytes = 31;
// 24 half points, a 12-point size, is the size before any \fs.
constexpr int kDefaultHalfPoints = 24;
// Larger \fs values are ignored; 3276 × 10 = 32760 keeps yHeight below 32767.
constexpr int kMaxHalfPoints = 3276;

// Where the current group's text goes: into runs, into font or colour table entries, or nowhere.
enum class Dest : uint8_t {
    Text,
    FontTable,
    ColorTable,
    // Inside a drawing object: its text stays hidden unless a \shptxt group shows it.
    Shape,
};

// Character state of a group; color is an index into the colour table, effects CFE bits.
struct CharState {
    int font = -1; // -1: the default font
    int halfPoints = kDefaultHalfPoints;
    int color = 0;
    uint32_t effects = 0;
};

// Each group starts as a copy of its parent, so what a group changes reverts when it closes.
struct Group {
    Dest dest = Dest::Text;
    CharState chr;
    ParaFormat para;
    int uc = 1;
    // Opened with \*: a destination this reader does not know is skipped whole.
    bool ignorable = false;
};

// A font table entry; pitchAndFamily keeps the family in its high nibble and the pitch in its low
// two bits.
struct Font {
    QString face;
    uint8_t charset = 0;
    uint8_t pitchAndFamily = 0;
};

// An entry stays automatic until a \red, \green or \blue word sets one of its components.
struct Color {
    COLORREF value = 0;
    bool isAuto = true;
};

// name points into the input and is empty when the word was invalid.
struct Word {
    std::string_view name;
    bool hasParam = false;
    int32_t param = 0;
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// For the double-byte code pages, whether a byte starts a two-byte character, so the next byte is
// taken as its trail; other code pages give false.
bool IsLeadByte(int codePage, uint8_t byte)
{
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Destinations whose content is no part of the text.
bool IsSkippedDestination(std::string_view name)
{
    // Each of these groups is skipped whole, with or without \*.
    static constexpr std::string_view kSkipped[] = {
        "info",         "stylesheet", "listtable", "listoverridetable",
        "revtbl",       "rsidtbl",    "generator", "footnote",
        "annotation",   "nonshppict", "fldinst",   "pntext",
        "xe",           "tc",         "themedata", "colorschememapping",
        "latentstyles", "datastore",  "xmlnstbl",  "fname",
        "fontemb",      "pict",       "object",
    };
    // The prefixes catch every variant such as headerl or footerf.
    if (StartsWith(name, "header") || StartsWith(name, "footer"))
        return true;
    return std::find(std::begin(kSkipped), std::end(kSkipped), name) != std::end(kSkipped);
}

// Gives 0 for an unknown word; 0 is no listed character, so the caller tests its truth.
char16_t SpecialCharacter(std::string_view name)
{
    static constexpr std::pair<std::string_view, char16_t> kSpecials[] = {
        {"emdash", 0x2014},    {"endash", 0x2013},  {"bullet", 0x2022},
        {"lquote", 0x2018},    {"rquote", 0x2019},  {"ldblquote", 0x201C},
        {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
    };
    for (const auto& [word, c] : kSpecials) {
        if (word == name)
            return c;
    }
    return 0;
}

class Reader {
public:
    // The content starts with one open paragraph, so Append and EndParagraph always have a last
    // paragraph to work on.
    Reader(QByteArrayView input, const RtfReadOptions& options) : m_in(input), m_options(options)
    {
        m_result.content.paragraphs.emplace_back();
    }

    RtfReadResult Read()
    {
        static constexpr std::string_view kMagic = "{\\rtf";
        // Input not starting with "{\rtf" gives a default result, with nothing read.
        if (std::string_view(m_in.data(), size_t(m_in.size())).substr(0, kMagic.size()) != kMagic)
            return {};
        m_result.ok = true;
        // Reading ends at the input's end or when m_stopped is set: the outer group closed, an
        // unmatched '}', a cut-off escape or an oversized \bin.
        while (m_pos < size_t(m_in.size()) && !m_stopped) {
            if (m_skipDepth > 0)
                SkipStep();
            else
                Step();
        }
        // Runs even after a stop, so a cut-off stream keeps what it had.
        Finish();
        return std::move(m_result);
    }

private:
    // ---- scanning ------------------------------------------------------------------

    char Peek(size_t offset = 0) const
    {
        // Past the end Peek gives '\0', which is no letter, digit or hex digit, so the scanning
        // loops stop there without their own bounds checks.
        const size_t at = m_pos + offset;
        return at < size_t(m_in.size()) ? m_in[qsizetype(at)] : '\0';
    }
    bool AtEnd(size_t offset = 0) const { return m_pos + offset >= size_t(m_in.size()); }

    // Reads a control word after its backslash. A word of more than kMaxWordLetters
    // letters, or whose parameter does not fit 32 bits, comes back without a name.
    Word ReadWord()
    {
        const size_t start = m_pos;
        while (!AtEnd() && IsLetter(Peek()))
            ++m_pos;
        Word word;
        const size_t letters = m_pos - start;
        bool valid = letters <= size_t(kMaxWordLetters);
        // A parameter starts at a digit or at '-' followed by a digit.
        if ((Peek() == '-' && IsDigit(Peek(1))) || IsDigit(Peek())) {
            const bool negative = Peek() == '-';
            if (negative)
                ++m_pos;
            int64_t value = 0;
            while (!AtEnd() && IsDigit(Peek())) {
                // Digits stop accumulating once the value passes 2147483648, so the int64 cannot
                // overflow; the digits are still consumed.
                if (value <= int64_t(std::numeric_limits<int32_t>::max()) + 1)
                    value = value * 10 + (Peek() - '0');
                ++m_pos;
            }
            if (negative)
                value = -value;
            // -2147483648 stays valid: its digits give 2147483648, negated to int32's minimum.
            if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
                valid = false;
            word.hasParam = true;
            word.param = valid ? int32_t(value) : 0;
        }
        // One space after a word is its delimiter and is consumed with it.
        if (Peek() == ' ')
            ++m_pos;
        // An invalid word keeps an empty name, and the caller drops it.
        if (valid)
            word.name = std::string_view(m_in.data() + start, letters);
        return word;
    }

    // \binN: N bytes of data follow; they may not reach past the input.
    void SkipBinary(const Word& word)
    {
        // \bin without a parameter skips nothing.
        if (!word.hasParam)
            return;
        // Compared in 64 bits: a negative count, or one past the bytes left, stops reading.
        if (word.param < 0 || uint64_t(word.param) > uint64_t(m_in.size()) - m_pos) {
            m_stopped = true;
            return;
        }
        m_pos += size_t(word.param);
    }

    // Inside a skipped group only braces, escapes and binary data matter.
    void SkipStep()
    {
        const char c = Peek();
        ++m_pos;
        // m_skipDepth counts unmatched braces; at 0 Step resumes with the group's closing brace
        // consumed.
        if (c == '{') {
            ++m_skipDepth;
        } else if (c == '}') {
            --m_skipDepth;
        } else if (c == '\\' && !AtEnd()) {
            // Words are read whole so \bin data is skipped unseen; any other escape consumes the
            // next byte, so \{ and \} never count as braces.
            if (IsLetter(Peek())) {
                const Word word = ReadWord();
                if (word.name == "bin")
                    SkipBinary(word);
            } else {
                ++m_pos;
            }
        }
    }

    void Step()
    {
        const char c = Peek();
        switch (c) {
        case '{':
            ++m_pos;
            OpenGroup();
            break;
        case '}':
            ++m_pos;
            CloseGroup();
            break;
        case '\\':
            ++m_pos;
            ControlSequence();
            break;
        // Line ends and NUL in the stream are not text; only \par, \sect, \row or a backslash
        // before a line end ends a paragraph.
        case '\r':
        case '\n':
        case '\0':
            ++m_pos;
            break;
        default:
            ++m_pos;
            RawByte(uint8_t(c));
            break;
        }
    }

    // ---- groups --------------------------------------------------------------------

    Group& Top() { return m_stack.back(); }

    void OpenGroup()
    {
        // Pending bytes are decoded in the outer group's format before the new group can change
        // it.
        FlushBytes();
        // Unconsumed fallback units end at a group boundary.
        m_fallbackLeft = 0;
        // A group at the depth limit is not pushed; with m_skipDepth at 1 for its opening brace it
        // is skipped to its matching brace.
        if (m_stack.size() >= size_t(kMaxRtfDepth)) {
            m_skipDepth = 1;
            return;
        }
        // ignorable is not inherited: \* marks only the group it opens.
        Group group = m_stack.empty() ? Group{} : Top();
        group.ignorable = false;
        m_stack.push_back(group);
        m_formatDirty = true;
    }

    void CloseGroup()
    {
        FlushBytes();
        m_fallbackLeft = 0;
        // A '}' with no open group stops reading.
        if (m_stack.empty()) {
            m_stopped = true;
            return;
        }
        // A font entry begun in this group or deeper is kept even without its closing ';'.
        if (m_fontOpen && m_stack.size() <= m_fontEntryDepth)
            FinishFontEntry();
        // The outer group ends the document; whatever follows it is not read.
        if (m_stack.size() == 1) {
            // The outer group ends the document; whatever follows it is not read.
            CloseLastParagraph();
            m_stopped = true;
        }
        m_stack.pop_back();
        m_formatDirty = true;
    }

    // Skips the rest of the group that is open now.
    void SkipCurrentGroup()
    {
        // Called after the group's opening brace and its first word were consumed; popping it and
        // setting m_skipDepth to 1 lets SkipStep consume up to its matching '}'.
        if (m_fontOpen && m_stack.size() <= m_fontEntryDepth)
            FinishFontEntry();
        // Skipping the outer group ends the document.
        if (m_stack.size() == 1) {
            CloseLastParagraph();
            m_stopped = true;
        }
        m_stack.pop_back();
        m_skipDepth = 1;
        m_formatDirty = true;
    }

    // ---- control words and symbols ---------------------------------------------------

    void ControlSequence()
    {
        // A backslash as the last byte stops reading.
        if (AtEnd()) {
            m_stopped = true;
            return;
        }
        // Outside any group a control sequence is ignored, only its first character consumed.
        if (m_stack.empty()) {
            ++m_pos;
            return;
        }
        const char c = Peek();
        if (IsLetter(c)) {
            const Word word = ReadWord();
            // \bin data is skipped before the fallback check and uses no fallback unit.
            if (word.name == "bin") {
                SkipBinary(word);
                return;
            }
            // Each word counts as one fallback unit and is dropped while units remain.
            if (word.name.empty() || ConsumeFallback())
                return;
            // Bytes read so far are decoded before the word changes the format.
            FlushBytes();
            HandleWord(word);
            return;
        }
        ++m_pos;
        // Hex bytes are counted against the fallback in HexByte.
        if (c == '\'') {
            HexByte();
            return;
        }
        // The group's next word decides whether it is read or skipped.
        if (c == '*') {
            Top().ignorable = true;
            return;
        }
        // A control symbol is also one fallback unit.
        if (ConsumeFallback())
            return;
        FlushBytes();
        // Escaped \, { and } are literal; \~ is a no-break space and \_ a plain hyphen; a
        // backslash before a line end ends a paragraph.
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Text(char16_t(c));
            break;
        case '~':
            Text(0x00A0);
            break;
        case '_':
            Text(u'-');
            break;
        case '\r':
        case '\n':
            EndParagraph();
            break;
        default: // \- and the rest show nothing
            break;
        }
    }

    // Reads the two hex digits after \'.
    void HexByte()
    {
        const int high = HexDigitValue(Peek());
        const int low = HexDigitValue(Peek(1));
        // With a bad digit: if the input ends within the two digits reading stops; if only the
        // second is bad the first is skipped; otherwise nothing is consumed and the next byte
        // reads normally. E.g. \'4z skips the 4 and reads z as text.
        if (high < 0 || low < 0) {
            if (AtEnd() || (high >= 0 && AtEnd(1)))
                m_stopped = true;
            else if (high >= 0)
                ++m_pos;
            return;
        }
        m_pos += 2;
        if (ConsumeFallback())
            return;
        AddByte(uint8_t(high * 16 + low));
    }

    // Units after \uN that stand in for the character for readers without Unicode.
    bool ConsumeFallback()
    {
        if (m_fallbackLeft <= 0)
            return false;
        --m_fallbackLeft;
        return true;
    }

    void HandleWord(const Word& word)
    {
        Group& group = Top();
        const std::string_view name = word.name;
        // After \*, \shptxt shows text, other shp words keep a shape destination, and any other
        // word, even one read elsewhere, skips the group.
        if (group.ignorable) {
            group.ignorable = false;
            if (name == "shptxt") {
                group.dest = Dest::Text;
                return;
            }
            if (!StartsWith(name, "shp")) {
                // Pictures and objects are counted in the result for the caller.
                if (name == "pict" || name == "object")
                    ++m_result.droppedObjects;
                SkipCurrentGroup();
                return;
            }
        }
        if (IsSkippedDestination(name)) {
            if (name == "pict" || name == "object")
                ++m_result.droppedObjects;
            SkipCurrentGroup();
            return;
        }
        if (name == "fonttbl") {
            group.dest = Dest::FontTable;
            return;
        }
        // A second colour table replaces the first.
        if (name == "colortbl") {
            group.dest = Dest::ColorTable;
            m_colors.clear();
            m_color = {};
            return;
        }
        // Checked before the shp prefix, since shptxt shares it.
        if (name == "shptxt") {
            group.dest = Dest::Text;
            return;
        }
        // Any other shp word hides the group's text until a \shptxt group shows it.
        if (StartsWith(name, "shp")) {
            group.dest = Dest::Shape;
            return;
        }
        // Document words act in any destination.
        if (DocumentWord(word))
            return;
        switch (group.dest) {
        case Dest::FontTable:
            FontTableWord(word);
            return;
        case Dest::ColorTable:
            ColorTableWord(word);
            return;
        case Dest::Text:
        case Dest::Shape:
            // Format words apply in shape groups too, so a \shptxt group inside inherits them.
            if (!FormatWord(word))
                TextWord(word);
            return;
        }
    }

    bool DocumentWord(const Word& word)
    {
        const std::string_view name = word.name;
        // The code page applies to bytes decoded from here on; \ansicpg with a non-positive
        // parameter is ignored.
        if (name == "ansi")
            m_codePage = 1252;
        else if (name == "ansicpg" && word.param > 0)
            m_codePage = word.param;
        else if (name == "mac")
            m_codePage = 10000;
        else if (name == "pc")
            m_codePage = 437;
        else if (name == "pca")
            m_codePage = 850;
        else if (name == "deff")
            m_defaultFont = word.param;
        else if (name == "uc")
            Top().uc = std::max(0, word.param);
        else
            return false;
        // Marks the format dirty, which also resets the cached code page.
        m_formatDirty = true;
        return true;
    }

    void FontTableWord(const Word& word)
    {
        const std::string_view name = word.name;
        // \f finishes any open entry and starts one; the depth recorded lets CloseGroup finish it
        // when its group closes.
        if (name == "f") {
            FinishFontEntry();
            m_fontEntry = Font{};
            m_fontNumber = word.param;
            m_fontName.clear();
            m_fontOpen = true;
            m_fontEntryDepth = m_stack.size();
            return;
        }
        // Words outside an entry are ignored.
        if (!m_fontOpen)
            return;
        static constexpr std::pair<std::string_view, uint8_t> kFamilies[] = {
            {"fnil", 0x00},    {"froman", 0x10}, {"fswiss", 0x20}, {"fmodern", 0x30},
            {"fscript", 0x40}, {"fdecor", 0x50}, {"ftech", 0x00},  {"fbidi", 0x00},
        };
        for (const auto& [family, bits] : kFamilies) {
            if (name == family) {
                // The family replaces the high nibble and keeps the pitch bits.
                m_fontEntry.pitchAndFamily = uint8_t((m_fontEntry.pitchAndFamily & 0x0F) | bits);
                return;
            }
        }
        if (name == "fcharset")
            m_fontEntry.charset = uint8_t(std::clamp(word.param, 0, 255));
        else if (name == "fprq")
            m_fontEntry.pitchAndFamily = uint8_t((m_fontEntry.pitchAndFamily & 0xF0) | (word.param & 0x03));
    }

    void FontNameByte(uint8_t byte)
    {
        if (!m_fontOpen)
            return;
        // ';' ends the entry; bytes after it until the next \f are dropped.
        if (byte == ';') {
            FinishFontEntry();
            return;
        }
        if (m_fontName.size() < kMaxFontNameBytes)
            m_fontName.append(char(byte));
    }

    void FinishFontEntry()
    {
        if (!m_fontOpen)
            return;
        m_fontOpen = false;
        // Names in symbol-charset fonts are read as bytes; others decode in the charset's code
        // page, falling back to the document's.
        const int codePage = m_fontEntry.charset == SYMBOL_CHARSET
                                 ? kBytesCodePage
                                 : CodePageOfCharset(m_fontEntry.charset, m_codePage);
        m_fontEntry.face = Converter(codePage).Decode(m_fontName);
        // The first entry with a number wins; later duplicates are dropped.
        m_fonts.try_emplace(m_fontNumber, m_fontEntry);
        // The current format may use this font.
        m_formatDirty = true;
    }

    void ColorTableWord(const Word& word)
    {
        // Components are clamped to 0–255: \red300 gives 255.
        const int value = std::clamp(word.param, 0, 255);
        COLORREF& color = m_color.value;
        if (word.name == "red")
            color = RGB(uint8_t(value), GetGValue(color), GetBValue(color));
        else if (word.name == "green")
            color = RGB(GetRValue(color), uint8_t(value), GetBValue(color));
        else if (word.name == "blue")
            color = RGB(GetRValue(color), GetGValue(color), uint8_t(value));
        else
            return;
        // An entry with no component set, as a lone ';', stays automatic.
        m_color.isAuto = false;
    }

    bool FormatWord(const Word& word)
    {
        Group& group = Top();
        CharState& chr = group.chr;
        const std::string_view name = word.name;
        // A flag word without a parameter or with a non-zero one sets, \b0 clears.
        const bool on = !word.hasParam || word.param != 0;
        const auto effect = [&](uint32_t bit, bool set) {
            chr.effects = set ? (chr.effects | bit) : (chr.effects & ~bit);
        };
        // \plain resets size, effects, colour and font, the font to -1 so the \deff font applies.
        if (name == "plain")
            chr = CharState{};
        else if (name == "f")
            chr.font = word.param;
        else if (name == "fs") {
            // \fs0 or \fs4000 leave the size as it was.
            if (word.param > 0 && word.param <= kMaxHalfPoints)
                chr.halfPoints = word.param;
        } else if (name == "cf")
            chr.color = word.param;
        else if (name == "b")
            effect(CFE_BOLD, on);
        else if (name == "i")
            effect(CFE_ITALIC, on);
        else if (name == "ulnone")
            effect(CFE_UNDERLINE, false);
        else if (StartsWith(name, "ul") && name != "ulc")
            effect(CFE_UNDERLINE, on);
        else if (name == "strike")
            effect(CFE_STRIKEOUT, on);
        else if (name == "protect")
            effect(CFE_PROTECTED, on);
        else if (name == "pard")
            group.para = ParaFormat{};
        else if (name == "ql")
            group.para.alignment = ParaAlignment::Left;
        else if (name == "qc")
            group.para.alignment = ParaAlignment::Center;
        else if (name == "qr")
            group.para.alignment = ParaAlignment::Right;
        else if (name == "qj")
            group.para.alignment = ParaAlignment::Justify;
        else if (name == "li")
            group.para.leftIndent = word.param;
        else if (name == "ri")
            group.para.rightIndent = word.param;
        else if (name == "fi")
            group.para.firstIndent = word.param;
        else
            return false;
        m_formatDirty = true;
        return true;
    }

    void TextWord(const Word& word)
    {
        const std::string_view name = word.name;
        // \sect ends a paragraph just as \par does.
        if (name == "par" || name == "sect") {
            EndParagraph();
        } else if (name == "row") {
            // Tabs still pending from \cell are dropped, so a row's last cell leaves no trailing
            // tab.
            m_pendingTabs = 0;
            EndParagraph();
        } else if (name == "cell") {
            // A \cell tab waits until the next character, and is written in that character's
            // format.
            if (Top().dest == Dest::Text)
                ++m_pendingTabs;
        } else if (name == "line") {
            Text(0x2028);
        } else if (name == "tab") {
            Text(u'\t');
        } else if (name == "u") {
            UnicodeWord(word);
        } else if (const char16_t special = SpecialCharacter(name)) {
            Text(special);
        }
    }

    void UnicodeWord(const Word& word)
    {
        // Parameters from -32768 to 65535 are read; others are ignored with no fallback set.
        if (!word.hasParam || word.param < -32768 || word.param > 65535)
            return;
        char16_t unit = char16_t(word.param < 0 ? word.param + 65536 : word.param);
        if (CurrentCodePage() == kBytesCodePage && unit >= 0xF020 && unit <= 0xF0FF)
            unit = char16_t(unit - 0xF000);
        Text(unit);
        // Set after the character, so the fallback units that follow are dropped.
        m_fallbackLeft = Top().uc;
    }

    // ---- text ------------------------------------------------------------------------

    void RawByte(uint8_t byte)
    {
        if (m_stack.empty())
            return;
        // A plain byte right after \* skips the group.
        if (Top().ignorable) {
            SkipCurrentGroup();
            return;
        }
        // A double-byte character's trail byte may be a printable ASCII byte.
        if (m_needTrail && byte >= 0x40 && byte != '\\' && byte != '{' && byte != '}') {
            if (!ConsumeFallback())
                AddByte(byte);
            return;
        }
        // A plain byte is one fallback unit.
        if (ConsumeFallback())
            return;
        // High bytes wait for decoding with the rest of their sequence.
        if (byte >= 0x80) {
            AddByte(byte);
            return;
        }
        // ASCII text flushes the buffer first, so the order of characters holds; control bytes
        // other than tab are dropped.
        FlushBytes();
        if (byte == '\t')
            Text(u'\t');
        else if (byte >= 0x20)
            Text(char16_t(byte));
    }

    void AddByte(uint8_t byte)
    {
        // Bytes in the font table build the name, ';' in the colour table ends an entry, and bytes
        // in shapes are dropped.
        switch (Top().dest) {
        case Dest::FontTable:
            FontNameByte(byte);
            return;
        case Dest::ColorTable:
            if (byte == ';') {
                m_colors.push_back(m_color);
                m_color = {};
            }
            return;
        case Dest::Shape:
            return;
        case Dest::Text:
            break;
        }
        const int codePage = CurrentCodePage();
        // The buffer's code page is fixed by its first byte; format words flush before changing
        // it.
        if (m_bytes.isEmpty())
            m_bytesCodePage = codePage;
        m_bytes.append(char(byte));
        // After a lead byte the next byte is its trail and is never itself taken as a lead.
        if (m_needTrail)
            m_needTrail = false;
        else
            m_needTrail = IsLeadByte(codePage, byte);
    }

    void FlushBytes()
    {
        // A lone lead byte is left to the decoder.
        m_needTrail = false;
        if (m_bytes.isEmpty())
            return;
        if (m_stack.empty()) {
            m_bytes.clear();
            return;
        }
        const QString text = Converter(m_bytesCodePage).Decode(m_bytes);
        m_bytes.clear();
        for (QChar c : text)
            Text(c.unicode());
    }

    void Text(char16_t c)
    {
        Group& group = Top();
        // In the font table ASCII characters join the name and others are dropped.
        if (group.dest == Dest::FontTable) {
            if (c < 0x80)
                FontNameByte(uint8_t(c));
            return;
        }
        if (group.dest == Dest::ColorTable) {
            if (c == u';') {
                m_colors.push_back(m_color);
                m_color = {};
            }
            return;
        }
        if (group.dest != Dest::Text)
            return;
        // Pending cell tabs come before the character that follows them.
        while (m_pendingTabs > 0) {
            --m_pendingTabs;
            Append(u'\t');
        }
        if (m_highSurrogate) {
            const char16_t high = m_highSurrogate;
            m_highSurrogate = 0;
            if (QChar::isLowSurrogate(c)) {
                Append(high);
                Append(c);
                return;
            }
            Append(0xFFFD);
        }
        if (QChar::isHighSurrogate(c)) {
            m_highSurrogate = c;
            return;
        }
        // A lone low surrogate becomes U+FFFD.
        Append(QChar::isLowSurrogate(c) ? char16_t(0xFFFD) : c);
    }

    void Append(char16_t c)
    {
        // Paragraphs end only through \par; Qt's structure characters never enter.
        if (c == 0 || c == u'\r' || c == u'\n' || c == 0x2029 || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1)
            return;
        RtfParagraph& paragraph = m_result.content.paragraphs.back();
        const CharFormat& format = CurrentFormat();
        // A run ends wherever the format changes; each run holds one format.
        if (paragraph.runs.empty() || !(paragraph.runs.back().format == format))
            paragraph.runs.push_back(RtfRun{format, {}});
        paragraph.runs.back().text.append(QChar(c));
    }

    void ResolveSurrogate()
    {
        if (m_highSurrogate) {
            m_highSurrogate = 0;
            Append(0xFFFD);
        }
    }

    void EndParagraph()
    {
        // \par in a font, colour or shape group does nothing.
        if (Top().dest != Dest::Text)
            return;
        // A waiting high surrogate becomes U+FFFD in the paragraph it belongs to.
        ResolveSurrogate();
        RtfParagraph& paragraph = m_result.content.paragraphs.back();
        // The paragraph takes the format in force at its end, so \qc anywhere before \par centres
        // the whole paragraph.
        paragraph.format = Top().para;
        paragraph.markFormat = CurrentFormat();
        paragraph.ended = true;
        m_result.content.paragraphs.emplace_back();
    }

    void CloseLastParagraph()
    {
        // Runs at most once; the last paragraph gets its formats without being ended.
        if (m_lastClosed || m_stack.empty())
            return;
        m_lastClosed = true;
        FlushBytes();
        if (Top().dest == Dest::Text)
            ResolveSurrogate();
        RtfParagraph& paragraph = m_result.content.paragraphs.back();
        paragraph.format = Top().para;
        paragraph.markFormat = CurrentFormat();
    }

    void Finish()
    {
        // Bytes are decoded in the innermost group's format before the groups close.
        FlushBytes();
        // A stream cut off before its last brace keeps what it had.
        while (m_stack.size() > 1)
            m_stack.pop_back();
        m_formatDirty = true;
        // The outer group's destination is set back to text so the last paragraph can still be
        // finished.
        if (!m_stack.empty() && Top().dest != Dest::Text)
            Top().dest = Dest::Text;
        CloseLastParagraph();
    }

    // ---- formats ---------------------------------------------------------------------

    const Font* FindFont(int number) const
    {
        const auto found = m_fonts.find(number);
        return found == m_fonts.end() ? nullptr : &found->second;
    }

    const Font* CurrentFont() const
    {
        // A font of -1, or a number missing from the table, falls back to the \deff font; null
        // when that is missing too.
        const int number = m_stack.empty() ? -1 : m_stack.back().chr.font;
        const Font* font = number >= 0 ? FindFont(number) : nullptr;
        return font ? font : FindFont(m_defaultFont);
    }

    bool IsByteFace(const QString& face, uint8_t charset) const
    {
        return charset == SYMBOL_CHARSET || (m_options.isByteFace && m_options.isByteFace(face));
    }

    int CurrentCodePage()
    {
        const CharFormat& format = CurrentFormat();
        // 0 means not computed; CurrentFormat is called first because it resets the cache when the
        // format is dirty.
        if (m_formatCodePage == 0)
            m_formatCodePage = IsByteFace(format.FaceName(), format.bCharSet)
                                   ? kBytesCodePage
                                   : CodePageOfCharset(format.bCharSet, m_codePage);
        return m_formatCodePage;
    }

    const CharFormat& CurrentFormat()
    {
        if (!m_formatDirty)
            return m_format;
        m_formatDirty = false;
        m_formatCodePage = 0;
        // Members not set here keep the caller's default format.
        CharFormat format = m_options.defaultFormat;
        format.cbSize = CharFormat::kSize;
        format.dwMask = CFM_ALL_KEPT;
        if (const Font* font = CurrentFont()) {
            format.SetFaceName(font->face);
            format.bCharSet = font->charset;
            format.bPitchAndFamily = font->pitchAndFamily;
        }
        const CharState chr = m_stack.empty() ? CharState{} : m_stack.back().chr;
        // Half points times ten: \fs24 gives 240.
        format.yHeight = chr.halfPoints * 10;
        format.dwEffects = chr.effects;
        // Index 0, an index past the table or an automatic entry gives the automatic colour; with
        // the table ";\red255\green0\blue0;", \cf2 is past it.
        if (chr.color >= 1 && size_t(chr.color) < m_colors.size() && !m_colors[size_t(chr.color)].isAuto) {
            format.crTextColor = m_colors[size_t(chr.color)].value;
        } else {
            format.dwEffects |= CFE_AUTOCOLOR;
            format.crTextColor = 0;
        }
        m_format = format;
        return m_format;
    }

    CodePageConverter& Converter(int codePage)
    {
        // One converter per code page, made on first use.
        auto& converter = m_converters[codePage];
        if (!converter)
            converter = std::make_unique<CodePageConverter>(codePage);
        return *converter;
    }

    QByteArrayView m_in;
    const RtfReadOptions& m_options;
    size_t m_pos = 0;
    bool m_stopped = false;
    bool m_lastClosed = false;
    // Above 0 while a group is skipped: its unmatched braces.
    int m_skipDepth = 0;
    std::vector<Group> m_stack;

    // The document code page, set by \ansi, \ansicpg, \mac, \pc or \pca.
    int m_codePage = 1252;
    int m_defaultFont = 0;
    std::map<int, Font> m_fonts;
    Font m_fontEntry;
    int m_fontNumber = 0;
    QByteArray m_fontName;
    bool m_fontOpen = false;
    size_t m_fontEntryDepth = 0; // the group the open entry began in
    std::vector<Color> m_colors; // entry 0, the automatic colour, included
    Color m_color;

    int m_fallbackLeft = 0;
    // \cell tabs waiting for the next character.
    int m_pendingTabs = 0;
    // A high surrogate waiting for its low half.
    char16_t m_highSurrogate = 0;
    // High bytes waiting for FlushBytes, and the code page they decode in.
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    // Set after a lead byte; cleared by its trail or a flush.
    bool m_needTrail = false;

    CharFormat m_format;
    // Set by every change to the group stack, fonts or code page; CurrentFormat rebuilds from it.
    bool m_formatDirty = true;
    int m_formatCodePage = 0;
    std::map<int, std::unique_ptr<CodePageConverter>> m_converters;
    RtfReadResult m_result;
};

} // namespace

bool RtfParagraph::IsEmpty() const
{
    // True also for a paragraph without runs; the paragraph end is not counted.
    return std::all_of(runs.begin(), runs.end(), [](const RtfRun& run) { return run.text.isEmpty(); });
}

QString RtfContent::PlainText() const
{
    QString text;
    for (const RtfParagraph& paragraph : paragraphs) {
        for (const RtfRun& run : paragraph.runs)
            text += run.text;
        // An open last paragraph adds no "\r".
        if (paragraph.ended)
            text += u'\r';
    }
    return text;
}

// Each call reads with a fresh Reader; options must outlive the call, as the reader keeps a
// reference.
RtfReadResult ReadRtf(QByteArrayView bytes, const RtfReadOptions& options)
{
    return Reader(bytes, options).Read();
}
