// The skinned bar: snapping sizes, size indexes, painting the skin, and the messages a
// moved bar sends to the main window.
#include "BitmapResources.h"
#include "ControlId.h"
#include "DeviceTestSupport.h"
#include "KeyPadTables.h"
#include "PumpUntil.h"

#include <QTest>

namespace {

class RZDialogBarTest : public DeviceFixture {
protected:
    // A screen bar with the five screen-bar bitmaps, docked at the top of the window.
    CRZDialogBar* MakeBar(int initialIndex = 0, int count = 5)
    {
        auto* bar = new CRZDialogBar;
        // Starts at initialIndex; with the default arguments the bar shows size 0, 184 x 129,
        // which the unchanged layout cases expect.
        EXPECT_TRUE(bar->CreateWithBitmaps(window.get(), Lumbra::kLCDTemplateId, CBRS_ALIGN_TOP,
                                           AFX_IDW_DIALOGBAR, Lumbra::kLCDBackgroundIds, count,
                                           initialIndex));
        return bar;
    }
    void ShowWindow()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Drops the messages that showing and laying out the window produced, so each test starts
        // with an empty log.
        recorder.Take();
    }
};

} // namespace

TEST_F(RZDialogBarTest, CalcDynamicLayoutSnapsToBitmapsOrAFreeSize)
{
    // Each case gives the screen height, whether the size is fixed, the requested length, the
    // layout mode and the expected size, index and free-size flag.
    struct Case {
        int screenHeight;
        bool fixed;
        int length;
        uint32_t mode;
        QSize size;
        int index;
        bool free;
    } cases[] = {
        {1080, false, 400, 0, {552, 387}, 2, false},
        {1080, false, 368, 0, {368, 258}, 1, false},
        {1080, false, 1000, 0, {920, 645}, 4, true}, // 1000 x 701 before the cut
        {1080, false, 1200, 0, {1104, 774}, 4, true},
        {1080, false, 100, 0, {368, 258}, 1, false}, // a tall screen never offers size 0
        {917, false, 100, 0, {184, 129}, 0, false},
        {1080, false, 300, LM_LENGTHY, {552, 387}, 2, false},
        {1080, false, 700, LM_LENGTHY, {920, 645}, 4, true},
        {1080, true, 1000, 0, {184, 129}, 0, false}, // fixed: no free size, unchanged
        {1080, false, 1000, LM_HORZDOCK, {184, 129}, 0, false},
        {1080, false, 1000, LM_VERTDOCK, {184, 129}, 0, false},
        {1080, false, 1000, LM_MRUWIDTH, {184, 129}, 0, false},
        {1080, false, 1000, LM_COMMIT, {184, 129}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " mode " << c.mode << " screen " << c.screenHeight);
        SetScreenHeight(c.screenHeight);
        // A new bar per case, so a size picked in one case never carries over into the next.
        std::unique_ptr<CRZDialogBar> bar(MakeBar(0));
        bar->SetFixedSize(c.fixed);
        // Lengths snap to the smallest bitmap at least that long: 400 falls between 368 and 552
        // and gives size 2. With LM_LENGTHY the length is a height, so 300 falls between 258 and
        // 387 and also gives size 2. Past the largest bitmap, a free size is scaled from the
        // second bitmap's proportions: 1000 x 258 / 368 gives the 701 noted in the table. The
        // dock, MRU and commit modes leave the size unchanged.
        EXPECT_EQ(bar->CalcDynamicLayout(c.length, c.mode), c.size);
        // The value returned by CalcDynamicLayout is also stored as the current size.
        EXPECT_EQ(bar->GetCurrentSize(), c.size);
        EXPECT_EQ(bar->GetSizeIndex(), c.index);
        EXPECT_EQ(bar->IsFreeSize(), c.free);
    }
}

TEST_F(RZDialogBarTest, FreeSizeWithoutASecondBitmapKeepsTheSize)
{
    // One bitmap, or a second one that did not load: no proportions to scale from.
    std::unique_ptr<CRZDialogBar> one(MakeBar(0, 1));
    EXPECT_EQ(one->CalcDynamicLayout(1000, 0), QSize(184, 129));
    EXPECT_FALSE(one->IsFreeSize());

    // The middle id loads no bitmap, so the second size has width 0 and there are no proportions
    // to scale a free size from.
    const uint32_t missing[] = {9111, 1, 9113};
    CRZDialogBar broken;
    // No parent window is needed to create a bar.
    ASSERT_TRUE(broken.CreateWithBitmaps(nullptr, Lumbra::kLCDTemplateId, 0, 0, missing, 3, 0));
    EXPECT_EQ(broken.GetBitmapSize(1, false), 0);
    EXPECT_EQ(broken.CalcDynamicLayout(2000, 0), QSize(184, 129));
}

TEST_F(RZDialogBarTest, SizeIndexesOutsideTheBitmapsAreRefused)
{
    std::unique_ptr<CRZDialogBar> bar(MakeBar(2));
    EXPECT_EQ(bar->GetSizeIndex(), 2);
    EXPECT_FALSE(bar->SetSizeIndex(5));
    EXPECT_FALSE(bar->SetSizeIndex(-1));
    EXPECT_EQ(bar->GetSizeIndex(), 2);
    // A refused index leaves both the index and the size of size 2 unchanged.
    EXPECT_EQ(bar->GetCurrentSize(), QSize(552, 387));
    EXPECT_TRUE(bar->SetSizeIndex(2));
    EXPECT_TRUE(bar->SetSizeIndex(4));
    EXPECT_EQ(bar->GetCurrentSize(), QSize(920, 645));
    // Changing the index resizes the content widget as well as the recorded size.
    EXPECT_EQ(bar->GetContent()->size(), QSize(920, 645));

    EXPECT_EQ(bar->GetBitmapSize(3, false), 736);
    EXPECT_EQ(bar->GetBitmapSize(3, true), 516);
    // Out-of-range indexes return 0 instead of failing.
    EXPECT_EQ(bar->GetBitmapSize(5, false), 0);
    EXPECT_EQ(bar->GetBitmapSize(-1, true), 0);

    // A bad initial index leaves the index; more than 256 bitmaps or none given fail.
    std::unique_ptr<CRZDialogBar> negative(MakeBar(-1));
    EXPECT_EQ(negative->GetSizeIndex(), 0);
    std::unique_ptr<CRZDialogBar> beyond(MakeBar(5));
    EXPECT_EQ(beyond->GetSizeIndex(), 0);
    std::vector<uint32_t> many(257, 9111);
    CRZDialogBar tooMany;
    EXPECT_FALSE(tooMany.CreateWithBitmaps(nullptr, Lumbra::kLCDTemplateId, 0, 0, many.data(), 257, 0));
    // 256 bitmaps is the limit, and 255 is then the last valid initial index.
    EXPECT_TRUE(tooMany.CreateWithBitmaps(nullptr, Lumbra::kLCDTemplateId, 0, 0, many.data(), 256, 255));
    EXPECT_EQ(tooMany.GetSizeIndex(), 255);
    CRZDialogBar noIds;
    EXPECT_FALSE(noIds.CreateWithBitmaps(nullptr, Lumbra::kLCDTemplateId, 0, 0, nullptr, 2, 0));
    EXPECT_FALSE(noIds.CreateWithBitmaps(nullptr, 4242, 0, 0, many.data(), 2, 0)) << "unknown template";
}

TEST_F(RZDialogBarTest, ContentBuiltFromTheTemplates)
{
    std::unique_ptr<CRZDialogBar> lcd(MakeBar());
    // The screen template creates a child control with id 1404.
    EXPECT_TRUE(lcd->GetDlgItem(1404));
    EXPECT_EQ(GetControlId(lcd.get()), int(AFX_IDW_DIALOGBAR));
    auto keyPad = std::make_unique<CRZDialogBar>();
    ASSERT_TRUE(keyPad->CreateWithBitmaps(window.get(), Lumbra::kKeyPadTemplateId, CBRS_ALIGN_TOP, 0,
                                          Lumbra::kKeyPadBackgroundIds, 5, 1));
    // The key-pad template creates no child widgets; the keys are added separately.
    EXPECT_TRUE(keyPad->GetContent()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(keyPad->GetCurrentSize(), QSize(368, 500));
    // Bars cannot be closed from their title bar.
    EXPECT_FALSE(keyPad->features() & QDockWidget::DockWidgetClosable);
}

TEST_F(RZDialogBarTest, PaintsTheSkinAtItsSizeOrStretched)
{
    CRZDialogBar* bar = MakeBar(2);
    ShowWindow();
    const QImage skin = BitmapResources::Load(9113).toImage();
    const QImage shown = bar->GetContent()->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(552, 387));
    // Checks the corners, the centre and one inner point against the bitmap for size 2.
    for (const QPoint p : {QPoint(0, 0), QPoint(276, 241), QPoint(551, 386), QPoint(300, 40)})
        EXPECT_EQ(shown.pixel(p), skin.pixel(p)) << p.x() << "," << p.y();

    // Floating and dragged wider than the largest bitmap: the largest is stretched.
    bar->setFloating(true);
    ASSERT_TRUE(PumpUntil([&] { return bar->isVisible() && bar->isFloating(); }));
    // Adds only the width difference, so the content reaches 1200 pixels whatever the frame around
    // it.
    bar->resize(bar->size() + QSize(1200 - bar->GetContent()->width(), 0));
    // The new size is applied through the event loop, so the test waits for the content size
    // instead of checking at once.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetContent()->size() == QSize(1104, 774); }));
    EXPECT_TRUE(bar->IsFreeSize());
    EXPECT_EQ(bar->GetSizeIndex(), 4);
    const QImage largest = BitmapResources::Load(9115).toImage();
    const QImage stretched = bar->GetContent()->grab().toImage();
    // Corners and the middle come from the largest bitmap's corners and middle.
    EXPECT_EQ(stretched.pixel(1103, 773), largest.pixel(919, 644));
    EXPECT_EQ(stretched.pixel(0, 0), largest.pixel(0, 0));
    // 552, 481 and 460, 401 lie at the same fractions of the stretched and the original size.
    EXPECT_EQ(stretched.pixel(552, 481), largest.pixel(460, 401));
    // Unstretched, the bitmap would stop at 920 x 645 and not reach that corner.
    EXPECT_NE(stretched.pixel(1103, 773), shown.pixel(276, 241));
}

TEST_F(RZDialogBarTest, DockedNearTheBottomAsksToDockOncePerMove)
{
    CRZDialogBar* bar = MakeBar(1);
    ShowWindow();
    // The bar asks to dock once it reaches four pixels above the bottom of the window.
    const int limit = window->height() - 4;

    // One pixel short of the limit sends nothing, even after the posted events are delivered.
    bar->move(bar->x(), limit - 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder.Count(WM_APP_DOCK_BARS), 0u);
    EXPECT_EQ(recorder.Count(WM_APP_LCD_BAR_SIZE), 0u);

    bar->move(bar->x(), limit);
    // wParam 1 is the bar's size index, because the size is not free; lParam stays 0.
    EXPECT_EQ(recorder.messages, (std::vector<RecordedMessage>{{WM_APP_LCD_BAR_SIZE, 1, 0}}))
        << "the size is sent at once, the docking request posted";
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(WM_APP_DOCK_BARS) == 1; }));
    // A second move past the limit posts a second request, so each move asks once.
    bar->move(bar->x(), limit + 2);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(WM_APP_DOCK_BARS) == 2; }));
    // Delivering what is left proves no duplicate request was queued.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder.Count(WM_APP_DOCK_BARS), 2u);
    EXPECT_EQ(recorder.messages.front(), (RecordedMessage{WM_APP_LCD_BAR_SIZE, 1, 0}));

    // A fixed bar (the key pad) asks to dock but sends no size.
    recorder.Take();
    // A fixed-size bar still asks to dock but sends no size message.
    bar->SetFixedSize(true);
    bar->move(bar->x(), limit + 3);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(WM_APP_DOCK_BARS) == 1; }));
    EXPECT_EQ(recorder.Count(WM_APP_LCD_BAR_SIZE), 0u);
}

TEST_F(RZDialogBarTest, FloatingBarSendsItsSizeAndRefusesToClose)
{
    CRZDialogBar* bar = MakeBar(1);
    ShowWindow();
    bar->setFloating(true);
    ASSERT_TRUE(PumpUntil([&] { return bar->isVisible() && bar->isFloating(); }));
    recorder.Take();

    bar->move(bar->pos() + QPoint(15, 10));
    // A move sends the size at once, as index 1 with lParam 0.
    EXPECT_EQ(recorder.Take(), (std::vector<RecordedMessage>{{WM_APP_LCD_BAR_SIZE, 1, 0}}));

    // Dragged to 1000 pixels wide: the free size 920 x 645, sent as width and height.
    bar->resize(bar->size() + QSize(1000 - bar->GetContent()->width(), 0));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetContent()->size() == QSize(920, 645); }));
    recorder.Take();
    bar->move(bar->pos() + QPoint(5, 5));
    // With a free size, wParam and lParam carry the width and height, 920 and 645, instead of an
    // index.
    EXPECT_EQ(recorder.Take(), (std::vector<RecordedMessage>{{WM_APP_LCD_BAR_SIZE, 920, 645}}));

    // Dragged down to 400: size 2.
    bar->resize(bar->size() + QSize(400 - bar->GetContent()->width(), 0));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetContent()->size() == QSize(552, 387); }));
    EXPECT_FALSE(bar->IsFreeSize());
    EXPECT_EQ(bar->GetSizeIndex(), 2);

    // close() is refused and the bar stays visible.
    EXPECT_FALSE(bar->close());
    EXPECT_TRUE(bar->isVisible());
}
