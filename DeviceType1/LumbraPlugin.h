#pragma once

// What the Lumbra plug-in holds once per loaded library rather than per device object:
// its place in the resource chain (bitmaps and dialog templates), its debug log, the
// free-size screen rectangle with the scaled function-key click areas, its icons and
// the registration of its key-top fonts.
#include "KeyPadTables.h"

#include <QIcon>
#include <QString>

class CpxDebugLog;

namespace Lumbra {

// True when loading the library joined the resource chain; the library's version export
// answers 0 otherwise, so the program rejects it.
bool IsResourceChainJoined();

// The plug-in's own debug log ("CRZ608App.log" in the program folder); it writes no
// lines itself, the program only keeps its switches in step.
CpxDebugLog& PluginDebugLog();

// The free screen size: the rectangle (left, top, right, bottom) and the six click areas
// scaled for it, key codes preset to F1..F6 and rectangles 0 until scaled.
struct FreeLCDState {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    HitRect scaled[kFunctionKeyCount] = {
        {0, 0, 0, 0, 0x7A}, {0, 0, 0, 0, 0x6A}, {0, 0, 0, 0, 0x5A},
        {0, 0, 0, 0, 0x4A}, {0, 0, 0, 0, 0x3A}, {0, 0, 0, 0, 0x2A},
    };
};
FreeLCDState& FreeLCD();
// Back to the values of a freshly loaded library (tests).
void ResetFreeLCDForTest();

// Icons 128 and 129 of the library, built at once from their 16, 32 and 48 pixel
// pictures (a lazily loading icon would reach into the library after it is unloaded).
QIcon LoadPluginIcon(uint32_t id);

// The folder that holds this library (or the program that links it), without a slash.
QString PluginFolder();

// Registers DZW01.ttf to DZW04.ttf from PluginFolder() with the application's font
// database, once per process (the files stay registered until exit; the database reads
// the files, never the library's memory). A missing or rejected file gives one line on
// standard error.
void RegisterKeyFonts();

// The key-top font files' names, in face order.
inline constexpr const char* kKeyFontFiles[] = {"DZW01.ttf", "DZW02.ttf", "DZW03.ttf", "DZW04.ttf"};

} // namespace Lumbra
