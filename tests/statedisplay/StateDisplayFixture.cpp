/*
 * Records which events get past the key-log view's input filter and sets the state machine
 * straight to a state. The probe keeps the type of each event that reaches it and never stops one.
 * It counts the end-of-key-log application message without recording it. WatchView puts the probe
 * on the view, its viewport and both scroll bars, then reinstalls the input filter so that the
 * filter runs first. Tests call OpenKeyLog, then WatchView, then ForceState.
 */
#include "StateDisplayFixture.h"

#include "AppMessage.h"
#include "RZMessages.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/KeyLogInputFilter.h"

#include <QScrollBar>

namespace statedisplay {

// A linear search over the types seen since the last Clear.
bool Probe::Saw(QEvent::Type type) const
{
    return std::find(seen.begin(), seen.end(), type) != seen.end();
}

bool Probe::eventFilter(QObject*, QEvent* event)
{
    // Application messages are kept out of seen, so checks on event types never pick them up.
    if (AppMessageEvent* message = AppMessageEvent::From(event)) {
        if (message->Id() == WM_APP_KEY_LOG_END)
            ++keyLogEnds;
        // Every path returns false, so the probe itself never stops an event.
        return false;
    }
    seen.push_back(event->type());
    return false;
}

void StateDisplayTest::TearDown()
{
    // A state other than none is stopped before the base teardown, and only when a frame exists to
    // own it.
    if (m_frame && m_app->GetStateDiagram().GetStateID() != STATE_NONE)
        ForceState(STATE_STOP);
    KeyLogWindowTest::TearDown();
}

CTestKeyLogView* StateDisplayTest::OpenKeyLog()
{
    NewKeyLog();
    return View();
}

// The requested state is made current with DecisionState, without asking the engine. A fatal
// assertion ends only this helper, not the test.
void StateDisplayTest::ForceState(int stateId)
{
    m_app->GetStateDiagram().SetRequestedState(stateId);
    m_app->GetStateDiagram().DecisionState();
    ASSERT_EQ(m_app->GetStateDiagram().GetStateID(), stateId);
}

void StateDisplayTest::WatchView()
{
    CTestKeyLogView* view = View();
    ASSERT_TRUE(view);
    // The filter the view got when it was activated runs first once it is put on again
    // after the probe.
    ASSERT_TRUE(CKeyLogInputFilter::Of(view)) << "the view has its input filter";
    // Destroying the filter object takes it off the view, so it can be installed again after the
    // probe.
    delete CKeyLogInputFilter::Of(view);
    // The probe goes on every object the tests send events to.
    for (QObject* target : std::initializer_list<QObject*>{
             view, view->viewport(), view->horizontalScrollBar(), view->verticalScrollBar()})
        target->installEventFilter(&m_probe);
    // Qt runs the filter installed last first, so the reinstalled input filter sees each event
    // before the probe does.
    m_frame->Keys().InstallKeyLogInputFilter();
    ASSERT_TRUE(CKeyLogInputFilter::Of(view));
    // Clears whatever the probe saw while the filters were being installed.
    m_probe.Clear();
}

} // namespace statedisplay
