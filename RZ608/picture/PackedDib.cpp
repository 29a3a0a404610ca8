/*
 * Turns a zoomed picture into a packed bottom-up DIB block (info header, colour table, rows) at 1,
 * 4, 8 or 24 bits, and builds the matching BMP file header. For the palette depths each pixel is
 * mapped to an entry of a fixed table: at 1 bit by brightness, at 4 bits by searching all sixteen
 * entries, and at 8 bits by a shortcut over a colour cube and a grey ramp. IndexCache reuses the
 * mapping along runs of one colour, and FillRow packs the indices into rows the block already
 * holds zeroed.
 */
#include "PackedDib.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace {

constexpr RGBQUAD Quad(uint32_t rgb)
{
    // Takes 0xRRGGBB and fills the fields in declaration order, blue first: 0x123456 yields blue
    // 0x56, green 0x34, red 0x12.
    return RGBQUAD{uint8_t(rgb & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t((rgb >> 16) & 0xFF), 0};
}

constexpr std::array<RGBQUAD, 2> kTable1 = {Quad(0x000000), Quad(0xFFFFFF)};

constexpr std::array<RGBQUAD, 16> kTable4 = {Quad(0x000000), Quad(0x800000), Quad(0x008000), Quad(0x808000),
                                             Quad(0x000080), Quad(0x800080), Quad(0x008080), Quad(0xC0C0C0),
                                             Quad(0x808080), Quad(0xFF0000), Quad(0x00FF00), Quad(0xFFFF00),
                                             Quad(0x0000FF), Quad(0xFF00FF), Quad(0x00FFFF), Quad(0xFFFFFF)};

// Cube levels are multiples of 51, six per channel, filling indices 0 to 215; the 40 greys follow
// at 216 to 255.
constexpr int kCubeStep = 0x33;
constexpr int kCubeSize = 216;
constexpr int kGreyCount = 40;

// Grey(1) is 551 / 82 = 6 and Grey(40) is 20441 / 82 = 249, so the greys lie between the cube's
// black and white.
constexpr int Grey(int k)
{
    // round(k x 255 / 41), halves up
    return (k * 255 * 2 + 41) / 82;
}

constexpr std::array<RGBQUAD, 256> MakeTable8()
{
    std::array<RGBQUAD, 256> table{};
    // The index is 36r + 6g + b, with r, g and b each counting levels.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table[size_t(36 * r + 6 * g + b)] =
                    RGBQUAD{uint8_t(b * kCubeStep), uint8_t(g * kCubeStep), uint8_t(r * kCubeStep), 0};
    for (int k = 1; k <= kGreyCount; ++k) {
        const auto level = uint8_t(Grey(k));
        // Grey k goes to index 215 + k.
        table[size_t(kCubeSize + k - 1)] = RGBQUAD{level, level, level, 0};
    }
    return table;
}

constexpr std::array<RGBQUAD, 256> kTable8 = MakeTable8();

int Square(int value)
{
    return value * value;
}

int Distance(const RGBQUAD& entry, int r, int g, int b)
{
    return Square(r - entry.rgbRed) + Square(g - entry.rgbGreen) + Square(b - entry.rgbBlue);
}

int NearestIn(std::span<const RGBQUAD> table, int r, int g, int b)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < table.size(); ++i) {
        const int distance = Distance(table[i], r, g, b);
        // The strict less-than keeps the first of equal entries.
        if (distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

// The cube is a product of levels, so its nearest entry is the nearest level in each
// channel (51 is odd: no channel value lies halfway). The greys' distance is convex in
// the grey, smallest near the mean, so only the greys around it can be nearest.
int Nearest8(int r, int g, int b)
{
    // Adding 25 before dividing by 51 rounds to the nearest level: a channel of 200 gives 225 / 51
    // = 4, level 204.
    const int cube = 36 * ((r + 25) / 51) + 6 * ((g + 25) / 51) + (b + 25) / 51;
    int best = cube;
    int bestDistance = Distance(kTable8[size_t(cube)], r, g, b);
    // around estimates the grey step of the mean, and the loop tries two steps either side within
    // 1..40. For (128,128,128), around is 15744 / 765 = 20; the cube's level 153 lies at distance
    // 1875, while grey 21 (131) lies at 27 and wins with index 236.
    const int around = (r + g + b) * 41 / (3 * 255);
    for (int k = std::max(1, around - 2); k <= std::min(kGreyCount, around + 2); ++k) {
        const int index = kCubeSize + k - 1;
        const int distance = Distance(kTable8[size_t(index)], r, g, b);
        // Ties keep the cube entry.
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

// Remembers the last colour: pictures are runs of few colours.
class IndexCache {
public:
    explicit IndexCache(int bits) : m_bits(bits) {}
    int operator()(QRgb color)
    {
        // Alpha is forced to opaque so colours differing only in alpha share the cache. m_color
        // starts as 0, which is never opaque, so the first call always computes.
        color |= 0xFF000000u;
        if (color != m_color) {
            m_color = color;
            m_index = DibColorIndex(m_bits, color);
        }
        return m_index;
    }

private:
    int m_bits;
    QRgb m_color = 0;
    int m_index = 0;
};

void FillRow(uint8_t* out, const QRgb* in, int width, int bits, IndexCache& index)
{
    switch (bits) {
    case 1:
        for (int x = 0; x < width; ++x) {
            // Rows arrive zeroed, so only set bits are written; the leftmost pixel is the byte's
            // top bit, and x = 10 sets bit 0x20 of byte 1.
            if (index(in[x]))
                out[x >> 3] |= uint8_t(0x80u >> (x & 7));
        }
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            out[x >> 1] |= uint8_t(index(in[x]) << ((x & 1) ? 0 : 4));
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            out[x] = uint8_t(index(in[x]));
        break;
    // At 24 bits each pixel is stored blue, green, red.
    default:
        for (int x = 0; x < width; ++x) {
            out[3 * x] = uint8_t(qBlue(in[x]));
            out[3 * x + 1] = uint8_t(qGreen(in[x]));
            out[3 * x + 2] = uint8_t(qRed(in[x]));
        }
        break;
    }
}

} // namespace

std::span<const RGBQUAD> DibColorTable(int bits)
{
    switch (bits) {
    case 1:
        return kTable1;
    case 4:
        return kTable4;
    case 8:
        return kTable8;
    default:
        return {};
    }
}

int DibColorIndex(int bits, QRgb color)
{
    const int r = qRed(color);
    const int g = qGreen(color);
    const int b = qBlue(color);
    switch (bits) {
    case 1:
        // Entry 1 for a sum above half of 765: (128,128,127) sums to 383 and gives 1, while
        // (127,127,128) sums to 382 and gives 0.
        return r + g + b > 382 ? 1 : 0;
    case 4:
        return NearestIn(kTable4, r, g, b);
    case 8:
        return Nearest8(r, g, b);
    default:
        // Depths without a table map to 0.
        return 0;
    }
}

std::vector<uint8_t> BuildPackedDib(const QImage& zoomed, int bits)
{
    if (zoomed.isNull() || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return {};
    const int width = zoomed.width();
    const int height = zoomed.height();
    const uint64_t rowBytes = DibRowBytes(bits, width);
    const uint64_t tableBytes = uint64_t(DibColorCount(bits)) * sizeof(RGBQUAD);
    // Sizes are added in 64 bits. A block that, with the file header, would pass 32 bits is
    // refused, since the file header stores the size in 32 bits.
    const uint64_t blockBytes = sizeof(BITMAPINFOHEADER) + tableBytes + rowBytes * uint64_t(height);
    if (kBitmapFileHeaderSize + blockBytes > std::numeric_limits<uint32_t>::max())
        return {};
    // Other formats are converted to RGB32 so that every scan line reads as QRgb values.
    const QImage source = zoomed.format() == QImage::Format_RGB32 || zoomed.format() == QImage::Format_ARGB32
                              ? zoomed
                              : zoomed.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return {};
    std::vector<uint8_t> block;
    try {
        // The block is zero-filled: FillRow only ORs bits into the palette rows, and header fields
        // not set below stay 0.
        block.assign(size_t(blockBytes), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    uint8_t* header = block.data();
    SetDibField<uint32_t>(header, offsetof(BITMAPINFOHEADER, biSize), sizeof(BITMAPINFOHEADER));
    SetDibField<int32_t>(header, offsetof(BITMAPINFOHEADER, biWidth), width);
    SetDibField<int32_t>(header, offsetof(BITMAPINFOHEADER, biHeight), height);
    SetDibField<uint16_t>(header, offsetof(BITMAPINFOHEADER, biPlanes), 1);
    SetDibField<uint16_t>(header, offsetof(BITMAPINFOHEADER, biBitCount), uint16_t(bits));
    uint8_t* table = header + sizeof(BITMAPINFOHEADER);
    for (const RGBQUAD& entry : DibColorTable(bits)) {
        *table++ = entry.rgbBlue;
        *table++ = entry.rgbGreen;
        *table++ = entry.rgbRed;
        *table++ = entry.rgbReserved;
    }
    IndexCache index(bits);
    uint8_t* row = table;
    // Rows go bottom-up: the image's last line is written first, matching the positive height.
    for (int y = height - 1; y >= 0; --y, row += rowBytes)
        FillRow(row, reinterpret_cast<const QRgb*>(source.constScanLine(y)), width, bits, index);
    return block;
}

std::vector<uint8_t> BmpFileHeader(const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> header(kBitmapFileHeaderSize, 0);
    // A block too short to hold an info header gets an all-zero file header.
    if (block.size() < sizeof(BITMAPINFOHEADER))
        return header;
    const int bits = DibField<uint16_t>(block.data(), offsetof(BITMAPINFOHEADER, biBitCount));
    // Pixel data starts after both headers and the colour table, counted as if the block's info
    // header were sizeof(BITMAPINFOHEADER) long.
    const uint32_t pixels = kBitmapFileHeaderSize + sizeof(BITMAPINFOHEADER) + DibColorCount(bits) * 4;
    SetDibField<uint16_t>(header.data(), 0, kBitmapFileType);
    // Offset 2 holds the file size, the file header plus the block; offset 6 holds the reserved
    // fields as zero; offset 10 holds where the pixels start.
    SetDibField<uint32_t>(header.data(), 2, uint32_t(kBitmapFileHeaderSize + block.size()));
    SetDibField<uint32_t>(header.data(), 6, 0);
    SetDibField<uint32_t>(header.data(), 10, pixels);
    return header;
}
