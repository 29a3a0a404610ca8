// Key-top fonts and glyphs: which face and character draw a key in a key log, and the
// lookups by glyph that the key-log view asks for every character it scans. Those are
// direct indexes into tables built on first use; only the lookups by record walk the
// key-font table.
#include "RZDevice1.h"

#include "KeyFontTables.h"

#include <cstring>
#include <new>

using namespace Lumbra;

namespace {

// Row of a face in the name and flag tables: any face that is not DZW02 to DZW04 is
// looked up as DZW01.
int GlyphRow(const char* face)
{
    const int index = FaceNameIndex(face);
    return index >= 1 && index <= 3 ? index : 0;
}

} // namespace

void CRZDevice1::BuildKeyGlyphTable()
{
    if (m_bKeyGlyphNamesBuilt)
        return;
    for (auto& row : m_keyGlyphNames)
        row.fill(nullptr);
    // A later record with the same face and character would replace an earlier one.
    for (const KeyFontEntry* record = kKeyFontTable; record->flags != kKeyFlagEnd; ++record)
        m_keyGlyphNames[size_t(GlyphRow(record->face))][record->character] = record->keyName;
    m_bKeyGlyphNamesBuilt = true;
}

const char* CRZDevice1::GetKeyNameByGlyph(uint8_t glyph, const char* fontFace)
{
    BuildKeyGlyphTable();
    return m_keyGlyphNames[size_t(GlyphRow(fontFace))][glyph];
}

bool CRZDevice1::IsKeyGlyph(uint8_t glyph, const char* fontFace)
{
    if (!m_bKeyGlyphFlagsBuilt) {
        for (auto& row : m_keyGlyphFlags)
            row.fill(0);
        for (const KeyFontEntry* record = kKeyFontTable; record->flags != kKeyFlagEnd; ++record) {
            if (!(record->flags & (kKeyFlagPseudoKey | kKeyFlagHidden)))
                m_keyGlyphFlags[size_t(GlyphRow(record->face))][record->character] = 1;
        }
        m_bKeyGlyphFlagsBuilt = true;
    }
    const int index = FaceNameIndex(fontFace);
    if (index < 0 || index > 3)
        return false;
    return m_keyGlyphFlags[size_t(index)][glyph] != 0;
}

bool CRZDevice1::IsKeyGlyphEx(uint8_t glyph, const char* fontFace)
{
    if (!m_keyFontRecords) {
        auto* records = new (std::nothrow) std::array<std::array<KeyFontEntry, 256>, kFaceCount>();
        if (!records)
            return false;
        m_keyFontRecords.reset(records);
        for (const KeyFontEntry* record = kKeyFontTable; record->flags != kKeyFlagEnd; ++record) {
            const int face = FaceNameIndex(record->face);
            if (face >= 0)
                (*m_keyFontRecords)[size_t(face)][record->character] = *record;
        }
    }
    if (!fontFace)
        return false;
    for (const auto& face : *m_keyFontRecords) {
        const KeyFontEntry& record = face[glyph];
        if (record.faceRef && !(record.flags & kKeyFlagHidden) && std::strcmp(record.face, fontFace) == 0)
            return true;
    }
    return false;
}

uint8_t CRZDevice1::GetKeyCodeByGlyph(const KeyFontEntry* probe)
{
    if (!probe)
        return 0;
    for (const KeyFontEntry* record = kKeyFontTable; record->flags != kKeyFlagEnd; ++record) {
        // The probe comes from the caller; its face need not be terminated.
        if (record->character == probe->character &&
            std::strncmp(record->face, probe->face, sizeof record->face) == 0)
            return record->keyCode;
    }
    return 0;
}

const KeyFontEntry* CRZDevice1::GetKeyFontEntry(uint8_t keyCode)
{
    if (keyCode == 0)
        return nullptr;
    for (const KeyFontEntry* table : {kAlternateTable, kKeyFontTable}) {
        for (const KeyFontEntry* record = table; record->flags != kKeyFlagEnd; ++record) {
            if (record->keyCode == keyCode)
                return record;
        }
    }
    return nullptr;
}

bool CRZDevice1::IsKeyFont(const char* fontFace)
{
    const int index = FaceNameIndex(fontFace);
    return index >= 0 && index <= 3;
}
