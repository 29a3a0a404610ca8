#include "BmpLoader.h"

#include "Dib.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>

namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr size_t kCoreBitCountOffset = kBitmapFileHeaderSize + 10;
constexpr size_t kInfoBitCountOffset = kBitmapFileHeaderSize + offsetof(BITMAPINFOHEADER, biBitCount);
constexpr size_t kHeaderSizeOffset = kBitmapFileHeaderSize;

// The bits per pixel the file's header states; 0 when the header is not a BMP's.
int HeaderBitCount(QIODevice& device)
{
    const QByteArray head = device.peek(qint64(kInfoBitCountOffset + 2));
    if (head.size() < qsizetype(kHeaderSizeOffset + 4) ||
        DibField<uint16_t>(head.constData(), 0) != kBitmapFileType)
        return 0;
    const uint32_t headerSize = DibField<uint32_t>(head.constData(), kHeaderSizeOffset);
    size_t offset = 0;
    if (headerSize == kCoreHeaderSize)
        offset = kCoreBitCountOffset;
    else if (headerSize >= sizeof(BITMAPINFOHEADER))
        offset = kInfoBitCountOffset;
    else
        return 0;
    if (head.size() < qsizetype(offset + 2))
        return 0;
    return DibField<uint16_t>(head.constData(), offset);
}

QImage Opaque(QImage image)
{
    if (!image.hasAlphaChannel())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

} // namespace

std::optional<LoadedPicture> LoadBmpPicture(QIODevice& device, int limitMb)
{
    const int bits = HeaderBitCount(device);
    if (bits <= 0)
        return std::nullopt;
    QImageReader reader(&device, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(limitMb);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    image = Opaque(std::move(image));
    if (image.isNull())
        return std::nullopt;
    return LoadedPicture{std::move(image), bits};
}
