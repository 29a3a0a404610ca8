// The display task: PAINT on the caller's thread, live invalidation of the screen window.
#include "EngineTestSupport.h"

#include "HandleTable.h"
#include "PumpUntil.h"
#include "Screen.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

using namespace enginetest;
using jorn::control::WaitIdle;

// Checks the display task. PAINT renders the current frame into a host painter on the caller's
// thread, at a given scale and offset. The key-log capture copies the frame in column bands. While
// the task is live and has a registered window, the engine sends merged invalidations; they stop
// after STOP and after the task ends, and a window that has been closed is tolerated. Frames from
// the control interface hold 16 bytes per line, with the leftmost pixel in the highest bit.
class engine_Display : public EngineFixture {};

TEST_F(engine_Display, PaintMatchesTheFramePixelForPixelAtEveryScale)
{
    Start();
    Keys({k::D1, k::Plus, k::D2, k::Exe, k::D8});
    // The frame is captured once, and the pixels painted at every scale are compared against it.
    const auto frame = jorn::control::Frame();
    for (int scale = 1; scale <= 5; ++scale) {
        SCOPED_TRACE(scale);
        // The six extra columns and four extra rows leave a three-pixel border at the left and
        // right and a two-pixel border at the top and bottom, and PAINT must not touch it.
        QImage image(128 * scale + 6, 64 * scale + 4, QImage::Format_RGB32);
        // Magenta marks pixels that the paint never touched.
        image.fill(qRgb(255, 0, 255));
        {
            QPainter painter(&image);
            ScopedPainterHandle dc(&painter);
            // Width, height and the painter handle, then the offset (3, 2) at which the frame is
            // drawn.
            ASSERT_EQ(Display(JRAI_DISPLAY_PAINT, 0, 128 * scale, 64 * scale, dc.Id(), 3, 2), 0u);
        }
        int mismatches = 0;
        int dots = 0;
        for (int y = 0; y < 64 * scale; ++y) {
            for (int x = 0; x < 128 * scale; ++x) {
                const bool dot =
                    (frame.rows[size_t((y / scale) * 16 + (x / scale) / 8)] >> (7 - (x / scale) % 8)) & 1;
                const QRgb pixel = image.pixel(x + 3, y + 2);
                dots += dot;
                // A dot must be black; a blank must be painted, but neither black nor left
                // magenta.
                if (dot ? pixel != qRgb(0, 0, 0) : (pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 0, 255)))
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(dots, 0);
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 255)) << "nothing drawn outside the rectangle";
    }
}

TEST_F(engine_Display, CapScreenCarriesTheFrameInColumnBands)
{
    Start();
    bool boxDot = false;
    bool blankDot = true;
    m_recorder.SetHandler(JRAI_TASK_KEYLOGDATAIN, [&](uint32_t notice, JRAI_NOTICE_BLOCK*) {
        if (notice == 0 && InfoRam()[INFORAM_Keylog_TYPE_code] == 2) {
            // The capture is laid out in bands of eight columns, 64 bytes each, one byte per line
            // with the leftmost column in the high bit: pixel (x, y) is byte 64*(x/8)+y under mask
            // 0x80 >> x%8.
            const uint8_t* raw = InfoRam() + INFORAM_Display_KEYLOG_raw;
            boxDot = raw[64 * 0 + 56] & (0x80 >> 2);   // F1's menu box starts at pixel (2, 56)
            blankDot = raw[64 * 0 + 56] & (0x80 >> 1); // pixel (1, 56) is left of every box
        }
        return 0u;
    });
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::CapScreen}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_TRUE(boxDot);
    EXPECT_FALSE(blankDot);
    const auto frame = jorn::control::Frame();
    // The live frame agrees with the capture.
    EXPECT_TRUE(jorn::FrameDot(frame.rows, 2, 56));
}

TEST_F(engine_Display, InvalidationsOnlyWhileLiveWithAWindowAndNeverAfterDetach)
{
    Start();
    auto widget = std::make_unique<QWidget>();
    widget->resize(128, 64);
    const uint32_t window = HandleTable::Instance().RegisterWindow(widget.get());
    auto count = [] { return jorn::control::Invalidations().size(); };

    ASSERT_EQ(Display(JRAI_DISPLAY_GEOMETRY, window), 0u);
    Keys({k::D1});
    EXPECT_EQ(count(), 0u) << "not live yet";
    ASSERT_EQ(Display(JRAI_DISPLAY_RUN), 0u);
    for (uint8_t key : {k::D2, k::D3, k::D4, k::D5, k::D6})
        Press(key);
    ASSERT_TRUE(WaitIdle(5000));
    const auto live = jorn::control::Invalidations();
    ASSERT_GE(live.size(), 1u);
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(live[i].windowId, window);
        EXPECT_TRUE(live[i].delivered);
        if (i > 0)
            EXPECT_GE(live[i].at - live[i - 1].at, std::chrono::milliseconds(16))
                << "merged, at most one per 16 ms";
    }
    const auto lastFrame = jorn::control::Frame();
    EXPECT_GE(live.back().at, lastFrame.published) << "the last change went out";

    ASSERT_EQ(Display(JRAI_DISPLAY_STOP), 0u);
    Keys({k::D7});
    EXPECT_EQ(count(), live.size()) << "none after STOP";
    ASSERT_EQ(Display(JRAI_DISPLAY_RUN), 0u);
    // Ends the display task while RUN is still set.
    ASSERT_EQ(JRAI_TerminateResidentTask(JRAI_TASK_DISPLAY), 0u);
    Keys({k::D8});
    EXPECT_EQ(count(), live.size()) << "none after the task ended";
    ASSERT_EQ(CreateTask(JRAI_TASK_DISPLAY), 0u);
    EXPECT_EQ(Display(JRAI_DISPLAY_RUN), uint32_t(JRAI_RESULT_NO_WINDOW)) << "the window was forgotten";

    // A closed window's id goes stale: the lookup fails, nothing crashes.
    ASSERT_EQ(Display(JRAI_DISPLAY_GEOMETRY, window), 0u);
    ASSERT_EQ(Display(JRAI_DISPLAY_RUN), 0u);
    HandleTable::Instance().UnregisterWindow(window);
    // The id is unregistered and the widget destroyed, so the next invalidation finds no window.
    widget.reset();
    Keys({k::D9});
    const auto after = jorn::control::Invalidations();
    ASSERT_GT(after.size(), live.size());
    // The invalidation is still logged, but it is marked as not delivered.
    EXPECT_FALSE(after.back().delivered);
    QImage image(128, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    ScopedPainterHandle dc(&painter);
    // Painting for a window id that no longer resolves is refused.
    EXPECT_EQ(Display(JRAI_DISPLAY_PAINT, window, 128, 64, dc.Id()), uint32_t(JRAI_RESULT_BAD_PARAMETER));
    // Runs any pending Qt events before the test ends.
    QCoreApplication::processEvents();
}

} // namespace
