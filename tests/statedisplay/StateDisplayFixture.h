#pragma once

// The main window of the shell tests with a key-log document in its document area, a spy
// among the key buttons, and states set straight on the state machine: what the display
// shows and the filter decides depends on the state alone, not on how it was reached.
#include "ShellTestSupport.h"
#include "enginehost/StateDiagram.h"
#include "documents/CRZDocManager.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/TestHarnessRunner.h"

#include <QWidget>
#include <memory>
#include <vector>

class CTestKeyLogView;

namespace statedisplay {

// A child of the key-pad bar's content, as a key button is: it sees what the buttons see.
class KeyPadSpy : public QWidget {
public:
    explicit KeyPadSpy(QWidget* parent) : QWidget(parent) {}
    std::vector<WPARAM> states;

protected:
    void customEvent(QEvent* event) override;
};

// Notes the events that reach the objects it watches: installed before the input filter,
// it runs after it, so it sees only what the filter let through.
class Probe : public QObject {
public:
    std::vector<QEvent::Type> seen;
    int keyLogEnds = 0;
    bool Saw(QEvent::Type type) const;
    void Clear()
    {
        seen.clear();
        keyLogEnds = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class StateDisplayTest : public shell::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window and the spy; the engine too unless told otherwise.
    void StartFrame(bool engine = true);
    // A new key-log document in the document area; its view.
    CTestKeyLogView* OpenKeyLog();
    void CloseDocuments();
    CTestKeyLogView* View() const;
    // The state machine's current state, as the engine's confirmation would set it.
    void ForceState(int stateId);
    // The probe on the view, its viewport and scroll bars, behind the input filter.
    void WatchView();

    std::unique_ptr<CRZDocManager> m_docs;
    KeyPadSpy* m_spy = nullptr;
    Probe m_probe;
};

} // namespace statedisplay
