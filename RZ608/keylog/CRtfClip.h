#pragma once

// The key-log frame's scratch rich-edit control: a hidden control that holds the text a
// typing run replaced (for the view's own undo) and clipboard text being cleaned before
// a paste. It never shows; it lives as long as its frame. Also the rich-text filter that
// turns pasted tables into tab-separated lines and drops spacing, kerning, highlighting
// and raised or lowered text.
#include "RichEdit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

class CSubFile;
class QWidget;

class CRtfClip {
public:
    CRtfClip();
    ~CRtfClip();

    // Makes the hidden control (once) with the view's text limit.
    bool Create(QWidget* parent);
    bool IsCreated() const { return m_wndEdit != nullptr; }

    // RTF into the control: the whole text, or in place of the selection (one undo step).
    static bool StreamIn(RichEdit& control, const QByteArray& rtf, bool whole);
    // The control's whole text, or its selection, as RTF. Key logs hold no embedded
    // objects, so this is also the form without objects. With text given, it also gets
    // the text streamed out, paragraph ends as "\r".
    static QByteArray StreamOut(const RichEdit& control, bool selection, QString* text = nullptr);

    // The filter: the whole source (read from its start) appended to the target. The
    // target's length afterwards; 0 at once for an empty source. The target's memory
    // limit may throw std::bad_alloc.
    static int FilterRtf(CSubFile& target, CSubFile& source);
    // The same on bytes. The output is never longer than 7/6 of the input.
    static QByteArray FilterRtfBytes(QByteArrayView source);
    // The class of the text at p (a backslash starts every class but 0), reading only
    // bytes before end: 1 "\row" and CR LF, 2 "\row", 3 "\tr...", 4 "\cellx",
    // 5 "\intbl" and a blank, 6 "\intbl", 7 "\cell" and a blank, 8 "\cell",
    // 9 "\kerning", 10 "\slmult" and a digit, 11 "\sl" and a digit or minus,
    // 12 "\highlight", 13 "\up", 14 "\dn", 15 "\sb", 16 "\sa" (each and a digit),
    // 17 "\super", 18 "\sub", 19 "\nosupersub"; 0 anything else.
    static int MatchControlWord(const char* p, const char* end);

    std::unique_ptr<RichEdit> m_wndEdit;
};
