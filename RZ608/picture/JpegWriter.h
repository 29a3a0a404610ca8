#pragma once

// The JPEG writer: a packed 24-bit bitmap (Dib.h) into a baseline JFIF stream, written
// with libjpeg's C API to an open C stream. The caller opens and closes the stream.
#include <cstdio>

struct BITMAPINFO;

// False, without writing anything, for a missing bitmap or stream, a stream already in
// error, planes other than 1, compression, colours used, bits other than 0 and 24, or a
// width or height not above 0. False as well for any error libjpeg meets while writing
// (it prints nothing). Rows are read bottom-up, ((width x 3 + 3) / 4) x 4 bytes each,
// right after the 40-byte header.
bool WriteJpegFile(const BITMAPINFO* bitmap, int quality, bool progressive, FILE* file);
