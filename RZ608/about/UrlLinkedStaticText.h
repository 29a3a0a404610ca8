#pragma once

// A static text of a dialog made into a link: the text drawn underlined in the link
// colour, the pointing hand while the mouse is over the text, and the address opened
// with the desktop when the text is clicked. The about box and the update dialog each
// carry one.
//
// The link font is the parent's font, underlined, made at the first paint; until then
// (and always without a parent) the text is not measured, so no click opens anything.
// User-interface thread only.
#include "WinTypes.h"

#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QString>

class CUrlLinkedStaticText : public QLabel {
    Q_OBJECT
public:
    // Absent texts are empty ones.
    explicit CUrlLinkedStaticText(COLORREF textColor, const QString& address = {},
                                  const QString& displayText = {}, QWidget* parent = nullptr);
    ~CUrlLinkedStaticText() override;

    void SetAddress(const QString& address) { m_strAddress = address; }
    // Also the label's text; the new text is measured again before its next use.
    void SetDisplayText(const QString& text);

    const QString& Address() const { return m_strAddress; }
    const QString& DisplayText() const { return m_strDisplayText; }
    COLORREF TextColor() const { return m_crTextColor; }
    const QFont& LinkFont() const { return m_LinkFont; }
    bool IsFontMade() const { return m_bFontMade; }
    bool IsMouseTracked() const { return m_bMouseTracked; }
    bool IsTextMeasured() const { return m_bTextMeasured; }
    QSize TextSize() const { return {m_nTextWidth, m_nTextHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void CreateLinkFont();
    void MeasureText();
    bool IsOnText(const QPoint& point) const;

    QString m_strAddress;
    QString m_strDisplayText;
    QFont m_LinkFont;
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
    bool m_bFontMade = false;
    bool m_bMouseTracked = false;
    bool m_bTextMeasured = false;
    COLORREF m_crTextColor;
    QCursor m_HandCursor;
    QCursor m_ArrowCursor;
};
