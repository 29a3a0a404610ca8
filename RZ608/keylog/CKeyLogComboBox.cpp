/*
 * An editable combo whose text is the selected item's or, with none selected, the field's own. One
 * event filter on both the combo and its field routes key presses to OnKeyDown, which consumes the
 * keys it handles. Opening the list reports to the bar synchronously, before the list shows;
 * closing reports through a queued call, after Qt has applied the choice. The bar pointer may be
 * null, and each call into the bar checks it.
 */
#include "CKeyLogComboBox.h"

#include "CKeyLogBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

CKeyLogComboBox::CKeyLogComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Enter never adds the typed text as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    // Typed text is the text now, whatever item was selected before.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { SelectNone(); });
    installEventFilter(this);
    // Key presses reach the field rather than the combo while the field has the focus, so both are
    // filtered.
    lineEdit()->installEventFilter(this);
}

CKeyLogComboBox::~CKeyLogComboBox() = default;

void CKeyLogComboBox::GetText(QString* text) const
{
    *text = currentIndex() >= 0 ? itemText(currentIndex()) : lineEdit()->text();
}

QString CKeyLogComboBox::GetText() const
{
    QString text;
    GetText(&text);
    return text;
}

void CKeyLogComboBox::SelectNone()
{
    if (currentIndex() < 0)
        return;
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    // Deselecting can change the field's text, so it is put back with its signals blocked and the
    // cursor restored, letting typing carry on in place.
    setCurrentIndex(-1);
    if (edit->text() != text) {
        const QSignalBlocker blocker(edit);
        edit->setText(text);
    }
    edit->setCursorPosition(cursor);
}

void CKeyLogComboBox::SetText(const QString& text, bool exact)
{
    const int index =
        text.isEmpty() ? -1 : findText(text, exact ? Qt::MatchFixedString : Qt::MatchStartsWith);
    if (index >= 0) {
        setCurrentIndex(index);
        return;
    }
    setCurrentIndex(-1);
    // The text is set after deselecting so the deselection cannot overwrite it.
    lineEdit()->setText(text);
}

bool CKeyLogComboBox::HasFocus(const QWidget* widget) const
{
    // Walks up from the widget, so the combo's field counts as the combo.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == this || w == view())
            return true;
    }
    // The open list lives in a window of its own.
    const QWidget* list = view();
    // A widget in the list's own window, other than the combo's window; null gives false.
    return widget && list && list->window() == widget->window() && widget->window() != window();
}

bool CKeyLogComboBox::HasFocus() const
{
    return HasFocus(QApplication::focusWidget());
}

bool CKeyLogComboBox::IsDroppedDown() const
{
    // The flag set in showPopup and a still-visible list must both hold.
    return m_bDroppedDown && view()->isVisible();
}

void CKeyLogComboBox::showPopup()
{
    // The bar fills the list first.
    if (m_pBar)
        m_pBar->OnDropDown(this);
    // Set after the bar has filled the list.
    m_bDroppedDown = true;
    QComboBox::showPopup();
}

void CKeyLogComboBox::hidePopup()
{
    // A close is reported only for a list opened through showPopup.
    const bool wasDropped = m_bDroppedDown;
    m_bDroppedDown = false;
    QComboBox::hidePopup();
    // Qt closes the list before it selects the chosen item: the bar hears of the close
    // once the selection is made.
    if (wasDropped && m_pBar)
        QMetaObject::invokeMethod(
            m_pBar,
            [bar = m_pBar, combo = QPointer<CKeyLogComboBox>(this)] {
                // A combo destroyed before the queued call runs is skipped.
                if (combo)
                    bar->OnCloseUp(combo);
            },
            Qt::QueuedConnection);
}

bool CKeyLogComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == this || watched == lineEdit()) && event->type() == QEvent::KeyPress &&
        OnKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

bool CKeyLogComboBox::OnKeyDown(QKeyEvent* event)
{
    // Keypad keys are treated like their main-keyboard twins.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Backspace:
        // Ctrl+Backspace is swallowed; plain Backspace reaches the field.
        return modifiers & Qt::ControlModifier;
    case Qt::Key_Tab:
        if (m_pBar)
            m_pBar->FocusNextCombo(this);
        // Tab is consumed even without a bar, so it never leaves the combo through Qt's focus
        // chain.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the list open, Enter and Esc go to the list.
        if (IsDroppedDown())
            return false;
        if (m_pBar)
            m_pBar->OnComboEnter(this);
        return true;
    case Qt::Key_Escape:
        if (IsDroppedDown())
            return false;
        if (m_pBar) {
            // Esc drops the edits by reloading the view's face and size, then hands the focus
            // back.
            m_pBar->SyncFromView();
            m_pBar->NotifyOwner(NM_RETURN);
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt and Ctrl arrows are left to Qt.
        if (modifiers & (Qt::AltModifier | Qt::ControlModifier))
            return false;
        if (IsDroppedDown())
            return false;
        // The override, so the bar fills the list before it shows.
        showPopup();
        return true;
    default:
        return false;
    }
}
