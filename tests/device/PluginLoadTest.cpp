// The real plug-in, loaded as the program loads it: its exports, its versions, and one
// call of every group of the device interface through a CRZDevice pointer. This program
// links RZCommon only; the plug-in brings everything else.
#include "AppMainWindow.h"
#include "BitmapResources.h"
#include "RZDevice.h"
#include "RZDialogBar.h"
#include "RZKey.h"
#include "RZMessages.h"
#include "ScreenMetrics.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using CreateFunction = CRZDevice* (*)();
using DeleteFunction = void (*)(CRZDevice*);
using VersionFunction = int (*)();

// Opens the built plug-in before each test and resolves the four exports the program looks up;
// RTLD_NOW resolves every symbol at open so a missing one fails here, and RTLD_LOCAL keeps the
// plug-in's symbols out of later lookups. A failed assertion in SetUp ends the test before its
// body runs.
class LumbraPluginLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_library = dlopen(RZ_LUMBRA_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        create = reinterpret_cast<CreateFunction>(dlsym(m_library, "CreateCRZDevice"));
        destroy = reinterpret_cast<DeleteFunction>(dlsym(m_library, "DeleteCRZDevice"));
        major = reinterpret_cast<VersionFunction>(dlsym(m_library, "GetMajorVersion"));
        minor = reinterpret_cast<VersionFunction>(dlsym(m_library, "GetMinorVersion"));
        ASSERT_TRUE(create && destroy && major && minor);
    }
    // SetUp may stop before dlopen succeeds, so the handle is checked; each test gets its own open
    // and close.
    void TearDown() override
    {
        if (m_library)
            dlclose(m_library);
    }

    CreateFunction create = nullptr;
    DeleteFunction destroy = nullptr;
    VersionFunction major = nullptr;
    VersionFunction minor = nullptr;

private:
    // Kept private: the tests reach the plug-in only through the four function pointers.
    void* m_library = nullptr;
};

} // namespace

TEST_F(LumbraPluginLoad, ExportsAndVersions)
{
    EXPECT_EQ(major(), 1);
    EXPECT_EQ(minor(), 0);
    // Deleting a null device is accepted, even before any device exists.
    destroy(nullptr);
    CRZDevice* device = create();
    ASSERT_NE(device, nullptr);
    destroy(device);
}

TEST_F(LumbraPluginLoad, KeyTopFontsAreRegisteredWithTheFirstDevice)
{
    // The four key-top font families are looked up in the application's font database after the
    // first device is made.
    CRZDevice* device = create();
    ASSERT_NE(device, nullptr);
    for (const char* family : {"DZW01", "DZW02", "DZW03", "DZW04"})
        EXPECT_TRUE(QFontDatabase::families().contains(QLatin1String(family))) << family;
    destroy(device);
}

TEST_F(LumbraPluginLoad, OneCallPerGroupThroughTheInterface)
{
    // Screen metrics are fixed at 1920x1080 for the whole test, so the bar and LCD geometry below
    // are exact numbers.
    FixedScreenMetrics screen(1920, 1080);
    ScopedScreenMetrics screenScope(screen);
    QMainWindow window;
    CRZDevice* device = create();
    ASSERT_NE(device, nullptr);
    // All log flags and targets are zero, so the calls below write nothing to the log.
    device->SetDebugLog(0, 0, 0);

    // Bars and keys.
    auto* keyBar = new CRZDialogBar;
    auto* lcdBar = new CRZDialogBar;
    EXPECT_TRUE(device->CreateKeyBar(keyBar, &window, WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, 10000, 0));
    EXPECT_TRUE(device->CreateLCDBar(lcdBar, &window, 0));
    // The key bar comes out 368x500 and holds 50 keys, the same count GetKeyTable reports below.
    EXPECT_EQ(keyBar->GetCurrentSize(), QSize(368, 500));
    EXPECT_EQ(keyBar->GetContent()->findChildren<CRZKey*>().size(), 50);
    EXPECT_TRUE(device->SetKeySize(keyBar, 0));
    EXPECT_EQ(device->GetKeySizeIndex(), 0);
    // With LCD size index 2 the LCD control sits at (84,145) and is 384x192, and GetLCDRect
    // reports the same rectangle.
    EXPECT_TRUE(device->SetLCDSize(lcdBar, 2));
    EXPECT_EQ(lcdBar->GetDlgItem(int(device->GetLCDCtrlID()))->geometry(), QRect(84, 145, 384, 192));
    EXPECT_EQ(device->GetLCDRect(), QRect(84, 145, 384, 192));
    EXPECT_EQ(device->HitTestLCD(QPoint(6, 168)), 0x7A);
    EXPECT_EQ(device->ScaleFreeLCDHitRects(552, 387, 384, 368, 258), 378);
    const KeyPadEntry* table = nullptr;
    EXPECT_EQ(device->GetKeyTable(&table), 50);
    QPixmap splash;
    EXPECT_TRUE(device->LoadSplashBitmap(&splash));
    EXPECT_FALSE(device->GetMainIcon().isNull());

    // Model and files.
    EXPECT_STREQ(device->GetModelName(), "Lumbra");
    EXPECT_TRUE(device->IsV1eV2eFileName("PROG.V2E"));

    // Keys and characters.
    uint8_t code = 0;
    EXPECT_TRUE(device->TranslateVirtualKey(0x0D, 0, &code));
    EXPECT_EQ(code, 0x32);
    uint16_t inner = 0;
    const uint8_t plus = '+';
    EXPECT_TRUE(device->Ascii2InnerCode(&plus, &inner, &code));
    // TokenToText below turns this same inner code 0x89 back into "+".
    EXPECT_EQ(inner, 0x89);
    EXPECT_EQ(device->KeyNameToCode("PAUSE", &code), 2);

    // Clipboard data: nothing to copy fails, an empty clipboard pastes nothing; the
    // character codes come from the conversion tables.
    uint8_t buffer[16] = {};
    // Cleared first so the paste sees an empty clipboard and writes 0 bytes into the buffer.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(device->PasteTextToCalc(buffer, 16, '.', false), 0);
    // A zero-by-zero selection gives nothing to copy, so the copy fails.
    EXPECT_FALSE(device->CopyCellsFromCalc(buffer, 0, 0, 0, nullptr, nullptr, 0, nullptr, '.', false));
    EXPECT_EQ(device->CalcCharToUnicode(0x41), u'A');
    EXPECT_EQ(device->UnicodeToCalcChar(u'A'), 0x41u);
    char text[32] = {};
    EXPECT_GT(device->TokenToText(0x89, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "+");

    // Glyphs.
    EXPECT_STREQ(device->GetKeyNameByGlyph('$', "DZW01"), "Right");
    EXPECT_TRUE(device->IsKeyGlyphEx('Q', "DZW02"));
    // Asserted before the next line dereferences the entry.
    ASSERT_NE(device->GetKeyFontEntry(0x11), nullptr);
    EXPECT_EQ(device->GetKeyFontEntry(0x11)->character, 'O');

    // The plug-in's bitmaps are in the resource chain while it is loaded.
    EXPECT_EQ(BitmapResources::Load(9101).size(), QSize(184, 250));
    destroy(device);
    delete keyBar;
    delete lcdBar;
}

TEST(LumbraPluginUnload, BitmapsLeaveTheChainWithThePlugin)
{
    // Loading the library alone, without making a device, is enough to put its bitmaps in the
    // chain.
    void* library = dlopen(RZ_LUMBRA_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_FALSE(BitmapResources::Load(9116).isNull());
    dlclose(library);
    // RTLD_NOLOAD only probes; if the loader still holds the library after dlclose, the probe's
    // own reference is dropped and the test is skipped because the unload cannot be observed.
    if (void* still = dlopen(RZ_LUMBRA_PLUGIN, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        GTEST_SKIP() << "the loader kept the library";
    }
    EXPECT_TRUE(BitmapResources::Load(9116).isNull());
}
