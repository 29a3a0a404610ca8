#pragma once

// The real main window shown and active, with the key-log document and view it holds.
#include "ShellTestSupport.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"

#include <QTest>

class KeyLogShellFixture : public shell::ShellTest {
protected:
    CMainFrame& Frame()
    {
        CMainFrame& frame = MakeFrame();
        frame.resize(1000, 800);
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        return frame;
    }
    bool Command(uint32_t id) { return m_frame->Router().Execute(id); }
    CTestKeyLogDoc* Doc() const { return m_app->GetKeyLogDoc(); }
    CTestKeyLogView* View() const { return Doc() ? Doc()->GetKeyLogView() : nullptr; }
};
