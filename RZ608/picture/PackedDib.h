#pragma once

// The bitmap block every picture save builds (Dib.h has its layout) and the BMP file
// around it.
//
// Colour tables, ours:
// - 1 bit: {black, white}; a pixel is white when r + g + b > 382.
// - 4 bits: the 16 standard colours 000000, 800000, 008000, 808000, 000080, 800080,
//   008080, C0C0C0, 808080, FF0000, 00FF00, FFFF00, 0000FF, FF00FF, 00FFFF, FFFFFF
//   (as RGB).
// - 8 bits: a 6 x 6 x 6 colour cube first (index 36 r + 6 g + b, levels 00, 33, 66, 99,
//   CC, FF), then 40 greys round(k x 255 / 41), k = 1..40.
// At 4 and 8 bits a pixel takes the nearest entry by squared RGB distance, ties to the
// lower index. 24 bits keep the colour.
#include "Dib.h"

#include <QImage>
#include <QRgb>
#include <cstdint>
#include <span>
#include <vector>

// The table for 1, 4 or 8 bits (empty otherwise).
std::span<const RGBQUAD> DibColorTable(int bits);
// The table entry a colour is written as, at 1, 4 or 8 bits.
int DibColorIndex(int bits, QRgb color);

// The packed bitmap of a picture at 1, 4, 8 or 24 bits: info header, colour table, rows
// bottom-up, zero-filled. Empty for another depth, a null picture, a BMP file that would
// pass 2^32 - 1 bytes or a block that cannot be allocated.
std::vector<uint8_t> BuildPackedDib(const QImage& zoomed, int bits);

// The 14-byte file header for a block: "BM", the file size, 0, the offset of the pixels
// (54 + the colour table).
std::vector<uint8_t> BmpFileHeader(const std::vector<uint8_t>& block);
