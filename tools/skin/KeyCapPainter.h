#pragma once

// Draws one key bitmap: a rounded key cap with gradient, bevel highlight and soft
// shadow, labelled with its key-top text, over the patch of key-pad background it
// covers (so its corners blend into the skin).
#include "SkinStyle.h"

#include <QImage>
#include <QString>

enum class CapLook { Up, Down, Focus, Disabled };

struct KeyCapDesign {
    QString label;
    SkinStyle::Family family;
    double scale;  // pixels of this size per pixel of size 0
    int sizeIndex; // 0..4; a pressed cap sinks by one pixel per size step
};

QImage PaintKeyCap(const QImage& backgroundPatch, const KeyCapDesign& cap, CapLook look);
