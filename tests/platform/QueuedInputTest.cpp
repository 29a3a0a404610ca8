// Input stamped before a flush never reaches a window; input stamped after it does, and
// releases always do. The stamps' base is learned from input that came through the
// window system (here the test library's, stamped from the application's start).
#include "QueuedInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class QueuedInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        window = edit.windowHandle();
        ASSERT_TRUE(window);
        QueuedInput::Watch();
        QueuedInput::SetClockForTest(nullptr);
    }
    void Queue(QEvent::Type type, Qt::Key key, const QString& text, uint64_t stamp)
    {
        auto* event = new QKeyEvent(type, key, Qt::NoModifier, text);
        event->setTimestamp(stamp);
        QCoreApplication::postEvent(window, event);
    }

    QLineEdit edit;
    QWindow* window = nullptr;
};

// Sees the stamp of the window system's last key press.
class StampRecorder : public QObject {
public:
    uint64_t stamp = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            stamp = static_cast<QKeyEvent*>(event)->timestamp();
        return false;
    }
};

} // namespace

TEST_F(QueuedInputTest, PressesStampedBeforeTheFlushAreDropped)
{
    StampRecorder recorder;
    window->installEventFilter(&recorder);
    QTest::keyClick(window, Qt::Key_A);
    window->removeEventFilter(&recorder);
    ASSERT_GT(recorder.stamp, 0u);
    ASSERT_EQ(edit.text(), "a");

    QueuedInput::Flush();
    const uint64_t before = recorder.stamp - 1;
    Queue(QEvent::KeyPress, Qt::Key_B, "b", before);
    Queue(QEvent::KeyRelease, Qt::Key_B, "b", before);
    QCoreApplication::sendPostedEvents();
    // A shortcut would take the key before any widget: the override is accepted, so
    // none does.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_V, Qt::ControlModifier);
    shortcut.setTimestamp(before);
    shortcut.ignore();
    EXPECT_TRUE(QCoreApplication::sendEvent(window, &shortcut));
    EXPECT_TRUE(shortcut.isAccepted());

    Queue(QEvent::KeyPress, Qt::Key_C, "c", recorder.stamp + 60'000);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit.text(), "ac");
}

TEST_F(QueuedInputTest, WithNoInputSeenAFlushDropsNothing)
{
    QueuedInput::Flush();
    Queue(QEvent::KeyPress, Qt::Key_B, "b", 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit.text(), "b");
}
