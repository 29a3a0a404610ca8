/*
 * Builds the status bar's two permanent panes, each sized to fit the widest of its possible texts,
 * and turns a left double-click over the insert/overwrite pane into an Insert key press and
 * release. The bar only sets texts on the panes; it does not choose them.
 */
#include "KeyLogStatusBar.h"

#include "ControlId.h"
#include "base/CommandIds.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace {

QLabel* MakePane(QWidget* parent, uint32_t id, std::initializer_list<uint32_t> widest)
{
    auto* pane = new QLabel(parent);
    pane->setObjectName(QStringLiteral("Pane%1").arg(id));
    SetControlId(pane, int(id));
    pane->setAlignment(Qt::AlignCenter);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    const QFontMetrics metrics(pane->font());
    int width = 0;
    for (uint32_t stringId : widest)
        width = std::max(width, metrics.horizontalAdvance(ResourceModule::LoadString(stringId)));
    // The margin covers both sides: the label's frame, the style's default frame width and 2 more
    // pixels. With both widths at 1, that adds 2 * (1 + 1 + 2) = 8 pixels to the widest text.
    const int margins =
        2 * (pane->frameWidth() + pane->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2);
    pane->setMinimumWidth(width + margins);
    return pane;
}

} // namespace

CKeyLogStatusBar::CKeyLogStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    SetControlId(this, int(Cmd::StatusBarId));
    m_state = MakePane(this, Cmd::PaneState,
                       {StringId::StateStop, StringId::StatePlaying, StringId::StateStepPlaying,
                        StringId::StatePaused, StringId::StateRecording});
    m_insert = MakePane(this, Cmd::PaneInsert, {StringId::Insert, StringId::Overwrite});
    addPermanentWidget(m_state);
    addPermanentWidget(m_insert);
    // The bar takes the pane's clicks itself, whether the pane is enabled or not.
    m_insert->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts disabled and empty until a key-log view supplies its text.
    SetInsertText(QString(), false);
}

CKeyLogStatusBar::~CKeyLogStatusBar() = default;

void CKeyLogStatusBar::SetStateText(const QString& text)
{
    // Skips setting text the pane already shows.
    if (m_state->text() != text)
        m_state->setText(text);
}

void CKeyLogStatusBar::SetInsertText(const QString& text, bool enabled)
{
    // The enabled state is applied on every call; the text only when it differs.
    m_insert->setEnabled(enabled);
    if (m_insert->text() != text)
        m_insert->setText(text);
}

void CKeyLogStatusBar::PostInsertKey()
{
    // Posted, not sent: the keys take the road every key takes, through the key routing
    // of the main window to the focused window.
    QWidget* target = QApplication::focusWidget();
    // With no focused widget, the bar's top-level window takes the keys.
    if (!target)
        target = window();
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Insert, Qt::NoModifier));
}

void CKeyLogStatusBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The click reaches the bar only because the pane lets mouse events through. Its position is
    // then tested against the pane's geometry in the bar's own coordinates.
    if (event->button() == Qt::LeftButton && m_insert->geometry().contains(event->position().toPoint()))
        PostInsertKey();
    QStatusBar::mouseDoubleClickEvent(event);
}
