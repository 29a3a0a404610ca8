/*
 * Pairs a key code with its key-font face and glyph through the device's key font table: SetCode
 * looks up face and glyph from a code, SetGlyph looks up a code from a face and glyph. A failed
 * lookup leaves the state untouched; once either succeeds, m_bValid stays true and both getters
 * report it.
 */
#include "CKeyTop.h"

#include "KeyFontEntry.h"
#include "RZDevice.h"

#include <cstring>

namespace {
// The probe's face field, without its terminator.
constexpr qsizetype kProbeFaceChars = sizeof(KeyFontEntry::face) - 1;
} // namespace

CKeyTop::CKeyTop(CRZDevice* device, COLORREF color) : m_crColor(color), m_pDevice(device) {}

bool CKeyTop::SetCode(const uint8_t* code)
{
    if (!code || !m_pDevice)
        return false;
    const KeyFontEntry* entry = m_pDevice->GetKeyFontEntry(*code);
    if (!entry)
        return false;
    m_bValid = true;
    m_nCode = *code;
    // The table's face field may fill its whole size without a terminator, so strnlen bounds it.
    m_strFace = QString::fromLatin1(entry->face, qsizetype(strnlen(entry->face, sizeof(entry->face))));
    m_chGlyph = char(entry->character);
    return true;
}

void CKeyTop::SetGlyph(const QString& face, const char* character)
{
    if (!m_pDevice || !character)
        return;
    // A face longer than the table's field names no key font; cutting it could match one.
    const QByteArray latin = face.toLatin1();
    if (latin.size() > kProbeFaceChars)
        return;
    // Zero-initialised, so the copied face ends in a terminator.
    KeyFontEntry probe{};
    std::memcpy(probe.face, latin.constData(), size_t(latin.size()));
    probe.character = uint8_t(*character);
    const uint8_t code = m_pDevice->GetKeyCodeByGlyph(&probe);
    // Code 0 means no key has this glyph.
    if (code == 0)
        return;
    m_bValid = true;
    m_nCode = code;
    m_strFace = face;
    m_chGlyph = *character;
}

bool CKeyTop::GetCode(uint8_t* code) const
{
    // The code is written even when nothing valid was set.
    if (code)
        *code = m_nCode;
    return m_bValid;
}

bool CKeyTop::GetGlyph(QString* face, char* character) const
{
    if (face)
        *face = m_strFace;
    if (character)
        *character = m_chGlyph;
    return m_bValid;
}
