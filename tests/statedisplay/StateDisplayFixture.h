#pragma once

// The main window of the shell tests with a key-log document in its document area, a spy
// among the key buttons, and states set straight on the state machine: what the display
// shows and the filter decides depends on the state alone, not on how it was reached.
#include "KeyLogWindowFixture.h"
#include "enginehost/StateDiagram.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/TestHarnessRunner.h"

#include <QObject>
#include <vector>

class CTestKeyLogView;

namespace statedisplay {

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

class StateDisplayTest : public shell::KeyLogWindowTest {
protected:
    void TearDown() override;

    // A new key-log document in the document area; its view.
    CTestKeyLogView* OpenKeyLog();
    // The state machine's current state, as the engine's confirmation would set it.
    void ForceState(int stateId);
    // The probe on the view, its viewport and scroll bars, behind the input filter.
    void WatchView();

    Probe m_probe;
};

} // namespace statedisplay
