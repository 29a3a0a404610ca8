#pragma once

// The Lumbra skin as pictures: the key pad and screen bar backgrounds of each size, the
// key bitmaps over them, the splash picture and the two icons.
#include "KeyCapPainter.h"

#include <QImage>
#include <QString>
#include <vector>

// The key pad of one size without its keys, shift legends printed.
QImage PaintKeyPadBackground(int sizeIndex);
// The screen bar of one size: model name and a bezel around the screen.
QImage PaintLCDBackground(int sizeIndex);

// The four looks of key-pad entry entryIndex at one size, cut from that size's
// background.
std::vector<QImage> PaintKeyBitmaps(const QImage& keyPadBackground, int sizeIndex, int entryIndex);

// The key-pad background with the up bitmaps placed: what the user sees.
QImage ComposeKeyPad(const QImage& keyPadBackground, int sizeIndex, const std::vector<QImage>& upBitmaps);

QImage PaintSplash(const QImage& lcdBar0, const QImage& keyPad0);
QImage PaintCalculatorIcon(int pixels);
QImage PaintKeyLogIcon(int pixels);

// The key-top text of a key code as a key shows it; empty for an unknown code.
QString KeyLabel(int keyCode);
