/*
 * Converts the rich-edit CharFormat and ParaFormat structures to and from Qt's text formats.
 * Reading from Qt starts from the caller's defaults and overrides only what the Qt format holds,
 * then marks every kept member in the mask. Writing to Qt changes only what the mask names. The
 * values Qt cannot hold (character set, pitch and family, protection, exact twip indents) travel
 * as user properties, so a round trip through Qt gives them back unchanged. Indents are written
 * twice: in twips for exactness and as pixel margins for layout.
 */
#include "CharFormat.h"

#include <QBrush>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>

namespace {

// Where Qt keeps what it has no property for.
constexpr int kCharSetProperty = QTextFormat::UserProperty + 0x101;
constexpr int kPitchAndFamilyProperty = QTextFormat::UserProperty + 0x102;
constexpr int kProtectedProperty = QTextFormat::UserProperty + 0x103;
// Indents in twips, exact; Qt's margins are layout units derived from them.
constexpr int kLeftIndentProperty = QTextFormat::UserProperty + 0x111;
constexpr int kRightIndentProperty = QTextFormat::UserProperty + 0x112;
constexpr int kFirstIndentProperty = QTextFormat::UserProperty + 0x113;

// Screen pixels per twip at the 96 dots per inch the layout assumes.
constexpr double kPixelsPerTwip = 96.0 / 1440.0;

// Yields bit when on and 0 otherwise, ready to merge into dwEffects.
uint32_t Effect(bool on, uint32_t bit)
{
    return on ? bit : 0;
}

} // namespace

QString CharFormat::FaceName() const
{
    // The name ends at the first NUL. SetFaceName keeps the last of the 32 slots zero, so even a
    // 31-character name finds one.
    const auto end = std::find(m_face.begin(), m_face.end(), u'\0');
    return QString(reinterpret_cast<const QChar*>(m_face.data()), qsizetype(end - m_face.begin()));
}

void CharFormat::SetFaceName(QStringView face)
{
    // Zeroing first clears the tail of a longer earlier name. At most kMaxFaceNameLength
    // characters are copied, so the terminator survives.
    m_face.fill(u'\0');
    const qsizetype length = std::min<qsizetype>(face.size(), kMaxFaceNameLength);
    std::copy_n(face.utf16(), length, m_face.begin());
}

bool CharFormat::operator==(const CharFormat& other) const
{
    // The mask and cbSize take part, so two formats with equal values but different masks compare
    // unequal.
    return cbSize == other.cbSize && dwMask == other.dwMask && dwEffects == other.dwEffects &&
           yHeight == other.yHeight && yOffset == other.yOffset && crTextColor == other.crTextColor &&
           bCharSet == other.bCharSet && bPitchAndFamily == other.bPitchAndFamily && m_face == other.m_face;
}

CharFormat CharFormatFromQt(const QTextCharFormat& format, const CharFormat& defaults)
{
    CharFormat result = defaults;
    // The result claims every kept member as set, whether its value came from format or from
    // defaults.
    result.dwMask = CFM_ALL_KEPT;
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        // Only the first family counts; an empty list clears the face.
        result.SetFaceName(families.isEmpty() ? QString() : families.first());
    }
    // Points to twips, rounded: 10.5 pt gives 210.
    if (format.hasProperty(QTextFormat::FontPointSize))
        result.yHeight = int32_t(std::lround(format.fontPointSize() * 20.0));
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        // An explicit colour cancels any automatic colour inherited from defaults.
        result.dwEffects &= ~CFE_AUTOCOLOR;
        result.crTextColor = QColorToColorRef(format.foreground().color());
    }
    if (format.hasProperty(kCharSetProperty))
        result.bCharSet = uint8_t(format.intProperty(kCharSetProperty));
    if (format.hasProperty(kPitchAndFamilyProperty))
        result.bPitchAndFamily = uint8_t(format.intProperty(kPitchAndFamilyProperty));

    // Replaces one effect bit only when format holds the property; otherwise the default's bit
    // stays.
    const auto effect = [&](bool present, bool on, uint32_t bit) {
        if (present)
            result.dwEffects = (result.dwEffects & ~bit) | Effect(on, bit);
    };
    // Demi-bold (600) and heavier count as bold; ApplyCharFormatToQt writes back only Bold or
    // Normal.
    effect(format.hasProperty(QTextFormat::FontWeight), format.fontWeight() >= QFont::DemiBold, CFE_BOLD);
    effect(format.hasProperty(QTextFormat::FontItalic), format.fontItalic(), CFE_ITALIC);
    // Either underline property counts as present.
    effect(format.hasProperty(QTextFormat::TextUnderlineStyle) ||
               format.hasProperty(QTextFormat::FontUnderline),
           format.fontUnderline(), CFE_UNDERLINE);
    effect(format.hasProperty(QTextFormat::FontStrikeOut), format.fontStrikeOut(), CFE_STRIKEOUT);
    effect(format.hasProperty(kProtectedProperty), format.boolProperty(kProtectedProperty), CFE_PROTECTED);
    return result;
}

void ApplyCharFormatToQt(const CharFormat& format, QTextCharFormat& target)
{
    const uint32_t mask = format.dwMask;
    if (mask & CFM_FACE)
        target.setFontFamilies(QStringList{format.FaceName()});
    // A zero or negative height leaves the Qt size alone; 210 twips becomes 10.5 pt.
    if ((mask & CFM_SIZE) && format.yHeight > 0)
        target.setFontPointSize(format.yHeight / 20.0);
    if (mask & CFM_COLOR) {
        // Automatic colour removes the foreground, so the widget's own text colour applies.
        if (format.dwEffects & CFE_AUTOCOLOR)
            target.clearForeground();
        else
            target.setForeground(ColorRefToQColor(format.crTextColor));
    }
    if (mask & CFM_CHARSET)
        target.setProperty(kCharSetProperty, int(format.bCharSet));
    // Pitch and family has no mask bit of its own and goes with the face.
    if (mask & CFM_FACE)
        target.setProperty(kPitchAndFamilyProperty, int(format.bPitchAndFamily));
    if (mask & CFM_BOLD)
        target.setFontWeight((format.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (mask & CFM_ITALIC)
        target.setFontItalic(format.dwEffects & CFE_ITALIC);
    if (mask & CFM_UNDERLINE)
        target.setFontUnderline(format.dwEffects & CFE_UNDERLINE);
    if (mask & CFM_STRIKEOUT)
        target.setFontStrikeOut(format.dwEffects & CFE_STRIKEOUT);
    if (mask & CFM_PROTECTED)
        target.setProperty(kProtectedProperty, bool(format.dwEffects & CFE_PROTECTED));
}

ParaFormat ParaFormatFromQt(const QTextBlockFormat& format)
{
    ParaFormat result;
    // Justify is tested first. Anything that is not justified, centred or right reads as the
    // default Left.
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignJustify)
        result.alignment = ParaAlignment::Justify;
    else if (horizontal & Qt::AlignHCenter)
        result.alignment = ParaAlignment::Center;
    else if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        result.alignment = ParaAlignment::Right;
    // An indent that ApplyParaFormatToQt never stored reads as 0, since intProperty gives 0 for a
    // missing property.
    result.leftIndent = format.intProperty(kLeftIndentProperty);
    result.rightIndent = format.intProperty(kRightIndentProperty);
    result.firstIndent = format.intProperty(kFirstIndentProperty);
    return result;
}

void ApplyParaFormatToQt(const ParaFormat& format, QTextBlockFormat& target)
{
    switch (format.alignment) {
    case ParaAlignment::Left:
        // AlignAbsolute pins the side regardless of layout direction.
        target.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case ParaAlignment::Right:
        target.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case ParaAlignment::Center:
        target.setAlignment(Qt::AlignHCenter);
        break;
    case ParaAlignment::Justify:
        target.setAlignment(Qt::AlignJustify);
        break;
    }
    target.setProperty(kLeftIndentProperty, format.leftIndent);
    target.setProperty(kRightIndentProperty, format.rightIndent);
    target.setProperty(kFirstIndentProperty, format.firstIndent);
    // Margins are derived at 96 dpi: 1440 twips (one inch) gives 96 pixels, and 720 twips gives
    // 48.
    target.setLeftMargin(format.leftIndent * kPixelsPerTwip);
    target.setRightMargin(format.rightIndent * kPixelsPerTwip);
    target.setTextIndent(format.firstIndent * kPixelsPerTwip);
}
