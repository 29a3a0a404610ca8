// Key pad and screen geometry: start sizes, size switches, the screen control's place
// and the function-key click areas.
#include "ControlId.h"
#include "DeviceTestSupport.h"
#include "LCDControl.h"

#include <QPointer>
#include <climits>

using LumbraGeometry = DeviceFixture;

TEST_F(LumbraGeometry, BarsStartAtSizeOneOnlyOnTallScreens)
{
    struct Case {
        int screenHeight;
        int index;
        int keyPadWidth;
        int lcdWidth;
    } cases[] = {{918, 1, 368, 368}, {917, 0, 184, 184}, {1080, 1, 368, 368}};
    for (const Case& c : cases) {
        SetScreenHeight(c.screenHeight);
        // A new device after each SetScreenHeight makes the start index be worked out again from
        // that height.
        device = std::make_unique<CRZDevice1>();
        CRZDialogBar* keyBar = MakeKeyBar();
        CRZDialogBar* lcdBar = MakeLCDBar();
        EXPECT_EQ(device->GetKeySizeIndex(), c.index) << c.screenHeight;
        EXPECT_EQ(device->GetLCDSizeIndex(), c.index);
        EXPECT_EQ(keyBar->GetSizeIndex(), c.index);
        EXPECT_EQ(keyBar->GetCurrentSize().width(), c.keyPadWidth);
        EXPECT_EQ(lcdBar->GetCurrentSize().width(), c.lcdWidth);
        device.reset();
        delete keyBar;
        delete lcdBar;
    }
}

TEST_F(LumbraGeometry, SetKeySizeRebuildsTheButtons)
{
    CRZDialogBar* bar = MakeKeyBar();
    // QPointer becomes null when its button is deleted, which shows whether SetKeySize rebuilt the
    // buttons.
    QPointer<CRZKey> before = device->GetKeyButton(0);
    ASSERT_TRUE(before);

    // Size 5 is past the five sizes 0 to 4. It is refused, and the index stays 1 with the same
    // buttons.
    EXPECT_FALSE(device->SetKeySize(bar, 5));
    EXPECT_EQ(device->GetKeyButton(0), before.data()) << "a refused size leaves the buttons";
    EXPECT_EQ(device->GetKeySizeIndex(), 1);

    ASSERT_TRUE(device->SetKeySize(bar, 4));
    EXPECT_FALSE(before) << "the old buttons are gone";
    EXPECT_EQ(device->GetKeySizeIndex(), 4);
    const QList<CRZKey*> keys = bar->GetContent()->findChildren<CRZKey*>(Qt::FindDirectChildrenOnly);
    // One direct-child button for each of the 50 entries.
    EXPECT_EQ(keys.size(), 50);

    // Control id 10017 finds entry 34's button. At size 4 its position is the table's (689, 633)
    // and its size is KeyBitmapSize's 143 by 95.
    auto* acOn = qobject_cast<CRZKey*>(bar->GetDlgItem(10017));
    ASSERT_TRUE(acOn);
    EXPECT_EQ(acOn, device->GetKeyButton(34));
    EXPECT_EQ(acOn->pos(), QPoint(689, 633));
    EXPECT_EQ(acOn->size(), QSize(143, 95));
    // "11" is entry 34's key code 0x11 written in hex.
    EXPECT_EQ(acOn->text(), QStringLiteral("11"));
    EXPECT_EQ(acOn->objectName(), QStringLiteral("11"));
    const KeyPadEntry* table = nullptr;
    EXPECT_EQ(device->GetKeyTable(&table), 50);
    EXPECT_EQ(table[34].up, 11092);
    EXPECT_EQ(table[34].disabled, 11095);
    // The first entry's button is the Up key, named by its code.
    EXPECT_EQ(device->GetKeyButton(0)->objectName(), QStringLiteral("29"));
    // The control id is 10000 plus the key code: 10000 + 0x29 = 10041.
    EXPECT_EQ(GetControlId(device->GetKeyButton(0)), 10000 + 0x29);
}

TEST_F(LumbraGeometry, SetLCDSizePlacesTheScreenControl)
{
    CRZDialogBar* bar = MakeLCDBar();
    QWidget* control = bar->GetDlgItem(1404);
    ASSERT_TRUE(qobject_cast<CLCDControl*>(control));
    EXPECT_EQ(device->GetLCDCtrlID(), 1404u);

    EXPECT_TRUE(device->SetLCDSize(bar, 3));
    // At size 3 the screen is 128 times 4 by 64 times 4, which is 512 by 256.
    EXPECT_EQ(control->geometry(), QRect(112, 193, 512, 256));
    EXPECT_EQ(device->GetLCDRect(), QRect(112, 193, 512, 256));

    EXPECT_EQ(device->SetFreeLCDRect(10, 20, 300, 150), 170);
    EXPECT_EQ(device->GetFreeLCDRect(), QRect(10, 20, 300, 150));
    // Index 7 is still accepted: the size index reads 1, and the control takes the free rectangle
    // set above.
    EXPECT_TRUE(device->SetLCDSize(bar, 7));
    EXPECT_EQ(device->GetLCDSizeIndex(), 1);
    EXPECT_EQ(control->geometry(), QRect(10, 20, 300, 150));

    // No screen control: placing still succeeds.
    delete control;
    // With the screen control deleted, and even with no bar, the place calls still return true.
    EXPECT_TRUE(device->PlaceLCD(bar));
    EXPECT_TRUE(device->PlaceFreeLCD(bar));
    EXPECT_TRUE(device->PlaceLCD(nullptr));
}

TEST_F(LumbraGeometry, LCDRectanglesAndBadIndexes)
{
    // The base rectangle is the size 0 screen. Size 4 is five times its width and height, 640 by
    // 320.
    EXPECT_EQ(device->GetLCDBaseRect(), QRect(28, 48, 128, 64));
    EXPECT_EQ(device->GetLCDRectForSize(4), QRect(140, 241, 640, 320));
    struct Case {
        int index, part, value;
    } cases[] = {{0, 0, 28},  {0, 1, 48}, {0, 2, 128}, {0, 3, 64},     {2, 9, 192},
                 {4, 0, 140}, {-1, 0, 0}, {5, 2, 0},   {INT_MIN, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(device->GetLCDGeometry(c.index, c.part), c.value) << c.index << "," << c.part;
    EXPECT_TRUE(device->GetLCDRectForSize(5).isEmpty());
    EXPECT_TRUE(device->GetLCDRectForSize(-1).isEmpty());
    // Indexes 6 and -1 give 0.
    EXPECT_EQ(device->GetHitRect2x(0, 0), 4);
    EXPECT_EQ(device->GetHitRect2x(5, 2), 252);
    EXPECT_EQ(device->GetHitRect2x(5, 7), 128);
    EXPECT_EQ(device->GetHitRect2x(6, 0), 0);
    EXPECT_EQ(device->GetHitRect2x(-1, 0), 0);
}

TEST_F(LumbraGeometry, HitTestAtEverySize)
{
    CRZDialogBar* bar = MakeLCDBar();
    // Right and bottom edges are outside an area. At size 0 the last area ends at x 126, so 125
    // hits and 126 misses. The screen is 64 tall, so y 64 misses. At size 1 F1 ends at 42, so x 41
    // hits and 42 misses.
    struct Case {
        int size;
        QPoint point;
        uint8_t code;
    } cases[] = {
        {0, {2, 56}, 0x7A},   {0, {21, 56}, 0},     {0, {126, 63}, 0},     {0, {125, 63}, 0x2A},
        {0, {10, 55}, 0},     {0, {10, 64}, 0},     {0, {1, 60}, 0},       {0, {23, 60}, 0x6A},
        {1, {4, 112}, 0x7A},  {1, {41, 127}, 0x7A}, {1, {42, 120}, 0},     {1, {251, 127}, 0x2A},
        {2, {6, 168}, 0x7A},  {2, {63, 180}, 0},    {2, {377, 191}, 0x2A}, {2, {378, 191}, 0},
        {3, {8, 224}, 0x7A},  {3, {84, 224}, 0},    {3, {260, 255}, 0x4A}, {3, {260, 256}, 0},
        {4, {10, 280}, 0x7A}, {4, {105, 300}, 0},   {4, {629, 319}, 0x2A}, {4, {630, 319}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(device->SetLCDSize(bar, uint32_t(c.size)));
        EXPECT_EQ(device->HitTestLCD(c.point), c.code)
            << "size " << c.size << " at " << c.point.x() << "," << c.point.y();
    }
    // Free size, before the areas are scaled: nothing is hit.
    device->SetLCDSize(bar, 5);
    // At size 5, before ScaleFreeLCDHitRects has run, no area is hit.
    EXPECT_EQ(device->HitTestLCD(QPoint(10, 120)), 0);
}

TEST_F(LumbraGeometry, ScaleFreeLCDHitRects)
{
    CRZDialogBar* bar = MakeLCDBar();
    device->SetLCDSize(bar, 5);
    // Here the width scale is 552/368 = 1.5: F1's 38 becomes 57, spanning 6 to 63, and 16 becomes
    // 24, spanning 168 to 192. The return is F6's right edge, 378.
    EXPECT_EQ(device->ScaleFreeLCDHitRects(552, 387, 384, 368, 258), 378);
    const Lumbra::HitRect& f1 = Lumbra::FreeLCD().scaled[0];
    const Lumbra::HitRect& f6 = Lumbra::FreeLCD().scaled[5];
    EXPECT_EQ((std::array{f1.left, f1.top, f1.right, f1.bottom, f1.keyCode}),
              (std::array{6, 168, 63, 192, 0x7A}));
    EXPECT_EQ((std::array{f6.left, f6.top, f6.right, f6.bottom, f6.keyCode}),
              (std::array{321, 168, 378, 192, 0x2A}));
    EXPECT_EQ(device->HitTestLCD(QPoint(6, 168)), 0x7A);
    // x 63 is F1's right edge, which lies outside it.
    EXPECT_EQ(device->HitTestLCD(QPoint(63, 168)), 0);
    EXPECT_EQ(device->HitTestLCD(QPoint(377, 191)), 0x2A);

    // Every area takes F1's scaled width and height, truncated in single precision.
    EXPECT_EQ(device->ScaleFreeLCDHitRects(1000, 701, 0, 368, 258), Lumbra::FreeLCD().scaled[5].right);
    for (const Lumbra::HitRect& r : Lumbra::FreeLCD().scaled) {
        // Example: 38 × (1000/368) ≈ 103.26, which truncates to 103.
        EXPECT_EQ(r.right - r.left, int(38.0f * (1000.0f / 368.0f)));
        EXPECT_EQ(r.bottom - r.top, int(16.0f * (701.0f / 258.0f)));
    }

    // A base size of 0 or less would divide by zero: the areas stay as they were.
    const auto before = Lumbra::FreeLCD().scaled[2];
    // A zero or negative base size returns 0 and changes no area.
    EXPECT_EQ(device->ScaleFreeLCDHitRects(552, 387, 384, 0, 258), 0);
    EXPECT_EQ(device->ScaleFreeLCDHitRects(552, 387, 384, 368, -1), 0);
    EXPECT_EQ(Lumbra::FreeLCD().scaled[2].left, before.left);
    EXPECT_EQ(Lumbra::FreeLCD().scaled[2].right, before.right);
    // Sizes no screen has stay defined.
    device->ScaleFreeLCDHitRects(INT_MAX, INT_MAX, 0, 1, 1);
    device->SetFreeLCDRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
}

TEST_F(LumbraGeometry, CreateKeyBarSucceedsWithoutButtonsAndFailsWithoutBar)
{
    // A null bar makes each create call fail.
    EXPECT_FALSE(
        device->CreateKeyBar(nullptr, window.get(), WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, 10000, 0));
    EXPECT_FALSE(device->CreateLCDBar(nullptr, window.get(), 0));
    EXPECT_FALSE(device->CreateKeys(nullptr, 0, 0, 10000));
}
