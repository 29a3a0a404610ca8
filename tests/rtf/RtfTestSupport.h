#pragma once

// Helpers of the RTF and rich-edit tests: formats by hand, fixtures by name.
#include "CharFormat.h"
#include "RichEdit.h"

#include <QFile>
#include <QString>

inline CharFormat Format(const QString& face, int twips, COLORREF color, bool autoColor = false,
                         uint32_t effects = 0, uint8_t charset = 0)
{
    CharFormat format;
    format.dwMask = CFM_ALL_KEPT;
    format.SetFaceName(face);
    format.yHeight = twips;
    format.crTextColor = autoColor ? 0 : color;
    format.dwEffects = effects | (autoColor ? CFE_AUTOCOLOR : 0);
    format.bCharSet = charset;
    return format;
}

// Inserts text at the end of the document in a format.
inline void Append(RichEdit& edit, const QString& text, const CharFormat& format)
{
    const int end = edit.GetTextLength();
    edit.SetSel(end, end);
    edit.SetSelectionCharFormat(format);
    edit.ReplaceSel(text);
}

inline QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(RTF_FIXTURES "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool IsKeyFace(const QString& face)
{
    return face.startsWith(u"DZW");
}
