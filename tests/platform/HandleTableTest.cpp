/*
 * Tests the HandleTable singleton, which hands out nonzero uint32_t ids for widgets and painters
 * and resolves them back. An id of the wrong kind, an unregistered id and 0 must all fail. Ids are
 * never reused even when a widget's address repeats. Lookups resolve only on the object's own
 * thread. A deleted widget's id goes stale even without unregistering, and InvalidateWindow from
 * another thread must repaint a live window and refuse a deleted one.
 */
#include "HandleTable.h"
#include "PumpUntil.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>

namespace {

// Registers itself on construction and unregisters on destruction, counting paint events so a test
// can see that an invalidation led to a repaint.
class PaintCounter : public QWidget {
public:
    PaintCounter() : m_handle(HandleTable::Instance().RegisterWindow(this)) { resize(40, 30); }
    ~PaintCounter() override { HandleTable::Instance().UnregisterWindow(m_handle); }
    uint32_t Handle() const { return m_handle; }
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }

private:
    uint32_t m_handle;
};

// Runs call on a new thread and joins before returning, so references captured by call stay valid;
// the result type must be default-constructible.
template <class Call> auto OnAnotherThread(Call call)
{
    decltype(call()) result{};
    std::thread worker([&] { result = call(); });
    worker.join();
    return result;
}

} // namespace

TEST(HandleTable, LookupsFailOnStaleWrongKindAndZeroIds)
{
    HandleTable& table = HandleTable::Instance();
    auto window = std::make_unique<QWidget>();
    const uint32_t windowId = table.RegisterWindow(window.get());
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter painter(&image);
    // Registers the painter for this scope; declared after painter so it is destroyed first.
    ScopedPainterHandle painterHandle(&painter);
    const uint32_t painterId = painterHandle.Id();

    ASSERT_NE(windowId, 0u);
    ASSERT_NE(painterId, 0u);
    EXPECT_EQ(table.LookupWindow(windowId), window.get());
    EXPECT_EQ(table.LookupPainter(painterId), &painter);
    EXPECT_EQ(table.KindOf(windowId), HandleTable::Kind::Window);
    EXPECT_EQ(table.KindOf(painterId), HandleTable::Kind::Painter);

    // An id of the wrong kind, or 0, resolves to nothing and cannot be invalidated.
    EXPECT_EQ(table.LookupWindow(painterId), nullptr);
    EXPECT_EQ(table.LookupPainter(windowId), nullptr);
    EXPECT_FALSE(table.IsWindow(painterId));
    EXPECT_FALSE(table.InvalidateWindow(painterId));
    EXPECT_EQ(table.LookupWindow(0), nullptr);
    EXPECT_EQ(table.LookupPainter(0), nullptr);
    EXPECT_EQ(table.KindOf(0), HandleTable::Kind{0});

    table.UnregisterPainter(windowId); // the wrong kind leaves the window registered
    EXPECT_TRUE(table.IsWindow(windowId));
    table.UnregisterWindow(windowId);
    EXPECT_EQ(table.LookupWindow(windowId), nullptr);
    EXPECT_FALSE(table.IsWindow(windowId));
    EXPECT_FALSE(table.InvalidateWindow(windowId));
    EXPECT_EQ(table.KindOf(windowId), HandleTable::Kind{0});
    table.UnregisterWindow(windowId); // twice is harmless
}

TEST(HandleTable, IdsAreNonZeroAndNeverReused)
{
    HandleTable& table = HandleTable::Instance();
    std::set<uint32_t> seen;
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 200; ++i) {
        // Freed and new widgets often share an address; the ids must still differ.
        auto window = std::make_unique<QWidget>();
        const uint32_t id = table.RegisterWindow(window.get());
        EXPECT_EQ(table.RegisterWindow(window.get()), id) << "a widget keeps its id";
        table.UnregisterWindow(id);
        ScopedPainterHandle painterHandle(&painter);
        // No id repeats across iterations or between the two kinds.
        EXPECT_TRUE(seen.insert(id).second);
        EXPECT_TRUE(seen.insert(painterHandle.Id()).second);
    }
    EXPECT_EQ(seen.count(0u), 0u);
}

TEST(HandleTable, ObjectsAreLookedUpOnlyOnTheirOwnThread)
{
    HandleTable& table = HandleTable::Instance();
    QWidget window;
    const uint32_t windowId = table.RegisterWindow(&window);
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    ScopedPainterHandle painterHandle(&painter);

    // Lookups from another thread return null even for live objects, while IsWindow answers from
    // any thread.
    EXPECT_EQ(OnAnotherThread([&] { return table.LookupWindow(windowId); }), nullptr);
    EXPECT_EQ(OnAnotherThread([&] { return table.LookupPainter(painterHandle.Id()); }), nullptr);
    EXPECT_TRUE(OnAnotherThread([&] { return table.IsWindow(windowId); }));
    table.UnregisterWindow(windowId);
}

TEST(HandleTable, AWidgetThatForgetsToUnregisterStillGoesStale)
{
    HandleTable& table = HandleTable::Instance();
    auto* window = new QWidget;
    const uint32_t id = table.RegisterWindow(window);
    // Deleted without UnregisterWindow, yet the id must read as stale.
    delete window;
    EXPECT_FALSE(table.IsWindow(id));
    EXPECT_FALSE(table.InvalidateWindow(id));
}

TEST(HandleTable, InvalidateFromAnotherThreadRepaintsALiveWindowAndIsRefusedForADeletedOne)
{
    auto window = std::make_unique<PaintCounter>();
    window->show();
    ASSERT_TRUE(PumpUntil([&] { return window->paints > 0; }));
    // Events left after the first paint are processed so the count taken below is stable.
    QCoreApplication::processEvents();
    const int before = window->paints;

    // From another thread InvalidateWindow returns true for a live window and leads to a later
    // paint on this thread.
    EXPECT_TRUE(OnAnotherThread([&] { return HandleTable::Instance().InvalidateWindow(window->Handle()); }));
    EXPECT_TRUE(PumpUntil([&] { return window->paints > before; }));

    const uint32_t handle = window->Handle();
    window.reset();
    EXPECT_FALSE(OnAnotherThread([&] { return HandleTable::Instance().InvalidateWindow(handle); }));
}

TEST(HandleTable, InvalidatingWhileTheWindowIsDestroyedIsSafe)
{
    auto* window = new PaintCounter;
    window->show();
    const uint32_t handle = window->Handle();
    std::atomic<bool> closed{false};
    std::atomic<int> refused{0};
    // Calls InvalidateWindow until told to stop, then once more after the window is gone, so at
    // least one refusal is certain.
    std::thread engine([&] {
        while (!closed) {
            if (!HandleTable::Instance().InvalidateWindow(handle))
                ++refused;
        }
        if (!HandleTable::Instance().InvalidateWindow(handle))
            ++refused;
    });
    const bool painted = PumpUntil([&] { return window->paints > 1; });
    // The window is deleted while the engine thread may still be invalidating it; closed is set
    // only afterward, so the last call sees a deleted window.
    delete window;
    closed = true;
    engine.join();
    // Delivers whatever update requests are still queued now that the window is gone.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(painted);
    EXPECT_GE(refused.load(), 1);
}
