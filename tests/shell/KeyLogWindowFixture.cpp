/*
 * Gives key-log tests a shown, active main window with a spy on its key bar, a started engine
 * checked to be in Stop when asked for, and a document manager. The manager is made on the first
 * StartWindow and kept until TearDown. TearDown closes the documents and flushes deferred deletes
 * before the base teardown.
 */
#include "KeyLogWindowFixture.h"

#include "app/DocumentTemplates.h"
#include "documents/DocTemplate.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/RZKeyDialogBar.h"

#include <QCoreApplication>

namespace shell {

void KeyLogWindowTest::SetUp()
{
    ShellTest::SetUp();
    CTestKeyLogView::ResetClassState();
}

void KeyLogWindowTest::TearDown()
{
    CloseDocuments();
    ShellTest::TearDown();
    m_docs.reset();
}

void KeyLogWindowTest::StartWindow(bool engine)
{
    MakeFrame();
    ASSERT_TRUE(m_frame->KeyBar());
    m_spy = new KeyPadSpy(m_frame->KeyBar()->GetContent());
    m_frame->resize(900, 700);
    m_frame->show();
    m_frame->activateWindow();
    if (engine) {
        ASSERT_EQ(StartEngine(), 0u);
        ASSERT_EQ(m_app->GetStateDiagram().GetStateID(), STATE_STOP);
    }
    if (!m_docs) {
        m_docs = std::make_unique<CRZDocManager>();
        RegisterDocTemplates(*m_docs, {});
    }
}

CTestKeyLogDoc* KeyLogWindowTest::NewKeyLog()
{
    // With an empty path the first template opens a document; any result that is not a
    // CTestKeyLogDoc fails the expectation and comes back as null.
    auto* document = dynamic_cast<CTestKeyLogDoc*>(m_docs->Templates()[0]->OpenDocumentFile({}, true));
    EXPECT_NE(document, nullptr);
    Settle();
    return document;
}

void KeyLogWindowTest::CloseDocuments()
{
    if (!m_docs)
        return;
    m_docs->CloseAllDocuments();
    QCoreApplication::sendPostedEvents();
    // Qt's plain sendPostedEvents does not run DeferredDelete events, so this second call destroys
    // the closed documents' objects now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CTestKeyLogView* KeyLogWindowTest::View() const
{
    return m_frame ? m_frame->GetKeyLogView() : nullptr;
}

} // namespace shell
