#pragma once

// Character and paragraph formats as the rich-edit side of the system speaks them: mask
// and effect bits with their usual values, sizes in twips, colours as COLORREF. The key
// log, the edit bar and the RTF codec exchange these; RichEdit maps them onto Qt's text
// formats.
#include "WinTypes.h"

#include <QString>
#include <array>
#include <cstdint>

class QTextCharFormat;
class QTextBlockFormat;

// Mask bits: which members of a CharFormat are set (or, read back, uniform).
constexpr uint32_t CFM_BOLD = 0x00000001;
constexpr uint32_t CFM_ITALIC = 0x00000002;
constexpr uint32_t CFM_UNDERLINE = 0x00000004;
constexpr uint32_t CFM_STRIKEOUT = 0x00000008;
constexpr uint32_t CFM_PROTECTED = 0x00000010;
constexpr uint32_t CFM_CHARSET = 0x08000000;
constexpr uint32_t CFM_FACE = 0x20000000;
constexpr uint32_t CFM_COLOR = 0x40000000;
constexpr uint32_t CFM_SIZE = 0x80000000;
// Every member this system keeps.
constexpr uint32_t CFM_ALL_KEPT = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED |
                                  CFM_CHARSET | CFM_FACE | CFM_COLOR | CFM_SIZE;

// Effect bits.
constexpr uint32_t CFE_BOLD = 0x00000001;
constexpr uint32_t CFE_ITALIC = 0x00000002;
constexpr uint32_t CFE_UNDERLINE = 0x00000004;
constexpr uint32_t CFE_STRIKEOUT = 0x00000008;
constexpr uint32_t CFE_PROTECTED = 0x00000010;
// The text colour follows the window's text colour; crTextColor is then ignored.
constexpr uint32_t CFE_AUTOCOLOR = 0x40000000;

// Character sets that change how text is read and written.
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SYMBOL_CHARSET = 2;

// Longest face name kept, in characters.
constexpr int kMaxFaceNameLength = 31;

struct CharFormat {
    // The size the edit bar's notices announce for the structure they carry.
    static constexpr uint32_t kSize = 84;

    uint32_t cbSize = kSize;
    uint32_t dwMask = 0;
    uint32_t dwEffects = 0;
    int32_t yHeight = 0; // twips
    int32_t yOffset = 0;
    COLORREF crTextColor = 0;
    uint8_t bCharSet = 0;
    uint8_t bPitchAndFamily = 0;

    QString FaceName() const;
    // Cut to kMaxFaceNameLength characters; no substitution by an installed font.
    void SetFaceName(QStringView face);

    bool operator==(const CharFormat& other) const;

private:
    std::array<char16_t, kMaxFaceNameLength + 1> m_face{};
};

// Paragraph alignment, with the values the rich-edit world gives them.
enum class ParaAlignment : uint16_t { Left = 1, Right = 2, Center = 3, Justify = 4 };

struct ParaFormat {
    ParaAlignment alignment = ParaAlignment::Left;
    int32_t leftIndent = 0;  // twips
    int32_t rightIndent = 0; // twips
    int32_t firstIndent = 0; // twips, relative to the left indent

    bool IsDefault() const { return *this == ParaFormat{}; }
    bool operator==(const ParaFormat&) const = default;
};

// Mapping onto Qt's formats. A property the Qt format does not hold reads as the
// default's; the character set, pitch and family and the protected effect travel as
// user properties, since Qt has no place for them.
CharFormat CharFormatFromQt(const QTextCharFormat& format, const CharFormat& defaults);
// Changes in target what format's mask names; other properties stay. A face is set as
// the only family, so Qt never substitutes another name for it.
void ApplyCharFormatToQt(const CharFormat& format, QTextCharFormat& target);

ParaFormat ParaFormatFromQt(const QTextBlockFormat& format);
void ApplyParaFormatToQt(const ParaFormat& format, QTextBlockFormat& target);
