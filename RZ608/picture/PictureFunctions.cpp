/*
 * Implements the picture's pixel steps on QImage. ScreenToMonochrome and ComposeCapture build
 * white one-bit images with MonoPicture and then clear bits to black with SetBlack. ZoomPicture
 * does a nearest-neighbour stretch into 32-bit rows. Both row readers go through SourceRow, which
 * reuses one scratch image per call, so a source in another format is converted one row at a time.
 */
#include "PictureFunctions.h"

#include <cstring>
#include <vector>

namespace {

// The zoom limit for OpenedPictureZoom.
constexpr int kMaxZoom = 10;
// Pixels per zoom step when working out the zoom a file was saved at.
constexpr int kScreenStep = 132;
// The cap on the zoomed image at 4 bytes a pixel, checked in ZoomPicture.
constexpr int64_t kMaxZoomedBytes = int64_t(1) << 31;

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);

QImage MonoPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull())
        return image;
    image.setColorTable({kBlack, kWhite});
    // Fills with index 1, white, so callers only ever clear bits to black.
    image.fill(1);
    return image;
}

void SetBlack(QImage& mono, int x, int y)
{
    // Format_Mono puts the leftmost pixel in the high bit. For x 10 that is byte 1 with mask 0x80
    // >> 2 = 0x20, and that bit is cleared.
    mono.scanLine(y)[x >> 3] &= uint8_t(~(0x80u >> (x & 7)));
}

// A source row as 32-bit pixels; formats without direct 32-bit rows go through a copy
// of that row alone, so a large picture is never converted whole.
const QRgb* SourceRow(const QImage& source, int y, QImage& scratch)
{
    if (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
        return reinterpret_cast<const QRgb*>(source.constScanLine(y));
    // The scratch image owns the converted row, so the returned pointer stays valid only until the
    // next call with the same scratch.
    scratch = source.copy(0, y, source.width(), 1).convertToFormat(QImage::Format_ARGB32);
    return scratch.isNull() ? nullptr : reinterpret_cast<const QRgb*>(scratch.constScanLine(0));
}

} // namespace

QImage ScreenToMonochrome(const QImage& screen)
{
    QImage mono = MonoPicture(screen.width(), screen.height());
    if (mono.isNull())
        return mono;
    QImage scratch;
    for (int y = 0; y < screen.height(); ++y) {
        const QRgb* row = SourceRow(screen, y, scratch);
        // A row that fails to convert discards the whole picture.
        if (!row)
            return {};
        for (int x = 0; x < screen.width(); ++x) {
            // Masking off alpha leaves only the colour, so exactly 000000 is black.
            if ((row[x] & 0xFFFFFF) == 0)
                SetBlack(mono, x, y);
        }
    }
    return mono;
}

QImage ComposeCapture(const QImage& mono, bool outline)
{
    if (!outline || mono.isNull())
        return mono;
    const int width = mono.width() + 4;
    const int height = mono.height() + 4;
    QImage picture = MonoPicture(width, height);
    if (picture.isNull())
        return picture;
    // Draws the border on rows 0 and height - 1 and columns 0 and width - 1. The white ring
    // between the border and the screen comes from the fill.
    for (int x = 0; x < width; ++x) {
        SetBlack(picture, x, 0);
        SetBlack(picture, x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        SetBlack(picture, 0, y);
        SetBlack(picture, width - 1, y);
    }
    // pixel() returns the colour table entries, so a black pixel compares equal to kBlack.
    const QImage screen = mono.convertToFormat(QImage::Format_Mono);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) == kBlack)
                SetBlack(picture, x + 2, y + 2);
        }
    }
    return picture;
}

QImage ZoomPicture(const QImage& source, int width, int height)
{
    // The byte size is checked in 64 bits before anything is allocated.
    if (source.isNull() || width <= 0 || height <= 0 || int64_t(width) * height * 4 > kMaxZoomedBytes)
        return {};
    QImage zoomed(width, height, QImage::Format_RGB32);
    if (zoomed.isNull())
        return zoomed;
    const int64_t sourceWidth = source.width();
    const int64_t sourceHeight = source.height();
    std::vector<int> columns(size_t(width), 0);
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = int(int64_t(x) * sourceWidth / width);
    QImage scratch;
    int previous = -1;
    for (int y = 0; y < height; ++y) {
        const int sy = int(int64_t(y) * sourceHeight / height);
        auto* line = reinterpret_cast<QRgb*>(zoomed.scanLine(y));
        // A row that maps to the same source row copies the previous destination row instead of
        // sampling again. At zoom 3, two of every three rows are copies.
        if (sy == previous) {
            std::memcpy(line, zoomed.constScanLine(y - 1), size_t(width) * sizeof(QRgb));
            continue;
        }
        previous = sy;
        const QRgb* row = SourceRow(source, sy, scratch);
        if (!row)
            return {};
        for (int x = 0; x < width; ++x)
            line[x] = row[columns[size_t(x)]] | 0xFF000000u;
    }
    return zoomed;
}

int OpenedPictureZoom(int width)
{
    // Width 264 gives zoom 2 (2 x 132 = 264), width 200 also gives 2, and any width above 1188
    // gives 10.
    for (int zoom = 1; zoom < kMaxZoom; ++zoom) {
        if (int64_t(zoom) * kScreenStep >= width)
            return zoom;
    }
    return kMaxZoom;
}
