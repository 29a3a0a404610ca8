/*
 * A label that draws its text itself as an underlined link, shows the hand cursor while over the
 * text and opens the address on a left click there. The link font is made from the parent's font
 * at the first paint. Measuring waits for that font and is redone after `SetDisplayText`. Hit
 * tests use the measured size from the label's top-left corner, so parts of the label beyond the
 * text never react. Mouse tracking delivers moves without a button held.
 */
#include "about/UrlLinkedStaticText.h"

#include "ShellOpener.h"
#include "messages/ViewerFailure.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

CUrlLinkedStaticText::CUrlLinkedStaticText(COLORREF textColor, const QString& address,
                                           const QString& displayText, QWidget* parent)
    : QLabel(parent), m_strAddress(address), m_crTextColor(textColor), m_HandCursor(Qt::PointingHandCursor),
      m_ArrowCursor(Qt::ArrowCursor)
{
    setTextFormat(Qt::PlainText);
    setMouseTracking(true);
    SetDisplayText(displayText);
}

CUrlLinkedStaticText::~CUrlLinkedStaticText() = default;

void CUrlLinkedStaticText::SetDisplayText(const QString& text)
{
    m_strDisplayText = text;
    // The next move or click measures the new text before testing against it.
    m_bTextMeasured = false;
    setText(text);
}

void CUrlLinkedStaticText::CreateLinkFont()
{
    // The link takes its parent's font; a control without a parent has no font to
    // underline and stays a plain text.
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    m_LinkFont = parent->font();
    m_LinkFont.setUnderline(true);
    m_bFontMade = true;
}

void CUrlLinkedStaticText::MeasureText()
{
    // Until the font exists the size stays unmeasured, and both hit tests fail.
    if (m_bTextMeasured || !m_bFontMade)
        return;
    const QFontMetrics metrics(m_LinkFont);
    m_nTextWidth = metrics.horizontalAdvance(m_strDisplayText);
    m_nTextHeight = metrics.height();
    m_bTextMeasured = true;
}

bool CUrlLinkedStaticText::IsOnText(const QPoint& point) const
{
    // Half-open from the origin: with width 80 and height 16, x 79 hits and x 80 misses.
    return point.x() >= 0 && point.x() < m_nTextWidth && point.y() >= 0 && point.y() < m_nTextHeight;
}

void CUrlLinkedStaticText::paintEvent(QPaintEvent*)
{
    if (!m_bFontMade)
        CreateLinkFont();
    QPainter painter(this);
    // Without a parent, the label's own font, not underlined.
    painter.setFont(m_bFontMade ? m_LinkFont : font());
    painter.setPen(ColorRefToQColor(m_crTextColor));
    painter.setBackgroundMode(Qt::TransparentMode);
    // The text's top-left corner at (0, 0), as the measurement assumes.
    painter.drawText(QPoint(0, painter.fontMetrics().ascent()), m_strDisplayText);
}

void CUrlLinkedStaticText::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    // The first move after entering only arms tracking; the cursor changes from the next move.
    if (!m_bMouseTracked) {
        // The first move only starts tracking; leaveEvent ends it.
        m_bMouseTracked = true;
        return;
    }
    MeasureText();
    setCursor(m_bTextMeasured && IsOnText(event->position().toPoint()) ? m_HandCursor : m_ArrowCursor);
}

void CUrlLinkedStaticText::leaveEvent(QEvent* event)
{
    m_bMouseTracked = false;
    setCursor(m_ArrowCursor);
    QLabel::leaveEvent(event);
}

void CUrlLinkedStaticText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        MeasureText();
        if (m_bTextMeasured && IsOnText(event->position().toPoint()))
            OpenUrl(QUrl(m_strAddress), ReportViewerFailure(kMessageNoAddressViewer, m_strAddress));
    }
    // The base class still receives every press.
    QLabel::mousePressEvent(event);
}
