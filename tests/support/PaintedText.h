#pragma once

// What a text edit shows on screen: its viewport painted offscreen, and the colour each
// character comes out in there, so a test sees what the user sees rather than what the
// document or the overlay claims.
#include <QImage>
#include <cstdint>
#include <vector>

class QTextEdit;

// The viewport as the widget paints it now.
QImage PaintedViewport(QTextEdit& edit);

// The colours the characters from 0 up to count are painted in, as 0x00BBGGRR: for each,
// the commonest colour of its cell other than the background (the commonest colour of
// the whole picture), or the background's when nothing else shows there. Glyphs large
// enough to have solid strokes read reliably.
std::vector<uint32_t> PaintedColors(const QTextEdit& edit, const QImage& viewport, int count);
