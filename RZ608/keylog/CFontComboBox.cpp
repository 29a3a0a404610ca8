/*
 * A font-face combo whose items each carry the address of a descriptor the combo owns in m_descs.
 * The delegate installed in the constructor hands the list's sizing and painting back to
 * MeasureItem and DrawItem, which read the descriptor through Descriptor. SetFonts swaps the
 * descriptors and items together. MatchFont selects the item of a face and character set, or falls
 * back to showing the face as text.
 */
#include "CFontComboBox.h"

#include "base/ToolBarImages.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// addItem stores its user data under Qt::UserRole, so the descriptor address is read back from
// this role.
constexpr int kDescriptorRole = Qt::UserRole;
// Text starts 22 pixels in for every item, marked or not, so the names line up beside the mark.
constexpr int kTextIndent = 22;
constexpr int kMinItemHeight = 15;

// The list's items are drawn by the combo.
class FontItemDelegate final : public QStyledItemDelegate {
public:
    explicit FontItemDelegate(CFontComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // An invalid size means no item height was set, and the style's own size is used.
        const QSize measured = m_combo->MeasureItem(option, index);
        return measured.isValid() ? measured : QStyledItemDelegate::sizeHint(option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_combo->DrawItem(painter, option, index);
    }

private:
    CFontComboBox* m_combo;
};

} // namespace

CFontComboBox::CFontComboBox(QWidget* parent) : CKeyLogComboBox(parent), m_faceType(FaceTypeMark())
{
    setItemDelegate(new FontItemDelegate(this));
}

CFontComboBox::~CFontComboBox()
{
    // The items go before the descriptors they point at.
    clear();
}

void CFontComboBox::SetFonts(std::vector<std::unique_ptr<CKeyLogFontDesc>> fonts)
{
    // The items hold raw addresses of the old descriptors, which the move assignment frees, so the
    // items must be removed first.
    clear();
    m_descs = std::move(fonts);
    for (const auto& font : m_descs)
        addItem(font->m_strName, QVariant::fromValue(quintptr(font.get())));
}

const CKeyLogFontDesc* CFontComboBox::Descriptor(int index) const
{
    // findText's -1 for no match lands here and gives null, so callers can pass its result
    // straight in.
    if (index < 0 || index >= count())
        return nullptr;
    return reinterpret_cast<const CKeyLogFontDesc*>(itemData(index, kDescriptorRole).value<quintptr>());
}

void CFontComboBox::MatchFont(const QString& face, uint8_t charSet)
{
    // The list is sorted: the items that begin with the face follow each other.
    for (int i = face.isEmpty() ? -1 : findText(face, Qt::MatchStartsWith); i >= 0 && i < count(); ++i) {
        if (!itemText(i).startsWith(face, Qt::CaseInsensitive))
            break;
        const CKeyLogFontDesc* font = Descriptor(i);
        // An item without a descriptor ends the search without the text fallback below.
        if (!font)
            return;
        // The name must match case-sensitively; charSet 1 accepts any descriptor's set.
        if (font->m_strName == face && (charSet == 1 || font->m_nCharSet == charSet)) {
            if (currentIndex() != i)
                setCurrentIndex(i);
            return;
        }
    }
    // With exact set, SetText still selects an item equal to the face ignoring case, whatever its
    // character set.
    if (GetText() != face)
        SetText(face, true);
}

QSize CFontComboBox::MeasureItem(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // 0 or less returns an invalid QSize, which the delegate treats as "use the default".
    if (m_nItemHeight <= 0)
        return {};
    // The row takes the combo's width; a height of 13 becomes 15.
    return QSize(width(), std::max(m_nItemHeight, kMinItemHeight));
}

void CFontComboBox::DrawItem(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    // The background is filled here rather than by the style, with highlight for the selected row.
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    const CKeyLogFontDesc* font = Descriptor(index.row());
    if (font) {
        if (font->m_dwFlags & FONTDESC_TRUETYPE)
            painter->drawPixmap(option.rect.topLeft(), m_faceType);
        painter->drawText(option.rect.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption part of the item's option is copied into the focus option.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = palette.color(selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
}
