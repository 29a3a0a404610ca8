#pragma once

// Reads RTF into rich text: the subset a rich edit control writes and reads, tolerantly.
// It never throws and never fails half-way: whatever could be read before a fault is
// kept. Its work and memory grow linearly with the input; no count in the input decides
// an allocation, groups nest at most kMaxRtfDepth deep (deeper ones are skipped) and
// \binN may only skip bytes that exist.
#include "RtfContent.h"

#include <QByteArrayView>

constexpr int kMaxRtfDepth = 1024;

struct RtfReadOptions {
    ByteFacePredicate isByteFace;
    // What text takes when the stream names no usable font: the receiving control's
    // default face and character set.
    CharFormat defaultFormat;
};

struct RtfReadResult {
    // The input starts with "{\rtf"; otherwise nothing was read.
    bool ok = false;
    RtfContent content;
    // Embedded objects and pictures left out (this system keeps none).
    int droppedObjects = 0;
};

RtfReadResult ReadRtf(QByteArrayView bytes, const RtfReadOptions& options);
