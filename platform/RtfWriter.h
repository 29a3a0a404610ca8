#pragma once

// Writes rich text as RTF, the subset a rich edit control writes: font and colour
// tables, character formats, paragraph alignment and indents, \'hh and \u escapes. The
// output depends only on the input, byte for byte.
#include "RtfContent.h"

#include <QByteArray>

struct RtfWriteOptions {
    // Font 0 (\deff0): the face and character set text without its own face shows in.
    CharFormat defaultFormat;
    ByteFacePredicate isByteFace;
    // The document's code page (\ansicpgN), also the code page of character sets 0 and 1.
    int codePage = 1252;
};

QByteArray WriteRtf(const RtfContent& content, const RtfWriteOptions& options);
