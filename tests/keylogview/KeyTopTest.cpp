// The key-top object against the Lumbra key-font table.
#include "RZDevice1.h"
#include "keylog/CKeyTop.h"

#include <gtest/gtest.h>

TEST(KeyTop, CodeToGlyph)
{
    CRZDevice1 device;
    struct Case {
        uint8_t code;
        bool valid;
        const char* face;
        char character;
    } cases[] = {
        {0x52, true, "DZW02", 'z'}, // the alternate entry wins
        {0x11, true, "DZW01", 'O'},
        {0xF7, true, "DZW02", '.'}, // pause
        {0x01, false, "", 0},
    };
    for (const Case& c : cases) {
        CKeyTop key(&device, 0x123456);
        // Each case uses a fresh key-top, so a valid code from an earlier case cannot carry over
        // into an invalid one.
        EXPECT_EQ(key.SetCode(&c.code), c.valid) << int(c.code);
        QString face;
        char character = 0;
        uint8_t code = 0xEE;
        EXPECT_EQ(key.GetGlyph(&face, &character), c.valid);
        EXPECT_EQ(key.GetCode(&code), c.valid);
        EXPECT_EQ(face, QString::fromLatin1(c.face));
        EXPECT_EQ(character, c.character);
        // On an invalid code, GetCode still overwrites the 0xEE preset with 0. This shows a failed
        // read clears its output rather than leaving it as it was.
        EXPECT_EQ(code, c.valid ? c.code : 0);
        EXPECT_EQ(key.GetColor(), 0x123456u);
    }
}

// Face and character map back to a code. Both DZW01 'c' and DZW02 'z' give 0x52, yet CodeToGlyph
// returns DZW02 'z' for 0x52, so the mapping is not one-to-one.
TEST(KeyTop, GlyphToCode)
{
    CRZDevice1 device;
    struct Case {
        QString face;
        char character;
        bool valid;
        uint8_t code;
    } cases[] = {
        {"Arial", 'O', false, 0},
        {"DZW01", 'c', true, 0x52},
        {"DZW02", 'z', true, 0x52},
        {"DZW01", 'O', true, 0x11},
        {"DZW01", 'A', false, 0},
        // Longer than the table's face field: cut short it would read as DZW01.
        {"DZW01" + QString(14, u'x'), 'O', false, 0},
        {QString(19, u'D'), 'O', false, 0},
    };
    for (const Case& c : cases) {
        CKeyTop key(&device, 77);
        key.SetGlyph(c.face, &c.character);
        uint8_t code = 0;
        EXPECT_EQ(key.GetCode(&code), c.valid) << c.face.toStdString() << c.character;
        EXPECT_EQ(code, c.code);
        QString face;
        char character = 0;
        key.GetGlyph(&face, &character);
        // After a failed lookup, GetGlyph gives an empty face instead of the face that was passed
        // in.
        EXPECT_EQ(face, c.valid ? c.face : QString());
        EXPECT_EQ(key.GetColor(), 77u);
    }
}

TEST(KeyTop, WithoutDeviceStaysInvalid)
{
    // With no device, no key-font table is available, so neither SetCode nor SetGlyph can make the
    // key valid.
    CKeyTop key(nullptr, 5);
    const uint8_t code = 0x11;
    EXPECT_FALSE(key.SetCode(&code));
    key.SetGlyph("DZW01", "O");
    EXPECT_FALSE(key.GetCode(nullptr));
}
