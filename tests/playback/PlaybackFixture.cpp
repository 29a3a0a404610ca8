#include "PlaybackFixture.h"

#include "AppMessage.h"
#include "PaintedText.h"
#include "RZDevice.h"
#include "RZKey.h"
#include "RichEdit.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QTest>
#include <cstdio>

namespace playback {

void KeyPadSpy::customEvent(QEvent* event)
{
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message)
        return QWidget::customEvent(event);
    if (message->Id() == WM_APP_KEY_HIGHLIGHT) {
        highlights.push_back(message->LParam());
        highlightWParams.push_back(message->WParam());
        if (onHighlight)
            onHighlight(message->LParam());
    } else if (message->Id() == WM_APP_KEY_STATE) {
        states.push_back(message->WParam());
    }
}

void PlaybackTest::SetUp()
{
    ShellTest::SetUp();
    CTestKeyLogView::ResetClassState();
    CRZ608_SaveParams& saved = m_app->GetAppParams().m_SaveParams;
    saved.m_nPlayingInterval = 0;
    saved.m_nDisplayCurrentKey = 1;
    saved.m_nDisplayNextKey = 1;
    saved.m_nPauseAutoRelease = 0;
    saved.m_nPauseAutoReleaseTime = 20;
    saved.m_crCurrentKey = kCurrentColor;
    saved.m_crNextKey = kNextColor;
    saved.m_crNormalKey = kNormalColor;
}

void PlaybackTest::TearDown()
{
    if (HasFailure() && qEnvironmentVariableIsSet("B1_DUMP"))
        for (const std::string& line : LogLines())
            std::fprintf(stderr, "LOG %s", line.c_str());
    if (m_frame) {
        // Every scenario leaves the engine with nothing to wait for.
        EXPECT_TRUE(NoWorkerWaits());
    }
    CloseDocuments();
    ShellTest::TearDown();
    m_docs.reset();
}

void PlaybackTest::StartBench()
{
    MakeFrame();
    ASSERT_TRUE(m_frame->KeyBar());
    m_spy = new KeyPadSpy(m_frame->KeyBar()->GetContent());
    m_frame->resize(900, 700);
    m_frame->show();
    m_frame->activateWindow();
    ASSERT_EQ(StartEngine(), 0u);
    ASSERT_EQ(State(), STATE_STOP);
    m_frame->AttachLCDFrame();
    if (!m_docs) {
        m_docs = std::make_unique<CRZDocManager>();
        RegisterDocTemplates(*m_docs, {});
    }
    jorn::control::ClearLogs();
}

void PlaybackTest::CloseDocuments()
{
    if (!m_docs)
        return;
    m_docs->CloseAllDocuments();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CTestKeyLogDoc* PlaybackTest::NewKeyLog()
{
    auto* document = dynamic_cast<CTestKeyLogDoc*>(m_docs->Templates()[0]->OpenDocumentFile({}, true));
    EXPECT_NE(document, nullptr);
    Settle();
    return document;
}

CTestKeyLogView* PlaybackTest::View() const
{
    return m_frame ? m_frame->GetKeyLogView() : nullptr;
}

void PlaybackTest::AppendKeys(const std::vector<uint8_t>& codes)
{
    for (uint8_t code : codes) {
        const int end = Edit().GetTextLength();
        Edit().SetSel(end, end);
        if (code == 0) {
            AppendText(QStringLiteral("\r\n"));
            continue;
        }
        CKeyTop key(m_frame->GetDevice(), 0);
        ASSERT_TRUE(key.SetCode(&code)) << int(code);
        View()->OnKeyLogRecord(&key);
    }
}

void PlaybackTest::AppendText(const QString& text)
{
    const int end = Edit().GetTextLength();
    Edit().SetSel(end, end);
    Edit().ReplaceSel(text);
}

bool PlaybackTest::FireIfActive(uint32_t id)
{
    Settle();
    if (!m_timers->IsTimerActive(id))
        return false;
    m_timers->Fire(id);
    Settle();
    return true;
}

bool PlaybackTest::PlayToStop(bool fireReleaseTimer, int boundMs)
{
    return PumpUntil(
        [&] {
            Settle();
            for (uint32_t id : {KeyLogPlayer::kTimerNextKey, KeyLogPlayer::kTimerAutoStop}) {
                if (m_timers->IsTimerActive(id)) {
                    m_timers->Fire(id);
                    return false;
                }
            }
            if (fireReleaseTimer && m_timers->IsTimerActive(KeyLogPlayer::kTimerPauseRelease)) {
                m_timers->Fire(KeyLogPlayer::kTimerPauseRelease);
                return false;
            }
            return State() == STATE_STOP && m_app->GetStateDiagram().GetRequestedState() == STATE_STOP &&
                   jorn::control::WaitIdle(0);
        },
        boundMs);
}

std::vector<uint8_t> PlaybackTest::PlayedKeys() const
{
    return jorn::control::ReceivedKeyCodes(jorn::control::KeySource::KeyLogInput);
}

std::vector<COLORREF> PlaybackTest::ShownColors() const
{
    std::vector<COLORREF> colors;
    const int length = Edit().GetTextLength();
    for (int i = 0; i < length; ++i)
        colors.push_back(View()->ShownColorAt(i));
    return colors;
}

std::vector<COLORREF> PlaybackTest::PaintedColors() const
{
    return ::PaintedColors(*View(), PaintedViewport(*View()), Edit().GetTextLength());
}

bool PlaybackTest::NoWorkerWaits()
{
    Settle();
    return PumpUntil([] { return !jorn::control::WorkerWaitsOnTask(); }, 5000);
}

} // namespace playback
