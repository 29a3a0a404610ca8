#pragma once

// The picture's pure steps, free of widgets: the captured screen as a one-bit picture,
// its outline, the enlargement by a whole zoom and the zoom a file opens at.
#include <QImage>

// Format_Mono with the table {0 black, 1 white}: a pixel is black exactly when its
// colour is 000000, whatever its alpha; every grey or colour is white.
QImage ScreenToMonochrome(const QImage& screen);

// With the outline a picture 4 pixels wider and higher: white, a 1-pixel black border,
// the screen at (2, 2). Without it the screen alone.
QImage ComposeCapture(const QImage& mono, bool outline);

// The picture stretched to width x height (Format_RGB32, opaque): destination (x, y)
// takes source (x * sw / width, y * sh / height), so whole zooms repeat every pixel
// exactly. Null when the result would pass 2^31 bytes or cannot be allocated.
QImage ZoomPicture(const QImage& source, int width, int height);

// The zoom a picture file opens at: the least n >= 1 with n x 132 >= width, at most 10,
// so a file saved at zoom n (132 or 128 pixels a step) opens at zoom n again.
int OpenedPictureZoom(int width);
