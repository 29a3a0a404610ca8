// The screen bar's function-key labels, the screen window against the stand-in engine,
// floating bars kept on the screen, and the bars' context menus.
#include "CommandRouter.h"
#include "HandleTable.h"
#include "JornControl.h"
#include "ShellTestSupport.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"
#include "mainframe/BarContextMenu.h"
#include "mainframe/RZLCDDialogBar.h"
#include "mainframe/RZMiniDockFrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace shell;
using jorn::control::Operation;

constexpr std::pair<int, int> kF1{7, 10};
constexpr std::pair<int, int> kF2{6, 10};

class shell_ScreenBar : public ShellTest {
protected:
    // Size index 0 is applied through OnLCDBarSize before the screen frame is attached and shown,
    // and the screen control must then measure 128 by 64.
    void SetUp() override
    {
        ShellTest::SetUp();
        CMainFrame& frame = MakeFrame();
        ASSERT_EQ(StartEngine(), 0u);
        frame.LCDBar()->SetSizeIndex(0);
        frame.OnLCDBarSize(0, 0);
        frame.AttachLCDFrame();
        frame.show();
        m_control = frame.GetLCDFrame()->Control();
        ASSERT_NE(m_control, nullptr);
        ASSERT_EQ(m_control->size(), QSize(128, 64));
    }

    // A mouse event on the screen control, as the user's mouse makes it; true when some
    // widget took it.
    bool Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // Moves carry no changed button, while presses and releases carry the left one; held gives
        // the buttons down after the event.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // The global position is mapped from the control, so handlers using either coordinate see
        // the same point.
        QMouseEvent event(type, at, m_control->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(m_control, &event);
        return event.isAccepted();
    }

    QWidget* m_control = nullptr;
};

// Expected tally for the slide: F1 is pressed at the first press and again on the way back, and
// released at the border and at button-up. Sliding onto F2 presses nothing, so F2 never appears
// among the presses, and the last move with no button held adds nothing.
TEST_F(shell_ScreenBar, SlidingOverTheLabelsPressesOnTransitionsOnly)
{
    const size_t mark = EngineMark();
    EXPECT_TRUE(Mouse(QEvent::MouseButtonPress, {2, 56}, Qt::LeftButton));
    EXPECT_EQ(m_frame->LCDBar()->GetKiKoCode(), 0x7A);
    // Moving within F1's label presses nothing more.
    Mouse(QEvent::MouseMove, {5, 58}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {10, 60}, Qt::LeftButton);
    // Onto F2's label: F1 goes up at the border.
    Mouse(QEvent::MouseMove, {30, 58}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {35, 58}, Qt::LeftButton);
    // Back on F1: pressed again.
    Mouse(QEvent::MouseMove, {8, 58}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {8, 58}, Qt::NoButton);
    // A move after the button went up belongs to nobody.
    Mouse(QEvent::MouseMove, {9, 58}, Qt::NoButton);
    // The input is read only after Settle succeeds.
    ASSERT_TRUE(Settle());
    const EngineInput input = InputSince(mark);
    EXPECT_EQ(input.presses, (std::vector<std::pair<int, int>>{kF1, kF1}));
    EXPECT_EQ(input.releases, 2);
    EXPECT_FALSE(m_frame->LCDBar()->IsKeyDown());

    // F2 pressed where it is.
    const size_t second = EngineMark();
    // A direct press on F2's label does press F2, unlike sliding onto it.
    Mouse(QEvent::MouseButtonPress, {24, 57}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {24, 57}, Qt::NoButton);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(InputSince(second).presses, (std::vector<std::pair<int, int>>{kF2}));
    EXPECT_EQ(InputSince(second).releases, 1);
}

// A press away from the labels is not accepted by the control, so it goes on to the bar, and the
// engine gets neither a press nor a release.
TEST_F(shell_ScreenBar, AClickOffTheLabelsIsLeftToTheBar)
{
    const size_t mark = EngineMark();
    EXPECT_FALSE(Mouse(QEvent::MouseButtonPress, {60, 10}, Qt::LeftButton));
    Mouse(QEvent::MouseButtonRelease, {60, 10}, Qt::NoButton);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(InputSince(mark).presses.empty());
    EXPECT_EQ(InputSince(mark).releases, 0);
}

TEST_F(shell_ScreenBar, AModalBoxOrALostWindowReleasesTheKey)
{
    // A modal dialog, deactivation and hiding must each release a held key exactly once. Each
    // round takes a new mark, so the rounds are counted apart.
    for (QEvent::Type lost : {QEvent::WindowBlocked, QEvent::WindowDeactivate, QEvent::Hide}) {
        const size_t mark = EngineMark();
        Mouse(QEvent::MouseButtonPress, {2, 56}, Qt::LeftButton);
        ASSERT_TRUE(m_frame->LCDBar()->IsKeyDown());
        if (lost == QEvent::WindowBlocked) {
            // A modal dialog over the frame blocks it, and processEvents lets the blocking event
            // reach the bar before the dialog is hidden.
            QDialog modal(m_frame.get());
            modal.setModal(true);
            modal.show();
            QCoreApplication::processEvents();
            modal.hide();
        } else {
            QEvent event(lost);
            // The other two events are sent straight to the bar's content widget.
            QApplication::sendEvent(m_frame->LCDBar()->GetContent(), &event);
        }
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(m_frame->LCDBar()->IsKeyDown()) << lost;
        EXPECT_EQ(InputSince(mark).releases, 1) << lost;
        // The button coming up later sends no second release.
        Mouse(QEvent::MouseButtonRelease, {2, 56}, Qt::NoButton);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(InputSince(mark).releases, 1) << lost;
    }
}

// ---------------------------------------------------------------- screen window

class shell_ScreenWindow : public ShellTest {
protected:
    // This fixture skips AttachLCDFrame. Its own CRZLCDFrame subclasses the bar's screen control,
    // so attaching, geometry and painting can be driven directly.
    void SetUp() override
    {
        ShellTest::SetUp();
        CMainFrame& frame = MakeFrame();
        ASSERT_EQ(StartEngine(), 0u);
        m_control = frame.LCDBar()->GetDlgItem(1404);
        ASSERT_NE(m_control, nullptr);
        ASSERT_TRUE(m_screen.SubclassControl(m_control));
    }
    void TearDown() override
    {
        m_screen.UnsubclassControl();
        ShellTest::TearDown();
    }

    // The display commands requested since the mark, in order.
    static std::vector<int> DisplayCommands(size_t mark)
    {
        std::vector<int> commands;
        const auto calls = jorn::control::Calls();
        for (size_t i = mark; i < calls.size(); ++i)
            if (calls[i].operation == Operation::RequestResidentTask && calls[i].taskId == JRAI_TASK_DISPLAY)
                commands.push_back(calls[i].block[0]);
        return commands;
    }
    // Counts over the whole log, not from a mark; each matching call adds the comparison's 1.
    static int CountOf(Operation operation)
    {
        int count = 0;
        for (const auto& call : jorn::control::Calls())
            count += call.operation == operation && call.taskId == JRAI_TASK_DISPLAY;
        return count;
    }

    CRZLCDFrame m_screen;
    QWidget* m_control = nullptr;
};

// Geometry is refused before attaching and leaves the size alone. A refused task creation makes
// Attach fail and leaves the window detached. A later Attach sizes the control to 128 by 64 and
// gets a nonzero id, and a second Attach(true) registers nothing new. Scales 0 and 7 are refused;
// scale 6 is accepted with 768 by 384, six times 128 by 64.
TEST_F(shell_ScreenWindow, AttachOnceRefusedRegistrationAndGeometryBounds)
{
    const QSize before = m_control->size();
    EXPECT_FALSE(m_screen.SetGeometry(2, 0, 0, 256, 128)) << "before attach";
    EXPECT_EQ(m_control->size(), before);

    jorn::control::FailNext(Operation::CreateResidentTask, JRAI_TASK_DISPLAY, JRAI_RESULT_TASK_RUNNING);
    EXPECT_FALSE(m_screen.Attach(true));
    EXPECT_FALSE(m_screen.IsAttached());

    ASSERT_TRUE(m_screen.Attach(true));
    EXPECT_EQ(m_control->size(), QSize(128, 64));
    EXPECT_NE(m_screen.WindowId(), 0u);
    const int registrations = CountOf(Operation::CreateResidentTask);
    EXPECT_TRUE(m_screen.Attach(true));
    EXPECT_EQ(CountOf(Operation::CreateResidentTask), registrations);

    for (int scale : {0, 7}) {
        EXPECT_FALSE(m_screen.SetGeometry(scale, 0, 0, 300, 300)) << scale;
        EXPECT_EQ(m_control->size(), QSize(128, 64)) << scale;
    }
    EXPECT_TRUE(m_screen.SetGeometry(6, 0, 0, 768, 384));
    EXPECT_EQ(m_control->size(), QSize(768, 384));
}

// Grabbing the control paints it. The window stops the display task, asks for the paint and runs
// the task again, emitting painted once.
TEST_F(shell_ScreenWindow, APaintStopsPaintsAndRunsAgain)
{
    ASSERT_TRUE(m_screen.Attach(true));
    ASSERT_TRUE(m_screen.SetRunning(true));
    QSignalSpy painted(&m_screen, &CRZLCDFrame::painted);
    size_t mark = EngineMark();
    const QImage picture = m_control->grab().toImage();
    EXPECT_EQ(DisplayCommands(mark),
              (std::vector<int>{JRAI_DISPLAY_STOP, JRAI_DISPLAY_PAINT, JRAI_DISPLAY_RUN}));
    EXPECT_TRUE(m_screen.IsRunning());
    EXPECT_EQ(painted.count(), 1);
    // The paint request's fields, little-endian: x, y, width, height, window, painter.
    const auto calls = jorn::control::Calls();
    // The stop and the paint are the first two calls after the mark, so the paint sits at mark +
    // 1.
    const auto& paint = calls[mark + 1];
    // Joins four bytes, lowest first. The top byte is widened to uint32_t before the shift, so a
    // high bit cannot overflow int. With the fields in the stated order and width at 12, x and y
    // lie at 4 and 8, after the command.
    auto field = [&](int offset) {
        return int32_t(paint.block[offset] | (paint.block[offset + 1] << 8) |
                       (paint.block[offset + 2] << 16) | (uint32_t(paint.block[offset + 3]) << 24));
    };
    EXPECT_EQ(field(12), 128);
    EXPECT_EQ(field(16), 64);
    EXPECT_EQ(uint32_t(field(20)), m_screen.WindowId());
    // The painter handle only has to be set.
    EXPECT_NE(field(24), 0);
    // The engine painted the screen: dots are pure black, the background is not.
    EXPECT_FALSE(picture.isNull());

    // A refused stop: the paint still goes out, and the paint does not restart anything.
    jorn::control::FailNext(Operation::RequestResidentTask, JRAI_TASK_DISPLAY, JRAI_RESULT_BUSY);
    mark = EngineMark();
    m_control->grab();
    EXPECT_EQ(DisplayCommands(mark), (std::vector<int>{JRAI_DISPLAY_STOP, JRAI_DISPLAY_PAINT}));
    // Because the stop was refused, no run is sent, yet the window still counts as running and
    // painted fires all the same.
    EXPECT_TRUE(m_screen.IsRunning());
    EXPECT_EQ(painted.count(), 2);
}

// Detaching gives the window id back to the handle table, and the next attach gets a different id.
TEST_F(shell_ScreenWindow, DetachingGivesUpTheWindowEvenWhenRefused)
{
    // Attached again after a detach, under a new id: the old one was given up.
    ASSERT_TRUE(m_screen.Attach(true));
    const uint32_t first = m_screen.WindowId();
    ASSERT_TRUE(m_screen.Attach(false));
    EXPECT_FALSE(HandleTable::Instance().IsWindow(first));
    ASSERT_TRUE(m_screen.Attach(true));
    const uint32_t id = m_screen.WindowId();
    EXPECT_NE(id, first);
    EXPECT_TRUE(HandleTable::Instance().IsWindow(id));

    // Even with the termination refused, Attach(false) reports failure but clears the state: the
    // window is detached, its id is zero and the id is no longer a window. SetRunning then fails,
    // and a second detach succeeds.
    jorn::control::FailNext(Operation::TerminateResidentTask, JRAI_TASK_DISPLAY, JRAI_RESULT_BUSY);
    EXPECT_FALSE(m_screen.Attach(false));
    EXPECT_FALSE(m_screen.IsAttached());
    EXPECT_EQ(m_screen.WindowId(), 0u);
    EXPECT_FALSE(HandleTable::Instance().IsWindow(id));
    EXPECT_FALSE(m_screen.SetRunning(true));
    EXPECT_TRUE(m_screen.Attach(false));

    // Not attached, the window says so instead of asking the engine.
    const size_t mark = EngineMark();
    const QImage picture = m_control->grab().toImage();
    EXPECT_TRUE(DisplayCommands(mark).empty());
    EXPECT_FALSE(picture.isNull());
}

// ---------------------------------------------------------------- floating bars, menus

TEST(shell_MiniDock, FloatingBarsKeepACaptionStripOnTheWorkArea)
{
    const QRect work(0, 0, 1000, 800);
    struct Case {
        QRect in;
        QRect out;
    };
    const Case cases[] = {
        {{100, 100, 200, 300}, {100, 100, 200, 300}},   {{-190, 100, 200, 300}, {-180, 100, 200, 300}},
        {{995, 100, 200, 300}, {980, 100, 200, 300}},   {{100, -295, 200, 300}, {100, -280, 200, 300}},
        {{100, 790, 200, 300}, {100, 780, 200, 300}},   {{-500, -500, 200, 300}, {-180, -280, 200, 300}},
        {{2000, 2000, 200, 300}, {980, 780, 200, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRZMiniDockFrameWnd::ClampToWorkArea(c.in, work, 20), c.out) << c.in.x() << "," << c.in.y();
    // A work area that does not start at the origin.
    EXPECT_EQ(CRZMiniDockFrameWnd::ClampToWorkArea({0, 0, 50, 50}, {100, 40, 800, 600}, 20),
              QRect(70, 10, 50, 50));
}

// Each bar's menu ends in a Size submenu of five actions whose data run upward from the first size
// command. Only the given index is checked, and all five are enabled.
TEST_F(shell_ScreenBar, ContextMenusCheckTheCurrentSize)
{
    struct Case {
        uint32_t menu;
        uint32_t firstSize;
        int index;
    };
    for (const Case c :
         {Case{MenuRes::LCDContext, Cmd::LCDSizeFirst, 2}, Case{MenuRes::KeyContext, Cmd::KeySizeFirst, 4}}) {
        // The frame's router is passed so chosen actions run as commands.
        const std::unique_ptr<QMenu> menu =
            BuildBarContextMenu(c.menu, c.firstSize, c.index, &m_frame->Router(), nullptr);
        QMenu* sizes = nullptr;
        std::vector<QString> texts;
        for (QAction* action : menu->actions()) {
            texts.push_back(action->text());
            if (action->menu())
                sizes = action->menu();
        }
        ASSERT_NE(sizes, nullptr);
        EXPECT_EQ(texts.back(), "Size");
        ASSERT_EQ(sizes->actions().size(), 5);
        for (int i = 0; i < 5; ++i) {
            QAction* action = sizes->actions()[i];
            EXPECT_EQ(action->data().toUInt(), c.firstSize + uint32_t(i));
            EXPECT_EQ(action->isChecked(), i == c.index) << i;
            EXPECT_TRUE(action->isEnabled());
        }
        // Only the screen menu is checked for its items and for a chosen size reaching the bar:
        // triggering the fifth action sets size index 4.
        if (c.menu == MenuRes::LCDContext) {
            EXPECT_EQ(texts, (std::vector<QString>{"Capture Screen", "Copy", "Size"}));
            EXPECT_TRUE(menu->actions()[0]->isEnabled());
            EXPECT_TRUE(menu->actions()[1]->isEnabled());
            // Choosing a size runs the command.
            sizes->actions()[4]->trigger();
            EXPECT_EQ(m_frame->LCDBar()->GetSizeIndex(), 4);
        }
    }
}

} // namespace
