/*
 * Checks posting and sending app messages to Qt objects. Posts from a worker thread arrive in
 * order with full-width payloads, and a send runs only on the receiver's thread. Each post ends
 * once: handled, or passed to its drop callback when the receiver is null, deleted, stale by
 * handle or ignores it. Receivers are MessageLog widgets registered in HandleTable, so posts by
 * handle can be checked against live, stale and wrong-kind ids. Tests pump with PumpUntil before
 * reading a log.
 */
#include "AppMessage.h"
#include "HandleTable.h"
#include "PumpUntil.h"
#include "RZMessages.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Defaulted equality lets a whole logged message be compared in one check.
struct Received {
    uint32_t id;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// A receiver as the program's windows are: it registers its handle for its lifetime
// and dispatches messages in customEvent. What it receives goes to a log that outlives
// it, so tests can look after deleting it.
class MessageLog : public QWidget {
public:
    // The handle is registered at construction and unregistered in the destructor. After deletion
    // the id is therefore stale.
    explicit MessageLog(std::shared_ptr<std::vector<Received>> log, QWidget* parent = nullptr)
        : QWidget(parent), m_log(std::move(log)), m_handle(HandleTable::Instance().RegisterWindow(this))
    {
    }
    ~MessageLog() override { HandleTable::Instance().UnregisterWindow(m_handle); }
    uint32_t Handle() const { return m_handle; }
    std::atomic<int> handled{0};

protected:
    void customEvent(QEvent* event) override
    {
        // From gives null for any other event, which goes on to the base class.
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message)
            return QWidget::customEvent(event);
        m_log->push_back({message->Id(), message->WParam(), message->LParam()});
        ++handled;
        // The result is twice wParam, so a send with 21 returns 42.
        message->SetResult(LRESULT(message->WParam()) * 2);
    }

private:
    std::shared_ptr<std::vector<Received>> m_log;
    uint32_t m_handle;
};

auto NewLog()
{
    return std::make_shared<std::vector<Received>>();
}

} // namespace

TEST(AppMessage, PostsFromAWorkerArriveInOrderWithTheirPayload)
{
    auto log = NewLog();
    MessageLog receiver(log);
    constexpr int kCount = 500;
    // All 500 posts are queued before the join. Only PumpUntil on this thread delivers them, so
    // arrival order is queue order, e.g. i 9 gives WM_APP + 2, 9 and -9.
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            PostAppMessage(&receiver, WM_APP + uint32_t(i % 7), WPARAM(i), LPARAM(-i));
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return log->size() == kCount; }));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ((*log)[i], (Received{WM_APP + uint32_t(i % 7), WPARAM(i), LPARAM(-i)})) << i;
}

TEST(AppMessage, FullWidthPayloadsTravelUnchanged)
{
    auto log = NewLog();
    MessageLog receiver(log);
    // Sets the top bit of a 32-bit wParam and all bits of lParam.
    PostAppMessage(&receiver, WM_APP_KEY_LOG_MOVE, WPARAM(0x80000000u), LPARAM(-1));
    ASSERT_TRUE(PumpUntil([&] { return log->size() == 1; }));
    EXPECT_EQ(int32_t(uint32_t((*log)[0].wParam)), INT32_MIN);
    EXPECT_EQ((*log)[0].lParam, -1);
}

TEST(AppMessage, SendRunsAtOnceOnTheOwnerThreadAndIsRefusedFromAnyOther)
{
    auto log = NewLog();
    MessageLog receiver(log);
    EXPECT_EQ(SendAppMessage(&receiver, WM_APP_KEY_EVENT, 21, 0), 42);
    EXPECT_EQ(log->size(), 1u);

    LRESULT offThread = -1;
    // A send from another thread returns 0 and queues nothing.
    std::thread worker([&] { offThread = SendAppMessage(&receiver, WM_APP_KEY_EVENT, 5, 0); });
    worker.join();
    EXPECT_EQ(offThread, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log->size(), 1u) << "a refused send must not arrive later either";

    EXPECT_EQ(SendAppMessage(nullptr, WM_APP_KEY_EVENT, 1, 0), 0);
}

TEST(AppMessage, AReceiverDeletedBeforeDeliveryDropsEachMessageOnceAndNeverHandlesIt)
{
    auto log = NewLog();
    auto* receiver = new MessageLog(log);
    std::vector<int> dropped(3, 0);
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            PostAppMessage(receiver, WM_APP_TASK_GETCOPYDATA, 0, 0, [&dropped, i] { ++dropped[i]; });
    });
    worker.join();
    // The receiver is deleted before any delivery. Each drop callback must run exactly once here,
    // and later event processing must not run it again.
    delete receiver;
    EXPECT_EQ(dropped, std::vector<int>({1, 1, 1}));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(dropped, std::vector<int>({1, 1, 1}));
}

TEST(AppMessage, ADeliveredMessageNeverRunsItsDropHandler)
{
    auto log = NewLog();
    auto receiver = std::make_unique<MessageLog>(log);
    int dropped = 0;
    PostAppMessage(receiver.get(), WM_APP_TASK_CHECK, 1, 2, [&] { ++dropped; });
    ASSERT_TRUE(PumpUntil([&] { return log->size() == 1; }));
    // Deleting after delivery must not run the drop callback.
    receiver.reset();
    EXPECT_EQ(dropped, 0);
}

TEST(AppMessage, AReceiverThatNeverReadsTheMessageReleasesItsSender)
{
    // A plain object ignores custom events: the waiting side must still be released.
    auto receiver = std::make_unique<QObject>();
    int dropped = 0;
    PostAppMessage(receiver.get(), WM_APP_TASK_DIRECTKEY, 0, 0, [&] { ++dropped; });
    QCoreApplication::sendPostedEvents(receiver.get());
    EXPECT_EQ(dropped, 1);
}

TEST(AppMessage, PostingToNoReceiverFailsAndDropsAtOnce)
{
    int dropped = 0;
    // The cast selects the QObject pointer overload. A null receiver fails and drops at once.
    EXPECT_FALSE(PostAppMessage(static_cast<QObject*>(nullptr), WM_APP_OPEN_FILE, 0, 0, [&] { ++dropped; }));
    EXPECT_EQ(dropped, 1);
}

TEST(AppMessage, PostByHandleReachesALiveWindowAndFailsForStaleOrWrongKindIds)
{
    auto log = NewLog();
    auto receiver = std::make_unique<MessageLog>(log);
    const uint32_t handle = receiver->Handle();
    EXPECT_TRUE(PostAppMessage(handle, WM_APP_TASK_KEYLOGSETUP, 7, 8));
    ASSERT_TRUE(PumpUntil([&] { return log->size() == 1; }));
    EXPECT_EQ((*log)[0], (Received{WM_APP_TASK_KEYLOGSETUP, 7, 8}));

    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    // A painter handle gives a live id of another kind in the same table.
    ScopedPainterHandle painterHandle(&painter);

    receiver.reset();
    struct Case {
        const char* what;
        uint32_t id;
    };
    for (const Case& c :
         {Case{"stale window", handle}, Case{"painter", painterHandle.Id()}, Case{"zero", 0u}}) {
        int dropped = 0;
        EXPECT_FALSE(PostAppMessage(c.id, WM_APP_TASK_KEYLOGSETUP, 0, 0, [&] { ++dropped; })) << c.what;
        EXPECT_EQ(dropped, 1) << c.what;
    }
}

TEST(AppMessage, PostsByHandleWhileTheWindowIsDestroyedEndEachExactlyOnce)
{
    // The engine keeps posting while the user closes the window: every message must be
    // either handled or dropped, once, and never reach freed memory.
    auto log = NewLog();
    auto* receiver = new MessageLog(log);
    const uint32_t handle = receiver->Handle();
    std::atomic<int> dropped{0};
    std::atomic<bool> closed{false};
    // Only the worker touches this counter, and it is read after the join.
    int posted = 0;
    std::thread worker([&] {
        const auto post = [&] {
            PostAppMessage(handle, WM_APP_TASK_SETCOPYDATA, WPARAM(posted++), 0, [&] { ++dropped; });
        };
        // Posting goes on until the close, then ten more posts follow after the window is surely
        // gone. That is why at least ten drops are expected.
        while (!closed)
            post();
        for (int i = 0; i < 10; ++i)
            post();
    });
    // Waits for ten deliveries before deleting, so both outcomes occur.
    const bool arrived = PumpUntil([&] { return log->size() >= 10; });
    delete receiver;
    closed = true;
    worker.join();
    ASSERT_TRUE(arrived);
    QCoreApplication::sendPostedEvents();
    // Each posted message is counted once, either in the log or as a drop.
    EXPECT_EQ(int(log->size()) + dropped.load(), posted);
    EXPECT_GE(dropped.load(), 10);
}

TEST(AppMessage, SendToChildrenReachesDirectChildWidgetsOnly)
{
    auto parentLog = NewLog();
    auto childLog = NewLog();
    auto otherLog = NewLog();
    MessageLog parent(parentLog);
    auto* first = new MessageLog(childLog, &parent);
    new MessageLog(childLog, &parent);
    // A grandchild, and below it a child made a window of its own, are both excluded.
    new MessageLog(otherLog, first); // grandchild
    auto* ownedWindow = new MessageLog(otherLog, &parent);
    ownedWindow->setWindowFlag(Qt::Window);

    SendAppMessageToChildren(&parent, WM_APP_KEY_STATE, 16, 0);
    EXPECT_EQ(childLog->size(), 2u);
    EXPECT_TRUE(parentLog->empty());
    EXPECT_TRUE(otherLog->empty());

    // From another thread nothing is delivered.
    std::thread worker([&] { SendAppMessageToChildren(&parent, WM_APP_KEY_STATE, 1, 0); });
    worker.join();
    EXPECT_EQ(childLog->size(), 2u);
}

TEST(AppMessage, SendToChildrenSkipsAChildDeletedByAnEarlierOne)
{
    QWidget parent;
    auto log = NewLog();
    // Created first, so it gets the message before its sibling. It deletes that sibling, which
    // must then be skipped.
    struct Deleter : QWidget {
        using QWidget::QWidget;
        QWidget* victim = nullptr;
        void customEvent(QEvent* event) override
        {
            if (AppMessageEvent::From(event))
                delete victim;
        }
    };
    auto* deleter = new Deleter(&parent);
    auto* victim = new MessageLog(log, &parent);
    deleter->victim = victim;
    SendAppMessageToChildren(&parent, WM_APP_KEY_HIGHLIGHT, 0, 0);
    EXPECT_TRUE(log->empty());
}
