// The update check of a real start-up: it waits for the screen's first frame, and without
// a host it loads nothing of TLS.
#include "LocalHttpsServer.h"
#include "ShellTestSupport.h"
#include "update/AppUpdateManager.h"

#include <QAbstractEventDispatcher>
#include <QFile>

namespace {

using namespace shell;

// Whether a TLS library or one of Qt's TLS plug-ins is mapped into this process.
bool TlsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    return text.contains("/libssl.so") || text.contains("/libcrypto.so") || text.contains("/tls/libq");
}

// Timers of the first-frame wait still registered, on the main frame's objects or among
// the one-shot timers Qt keeps under the event dispatcher: one would wake the idle program.
int FirstFrameBoundTimers(CMainFrame* frame)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QObjectList objects = dispatcher->children();
    for (QObject* child : frame->findChildren<QObject*>())
        objects.append(child);
    int count = 0;
    for (QObject* object : objects) {
        for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(object))
            count += timer.interval == CMainFrame::kFirstFrameBoundMs;
    }
    return count;
}

class UpdateStartUpTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app.reset();
        m_settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR) + QLatin1Char('/'));
        m_app = std::make_unique<CRZ608App>();
    }

    // Closing as the user does, and the shutdown main() runs.
    void Close()
    {
        CMainFrame* frame = m_app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->close());
        m_app->ExitInstance();
        m_app->DeleteMainWindow();
        m_app.reset();
    }
};

TEST_F(UpdateStartUpTest, WithoutAHostNothingOfTlsIsLoaded)
{
    if (TlsLoaded())
        GTEST_SKIP() << "TLS was loaded in this process before the test";
    ASSERT_TRUE(m_app->InitInstance({"-nTavrin"}));
    ASSERT_TRUE(PumpUntil(
        [&] {
            const CAppUpdateManager* manager = m_app->GetUpdateManager();
            return manager && manager->Request() && !manager->Request()->IsInFlight();
        },
        20000));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(TlsLoaded());
    EXPECT_EQ(m_app->GetUpdateManager()->GetResult(), -1);
    Close();
}

TEST_F(UpdateStartUpTest, WithAHostTheRequestWaitsForTheFirstFrame)
{
    LocalHttpsServer server;
    ASSERT_TRUE(server.Start());
    server.SetAnswer(LocalHttpsServer::Answer{});
    TestCaScope ca;
    ASSERT_TRUE(m_settings.WriteInstall("Tavrin", "[Update]\nHost=" + server.HostText().toUtf8() + "\n"));

    ASSERT_TRUE(m_app->InitInstance({"-nTavrin"}));
    CRZLCDFrame& screen = *m_app->GetMainFrame()->GetLCDFrame();
    ASSERT_FALSE(screen.HasPainted());
    bool painted = false;
    bool checkAtFirstFrame = false;
    QObject::connect(&screen, &CRZLCDFrame::painted, m_app.get(), [&] {
        if (!painted)
            checkAtFirstFrame = m_app->GetUpdateManager() != nullptr;
        painted = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return painted; }));
    EXPECT_FALSE(checkAtFirstFrame) << "the check started before the screen showed";
    EXPECT_EQ(FirstFrameBoundTimers(m_app->GetMainFrame()), 0) << "the wait's bound outlived the first frame";
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 1; }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return !m_app->GetUpdateManager()->Request()->IsInFlight(); }, 20000));
    Close();
}

} // namespace
