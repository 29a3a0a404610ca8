#pragma once

// The status bar: the message pane, the key-log state (pane 59141) and insert/overwrite
// (pane 59140), each as wide as its widest text. A double-click on the insert/overwrite
// pane presses and releases the Insert key for the focused window, which switches a
// key-log view's typing mode (in emulator mode the calculator gets it, like any key).
#include <QStatusBar>

class QLabel;

class CKeyLogStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CKeyLogStatusBar(QWidget* parent = nullptr);
    ~CKeyLogStatusBar() override;

    QLabel* StatePane() const { return m_state; }
    QLabel* InsertPane() const { return m_insert; }

    void SetStateText(const QString& text);
    // Without a key-log view the pane is disabled and empty.
    void SetInsertText(const QString& text, bool enabled);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PostInsertKey();

    QLabel* m_state;
    QLabel* m_insert;
};
