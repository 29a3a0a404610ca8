// The generated skin and key-top fonts: every picture the tables name is there at its
// size, and every glyph the key-font table names is in its font.
#include "BitmapResources.h"
#include "DeviceTestSupport.h"
#include "KeyFontTables.h"
#include "KeyPadTables.h"

#include <QPainterPath>
#include <QRawFont>

using namespace Lumbra;

TEST(LumbraAssets, EveryKeyBitmapLoadsAtItsSize)
{
    // For each size and key-pad entry, all four ids (up, down, focus, disabled) must load at
    // KeyBitmapSize(entry, size).
    for (int size = 0; size < kSizeCount; ++size) {
        for (int i = 0; i < kKeyPadEntryCount; ++i) {
            const KeyPadEntry& e = kKeyPadTables[size].entries[i];
            const PixelSize expected = KeyBitmapSize(i, size);
            for (int32_t id : {e.up, e.down, e.focus, e.disabled}) {
                const QPixmap bitmap = BitmapResources::Load(uint32_t(id));
                ASSERT_FALSE(bitmap.isNull()) << id;
                EXPECT_EQ(bitmap.width(), expected.width) << id;
                EXPECT_EQ(bitmap.height(), expected.height) << id;
            }
        }
    }
    // The looks of one key differ from each other.
    const KeyPadEntry& acOn = kKeyPadTables[4].entries[34];
    // Entry 34 at size 4 has ids 11092 to 11095, and each of the other three looks must differ
    // from the up image.
    ASSERT_EQ(acOn.up, 11092);
    const QImage up = BitmapResources::Load(11092).toImage();
    for (int32_t id : {11093, 11094, 11095})
        EXPECT_NE(BitmapResources::Load(uint32_t(id)).toImage(), up) << id;
}

TEST(LumbraAssets, BackgroundsSplashAndIconsHaveTheirSizes)
{
    for (int size = 0; size < kSizeCount; ++size) {
        const QPixmap pad = BitmapResources::Load(kKeyPadBackgroundIds[size]);
        EXPECT_EQ(pad.size(), QSize(kKeyPadBackgroundSizes[size].width, kKeyPadBackgroundSizes[size].height));
        const QPixmap lcd = BitmapResources::Load(kLCDBackgroundIds[size]);
        EXPECT_EQ(lcd.size(), QSize(kLCDBackgroundSizes[size].width, kLCDBackgroundSizes[size].height));
    }
    EXPECT_EQ(QSize(184, 250), BitmapResources::Load(9101).size());
    EXPECT_EQ(QSize(920, 645), BitmapResources::Load(9115).size());

    CRZDevice1 device;
    QPixmap splash;
    EXPECT_TRUE(device.LoadSplashBitmap(&splash));
    EXPECT_EQ(splash.size(), QSize(480, 320));
    // A null target makes LoadSplashBitmap return false.
    EXPECT_FALSE(device.LoadSplashBitmap(nullptr));
    for (const QIcon& icon : {device.GetMainIcon(), device.GetDocIcon()}) {
        const QList<QSize> sizes = icon.availableSizes();
        // Each icon holds exactly three sizes: 16, 32 and 48 pixels square.
        EXPECT_EQ(sizes.size(), 3);
        for (int pixels : {16, 32, 48})
            EXPECT_TRUE(sizes.contains(QSize(pixels, pixels))) << pixels;
    }
    // The main and document icons must not render the same image at 32 pixels.
    EXPECT_NE(device.GetMainIcon().pixmap(32).toImage(), device.GetDocIcon().pixmap(32).toImage());
    // An id nobody has.
    EXPECT_TRUE(BitmapResources::Load(1).isNull());
}

TEST(LumbraAssets, KeyTopFontsHoldEveryGlyphOfTheTable)
{
    QRawFont fonts[4];
    for (int face = 0; face < 4; ++face) {
        const QString path = QStringLiteral(RZ_KEY_FONT_DIR "/%1.ttf").arg(kFaceNames[face]);
        // Each of the four faces in kFaceNames is loaded at pixel size 24 and must report that
        // name as its family.
        fonts[face].loadFromFile(path, 24, QFont::PreferDefaultHinting);
        ASSERT_TRUE(fonts[face].isValid()) << path.toStdString();
        EXPECT_EQ(fonts[face].familyName(), QLatin1String(kFaceNames[face]));
    }
    int glyphs[4] = {};
    for (int i = 0; i < kKeyFontRecordCount; ++i) {
        const KeyFontEntry& r = kKeyFontTable[i];
        // FaceNameIndex maps the record's face name to the font slot 0 to 3.
        const int face = FaceNameIndex(r.face);
        const QChar character(char16_t(r.character));
        EXPECT_TRUE(fonts[face].supportsCharacter(character)) << r.face << " " << r.character;
        const QList<quint32> indexes = fonts[face].glyphIndexesForString(QString(character));
        ASSERT_EQ(indexes.size(), 1);
        // Glyph index 0 is a TrueType font's missing-glyph entry. A non-zero index with a
        // non-empty outline means the character is really drawn.
        EXPECT_NE(indexes[0], 0u) << r.face << " " << r.character;
        EXPECT_FALSE(fonts[face].pathForGlyph(indexes[0]).isEmpty());
        ++glyphs[face];
    }
    // Only the table's characters: "A" is in no face.
    for (const QRawFont& font : fonts)
        EXPECT_FALSE(font.supportsCharacter(QChar(u'A')));
    // 48 records use face 0, the same count DeviceTablesTest expects.
    EXPECT_EQ(glyphs[0], 48);
}
