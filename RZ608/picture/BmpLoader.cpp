#include "BmpLoader.h"

#include "Dib.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

constexpr uint32_t kCoreHeaderSize = 12;
// The headers that hold their colour masks themselves: red, green and blue (52 bytes),
// alpha too (56), and the longer ones Qt's reader knows (108 and 124).
constexpr uint32_t kMaskHeaderSize = 52;
constexpr uint32_t kAlphaMaskHeaderSize = 56;
constexpr uint32_t kV4HeaderSize = 108;
constexpr uint32_t kLongestHeaderSize = 124;
constexpr uint64_t kColourMasksSize = 12;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr size_t kPixelOffsetOffset = 10;
constexpr size_t kHeaderSizeOffset = kBitmapFileHeaderSize;
constexpr size_t kInfoOffset = kBitmapFileHeaderSize;
// One run-length command reads at most 1 + 255 bytes; zeros after them only end lines.
constexpr qsizetype kRunLengthTail = 258;

// What the headers say about where the pixels lie and how many bytes they take.
struct BmpLayout {
    int bits = 0;
    uint32_t compression = BI_RGB;
    int64_t width = 0;
    int64_t height = 0; // negative: rows top-down
    uint32_t imageSize = 0;
    uint64_t pixelOffset = 0; // as the file header states it
    uint64_t headersEnd = 0;  // headers, colour masks and table: where a reader begins at the earliest

    bool IsRunLength() const
    {
        return (compression == BI_RLE8 && bits == 8) || (compression == BI_RLE4 && bits == 4);
    }
};

// The 12-byte core header: 16-bit sizes, three-byte colour entries, no compression.
void ReadCoreHeader(const char* header, BmpLayout& layout)
{
    layout.width = DibField<uint16_t>(header, 4);
    layout.height = DibField<uint16_t>(header, 6);
    layout.bits = DibField<uint16_t>(header, 10);
    const uint64_t entries = layout.bits > 0 && layout.bits <= 8 ? uint64_t(1) << layout.bits : 0;
    layout.headersEnd = kBitmapFileHeaderSize + kCoreHeaderSize + entries * 3;
}

// The info header and its later, longer forms, which begin alike.
void ReadInfoHeader(const char* header, uint32_t headerSize, BmpLayout& layout)
{
    layout.width = DibField<int32_t>(header, offsetof(BITMAPINFOHEADER, biWidth));
    layout.height = DibField<int32_t>(header, offsetof(BITMAPINFOHEADER, biHeight));
    layout.bits = DibField<uint16_t>(header, offsetof(BITMAPINFOHEADER, biBitCount));
    layout.compression = DibField<uint32_t>(header, offsetof(BITMAPINFOHEADER, biCompression));
    layout.imageSize = DibField<uint32_t>(header, offsetof(BITMAPINFOHEADER, biSizeImage));
    const uint32_t used = DibField<uint32_t>(header, offsetof(BITMAPINFOHEADER, biClrUsed));
    uint64_t entries = 0;
    if (layout.bits > 0 && layout.bits <= 8)
        entries = std::min<uint64_t>(used ? used : uint64_t(1) << layout.bits, 256);
    // A shorter header's bit fields are followed by their three masks, which Qt's reader
    // reads before it looks at the pixel offset: it never goes back for pixels the offset
    // points at among them.
    const bool masksFollow = layout.compression == BI_BITFIELDS && (layout.bits == 16 || layout.bits == 32) &&
                             headerSize < kV4HeaderSize;
    layout.headersEnd =
        kBitmapFileHeaderSize + uint64_t(headerSize) + (masksFollow ? kColourMasksSize : 0) + entries * 4;
}

// The file header and as much of the header after it as any header holds; the size the
// header states, 0 when the bytes are no BMP's.
QByteArray PeekHeaders(QIODevice& device, uint32_t* headerSize)
{
    *headerSize = 0;
    const QByteArray head = device.peek(qint64(kBitmapFileHeaderSize + kLongestHeaderSize));
    if (head.size() < qsizetype(kHeaderSizeOffset + 4) ||
        DibField<uint16_t>(head.constData(), 0) != kBitmapFileType)
        return {};
    *headerSize = DibField<uint32_t>(head.constData(), kHeaderSizeOffset);
    return head;
}

std::optional<BmpLayout> ReadLayout(QIODevice& device)
{
    uint32_t headerSize = 0;
    const QByteArray head = PeekHeaders(device, &headerSize);
    const char* bytes = head.constData();
    if (headerSize == 0)
        return std::nullopt;
    // Cut inside its header, a file is no BMP at all.
    const qsizetype whole = qsizetype(kInfoOffset + std::min(headerSize, kLongestHeaderSize));
    BmpLayout layout;
    layout.pixelOffset = DibField<uint32_t>(bytes, kPixelOffsetOffset);
    if (headerSize == kCoreHeaderSize && head.size() >= whole)
        ReadCoreHeader(bytes + kInfoOffset, layout);
    else if (headerSize >= sizeof(BITMAPINFOHEADER) && head.size() >= whole)
        ReadInfoHeader(bytes + kInfoOffset, headerSize, layout);
    if (layout.bits <= 0)
        return std::nullopt;
    return layout;
}

// Qt's reader knows the 40-byte info header and the 108- and 124-byte ones, but takes a
// 52- or 56-byte header for the old core header and refuses the file. Such a file is shown
// to it in the 40-byte form: its bit fields' masks follow the header there, as Qt reads
// them; the alpha mask stays behind (the picture is made opaque anyway); everything after
// the header moves with the pixel offset, which goes to 0 (the pixels follow the headers)
// where it pointed into the header. Nothing unless the device, from its position on, holds
// a whole 52- or 56-byte header; the device stays where it was.
std::optional<QByteArray> InInfoHeaderForm(QIODevice& device)
{
    uint32_t headerSize = 0;
    const QByteArray head = PeekHeaders(device, &headerSize);
    if ((headerSize != kMaskHeaderSize && headerSize != kAlphaMaskHeaderSize) ||
        head.size() < qsizetype(kInfoOffset + headerSize))
        return std::nullopt;
    const char* header = head.constData() + kInfoOffset;
    const uint32_t compression = DibField<uint32_t>(header, offsetof(BITMAPINFOHEADER, biCompression));
    const uint16_t bits = DibField<uint16_t>(header, offsetof(BITMAPINFOHEADER, biBitCount));
    const bool masks = compression == BI_BITFIELDS && (bits == 16 || bits == 32);
    QByteArray bytes =
        head.left(qsizetype(kInfoOffset + sizeof(BITMAPINFOHEADER) + (masks ? kColourMasksSize : 0)));
    const uint32_t removed = headerSize - uint32_t(bytes.size() - kInfoOffset);
    const uint32_t offset = DibField<uint32_t>(head.constData(), kPixelOffsetOffset);
    SetDibField<uint32_t>(bytes.data(), kPixelOffsetOffset,
                          offset >= kInfoOffset + headerSize ? offset - removed : 0);
    SetDibField<uint32_t>(bytes.data(), kHeaderSizeOffset, uint32_t(sizeof(BITMAPINFOHEADER)));
    const qint64 kept = device.pos();
    if (device.seek(kept + qint64(kInfoOffset + headerSize)))
        bytes += device.readAll();
    device.seek(kept);
    return bytes;
}

// Hands `use` the device Qt's reader is to see (the device itself, or the 40-byte form of
// its header) and the layout its headers state, nothing for no BMP.
template <typename Use> auto WithLayout(QIODevice& device, Use use)
{
    std::optional<QByteArray> infoForm = InInfoHeaderForm(device);
    QBuffer buffer;
    if (infoForm) {
        buffer.setBuffer(&*infoForm);
        buffer.open(QIODevice::ReadOnly);
    }
    QIODevice& source = infoForm ? static_cast<QIODevice&>(buffer) : device;
    return use(source, ReadLayout(source));
}

// The bytes from the file's start that its pixels need; nothing when they are past
// counting (no device holds them).
std::optional<uint64_t> PixelDataEnd(const BmpLayout& layout)
{
    const uint64_t start = std::max(layout.pixelOffset, layout.headersEnd);
    if (layout.IsRunLength())
        return start + layout.imageSize;
    if (layout.compression != BI_RGB && layout.compression != BI_BITFIELDS)
        return start; // Qt's reader refuses these itself
    if (layout.width <= 0 || layout.width > INT32_MAX || layout.bits > 32)
        return start;
    uint64_t rows = 0;
    uint64_t end = 0;
    if (__builtin_mul_overflow(DibRowBytes(layout.bits, layout.width), uint64_t(std::abs(layout.height)),
                               &rows) ||
        __builtin_add_overflow(start, rows, &end))
        return std::nullopt;
    return end;
}

bool IsShort(QIODevice& device, const BmpLayout& layout)
{
    const std::optional<uint64_t> end = PixelDataEnd(layout);
    const qint64 available = device.size() - device.pos();
    return !end || available < 0 || uint64_t(available) < *end;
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

// A file's colour table may hold fewer entries than its pixels name. Qt draws such
// pixels black but reads past the table where it compares pictures, so the table gets
// a black entry for every index a pixel can hold.
QImage WholeColorTable(QImage image)
{
    const int indexes = image.format() == QImage::Format_Indexed8 ? 256
                        : image.depth() == 1                      ? 2
                                                                  : 0;
    if (image.colorCount() >= indexes)
        return image;
    QList<QRgb> table = image.colorTable();
    table.resize(indexes, qRgb(0, 0, 0));
    image.setColorTable(table);
    return image;
}

QImage ReadWithQt(QIODevice& device, int limitMb, QImage image = {})
{
    QImageReader reader(&device, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(limitMb);
    if (!reader.read(&image))
        return {};
    return image;
}

// Qt's run-length reader writes only the pixels the runs give, and past a cut stream's
// end it takes the missing bytes from wherever its variables lay. Handed a picture of
// the size and format it would make itself, it fills that one instead: so it gets one
// that is index 0 throughout, and the stream gets zeros after its end.
QImage ReadRunLength(QIODevice& device, const BmpLayout& layout, int limitMb)
{
    const int64_t rows = std::abs(layout.height);
    if (layout.width <= 0 || layout.width > INT32_MAX || rows > INT32_MAX ||
        uint64_t(layout.width) * uint64_t(rows) > uint64_t(limitMb) * 1024 * 1024)
        return {};
    QImage image(int(layout.width), int(rows), QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    image.fill(0);
    const uchar* filled = image.constBits();
    QByteArray bytes = device.readAll();
    bytes.append(QByteArray(kRunLengthTail, '\0'));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    image = ReadWithQt(stream, limitMb, std::move(image));
    // A picture Qt made afresh holds what its memory held where no run went.
    return image.constBits() == filled ? image : QImage();
}

std::optional<LoadedPicture> ReadPicture(QIODevice& source, const BmpLayout& layout, int limitMb)
{
    QImage image =
        layout.IsRunLength() ? ReadRunLength(source, layout, limitMb) : ReadWithQt(source, limitMb);
    if (image.isNull())
        return std::nullopt;
    image = Opaque(WholeColorTable(std::move(image)));
    if (image.isNull())
        return std::nullopt;
    return LoadedPicture{std::move(image), layout.bits};
}

} // namespace

bool IsShortBmp(QIODevice& device)
{
    return WithLayout(device, [](QIODevice& source, const std::optional<BmpLayout>& layout) {
        return layout && IsShort(source, *layout);
    });
}

std::optional<LoadedPicture> LoadBmpPicture(QIODevice& device, int limitMb, bool* isShort)
{
    return WithLayout(device, [&](QIODevice& source, const std::optional<BmpLayout>& layout) {
        const bool cut = layout && IsShort(source, *layout);
        if (isShort)
            *isShort = cut;
        return layout && !cut ? ReadPicture(source, *layout, limitMb) : std::nullopt;
    });
}
