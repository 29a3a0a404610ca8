// The constant tables: every entry where the rules put it.
#include "KeyFontTables.h"
#include "KeyPadTables.h"
#include "KeyTranslationTables.h"

#include <QRect>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace Lumbra;

// All five sizes list the same codes in entry order. Each up id is KeyBitmapId(size, code,
// kLookUp), with down, focus and disabled at +1, +2 and +3, and alternate and disableMask are 0.
TEST(LumbraKeyPadTables, FiveSizesListTheSameKeysWithIdsByTheRule)
{
    const KeyPadEntry* size0 = kKeyPadTables[0].entries;
    for (int size = 0; size < kSizeCount; ++size) {
        ASSERT_EQ(kKeyPadTables[size].count, 50);
        for (int i = 0; i < kKeyPadEntryCount; ++i) {
            const KeyPadEntry& e = kKeyPadTables[size].entries[i];
            SCOPED_TRACE(testing::Message() << "size " << size << " entry " << i);
            EXPECT_EQ(e.keyCode, size0[i].keyCode);
            EXPECT_EQ(e.up, KeyBitmapId(size, e.keyCode, kLookUp));
            EXPECT_EQ(e.down, e.up + 1);
            EXPECT_EQ(e.focus, e.up + 2);
            EXPECT_EQ(e.disabled, e.up + 3);
            EXPECT_EQ(e.alternate, 0);
            EXPECT_EQ(e.disableMask, 0);
        }
    }
    std::set<int> codes;
    for (int i = 0; i < kKeyPadEntryCount; ++i)
        codes.insert(size0[i].keyCode);
    // The 50 entries have 50 distinct key codes.
    EXPECT_EQ(codes.size(), 50u);
}

TEST(LumbraKeyPadTables, PositionsOfTellingKeys)
{
    struct Case {
        int size;
        int entry;
        int x, y, code;
    } cases[] = {
        {0, 0, 133, 33, 0x29},   {4, 0, 664, 166, 0x29},  {0, 34, 138, 127, 0x11}, {4, 34, 689, 633, 0x11},
        {2, 34, 414, 380, 0x11}, {3, 49, 551, 806, 0x32}, {1, 4, 36, 19, 0x7A},    {4, 45, 89, 1008, 0x72},
    };
    // Positions and codes are checked against literal values for chosen sizes and entries.
    for (const Case& c : cases) {
        const KeyPadEntry& e = kKeyPadTables[c.size].entries[c.entry];
        EXPECT_EQ(e.x, c.x) << c.size << "/" << c.entry;
        EXPECT_EQ(e.y, c.y) << c.size << "/" << c.entry;
        EXPECT_EQ(e.keyCode, c.code);
    }
}

TEST(LumbraKeyPadTables, KeyBitmapsFitTheBackgroundWithoutOverlap)
{
    for (int size = 0; size < kSizeCount; ++size) {
        // Each key's rectangle is its table position with its KeyBitmapSize. It must lie inside
        // the background and overlap none of the other keys (1225 pairs for 50 keys).
        const QRect background(0, 0, kKeyPadBackgroundSizes[size].width, kKeyPadBackgroundSizes[size].height);
        std::vector<QRect> keys;
        for (int i = 0; i < kKeyPadEntryCount; ++i) {
            const KeyPadEntry& e = kKeyPadTables[size].entries[i];
            const PixelSize bitmap = KeyBitmapSize(i, size);
            keys.emplace_back(e.x, e.y, bitmap.width, bitmap.height);
            EXPECT_TRUE(background.contains(keys.back())) << "size " << size << " entry " << i;
        }
        for (size_t a = 0; a < keys.size(); ++a)
            for (size_t b = a + 1; b < keys.size(); ++b)
                EXPECT_FALSE(keys[a].intersects(keys[b])) << "size " << size << ": " << a << " and " << b;
    }
    // AC/ON takes exactly its described sizes; other kinds grow by whole multiples.
    const PixelSize acOn[] = {{29, 19}, {57, 38}, {86, 57}, {114, 76}, {143, 95}};
    for (int size = 0; size < kSizeCount; ++size) {
        EXPECT_EQ(KeyBitmapSize(34, size).width, acOn[size].width);
        EXPECT_EQ(KeyBitmapSize(34, size).height, acOn[size].height);
    }
    // Entry 2 at size 4 is 55 by 150. Entry 50 and size 5 are out of range and give width 0.
    EXPECT_EQ(KeyBitmapSize(2, 4).width, 55);
    EXPECT_EQ(KeyBitmapSize(2, 4).height, 150);
    EXPECT_EQ(KeyBitmapSize(50, 0).width, 0);
    EXPECT_EQ(KeyBitmapSize(0, 5).width, 0);
}

TEST(LumbraKeyPadTables, ScreenRectanglesAndClickAreas)
{
    for (int size = 0; size < kSizeCount; ++size) {
        // k is the size's multiple of the base screen: size 4 gives 640 by 320.
        const int k = size + 1;
        EXPECT_EQ(kLCDRects[size].width, 128 * k);
        EXPECT_EQ(kLCDRects[size].height, 64 * k);
        // The screen control lies inside its bar.
        EXPECT_LE(kLCDRects[size].x + kLCDRects[size].width, kLCDBackgroundSizes[size].width);
        EXPECT_LE(kLCDRects[size].y + kLCDRects[size].height, kLCDBackgroundSizes[size].height);
        const int codes[] = {0x7A, 0x6A, 0x5A, 0x4A, 0x3A, 0x2A};
        // The six areas carry these codes in order. Each has left below right, fits the screen's
        // width, reaches its bottom edge, and starts at or after the previous area's right.
        for (int i = 0; i < kFunctionKeyCount; ++i) {
            const HitRect& r = kHitRects[size][i];
            EXPECT_EQ(r.keyCode, codes[i]);
            EXPECT_LT(r.left, r.right);
            EXPECT_LE(r.right, kLCDRects[size].width);
            EXPECT_EQ(r.bottom, kLCDRects[size].height);
            if (i > 0)
                EXPECT_LE(kHitRects[size][i - 1].right, r.left);
        }
    }
    // Size 4's last area spans 535 to 630, which is why the geometry test hits at x 629 and misses
    // at 630.
    EXPECT_EQ(kHitRects[4][5].left, 535);
    EXPECT_EQ(kHitRects[4][5].right, 630);
}

TEST(LumbraKeyFontTables, RecordsCodesAndFaces)
{
    std::set<int> codes;
    std::set<std::pair<std::string, int>> glyphs;
    int perFace[4] = {};
    for (int i = 0; i < kKeyFontRecordCount; ++i) {
        const KeyFontEntry& r = kKeyFontTable[i];
        SCOPED_TRACE(i);
        // kKeyFlagEnd may appear only in the terminator record at index kKeyFontRecordCount.
        EXPECT_NE(r.flags, kKeyFlagEnd);
        const int face = FaceNameIndex(r.face);
        ASSERT_GE(face, 0);
        ASSERT_LE(face, 3);
        ++perFace[face];
        EXPECT_EQ(r.faceRef, kFaceNames[face]);
        codes.insert(r.keyCode);
        // insert's second value is false when the same face and character pair is seen again.
        EXPECT_TRUE(glyphs.insert({r.face, r.character}).second) << "duplicate glyph";
        EXPECT_NE(r.keyTop[0], 0);
        EXPECT_NE(r.keyName[0], 0);
    }
    EXPECT_EQ(kKeyFontTable[kKeyFontRecordCount].flags, kKeyFlagEnd);
    EXPECT_EQ(kKeyFontTable[kKeyFontRecordCount].keyCode, 0);
    // 48 + 7 + 1 + 1 = 57 records across the four faces.
    EXPECT_EQ(perFace[0], 48);
    EXPECT_EQ(perFace[1], 7);
    EXPECT_EQ(perFace[2], 1);
    EXPECT_EQ(perFace[3], 1);

    // The 50 key-pad codes and the three pseudo keys.
    std::set<int> expected{0x6C, 0x7C, 0xF7};
    // The 50 pad codes plus the three extra make 53, so the three extra codes are not pad codes.
    for (int i = 0; i < kKeyPadEntryCount; ++i)
        expected.insert(kKeyPadTables[0].entries[i].keyCode);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(codes.size(), 53u);

    // Every alternate is also a record of the key-font table.
    for (int i = 0; i < kAlternateRecordCount; ++i) {
        const KeyFontEntry& a = kAlternateTable[i];
        // Each alternate's face and character must also be a key-font record, and its face is
        // never face 0.
        EXPECT_TRUE(glyphs.count({a.face, a.character})) << a.keyName;
        EXPECT_NE(FaceNameIndex(a.face), 0);
    }
    EXPECT_EQ(kAlternateTable[kAlternateRecordCount].flags, kKeyFlagEnd);
    // keyTop holds raw bytes, compared as stored.
    EXPECT_STREQ(kKeyFontTable[3].keyTop, "\x81\xA8");
    EXPECT_STREQ(kKeyFontTable[51].keyTop, "x,\x83\xC6,T");
}

TEST(LumbraTranslationTables, PcKeysAndCharacters)
{
    EXPECT_EQ(kPcKeyTable[0].virtualKey, 0x09);
    EXPECT_EQ(kPcKeyTable[19].keyCode, 0x38);
    // The reserved field is 0 in every PC key record.
    for (const PcKeyRecord& r : kPcKeyTable)
        EXPECT_EQ(r.reserved, 0);

    int valid = 0;
    // kCharTable is indexed by character code 0 to 255. Invalid records give InnerCode 0, and
    // valid codes above 0xFF have the high byte 0xE5 or 0xE6. 201 records are valid.
    for (int c = 0; c < 256; ++c) {
        const CharRecord& r = kCharTable[c];
        EXPECT_EQ(r.character, c);
        if (!r.valid) {
            EXPECT_EQ(r.InnerCode(), 0);
            continue;
        }
        ++valid;
        if (r.InnerCode() > 0xFF)
            EXPECT_TRUE(r.innerHigh == 0xE5 || r.innerHigh == 0xE6) << c;
    }
    EXPECT_EQ(valid, 201);
}
