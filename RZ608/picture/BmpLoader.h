#pragma once

// Reading a BMP file's picture from bytes in memory. The file's layout is read from its
// header first (core or info header, bounded reads of our own); the picture itself comes
// from Qt's BMP reader, asked for that format only and under an allocation limit, so a
// hostile file cannot make it allocate more. The 52- and 56-byte headers, which hold their
// bit fields' masks and which Qt's reader does not know, reach it in the 40-byte form.
//
// Qt's reader leaves whatever the memory held where a file gives no pixels, so no file
// reaches it that could: a file shorter than its header's pixel data is refused, and a
// run-length picture starts from colour index 0, the format's background, where its runs
// skip pixels or its stream ends early.
#include <QImage>
#include <optional>

class QIODevice;

struct LoadedPicture {
    QImage image; // opaque: a 32-bit picture's alpha is dropped
    int bitsPerPixel = 0;
};

// Nothing for anything that is not a readable BMP within limitMb megabytes, nor for a
// short one, which *isShort (when given) tells apart: it is set as IsShortBmp answers, from
// the same reading of the headers.
std::optional<LoadedPicture> LoadBmpPicture(QIODevice& device, int limitMb, bool* isShort = nullptr);

// True when the device, from its position on, holds a BMP header whose pixel rows (or
// stated run-length data) reach past the device's end.
bool IsShortBmp(QIODevice& device);
