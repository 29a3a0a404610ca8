#pragma once

// The key-log frame's scratch rich-edit control: a hidden control that holds the text a
// typing run replaced (for the view's own undo) and, later, clipboard text being
// filtered. It never shows; it lives as long as its frame.
#include "RichEdit.h"

#include <QByteArray>
#include <memory>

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
    // objects, so this is also the form without objects.
    static QByteArray StreamOut(const RichEdit& control, bool selection);

    std::unique_ptr<RichEdit> m_wndEdit;
};
