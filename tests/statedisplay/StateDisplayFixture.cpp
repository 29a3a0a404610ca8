#include "StateDisplayFixture.h"

#include "AppMessage.h"
#include "RZMessages.h"
#include "app/DocumentTemplates.h"
#include "documents/DocTemplate.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/KeyLogInputFilter.h"
#include "mainframe/RZKeyDialogBar.h"

#include <QCoreApplication>
#include <QScrollBar>

namespace statedisplay {

void KeyPadSpy::customEvent(QEvent* event)
{
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message)
        return QWidget::customEvent(event);
    if (message->Id() == WM_APP_KEY_STATE)
        states.push_back(message->WParam());
}

bool Probe::Saw(QEvent::Type type) const
{
    return std::find(seen.begin(), seen.end(), type) != seen.end();
}

bool Probe::eventFilter(QObject*, QEvent* event)
{
    if (AppMessageEvent* message = AppMessageEvent::From(event)) {
        if (message->Id() == WM_APP_KEY_LOG_END)
            ++keyLogEnds;
        return false;
    }
    seen.push_back(event->type());
    return false;
}

void StateDisplayTest::SetUp()
{
    ShellTest::SetUp();
    CTestKeyLogView::ResetClassState();
}

void StateDisplayTest::TearDown()
{
    if (m_frame && m_app->GetStateDiagram().GetStateID() != 0)
        ForceState(STATE_STOP);
    CloseDocuments();
    ShellTest::TearDown();
    m_docs.reset();
}

void StateDisplayTest::StartFrame(bool engine)
{
    MakeFrame();
    ASSERT_TRUE(m_frame->KeyBar());
    m_spy = new KeyPadSpy(m_frame->KeyBar()->GetContent());
    m_frame->resize(900, 700);
    m_frame->show();
    if (engine) {
        ASSERT_EQ(StartEngine(), 0u);
        ASSERT_EQ(m_app->GetStateDiagram().GetStateID(), STATE_STOP);
    }
    m_docs = std::make_unique<CRZDocManager>();
    RegisterDocTemplates(*m_docs, {});
}

CTestKeyLogView* StateDisplayTest::OpenKeyLog()
{
    auto* document = dynamic_cast<CTestKeyLogDoc*>(m_docs->Templates()[0]->OpenDocumentFile({}, true));
    EXPECT_NE(document, nullptr);
    Settle();
    return View();
}

void StateDisplayTest::CloseDocuments()
{
    if (!m_docs)
        return;
    m_docs->CloseAllDocuments();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CTestKeyLogView* StateDisplayTest::View() const
{
    return m_frame ? m_frame->GetKeyLogView() : nullptr;
}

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
    delete CKeyLogInputFilter::Of(view);
    for (QObject* target : std::initializer_list<QObject*>{
             view, view->viewport(), view->horizontalScrollBar(), view->verticalScrollBar()})
        target->installEventFilter(&m_probe);
    m_frame->Keys().InstallKeyLogInputFilter();
    ASSERT_TRUE(CKeyLogInputFilter::Of(view));
    m_probe.Clear();
}

} // namespace statedisplay
