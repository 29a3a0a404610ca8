// The picture's pure steps: the one-bit screen, the outline, the zoom and the zoom a
// file opens at; the window geometry rules.
#include "picture/PictureFunctions.h"
#include "picture/PictureFrameRules.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Only the RGB bits are compared, so alpha does not matter. On a one-bit picture, pixel() gives
// the colour-table entry, and here index 0 is black.
bool IsBlack(const QImage& mono, int x, int y)
{
    return (mono.pixel(x, y) & 0xFFFFFF) == 0;
}

} // namespace

// Any colour other than exactly 0,0,0 turns white, even 1,1,1, and transparent black stays black.
// So alpha and nearness to black play no part.
TEST(picture_Functions, OnlyPureBlackStaysBlackWhateverItsAlpha)
{
    struct Case {
        QRgb color;
        bool black;
    };
    const Case cases[] = {
        {qRgb(0, 0, 0), true},
        {qRgba(0, 0, 0, 0), true},
        {qRgb(1, 1, 1), false},
        {qRgb(0x80, 0x80, 0x80), false},
        {qRgb(0xFF, 0, 0), false},
        {qRgb(0xC6, 0xD3, 0xB8), false},
        {qRgba(0xFF, 0xFF, 0xFF, 0), false},
    };
    // One row with one pixel per case, so column x holds cases[x]. ARGB32 keeps the zero alphas
    // that RGB32 would force opaque.
    QImage screen(int(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int x = 0; x < screen.width(); ++x)
        screen.setPixel(x, 0, cases[x].color);
    const QImage mono = ScreenToMonochrome(screen);
    ASSERT_EQ(mono.format(), QImage::Format_Mono);
    // Index 0 is black and index 1 is white, the order IsBlack relies on.
    EXPECT_EQ(mono.colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(0xFF, 0xFF, 0xFF)}));
    for (int x = 0; x < screen.width(); ++x)
        EXPECT_EQ(IsBlack(mono, x, 0), cases[x].black) << std::hex << cases[x].color;
}

TEST(picture_Functions, TheOutlineIsABlackBorderAndAWhiteRingAroundTheScreen)
{
    QImage screen(128, 64, QImage::Format_RGB32);
    screen.fill(qRgb(0xC6, 0xD3, 0xB8));
    // Dots in the corners and one inside.
    for (const QPoint dot : {QPoint(0, 0), QPoint(127, 0), QPoint(0, 63), QPoint(127, 63), QPoint(40, 20)})
        screen.setPixel(dot, qRgb(0, 0, 0));
    // The corner dots lie on the screen's edges, so they end up right beside the white ring. A
    // ring drawn over the screen, or a shifted screen, would fail the checks below.
    const QImage mono = ScreenToMonochrome(screen);

    // Without the outline, the capture is the one-bit screen unchanged, size and pixels alike.
    const QImage plain = ComposeCapture(mono, false);
    EXPECT_EQ(plain.size(), QSize(128, 64));
    EXPECT_EQ(plain, mono);

    const QImage framed = ComposeCapture(mono, true);
    ASSERT_EQ(framed.size(), QSize(132, 68));
    EXPECT_EQ(framed.format(), QImage::Format_Mono);
    // Rows 0 and 67 are black across all 132 columns. Rows 1 and 66 are white except at columns 0
    // and 131, which belong to the black border.
    for (int x = 0; x < 132; ++x) {
        EXPECT_TRUE(IsBlack(framed, x, 0) && IsBlack(framed, x, 67)) << x;
        if (x > 0 && x < 131)
            EXPECT_FALSE(IsBlack(framed, x, 1) || IsBlack(framed, x, 66)) << x;
    }
    for (int y = 0; y < 68; ++y) {
        EXPECT_TRUE(IsBlack(framed, 0, y) && IsBlack(framed, 131, y)) << y;
        if (y > 0 && y < 67)
            EXPECT_FALSE(IsBlack(framed, 1, y) || IsBlack(framed, 130, y)) << y;
    }
    // The screen sits two pixels in on each side, one for the border and one for the ring: screen
    // (40, 20) is checked at (42, 22).
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(IsBlack(framed, x + 2, y + 2), IsBlack(mono, x, y)) << x << "," << y;
}

TEST(picture_Functions, AWholeZoomRepeatsEveryPixelAndDropsAlpha)
{
    QImage source(3, 2, QImage::Format_ARGB32);
    const QRgb colors[6] = {qRgb(1, 2, 3),    qRgba(0x12, 0x34, 0x56, 0), qRgb(7, 8, 9),
                            qRgb(10, 11, 12), qRgb(13, 14, 15),           qRgba(16, 17, 18, 0x80)};
    for (int i = 0; i < 6; ++i)
        source.setPixel(i % 3, i / 3, colors[i]);
    // 3 x 2 to 9 x 6 is a zoom of three each way, so (x, y) takes source (x / 3, y / 3). For
    // example, (4, 5) takes (1, 1), which is colors[4].
    const QImage zoomed = ZoomPicture(source, 9, 6);
    ASSERT_EQ(zoomed.size(), QSize(9, 6));
    EXPECT_EQ(zoomed.format(), QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(zoomed.pixel(x, y), colors[(y / 3) * 3 + x / 3] | 0xFF000000u) << x << "," << y;

    // The capture's one-bit picture zooms the same way.
    QImage mono(2, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setPixel(0, 0, 0);
    mono.setPixel(1, 0, 1);
    // A zoom of two: (1, 1) comes from black (0, 0) and (2, 0) from white (1, 0).
    const QImage monoZoomed = ZoomPicture(mono, 4, 2);
    EXPECT_EQ(monoZoomed.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(monoZoomed.pixel(2, 0), qRgb(255, 255, 255));
}

TEST(picture_Functions, AZoomTooLargeForMemoryGivesNoPicture)
{
    QImage source(2, 2, QImage::Format_RGB32);
    source.fill(Qt::white);
    // 32768 x 16385 x 4 bytes is just above 2^31.
    EXPECT_TRUE(ZoomPicture(source, 32768, 16385).isNull());
    // A zero width and a null source also give no picture.
    EXPECT_TRUE(ZoomPicture(source, 0, 5).isNull());
    EXPECT_TRUE(ZoomPicture(QImage(), 5, 5).isNull());
}

TEST(picture_Functions, AFileOpensAtTheZoomItWasSavedWith)
{
    // The expected zooms equal the width divided by 132 and rounded up, kept within 1 to 10. For
    // example, 384 / 132 is 2.9, giving 3; 128 gives 1; and 2000 is held at 10.
    const std::pair<int, int> cases[] = {{1, 1},   {128, 1}, {132, 1},   {133, 2},   {256, 2},
                                         {396, 3}, {384, 3}, {1320, 10}, {1321, 10}, {2000, 10}};
    for (const auto& [width, zoom] : cases)
        EXPECT_EQ(OpenedPictureZoom(width), zoom) << width;
}

// ---------------------------------------------------------------- window geometry

namespace {

// The outlined capture's size; kClient is the area the frames are snapped and clamped against.
const QSize kPicture(132, 68);
const QSize kMargins(10, 30); // zoom 1: 142 x 98, 2: 274 x 166, 3: 406 x 234
const QRect kClient(0, 0, 1000, 800);

} // namespace

TEST(picture_FrameRules, AnEdgeDragSnapsToTheLargestZoomThatFits)
{
    struct Case {
        const char* what;
        SizingEdge edge;
        QRect proposed;
        int currentZoom;
        QRect rect;
        int zoom;
    };
    // Right edge at width 350: zoom 3 needs 406, so zoom 2 (274) is taken and the left edge stays.
    // A corner takes the larger of the zooms its width and height allow. With the top at or above
    // the client's top, the current zoom is kept: bottom 295 - 166 = 129. Below zoom 1's size, the
    // proposed rectangle comes back unchanged.
    const Case cases[] = {
        {"right edge between zoom 2 and 3",
         SizingEdge::Right,
         {100, 100, 350, 166},
         1,
         {100, 100, 274, 166},
         2},
        {"right edge below zoom 1", SizingEdge::Right, {100, 100, 120, 98}, 1, {100, 100, 120, 98}, 1},
        {"left edge keeps the right edge", SizingEdge::Left, {76, 100, 350, 166}, 1, {152, 100, 274, 166}, 2},
        {"bottom edge", SizingEdge::Bottom, {100, 100, 142, 240}, 1, {100, 100, 406, 234}, 3},
        {"top edge keeps the bottom edge", SizingEdge::Top, {100, 40, 142, 240}, 1, {100, 46, 406, 234}, 3},
        {"corner: the width fits", SizingEdge::BottomRight, {100, 100, 300, 150}, 1, {100, 100, 274, 166}, 2},
        {"corner: the height fits", SizingEdge::TopLeft, {50, 60, 300, 300}, 1, {-56, 126, 406, 234}, 3},
        {"outside the client", SizingEdge::Right, {1100, 100, 350, 166}, 1, {1100, 100, 142, 98}, 1},
        {"top above the client", SizingEdge::Top, {100, -5, 142, 300}, 2, {100, 129, 274, 166}, 2},
        {"top at the client's top", SizingEdge::TopRight, {100, 0, 300, 300}, 1, {100, 202, 142, 98}, 1},
    };
    for (const Case& c : cases) {
        const SnappedFrame snapped =
            SnapFrameRect(c.edge, c.proposed, c.currentZoom, kPicture, kMargins, kClient);
        EXPECT_EQ(snapped.rect, c.rect) << c.what;
        EXPECT_EQ(snapped.zoom, c.zoom) << c.what;
    }
}

TEST(picture_FrameRules, TheDraggedEdgeComesFromTheGeometryBeforeAndAfter)
{
    const QRect before(100, 100, 200, 150);
    struct Case {
        QRect after;
        std::optional<SizingEdge> edge;
    };
    // An edge is named when it moves while the opposite edge stays. A shift of the whole rectangle
    // at the same size names none, and neither does no change.
    const Case cases[] = {
        {{100, 100, 230, 150}, SizingEdge::Right},     {{90, 100, 210, 150}, SizingEdge::Left},
        {{100, 80, 200, 170}, SizingEdge::Top},        {{100, 100, 200, 160}, SizingEdge::Bottom},
        {{90, 80, 210, 170}, SizingEdge::TopLeft},     {{100, 90, 220, 160}, SizingEdge::TopRight},
        {{90, 100, 210, 160}, SizingEdge::BottomLeft}, {{100, 100, 220, 170}, SizingEdge::BottomRight},
        {{120, 130, 200, 150}, std::nullopt},          {before, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SizingEdgeOf(before, c.after), c.edge) << c.after.x() << "," << c.after.y();
}

TEST(picture_FrameRules, AMovedWindowStaysWithinACaptionOfTheClient)
{
    const QRect client(0, 0, 800, 600);
    const int caption = 20;
    struct Case {
        const char* what;
        QPoint from;
        QPoint to;
    };
    // With caption 20, a 200-wide window keeps 20 pixels inside the client on either side (x from
    // -180 to 780). Its top stays between -20 and 580, that is 600 - 20.
    const Case cases[] = {
        {"inside", {100, 100}, {100, 100}},
        {"right edge left of the client", {-190, 100}, {-180, 100}},
        {"left edge right of the client", {790, 100}, {780, 100}},
        {"top above the client", {100, -30}, {100, -20}},
        {"top below the client", {100, 590}, {100, 580}},
        {"at the limits", {-180, -20}, {-180, -20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampFramePos(QRect(c.from, QSize(200, 100)), client, caption), c.to) << c.what;
}

TEST(picture_FrameRules, ZoomSizesAndPages)
{
    // 132 x 3 + 10 = 406 and 68 x 3 + 30 = 234.
    EXPECT_EQ(FrameSizeForZoom(3, kPicture, kMargins), QSize(406, 234));
    // Five 132-pixel widths fit in 700 (660) but six do not (792). The zoom is kept within 1 to
    // 10.
    EXPECT_EQ(BestZoomForClient({700, 400}, kPicture), 5);
    EXPECT_EQ(BestZoomForClient({2000, 2000}, kPicture), 10);
    EXPECT_EQ(BestZoomForClient({50, 50}, kPicture), 1);

    // Height / width x page width in integers would be 0.
    EXPECT_EQ(PrintTargetRect(kPicture, 4800), QRect(0, 0, 4800, 2472));
    // 1500000 x 2000 is past a 32-bit int's range; the expected square shows the height still
    // comes out right.
    EXPECT_EQ(PrintTargetRect({2000, 2000}, 1500000), QRect(0, 0, 1500000, 1500000));

    const QSize size(406, 234);
    EXPECT_EQ(ZoomedFrameRect({100, 50, 142, 98}, size, kClient), QRect(100, 50, 406, 234));
    // Wholly left or above the client at the new size: the right or bottom edge stays.
    EXPECT_EQ(ZoomedFrameRect({-500, 50, 600, 98}, size, kClient), QRect(-306, 50, 406, 234));
    // The bottom stays at -300 + 400 = 100, so the top is 100 - 234 = -134. Above, the right edge
    // stays at 100 the same way: 100 - 406 = -306.
    EXPECT_EQ(ZoomedFrameRect({100, -300, 142, 400}, size, kClient), QRect(100, -134, 406, 234));
}
