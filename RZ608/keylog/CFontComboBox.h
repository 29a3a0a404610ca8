#pragma once

// The edit bar's face combo: the installed scalable font families, sorted without regard
// to letter case, each with a descriptor; outline faces carry a mark in the list.
#include "CKeyLogComboBox.h"

#include <QPixmap>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

// An outline (TrueType or other smoothly scalable) face.
constexpr uint32_t FONTDESC_TRUETYPE = 0x200;

class CKeyLogFontDesc {
public:
    virtual ~CKeyLogFontDesc() = default;

    QString m_strName;
    QString m_strScript;
    // 0 Latin, 1 any, 2 symbol, 128 Japanese.
    uint8_t m_nCharSet = 0;
    // 1 fixed pitch, 2 variable pitch.
    uint8_t m_nPitchAndFamily = 0;
    uint32_t m_dwFlags = 0;
};

class CFontComboBox : public CKeyLogComboBox {
    Q_OBJECT
public:
    explicit CFontComboBox(QWidget* parent = nullptr);
    ~CFontComboBox() override;

    void SetItemHeight(int height) { m_nItemHeight = height; }
    int ItemHeight() const { return m_nItemHeight; }

    // Replaces the list by these faces, in their order; the combo owns them from now on.
    void SetFonts(std::vector<std::unique_ptr<CKeyLogFontDesc>> fonts);
    // The descriptor of an item, null for an item without one.
    const CKeyLogFontDesc* Descriptor(int index) const;
    // Selects the item of exactly this face in this character set (1: any); without one,
    // shows the face as text.
    void MatchFont(const QString& face, uint8_t charSet);

    // The list's owner-drawn items.
    QSize MeasureItem(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void DrawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    std::vector<std::unique_ptr<CKeyLogFontDesc>> m_descs;
    int m_nItemHeight = 0;
    QPixmap m_faceType;
};
