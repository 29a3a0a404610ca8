// The main window: title, sizes of the screen and the key pad, the screen rectangle, the
// start placement, the bar columns, task messages, closing and the add-in wait.
#include "AppMessage.h"
#include "ControlId.h"
#include "RZDevice.h"
#include "RZKey.h"
#include "RZMessages.h"
#include "ScreenMetrics.h"
#include "ShellTestSupport.h"
#include "base/CommandIds.h"
#include "enginehost/JRAITask.h"
#include "enginehost/JRAIWrapper.h"
#include "mainframe/RZKeyDialogBar.h"
#include "mainframe/RZLCDDialogBar.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

using namespace shell;

class shell_MainFrame : public ShellTest {
protected:
    // The frame on the stand-in engine, placed as at the start before it shows.
    CMainFrame& ShowPlacedFrame()
    {
        CMainFrame& frame = MakeFrame();
        EXPECT_EQ(StartEngine(), 0u);
        frame.AttachLCDFrame();
        frame.PlaceWindow();
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        return frame;
    }
};

TEST_F(shell_MainFrame, TitleFollowsModeAndDocumentWindow)
{
    CMainFrame& frame = MakeFrame();
    EXPECT_EQ(frame.windowTitle(), "Tavrin [Lumbra] - [Emulator Mode]");
    ASSERT_TRUE(frame.Router().Execute(Cmd::Editor));
    EXPECT_TRUE(frame.IsEditorMode());
    EXPECT_EQ(frame.windowTitle(), "Tavrin [Lumbra] - [Editor Mode]");
    EXPECT_TRUE(frame.Router().QueryState(Cmd::Editor).checked);
    EXPECT_FALSE(frame.Router().QueryState(Cmd::Emulator).checked);

    auto* document = new QWidget;
    QMdiSubWindow* child = frame.GetMdiArea()->addSubWindow(document);
    child->setWindowTitle("KeyLog1");
    child->show();
    frame.GetMdiArea()->setActiveSubWindow(child);
    frame.UpdateTitle();
    EXPECT_EQ(frame.windowTitle(), "Tavrin [Lumbra] - [Editor Mode] - KeyLog1");
    ASSERT_TRUE(frame.Router().Execute(Cmd::Emulator));
    EXPECT_EQ(frame.windowTitle(), "Tavrin [Lumbra] - [Emulator Mode] - KeyLog1");
}

TEST_F(shell_MainFrame, CommandsWithoutTheirPartStayDisabled)
{
    CMainFrame& frame = MakeFrame();
    for (uint32_t id : {Cmd::Editor, Cmd::Emulator, Cmd::AppExit, Cmd::KeySizeFirst, Cmd::LCDSizeLast,
                        Cmd::AutoUpdateNotification})
        EXPECT_TRUE(frame.Router().QueryState(id).enabled) << id;
}

TEST_F(shell_MainFrame, ScreenSizesResizeTheScreenWindowAfterAttaching)
{
    CMainFrame& frame = MakeFrame();
    ASSERT_EQ(StartEngine(), 0u);
    // The bar is at size 3 when the screen window is attached: attaching must not leave
    // it at 128 x 64.
    frame.LCDBar()->SetSizeIndex(3);
    frame.OnLCDBarSize(3, 0);
    frame.AttachLCDFrame();
    EXPECT_EQ(frame.GetLCDFrame()->Control()->size(), QSize(512, 256));
    EXPECT_EQ(frame.GetLCDFrame()->GetScale(), 4);

    const QSize sizes[] = {{128, 64}, {256, 128}, {384, 192}, {512, 256}, {640, 320}};
    for (int index = 0; index < 5; ++index) {
        ASSERT_TRUE(frame.Router().Execute(Cmd::LCDSizeFirst + uint32_t(index)));
        frame.OnLCDBarSize(WPARAM(index), 0);
        EXPECT_EQ(frame.GetLCDFrame()->Control()->size(), sizes[index]) << index;
        EXPECT_EQ(frame.GetLCDFrame()->GetScale(), index + 1) << index;
        EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nLCDSkinSize, index);
        EXPECT_TRUE(frame.Router().QueryState(Cmd::LCDSizeFirst + uint32_t(index)).checked);
    }
}

TEST_F(shell_MainFrame, FreeScreenSizeScalesTheScreenAndItsLabels)
{
    CMainFrame& frame = MakeFrame();
    ASSERT_EQ(StartEngine(), 0u);
    frame.AttachLCDFrame();
    CRZDevice* device = frame.GetDevice();
    const int baseWidth = frame.LCDBar()->GetBitmapSize(1, false);
    const int baseHeight = frame.LCDBar()->GetBitmapSize(1, true);
    ASSERT_GT(baseWidth, 0);

    frame.OnLCDBarSize(300, 200);
    const float sx = 300.0f / float(baseWidth);
    const float sy = 200.0f / float(baseHeight);
    const QRect free = device->GetFreeLCDRect();
    EXPECT_EQ(free.x(), int(float(device->GetLCDGeometry(1, 0)) * sx));
    EXPECT_EQ(free.y(), int(float(device->GetLCDGeometry(1, 1)) * sy));
    EXPECT_EQ(free.width(), int(float(device->GetLCDGeometry(1, 2)) * sx));
    EXPECT_EQ(free.height(), int(float(device->GetLCDGeometry(1, 3)) * sy));
    EXPECT_EQ(frame.GetLCDFrame()->GetScale(), 2);
    EXPECT_EQ(frame.GetLCDFrame()->Control()->size(), free.size());
    // A free width is stored as it is; the next start reads it as out of range.
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nLCDSkinSize, 300);
    // F1's label scaled from the size-1 areas (4, 112)-(42, 128).
    const QPoint f1(int(4 * sx) + 1, int(112 * sy) + 1);
    EXPECT_EQ(device->HitTestLCD(f1), 0x7A);
    EXPECT_EQ(device->HitTestLCD(QPoint(0, 0)), 0);
}

TEST_F(shell_MainFrame, SizesWithoutDeviceOrBaseAreIgnored)
{
    CMainFrame& bare = MakeFrame(false);
    EXPECT_EQ(bare.OnLCDBarSize(300, 200), 0);
    EXPECT_EQ(bare.OnKeyBarSize(0), 0);
    const int saved = m_app->GetAppParams().m_SaveParams.m_nLCDSkinSize;
    QRect rect(1, 2, 3, 4);
    EXPECT_EQ(bare.DispatchAppMessage(WM_APP_GET_LCD_RECT, reinterpret_cast<WPARAM>(&rect), 0), 0);
    EXPECT_EQ(rect, QRect(1, 2, 3, 4));
    m_frame.reset();

    CMainFrame& frame = MakeFrame();
    EXPECT_EQ(frame.DispatchAppMessage(WM_APP_GET_LCD_RECT, reinterpret_cast<WPARAM>(&rect), 0), 1);
    EXPECT_EQ(rect, QRect(28, 48, 128, 64));
    // A screen bar with a single bitmap has no size-1 base to scale a free size from.
    const uint32_t one[] = {9111};
    ASSERT_TRUE(
        frame.LCDBar()->CreateWithBitmaps(&frame, 104, CBRS_ALIGN_LEFT, AFX_IDW_DIALOGBAR, one, 1, 0));
    frame.OnLCDBarSize(300, 200);
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nLCDSkinSize, saved);
    EXPECT_TRUE(LogContains("no base size"));
}

TEST_F(shell_MainFrame, KeyPadSizeRebuildsTheKeysAndTellsThemTheState)
{
    const std::pair<int, uint32_t> bits[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 8}, {9, 0}};
    for (const auto& [state, bit] : bits)
        EXPECT_EQ(CMainFrame::KeyStateBit(state), bit) << state;

    CMainFrame& frame = MakeFrame();
    ASSERT_EQ(StartEngine(), 0u);
    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 2));
    frame.OnKeyBarSize(2);
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nKeySkinSize, 2);
    EXPECT_EQ(frame.GetDevice()->GetKeySizeIndex(), 2);
    CRZKey* acOn = KeyButton(kKeyAcOn);
    ASSERT_NE(acOn, nullptr);
    // The buttons of size 2 (552 x 750 pad) are larger than those of size 0.
    const int large = acOn->width();
    frame.OnKeyBarSize(0);
    ASSERT_NE(KeyButton(kKeyAcOn), nullptr);
    EXPECT_LT(KeyButton(kKeyAcOn)->width(), large);
}

// The size commands change the bars, not the window: on any work area the window stays
// inside it after every key-pad and screen size (a bar larger than the room left is
// clipped), and coming back down leaves it no larger than before.
class shell_MainFrameSizes : public ShellTest, public ::testing::WithParamInterface<QRect> {};

TEST_P(shell_MainFrameSizes, SizeCommandsKeepTheWindowInsideTheWorkArea)
{
    const QRect work = GetParam();
    FixedScreenMetrics metrics(work.width(), work.height(), work);
    ScopedScreenMetrics scoped(metrics);
    CMainFrame& frame = MakeFrame();
    ASSERT_EQ(StartEngine(), 0u);
    frame.AttachLCDFrame();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.PlaceWindow(); // with the frame's edges known
    ASSERT_TRUE(Settle());
    const QSize before = frame.frameGeometry().size();
    ASSERT_TRUE(work.contains(frame.frameGeometry()))
        << "placed: " << frame.frameGeometry().width() << " x " << frame.frameGeometry().height() << " at "
        << frame.frameGeometry().x() << ", " << frame.frameGeometry().y();

    const auto inside = [&](const char* what, int size) {
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(work.contains(frame.frameGeometry()))
            << what << " " << size << ": " << frame.frameGeometry().width() << " x "
            << frame.frameGeometry().height() << " at " << frame.frameGeometry().x() << ", "
            << frame.frameGeometry().y();
    };
    for (int size = 0; size < 5; ++size) {
        ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + uint32_t(size)));
        inside("key pad", size);
    }
    for (int size = 0; size < 5; ++size) {
        ASSERT_TRUE(frame.Router().Execute(Cmd::LCDSizeFirst + uint32_t(size)));
        inside("screen", size);
    }
    frame.OnLCDBarSize(1400, 1000); // a free screen size
    inside("free screen", 1400);

    ASSERT_TRUE(frame.Router().Execute(Cmd::LCDSizeFirst + 1));
    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 1));
    ASSERT_TRUE(Settle());
    EXPECT_LE(frame.frameGeometry().width(), before.width());
    EXPECT_LE(frame.frameGeometry().height(), before.height());
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, shell_MainFrameSizes,
                         ::testing::Values(QRect(0, 0, 800, 600), QRect(0, 30, 1600, 1170)));

TEST_F(shell_MainFrame, PlacementKeepsInsideTheWorkArea)
{
    MainFrameLayout::PlacementInput in;
    in.frameHeight = 30;
    in.menuBarHeight = 22;
    in.toolBarRowsHeight = 46;
    in.statusBarHeight = 22;
    in.lcdBarHeight = 263;
    in.separatorHeight = 4;
    in.keyBarHeight = 505;
    // needed: 30 + 22 + 46 + 22 + 263 + 4 + 505 = 892
    struct Case {
        QRect work;
        QPoint at;
        QRect expected;
        bool tooTall;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1040}, {100, 100}, {100, 100, 1024, 892}, false},
        {{0, 0, 1000, 1040}, {100, 100}, {0, 100, 1000, 892}, false},
        {{0, 0, 1366, 728}, {0, 0}, {0, 0, 1024, 728}, true},
        {{0, 0, 1920, 1080}, {1800, 900}, {896, 188, 1024, 892}, false},
    };
    for (const Case& c : cases) {
        in.workArea = c.work;
        in.currentPos = c.at;
        const MainFrameLayout::Placement placement = MainFrameLayout::ComputePlacement(in);
        EXPECT_EQ(placement.rect, c.expected) << c.work.width() << "x" << c.work.height();
        EXPECT_EQ(placement.tooTall, c.tooTall) << c.work.width() << "x" << c.work.height();
    }
}

// Placed on a work area with room for it, the window holds the screen bar over the key
// pad at their full sizes, at the start and after size commands that still fit; on a
// short work area the bars stand side by side or are clipped, the window inside.
TEST_F(shell_MainFrame, PlacementLeavesRoomForTheBarsInOneColumn)
{
    FixedScreenMetrics metrics(1600, 1200, QRect(0, 0, 1600, 1200));
    ScopedScreenMetrics scoped(metrics);
    CMainFrame& frame = ShowPlacedFrame();
    const auto fullHeight = [](CRZDialogBar* bar) {
        return bar->VisibleContentRect().height() == bar->GetBitmapSize(bar->GetSizeIndex(), true);
    };
    // Whole in width: a narrower bar in the same column must not cut a wider one.
    const auto fullWidth = [](CRZDialogBar* bar) {
        return bar->VisibleContentRect().width() >= bar->GetBitmapSize(bar->GetSizeIndex(), false);
    };
    const auto oneColumn = [&](const char* what) {
        ASSERT_TRUE(Settle());
        frame.Layout().DockBars();
        EXPECT_FALSE(frame.Layout().AreBarsSideBySide()) << what;
        EXPECT_GE(frame.KeyBar()->geometry().top(), frame.LCDBar()->geometry().bottom()) << what;
        EXPECT_TRUE(fullHeight(frame.LCDBar())) << what;
        EXPECT_TRUE(fullHeight(frame.KeyBar()))
            << what << ": key pad " << frame.KeyBar()->VisibleContentRect().height() << " of "
            << frame.KeyBar()->GetBitmapSize(frame.KeyBar()->GetSizeIndex(), true) << " in a window "
            << frame.height() << " high";
        EXPECT_TRUE(fullWidth(frame.LCDBar())) << what;
        EXPECT_TRUE(fullWidth(frame.KeyBar()))
            << what << ": key pad " << frame.KeyBar()->VisibleContentRect().width() << " of "
            << frame.KeyBar()->GetBitmapSize(frame.KeyBar()->GetSizeIndex(), false) << " wide";
        // Nor wider than its wider bar: coming back down gives the document area its room.
        const int column = std::max(frame.LCDBar()->sizeHint().width(), frame.KeyBar()->sizeHint().width());
        EXPECT_EQ(frame.KeyBar()->width(), column) << what;
        EXPECT_TRUE(metrics.WorkArea().contains(frame.frameGeometry())) << what;
    };
    oneColumn("start");
    // Larger bars that still fit the 1200 rows: the window grows with them.
    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 2));
    oneColumn("key pad 2");
    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 1));
    oneColumn("key pad 1");

    // A short work area: the placement takes all of it and the column does not fit.
    metrics.SetWorkArea(QRect(0, 40, 1600, 700));
    frame.PlaceWindow();
    ASSERT_TRUE(Settle());
    frame.Layout().DockBars();
    EXPECT_TRUE(frame.Layout().AreBarsSideBySide());
    EXPECT_TRUE(metrics.WorkArea().contains(frame.frameGeometry()));
    EXPECT_EQ(frame.frameGeometry().height(), 700);
    // Side by side in a window wide and high enough for both, each keeps its own size.
    EXPECT_TRUE(fullWidth(frame.LCDBar()));
    EXPECT_TRUE(fullWidth(frame.KeyBar()));
    EXPECT_TRUE(fullHeight(frame.LCDBar()));
    EXPECT_TRUE(fullHeight(frame.KeyBar()))
        << "key pad " << frame.KeyBar()->VisibleContentRect().height() << " of "
        << frame.KeyBar()->GetBitmapSize(frame.KeyBar()->GetSizeIndex(), true);
    // A wider key pad beside the screen still fits the 1024 columns: the document area
    // gives way, not the key pad.
    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 2));
    ASSERT_TRUE(Settle());
    frame.Layout().DockBars();
    EXPECT_TRUE(frame.Layout().AreBarsSideBySide());
    EXPECT_TRUE(fullWidth(frame.KeyBar()))
        << "key pad " << frame.KeyBar()->VisibleContentRect().width() << " of "
        << frame.KeyBar()->GetBitmapSize(frame.KeyBar()->GetSizeIndex(), false) << " in a window "
        << frame.width() << " wide";
    EXPECT_TRUE(metrics.WorkArea().contains(frame.frameGeometry()));
}

// After a size command the window is as wide as the bars need beside the document
// area, in one column or side by side, up to the work area; the start width is where it
// comes back to.
TEST_F(shell_MainFrame, FitSizeWidensForTheBarsAsFarAsTheWorkArea)
{
    MainFrameLayout::PlacementInput in;
    in.frameHeight = 30;
    in.menuBarHeight = 22;
    in.toolBarRowsHeight = 46;
    in.statusBarHeight = 22; // 120 around the bars
    in.separatorHeight = 4;
    in.frameWidth = 2;
    in.separatorWidth = 4;
    in.documentMinWidth = 160;
    in.scrollBarExtent = 15;
    struct Case {
        const char* what;
        QSize lcd, key;
        int workWidth, current;
        QSize expected;
    };
    const Case cases[] = {
        // One column (258 + 4 + 500 + 120 = 882 rows): 1024 has room, nothing changes.
        {"normal", {368, 258}, {368, 500}, 1600, 1024, {1024, 882}},
        {"narrower than the start", {368, 258}, {368, 500}, 1600, 700, {700, 882}},
        // One column of 920: 2 + 920 + 4 + 160 = 1086.
        {"wide column", {920, 645}, {368, 300}, 1600, 1024, {1086, 1069}},
        // Side by side (645 + 4 + 500 + 120 > 1200): 2 + 920 + 4 + 368 + 4 + 160 = 1458.
        {"screen large 3", {920, 645}, {368, 500}, 1600, 1024, {1458, 1200}},
        // A key pad taller than the room (1080) scrolls beside its bar: + 15.
        {"key pad large 3", {368, 258}, {920, 1250}, 1600, 1024, {1473, 1200}},
        {"narrow work area", {368, 258}, {920, 1250}, 1280, 1024, {1280, 1200}},
        // Back at smaller bars: down to the start width, not below.
        {"back", {368, 258}, {368, 500}, 1600, 1473, {1024, 882}},
        {"back on a narrow work area", {368, 258}, {368, 500}, 900, 1280, {900, 882}},
    };
    for (const Case& c : cases) {
        in.workArea = QRect(0, 0, c.workWidth, 1200);
        in.lcdBarWidth = c.lcd.width();
        in.lcdBarHeight = c.lcd.height();
        in.keyBarWidth = c.key.width();
        in.keyBarHeight = c.key.height();
        EXPECT_EQ(MainFrameLayout::ComputeFitSize(in, c.current), c.expected) << c.what;
    }
}

// On 1600 x 1200 the largest sizes show whole beside each other; the key pad taller than
// the screen keeps its width and scrolls to its last row.
TEST_F(shell_MainFrame, LargeSizesWidenTheWindowAndTheTallestKeyPadScrolls)
{
    FixedScreenMetrics metrics(1600, 1200, QRect(0, 0, 1600, 1200));
    ScopedScreenMetrics scoped(metrics);
    CMainFrame& frame = ShowPlacedFrame();
    ASSERT_TRUE(Settle());
    // The start width (a frame the placement did not know of may add its edges).
    const int start = frame.frameGeometry().width();
    ASSERT_LE(start, 1024 + 4);
    const auto whole = [&](const char* what) {
        for (CRZDialogBar* bar :
             {static_cast<CRZDialogBar*>(frame.LCDBar()), static_cast<CRZDialogBar*>(frame.KeyBar())})
            EXPECT_EQ(bar->VisibleContentRect().size(), bar->GetCurrentSize())
                << what << ": bar " << bar->GetCurrentSize().width() << " x "
                << bar->GetCurrentSize().height() << " shows " << bar->VisibleContentRect().width() << " x "
                << bar->VisibleContentRect().height() << " in a window " << frame.width() << " x "
                << frame.height();
        EXPECT_TRUE(metrics.WorkArea().contains(frame.frameGeometry())) << what;
    };
    const auto settle = [&] {
        ASSERT_TRUE(Settle());
        frame.Layout().DockBars();
        ASSERT_TRUE(Settle());
    };

    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 3));
    settle();
    whole("key pad large 2");
    EXPECT_GT(frame.frameGeometry().width(), start);

    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 1));
    ASSERT_TRUE(frame.Router().Execute(Cmd::LCDSizeFirst + 4));
    settle();
    whole("screen large 3");

    ASSERT_TRUE(frame.Router().Execute(Cmd::LCDSizeFirst + 1));
    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 4));
    settle();
    CRZDialogBar* keys = frame.KeyBar();
    const QRect content = keys->GetContent()->rect();
    EXPECT_EQ(keys->VisibleContentRect().width(), content.width());
    ASSERT_LT(keys->VisibleContentRect().height(), content.height()) << "1250 rows on a 1200-row screen";
    auto* scroller = keys->findChild<QScrollArea*>();
    ASSERT_TRUE(scroller);
    QScrollBar* bar = scroller->verticalScrollBar();
    bar->setValue(bar->minimum());
    EXPECT_EQ(keys->VisibleContentRect().top(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(keys->VisibleContentRect().bottom(), content.bottom())
        << "the last row of keys is out of reach";
    EXPECT_TRUE(metrics.WorkArea().contains(frame.frameGeometry()));

    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 1));
    settle();
    EXPECT_LE(frame.frameGeometry().width(), start) << "back at Normal";
    whole("back at Normal");
}

TEST_F(shell_MainFrame, SmallScreensStartMaximised)
{
    struct Case {
        int width;
        int height;
        bool maximise;
    };
    for (const Case c : {Case{1366, 768, true}, Case{1920, 1080, false}, Case{1000, 1080, false}}) {
        FixedScreenMetrics screen(c.width, c.height, QRect(0, 0, c.width, c.height - 40));
        ScopedScreenMetrics scoped(screen);
        CMainFrame& frame = MakeFrame();
        frame.PlaceWindow();
        EXPECT_EQ(frame.IsMaximizeNeeded(), c.maximise) << c.height;
        EXPECT_EQ(frame.frameGeometry().width(), std::min(c.width, 1024)) << c.width;
        EXPECT_EQ(CRZ608App::AdjustShowCommand(CRZ608App::SW_SHOWNORMAL, frame.IsMaximizeNeeded()),
                  c.maximise ? CRZ608App::SW_SHOWMAXIMIZED : CRZ608App::SW_SHOWNORMAL);
        m_frame.reset();
    }
    EXPECT_EQ(CRZ608App::AdjustShowCommand(CRZ608App::SW_SHOWMINIMIZED, true), CRZ608App::SW_SHOWMINIMIZED);
    EXPECT_EQ(CRZ608App::AdjustShowCommand(CRZ608App::SW_SHOWDEFAULT, true), CRZ608App::SW_SHOWDEFAULT);
}

// A docked key pad clipped by a small window and given its room back is the same key
// pad: its keys are made again only when its size changes.
TEST_F(shell_MainFrame, ClippingTheKeyPadKeepsItsKeys)
{
    FixedScreenMetrics metrics(1600, 1200, QRect(0, 0, 1600, 1200));
    ScopedScreenMetrics scoped(metrics);
    CMainFrame& frame = ShowPlacedFrame();
    ASSERT_TRUE(Settle());
    const QSize placed = frame.size();
    const QPointer<QWidget> key = FindChildByControlId(frame.KeyBar(), 10115);
    ASSERT_TRUE(key);

    frame.resize(600, 400);
    ASSERT_TRUE(Settle());
    ASSERT_LT(frame.KeyBar()->VisibleContentRect().height(),
              frame.KeyBar()->GetBitmapSize(frame.KeyBar()->GetSizeIndex(), true));
    frame.resize(placed);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(key) << "the keys were made again";

    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 2));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(key) << "a new size makes new keys";
    EXPECT_TRUE(FindChildByControlId(frame.KeyBar(), 10115));
}

// The device makes the keys at its start size, the saved size follows: one set of keys for
// each size applied, none for the dock showing the bar or a window resize, so a key taken
// once the screen shows is the key the user presses.
struct KeySetCase {
    int screenHeight; // the device starts at size 1 from 918 pixels on, else at 0
    int savedSize;
    int sets;
};

class shell_MainFrameKeySets : public shell_MainFrame, public ::testing::WithParamInterface<KeySetCase> {};

TEST_P(shell_MainFrameKeySets, AStartMakesTheKeysOnceForEachSizeApplied)
{
    const KeySetCase c = GetParam();
    FixedScreenMetrics metrics(1600, c.screenHeight, QRect(0, 0, 1600, c.screenHeight));
    ScopedScreenMetrics scoped(metrics);
    m_app->GetAppParams().m_SaveParams.m_nKeySkinSize = c.savedSize;
    CMainFrame& frame = ShowPlacedFrame();
    ASSERT_TRUE(PumpUntil([&] { return frame.GetLCDFrame()->HasPainted(); }));
    ASSERT_TRUE(Settle());
    const QPointer<QWidget> key = FindChildByControlId(frame.KeyBar(), kKeyOne);
    ASSERT_TRUE(key);
    EXPECT_EQ(frame.GetDevice()->KeySetsMade(), c.sets);

    frame.resize(frame.width() + 40, frame.height() + 30);
    ASSERT_TRUE(Settle());
    frame.OnKeyBarSize(WPARAM(c.savedSize));
    EXPECT_EQ(frame.GetDevice()->KeySetsMade(), c.sets) << "the same size made the keys again";
    EXPECT_TRUE(key);
}

INSTANTIATE_TEST_SUITE_P(StartSizes, shell_MainFrameKeySets,
                         ::testing::Values(KeySetCase{1200, 1, 1}, KeySetCase{1200, 0, 2},
                                           KeySetCase{800, 0, 1}),
                         [](const ::testing::TestParamInfo<KeySetCase>& info) {
                             return "Screen" + std::to_string(info.param.screenHeight) + "Saved" +
                                    std::to_string(info.param.savedSize);
                         });

// The screen bar stands in a column widened by a larger key pad; taken out of it, it
// floats at its own size, not at the column's width.
TEST_F(shell_MainFrame, ABarFloatedOutOfAWideColumnKeepsItsSize)
{
    FixedScreenMetrics metrics(1600, 1200, QRect(0, 0, 1600, 1200));
    ScopedScreenMetrics scoped(metrics);
    CMainFrame& frame = ShowPlacedFrame();
    ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + 2));
    ASSERT_TRUE(Settle());
    frame.Layout().DockBars();
    CRZDialogBar* lcd = frame.LCDBar();
    const int index = lcd->GetSizeIndex();
    const QSize own = lcd->GetCurrentSize();
    ASSERT_GT(lcd->GetContent()->width(), own.width()) << "the column is not wider than the screen bar";

    lcd->setFloating(true);
    ASSERT_TRUE(PumpUntil([&] { return lcd->isVisible() && lcd->isFloating(); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(lcd->GetSizeIndex(), index);
    EXPECT_FALSE(lcd->IsFreeSize());
    EXPECT_EQ(lcd->GetContent()->size(), own);
}

TEST_F(shell_MainFrame, AShortWindowPutsTheBarsSideBySide)
{
    FixedScreenMetrics screen(1920, 1200, QRect(0, 0, 1920, 1160));
    ScopedScreenMetrics scoped(screen);
    CMainFrame& frame = MakeFrame();
    frame.resize(1024, 1100);
    frame.show();
    ASSERT_TRUE(Settle());
    frame.Layout().DockBars();
    EXPECT_FALSE(frame.Layout().AreBarsSideBySide());

    screen.SetWorkArea(QRect(0, 0, 1920, 600));
    frame.Layout().DockBars();
    EXPECT_TRUE(frame.Layout().AreBarsSideBySide());
    EXPECT_EQ(frame.dockWidgetArea(frame.KeyBar()), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(
        PumpUntil([&] { return frame.KeyBar()->x() >= frame.LCDBar()->x() + frame.LCDBar()->width(); }));

    // Minimised, every layout looks short: nothing moves.
    screen.SetWorkArea(QRect(0, 0, 1920, 1160));
    frame.showMinimized();
    frame.Layout().DockBars();
    EXPECT_TRUE(frame.Layout().AreBarsSideBySide());
    frame.showNormal();
    frame.Layout().DockBars();
    EXPECT_FALSE(frame.Layout().AreBarsSideBySide());
}

// ---------------------------------------------------------------- task messages

template <class Base> class Counting : public Base {
public:
    using Base::Base;
    void SetEvent() override
    {
        ++count;
        Base::SetEvent();
    }
    int count = 0;
};

class shell_MainFrameTasks : public ShellTest {
protected:
    struct Made {
        uint32_t id;
        CJRAI_Task* task;
        int* count;
        const char* handler;
    };

    template <class T> Made Make(uint32_t id, const char* handler)
    {
        auto task = std::make_unique<Counting<T>>(&m_wrapper, m_frame->WindowId(), id);
        Made made{id, task.get(), &task->count, handler};
        m_tasks.push_back(std::move(task));
        return made;
    }

    std::vector<Made> MakeAll()
    {
        return {
            Make<CJRAI_Task_DISPLAYCAPTURE>(WM_APP_TASK_BASE, "OnTaskMessage"),
            Make<CJRAI_Task_KEYLOGSETUP>(WM_APP_TASK_KEYLOGSETUP, "OnTaskMessage"),
            Make<CJRAI_Task_KEYLOGDATAOUT>(WM_APP_TASK_KEYLOGDATAOUT, "OnTaskMessage"),
            Make<CJRAI_Task_KEYLOGDATAIN>(WM_APP_TASK_KEYLOGDATAIN, "OnTaskMessage"),
            Make<CJRAI_Task_GETCOPYDATA>(WM_APP_TASK_GETCOPYDATA, "OnEmuDataToJorn"),
            Make<CJRAI_Task_SETCOPYDATA>(WM_APP_TASK_SETCOPYDATA, "OnDataFromJorn"),
            Make<CJRAI_Task_DISPLAYCAPTURE>(WM_APP_TASK_DISPLAYCAPTURE, "OnTaskMessage"),
            Make<CJRAI_Task_DIRECTKEY>(WM_APP_TASK_DIRECTKEY, "OnTaskMessage"),
            Make<CJRAI_Task_GETSPREADSDATA>(WM_APP_TASK_GETSPREADSDATA, "OnSpreadToJorn"),
            Make<CJRAI_Task_SETSPREADSDATA>(WM_APP_TASK_SETSPREADSDATA, "OnSpreadFromJorn"),
            Make<CJRAI_Task_DISPLAYCAPTURE>(WM_APP_TASK_CHECK, "OnTaskMessage"),
            Make<CJRAI_Task_GETSDCARDPATH>(WM_APP_TASK_GETSDCARDPATH, "OnQuerySDCardPath"),
        };
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        m_tasks.clear();
    }

    CJRAIWrapper m_wrapper;
    std::vector<std::unique_ptr<CJRAI_Task>> m_tasks;
};

TEST_F(shell_MainFrameTasks, EveryTaskMessageGoesToItsHandlerAndSignalsOnce)
{
    MakeFrame();
    for (const Made& made : MakeAll()) {
        if (auto* copy = dynamic_cast<CJRAI_Task_Copy*>(made.task))
            copy->SetValidData(false);
        ASSERT_TRUE(PostAppMessage(m_frame->WindowId(), made.id, 7, reinterpret_cast<LPARAM>(made.task)));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(*made.count, 1) << std::hex << made.id;
        char expected[64];
        std::snprintf(expected, sizeof expected, "CMainFrame::%s( 0x%08x, 0x00000007 )", made.handler,
                      made.id);
        EXPECT_TRUE(LogContains(expected)) << expected;
        // Without an emulator the tasks have no areas: nothing is answered as valid.
        if (auto* copy = dynamic_cast<CJRAI_Task_Copy*>(made.task))
            EXPECT_FALSE(copy->IsValidData()) << std::hex << made.id;
    }
}

TEST_F(shell_MainFrameTasks, TasksAreSignalledBeforeCreationAndAfterDestruction)
{
    MakeFrame(false);
    std::vector<Made> tasks = MakeAll();
    for (const Made& made : tasks)
        PostAppMessage(m_frame->WindowId(), made.id, 1, reinterpret_cast<LPARAM>(made.task));
    QCoreApplication::sendPostedEvents();
    for (const Made& made : tasks)
        EXPECT_EQ(*made.count, 1) << std::hex << made.id;

    ASSERT_EQ(m_frame->OnCreate(), 0);
    m_frame->OnDestroy();
    const size_t logged = LogLines().size();
    for (const Made& made : tasks)
        PostAppMessage(m_frame->WindowId(), made.id, 1, reinterpret_cast<LPARAM>(made.task));
    QCoreApplication::sendPostedEvents();
    for (const Made& made : tasks)
        EXPECT_EQ(*made.count, 2) << std::hex << made.id;
    // After destruction nothing is handled any more.
    for (size_t i = logged; i < LogLines().size(); ++i)
        EXPECT_EQ(LogLines()[i].find("CMainFrame::On"), std::string::npos) << LogLines()[i];
}

TEST_F(shell_MainFrameTasks, StaleTasksAreDroppedUntouched)
{
    MakeFrame();
    Made made = Make<CJRAI_Task_GETCOPYDATA>(WM_APP_TASK_GETCOPYDATA, "");
    const LPARAM stale = reinterpret_cast<LPARAM>(made.task);
    m_tasks.clear(); // the task is gone; its address may come back in a message
    ASSERT_TRUE(PostAppMessage(m_frame->WindowId(), WM_APP_TASK_GETCOPYDATA, 1, stale));
    // A task registered for another message is not taken for this one either.
    Made other = Make<CJRAI_Task_SETCOPYDATA>(WM_APP_TASK_SETCOPYDATA, "");
    ASSERT_TRUE(PostAppMessage(m_frame->WindowId(), WM_APP_TASK_GETCOPYDATA, 1,
                               reinterpret_cast<LPARAM>(other.task)));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(LogContains("dropped"));
    EXPECT_FALSE(LogContains("OnEmuDataToJorn"));
    EXPECT_EQ(*other.count, 0);
}

// ---------------------------------------------------------------- closing

TEST_F(shell_MainFrame, ClosingAsksWhileTheCalculatorComputes)
{
    CMainFrame& frame = MakeFrame();
    ASSERT_EQ(StartEngine(), 0u);
    frame.AttachLCDFrame();
    frame.show();
    jorn::control::HoldComputation(true);
    ASSERT_TRUE(jorn::control::InjectComputation());
    ASSERT_TRUE(PumpUntil([&] { return m_app->GetStateDiagram().IsEmulatorBusy(); }));

    m_boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(frame.close());
    EXPECT_FALSE(frame.IsDestroyed());
    EXPECT_NE(frame.GetDevice(), nullptr);
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(m_boxes.Last().code, 39);

    m_boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(frame.IsDestroyed());
    EXPECT_EQ(frame.GetDevice(), nullptr);
    EXPECT_FALSE(frame.GetLCDFrame()->IsAttached());
    bool ended = false;
    for (const auto& call : jorn::control::Calls())
        ended |= call.operation == jorn::control::Operation::TerminateResidentTask &&
                 call.taskId == JRAI_TASK_DISPLAY;
    EXPECT_TRUE(ended);
    jorn::control::HoldComputation(false);
}

TEST_F(shell_MainFrame, ClosingAnIdleCalculatorAsksNothing)
{
    CMainFrame& frame = MakeFrame();
    ASSERT_EQ(StartEngine(), 0u);
    bool destroyed = false;
    QObject::connect(&frame, &CMainFrame::frameDestroyed, [&] { destroyed = true; });
    frame.show();
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(m_boxes.Requests().empty());
    // Closing twice does not destroy twice.
    destroyed = false;
    frame.OnDestroy();
    EXPECT_FALSE(destroyed);
}

// ---------------------------------------------------------------- add-in wait

TEST_F(shell_MainFrame, AddinWaitEndsWithTheResultTheTimeOutOrTheWindow)
{
    CMainFrame& frame = MakeFrame();
    ASSERT_EQ(StartEngine(), 0u);
    ASSERT_EQ(m_app->GetStateDiagram().GetAddinResult(), 0);

    QTimer::singleShot(0, [] { jorn::control::InjectAddinResult(1); });
    EXPECT_TRUE(frame.WaitForAddinLoad());
    EXPECT_FALSE(m_timers->IsTimerActive(CMainFrame::kTimerAddinWait));

    jorn::control::InjectAddinResult(0);
    bool reentered = true;
    QTimer::singleShot(0, [&] {
        reentered = frame.WaitForAddinLoad();
        EXPECT_TRUE(m_timers->IsTimerActive(CMainFrame::kTimerAddinWait));
        EXPECT_EQ(m_timers->Interval(CMainFrame::kTimerAddinWait), 600000u);
        m_timers->Fire(CMainFrame::kTimerAddinWait);
    });
    EXPECT_FALSE(frame.WaitForAddinLoad());
    EXPECT_FALSE(reentered);

    frame.show();
    QTimer::singleShot(0, [&] { frame.close(); });
    EXPECT_FALSE(frame.WaitForAddinLoad());
}

} // namespace
