// Key-top fonts and glyphs: lookups in both directions and the lazy tables behind them.
#include "DeviceTestSupport.h"

#include <cstring>

using LumbraGlyphs = DeviceFixture;

namespace {
// Fills in only the face and the character; strncpy copies at most one byte less than the field,
// so the zeroed last byte keeps the face terminated and a longer face is cut short.
KeyFontEntry Probe(const char* face, char character)
{
    KeyFontEntry probe{};
    std::strncpy(probe.face, face, sizeof probe.face - 1);
    probe.character = uint8_t(character);
    return probe;
}
} // namespace

TEST_F(LumbraGlyphs, KeyFontEntryPrefersTheAlternates)
{
    struct Case {
        uint8_t code;
        const char* face;
        char character;
    } cases[] = {
        {0x52, "DZW02", 'z'}, {0x76, "DZW02", 'b'}, {0x66, "DZW04", 'v'}, {0x75, "DZW03", '7'},
        {0x11, "DZW01", 'O'}, {0xF7, "DZW02", '.'}, {0x46, "DZW02", 'k'}, {0x7C, "DZW02", 'Q'},
    };
    for (const Case& c : cases) {
        // Where a key has glyphs in more than one face, the alternate entry is returned: 0x52
        // gives DZW02 'z', although DZW01 'c' also maps to 0x52.
        const KeyFontEntry* entry = device->GetKeyFontEntry(c.code);
        ASSERT_TRUE(entry) << int(c.code);
        EXPECT_STREQ(entry->face, c.face);
        EXPECT_EQ(entry->character, uint8_t(c.character));
        // The returned entry's keyCode matches the code that was asked for.
        EXPECT_EQ(entry->keyCode, c.code);
    }
    // Codes without a key return nullptr.
    EXPECT_EQ(device->GetKeyFontEntry(0x01), nullptr);
    EXPECT_EQ(device->GetKeyFontEntry(0x00), nullptr);
    EXPECT_STREQ(device->GetKeyFontEntry(0x52)->keyName, "*10^x");
}

TEST_F(LumbraGlyphs, KeyCodeByGlyph)
{
    struct Case {
        const char* face;
        char character;
        uint8_t code;
    } cases[] = {
        {"DZW01", 'c', 0x52}, {"DZW02", 'z', 0x52}, {"DZW03", 'c', 0},
        {"DZW01", 'O', 0x11}, {"DZW02", 'H', 0x6C}, {"DZW04", 'v', 0x66},
        {"dzw01", 'O', 0},    {"DZW05", 'O', 0},    {"", 'O', 0},
    };
    for (const Case& c : cases) {
        const KeyFontEntry probe = Probe(c.face, c.character);
        EXPECT_EQ(device->GetKeyCodeByGlyph(&probe), c.code) << c.face << " " << c.character;
    }
    // A null entry returns 0 instead of failing.
    EXPECT_EQ(device->GetKeyCodeByGlyph(nullptr), 0);
    // A face filling the whole field, unterminated, is compared within the field.
    KeyFontEntry unterminated{};
    // Every byte of the face is 'D' and there is no terminator; the lookup must stay within the
    // field and returns 0.
    std::memset(unterminated.face, 'D', sizeof unterminated.face);
    unterminated.character = 'O';
    EXPECT_EQ(device->GetKeyCodeByGlyph(&unterminated), 0);
}

TEST_F(LumbraGlyphs, NamesAndKeyTestsByGlyph)
{
    struct Case {
        uint8_t glyph;
        const char* face;
        const char* name; // nullptr: none
        bool key;
        bool keyEx;
    } cases[] = {
        {'$', "DZW01", "Right", true, true},    {'v', "DZW04", "S<>D", true, true},
        {'O', "Arial", "AC/ON", false, false},  {'A', "DZW01", nullptr, false, false},
        {'Q', "DZW02", "Cap.Ans", false, true}, {'H', "DZW02", "Cap.Screen", false, true},
        {'.', "DZW02", "PAUSE", true, true},    {'7', "DZW03", "7", true, true},
        {'O', "DZW05", "AC/ON", false, false},  {'z', "DZW02", "*10^x", true, true},
        {'z', "DZW01", "ab/c", true, true},     {'k', "DZW03", nullptr, false, false},
        {'O', nullptr, "AC/ON", false, false},  {'O', "dzw01", "AC/ON", false, false},
    };
    for (const Case& c : cases) {
        // A null face is printed as (null), since streaming a null char pointer is undefined.
        SCOPED_TRACE(testing::Message() << c.glyph << " " << (c.face ? c.face : "(null)"));
        const char* name = device->GetKeyNameByGlyph(c.glyph, c.face);
        if (c.name)
            EXPECT_STREQ(name, c.name);
        else
            EXPECT_EQ(name, nullptr);
        EXPECT_EQ(device->IsKeyGlyph(c.glyph, c.face), c.key);
        EXPECT_EQ(device->IsKeyGlyphEx(c.glyph, c.face), c.keyEx);
    }
}

TEST_F(LumbraGlyphs, LazyTablesAreIndependentOfBuildOrder)
{
    // Every order in which the three tables can be built first gives the same answers.
    using Step = void (*)(CRZDevice&);
    // Each step is the first call that needs one of the three lazily built tables.
    const Step build[] = {
        [](CRZDevice& d) { d.BuildKeyGlyphTable(); },
        [](CRZDevice& d) { d.IsKeyGlyph('O', "DZW01"); },
        [](CRZDevice& d) { d.IsKeyGlyphEx('O', "DZW01"); },
    };
    // All six orders of the three steps.
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        // A separate device for each order, so each order starts from its own device.
        CRZDevice1 fresh;
        CRZDevice& d = fresh;
        for (int step : order)
            build[step](d);
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        EXPECT_STREQ(d.GetKeyNameByGlyph('v', "DZW04"), "S<>D");
        EXPECT_TRUE(d.IsKeyGlyph('v', "DZW04"));
        EXPECT_FALSE(d.IsKeyGlyph('Q', "DZW02"));
        EXPECT_TRUE(d.IsKeyGlyphEx('Q', "DZW02"));
        EXPECT_FALSE(d.IsKeyGlyphEx('Q', "DZW01"));
    }
    // Whole-table agreement: a glyph is a key for IsKeyGlyph exactly when it has a name
    // and is no pseudo key; IsKeyGlyphEx adds the pseudo keys.
    for (const char* face : {"DZW01", "DZW02", "DZW03", "DZW04"}) {
        // 256 glyphs in each of the four faces, 1024 checks in all.
        for (int glyph = 0; glyph < 256; ++glyph) {
            const char* name = device->GetKeyNameByGlyph(uint8_t(glyph), face);
            // Only these two names count as pseudo keys here.
            const bool pseudo = name && (!std::strcmp(name, "Cap.Ans") || !std::strcmp(name, "Cap.Screen"));
            EXPECT_EQ(device->IsKeyGlyph(uint8_t(glyph), face), name && !pseudo) << face << " " << glyph;
            EXPECT_EQ(device->IsKeyGlyphEx(uint8_t(glyph), face), name != nullptr) << face << " " << glyph;
        }
    }
}

TEST_F(LumbraGlyphs, KeyFonts)
{
    for (const char* face : {"DZW01", "DZW02", "DZW03", "DZW04"})
        EXPECT_TRUE(device->IsKeyFont(face)) << face;
    // Only the four exact face names count; a trailing space, lowercase letters, an empty string
    // or any other face do not.
    for (const char* face : {"DZW05", "dzw01", "DZW01 ", "", "Arial"})
        EXPECT_FALSE(device->IsKeyFont(face)) << face;
    // A null face is refused.
    EXPECT_FALSE(device->IsKeyFont(nullptr));
}
