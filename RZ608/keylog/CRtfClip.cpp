#include "CRtfClip.h"

#include <QWidget>

CRtfClip::CRtfClip() = default;
CRtfClip::~CRtfClip() = default;

bool CRtfClip::Create(QWidget* /*parent*/)
{
    // Widgetless: the control needs no window, and none can ever show by mistake.
    if (!m_wndEdit) {
        m_wndEdit = std::make_unique<RichEdit>();
        m_wndEdit->LimitText(RichEdit::kNoLimit);
    }
    return true;
}

bool CRtfClip::StreamIn(RichEdit& control, const QByteArray& rtf, bool whole)
{
    return control.StreamIn(rtf, whole ? RichEdit::StreamMode::Whole : RichEdit::StreamMode::Selection).ok;
}

QByteArray CRtfClip::StreamOut(const RichEdit& control, bool selection)
{
    return control.StreamOut(selection ? RichEdit::StreamMode::Selection : RichEdit::StreamMode::Whole);
}
