// Any bytes as a BMP file: the reader either refuses them or gives a picture within its
// allocation limit and with the depth the header states; the open rule's sizes are never
// 0; pictures up to 4 M pixels pack at their depth into a block of exactly the computed
// size and zoom by 2. Nothing reads or writes out of bounds (the sanitizers watch).
// Without its last byte an uncompressed picture that loaded is refused or unchanged: the
// reader never makes up the rows a file lacks.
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

std::optional<LoadedPicture> Load(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadBmpPicture(buffer, kLimitMb);
}

// Compressed data may end anywhere: a cut run-length stream loses its last run.
bool IsCompressed(const QByteArray& bytes)
{
    constexpr size_t kCompression = kBitmapFileHeaderSize + offsetof(BITMAPINFOHEADER, biCompression);
    return bytes.size() >= qsizetype(kCompression + 4) &&
           DibField<uint32_t>(bytes.constData(), kCompression) != 0 &&
           DibField<uint32_t>(bytes.constData(), kCompression) != 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<LoadedPicture> loaded = Load(bytes);
    if (!loaded)
        return 0;
    const QImage& image = loaded->image;
    if (!IsCompressed(bytes)) {
        const std::optional<LoadedPicture> cut = Load(bytes.chopped(1));
        Check(!cut || cut->image == image);
    }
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
