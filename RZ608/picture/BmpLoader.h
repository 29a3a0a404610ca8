#pragma once

// Reading a BMP file's picture from bytes in memory. The file's own bits per pixel are
// read from its header first (core or info header, bounded reads of our own); the
// picture itself comes from Qt's BMP reader, asked for that format only and under an
// allocation limit, so a hostile file cannot make it allocate more.
#include <QImage>
#include <optional>

class QIODevice;

struct LoadedPicture {
    QImage image; // opaque: a 32-bit picture's alpha is dropped
    int bitsPerPixel = 0;
};

// Nothing for anything that is not a readable BMP within limitMb megabytes.
std::optional<LoadedPicture> LoadBmpPicture(QIODevice& device, int limitMb);
