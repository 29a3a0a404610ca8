#pragma once

// The packed device-independent bitmap: a 40-byte info header, a colour table and the
// pixel rows, bottom row first, each padded to a multiple of four bytes. A BMP file is
// the 14-byte file header followed by such a block.
//
// The structures fix the layout only. Fields of a block are always read and written
// through DibField/SetDibField at the structure's offsets, little-endian, never by
// casting the bytes to a structure.
#include <QtEndian>
#include <cstddef>
#include <cstdint>

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight; // positive: rows bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4);
static_assert(offsetof(BITMAPINFOHEADER, biHeight) == 8);
static_assert(offsetof(BITMAPINFOHEADER, biPlanes) == 12);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);
static_assert(offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 24);
static_assert(offsetof(BITMAPINFOHEADER, biYPelsPerMeter) == 28);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
static_assert(offsetof(BITMAPINFO, bmiColors) == 40);

constexpr uint32_t BI_RGB = 0;
// "BM", the file size, a reserved word and the offset of the pixels.
constexpr uint32_t kBitmapFileHeaderSize = 14;
constexpr uint16_t kBitmapFileType = 0x4D42;

template <typename T> T DibField(const void* block, size_t offset)
{
    return qFromLittleEndian<T>(static_cast<const uint8_t*>(block) + offset);
}

template <typename T> void SetDibField(void* block, size_t offset, T value)
{
    qToLittleEndian<T>(value, static_cast<uint8_t*>(block) + offset);
}

// The bits per pixel a BMP is written with for a picture of this depth: 1 stays 1, 2 to
// 4 give 4, 5 to 8 give 8, 9 to 32 give 24. (A JPEG is always made from 24 bits.)
constexpr int BmpBitsForDepth(int depth)
{
    if (depth <= 1)
        return 1;
    if (depth <= 4)
        return 4;
    if (depth <= 8)
        return 8;
    return 24;
}

// Colour-table entries for a bit depth: 2, 16, 256, none at 24.
constexpr uint32_t DibColorCount(int bits)
{
    return bits == 1 ? 2u : bits == 4 ? 16u : bits == 8 ? 256u : 0u;
}

// Bytes of one pixel row, padded to four bytes.
constexpr uint64_t DibRowBytes(int bits, int64_t width)
{
    return uint64_t((int64_t(bits) * width + 31) / 32) * 4;
}
