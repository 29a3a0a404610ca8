// Any bytes as a BMP file: the reader either refuses them or gives a picture within its
// allocation limit and with the depth the header states; the open rule's sizes are never
// 0; pictures up to 4 M pixels pack at their depth into a block of exactly the computed
// size and zoom by 2. Nothing reads or writes out of bounds (the sanitizers watch).
#include "Dib.h"
#include "picture/BmpLoader.h"
#include "picture/PackedDib.h"
#include "picture/PictureFunctions.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kLimitMb = 64;
constexpr int64_t kMaxPixels = int64_t(4) << 20;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<LoadedPicture> loaded = LoadBmpPicture(buffer, kLimitMb);
    if (!loaded)
        return 0;
    const QImage& image = loaded->image;
    Check(!image.isNull() && !image.hasAlphaChannel() && loaded->bitsPerPixel > 0);
    Check(image.sizeInBytes() <= qsizetype(kLimitMb) * 1024 * 1024);

    const int zoom = OpenedPictureZoom(image.width());
    const int width = std::max(1, image.width() / zoom);
    const int height = std::max(1, image.height() / zoom);
    Check(zoom >= 1 && zoom <= 10 && width >= 1 && height >= 1);
    if (int64_t(image.width()) * image.height() > kMaxPixels)
        return 0;

    const int bits = BmpBitsForDepth(loaded->bitsPerPixel);
    const std::vector<uint8_t> block = BuildPackedDib(image, bits);
    Check(block.size() == sizeof(BITMAPINFOHEADER) + DibColorCount(bits) * 4 +
                              DibRowBytes(bits, image.width()) * uint64_t(image.height()));
    Check(DibField<int32_t>(block.data(), offsetof(BITMAPINFOHEADER, biWidth)) == image.width());

    const QImage zoomed = ZoomPicture(image, 2 * width, 2 * height);
    Check(zoomed.size() == QSize(2 * width, 2 * height));
    return 0;
}
