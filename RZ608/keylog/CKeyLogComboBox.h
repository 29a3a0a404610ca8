#pragma once

// The edit bar's combo box: an editable list whose text is either a list item or what
// the user typed (typing ends the item selection), with the bar's keyboard rules (Tab
// moves on within the bar, Enter and Esc hand the focus back to the view, Up and Down
// open the list) and the list's opening and closing reported to the bar.
#include <QComboBox>
#include <cstdint>

class CKeyLogBar;

class CKeyLogComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CKeyLogComboBox(QWidget* parent = nullptr);
    ~CKeyLogComboBox() override;

    void SetBar(CKeyLogBar* bar) { m_pBar = bar; }
    CKeyLogBar* Bar() const { return m_pBar; }

    // The selected item's text, or the typed text when no item is selected.
    void GetText(QString* text) const;
    QString GetText() const;
    // Selects the item equal to the text (exact) or the first one beginning with it,
    // both ignoring letter case; without one no item is selected and the text stands in
    // the field. An empty text selects nothing.
    void SetText(const QString& text, bool exact);
    // No item selected; the field keeps its text.
    void SelectNone();
    // The focus is on the combo, its field or its open list.
    bool HasFocus() const;
    bool HasFocus(const QWidget* widget) const;
    bool IsDroppedDown() const;

    // Enter in the field of a combo that commits what was typed.
    virtual void OnCommit() {}

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bar's key rules; true when the key was used up.
    bool OnKeyDown(QKeyEvent* event);

    CKeyLogBar* m_pBar = nullptr;
    bool m_bDroppedDown = false;
};
