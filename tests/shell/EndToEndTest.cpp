// The program end to end, as a user drives it: the real start-up in this process on a
// temporary home, key buttons and the keyboard, every screen and key-pad size, closing;
// several runs one after the other. And a real second start handing a file over.
#include "Parvel.h"
#include "ShellTestSupport.h"
#include "base/CommandIds.h"
#include "documents/CRZDocManager.h"
#include "keylog/CTestKeyLogDoc.h"
#include "mainframe/RZLCDDialogBar.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

using namespace shell;

class shell_EndToEnd : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app.reset();
        m_settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR) + QLatin1Char('/'));
    }

    // One run of the program: start-up, then the caller's work, then closing as the user
    // does and the shutdown main() runs.
    CMainFrame& Start()
    {
        m_app = std::make_unique<CRZ608App>();
        EXPECT_TRUE(m_app->InitInstance({"-nTavrin"}));
        CMainFrame* frame = m_app->GetMainFrame();
        EXPECT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        Settle();
        return *frame;
    }

    void Close()
    {
        CMainFrame* frame = m_app->GetMainFrame();
        EXPECT_TRUE(frame->close());
        m_app->ExitInstance();
        m_app->DeleteMainWindow();
        m_app.reset();
    }

    static QString RamImage()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/QELVO/Lumbra/EmulatorData/Qelvo2RAM.mem";
    }

    static bool LockIsFree()
    {
        PARVEL_LAUNCH_HANDLE handle = get_exclusive_launch_handle("RZ608_launch_exclusive", true);
        release_exclusive_launch_handle(handle);
        return handle != nullptr;
    }

    void OnePlusTwoWithKeys()
    {
        ClickKey(kKeyAcOn);
        for (int key : {kKeyOne, kKeyPlus, kKeyTwo, kKeyExe})
            ClickKey(key);
    }
};

TEST_F(shell_EndToEnd, ThreeRunsComputeOnePlusTwoInEverySize)
{
    QDateTime lastSave;
    for (int run = 0; run < 3; ++run) {
        CMainFrame& frame = Start();
        if (run > 0) {
            // The calculator comes back as it was left.
            EXPECT_EQ(jorn::control::AnsText(), "3") << run;
        }
        OnePlusTwoWithKeys();
        EXPECT_EQ(ScreenAnswer(), "3") << run;

        for (int size = 0; size < 5 && run == 0; ++size) {
            ASSERT_TRUE(frame.Router().Execute(Cmd::LCDSizeFirst + uint32_t(size)));
            ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + uint32_t(size)));
            Settle();
            EXPECT_EQ(GrabScreen().width(), 128 * (size + 1)) << size;
            OnePlusTwoWithKeys();
            EXPECT_EQ(ScreenAnswer(), "3") << "size " << size;
        }

        // The keyboard: Tab is AC/ON, then "4+5" and Return, at a typist's pace (a
        // character waits for the calculator to take the one before).
        const auto type = [&](const QString& keys) {
            QTest::keyClick(&frame, Qt::Key_Tab);
            Settle();
            for (const QChar c : keys) {
                QTest::keyClick(&frame, c.toLatin1());
                Settle();
            }
            QTest::keyClick(&frame, Qt::Key_Return);
            Settle();
        };
        type("4+5");
        EXPECT_EQ(ScreenAnswer(), "9") << run;
        type("1+2");
        EXPECT_EQ(ScreenAnswer(), "3") << run;

        Close();
        // The calculator state was saved, the lock is free, no engine thread is left.
        const QFileInfo ram(RamImage());
        ASSERT_TRUE(ram.exists()) << run;
        EXPECT_GT(ram.lastModified(), lastSave) << run;
        lastSave = ram.lastModified();
        EXPECT_TRUE(LockIsFree()) << run;
        EXPECT_EQ(jorn::control::WorkerThread(), std::thread::id()) << run;
        EXPECT_TRUE(m_boxes.Requests().empty()) << run;
    }
}

TEST_F(shell_EndToEnd, ASecondStartHandsItsFileOverAndEnds)
{
    CMainFrame& frame = Start();
    frame.showMinimized();
    ASSERT_TRUE(PumpUntil([&] { return frame.isMinimized(); }));

    const auto secondStart = [&](const QStringList& files) {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        second.setProcessEnvironment(environment);
        second.start(RZ_TAVRIN_EXE, QStringList{"-nTavrin"} + files);
        EXPECT_TRUE(second.waitForStarted(5000));
        // This process answers the second one while it waits for it to end.
        const bool ended = PumpUntil([&] { return second.state() == QProcess::NotRunning; }, 10000);
        if (!ended)
            second.kill();
        second.waitForFinished(2000);
        EXPECT_TRUE(ended);
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    };

    const QString file = KeyLogFile("handed over.v1k");
    const auto openPath = [&] {
        return m_app->GetKeyLogDoc() ? m_app->GetKeyLogDoc()->GetPathName() : QString();
    };
    secondStart({file});
    EXPECT_TRUE(PumpUntil([&] { return openPath() == file; }));
    EXPECT_FALSE(frame.isMinimized());

    // Without files the window only comes to the front.
    frame.showMinimized();
    ASSERT_TRUE(PumpUntil([&] { return frame.isMinimized(); }));
    secondStart({});
    EXPECT_TRUE(PumpUntil([&] { return !frame.isMinimized(); }));
    EXPECT_EQ(openPath(), file);
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 1);
    Close();
}

} // namespace
