#pragma once

// Rich text between the RTF codec and a text document: paragraphs of formatted runs. The
// reader produces it from RTF bytes, the writer turns it into RTF bytes; RichEdit moves
// it in and out of a QTextDocument. Keeping the codec on this plain model keeps it free
// of Qt's text classes, so it can be tested and fuzzed on its own.
#include "CharFormat.h"

#include <QString>
#include <functional>
#include <vector>

// Whether a face draws bytes rather than characters (a key-top font, for one). Text in
// such a face is held as U+0000 to U+00FF and never converted through a code page.
using ByteFacePredicate = std::function<bool(const QString& face)>;

struct RtfRun {
    CharFormat format; // every kept member set (CFM_ALL_KEPT)
    QString text;      // no paragraph ends; tabs and U+2028 line breaks may occur
};

struct RtfParagraph {
    ParaFormat format;
    std::vector<RtfRun> runs;
    // The format in force at the paragraph end: what an empty paragraph shows and what
    // typing into it takes.
    CharFormat markFormat;
    // Ended by a paragraph mark. Only the last paragraph of a range may be open.
    bool ended = false;

    bool IsEmpty() const;
};

struct RtfContent {
    std::vector<RtfParagraph> paragraphs;

    // The text with each paragraph end as "\r".
    QString PlainText() const;
};
