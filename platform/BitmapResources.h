#pragma once

// Bitmaps by numeric resource id. A module that brings bitmaps (the device plug-in) adds
// a provider while it is loaded; a lookup asks the active resource module first, then
// the providers in the order their modules were loaded, and takes the first answer.
// The texts of a resource module are ResourceModule's business; this is only pictures.
// User-interface thread only (the results are QPixmaps).
#include <QPixmap>
#include <cstdint>

// Fills *out and returns true when the provider has a bitmap of that id. It must not
// call back into BitmapResources.
using BitmapProvider = bool (*)(uint32_t id, QPixmap* out);
// Optional companion: the size of the bitmap without decoding it.
using BitmapSizeProvider = bool (*)(uint32_t id, QSize* out);

class BitmapResources {
public:
    BitmapResources() = delete;

    // Adds a provider behind those already there; returns its token (never 0), or 0 for
    // a null provider. A module removes its provider before it is unloaded. A provider
    // that can tell sizes cheaply gives sizeProvider too.
    static uint32_t RegisterProvider(BitmapProvider provider, BitmapSizeProvider sizeProvider = nullptr);
    static void UnregisterProvider(uint32_t token);

    // The active resource module's bitmaps, asked before every provider; nullptr for a
    // module without any. Set by whoever switches the resource module.
    static void SetActiveModuleProvider(BitmapProvider provider);

    // The bitmap of that id, or a null pixmap when nobody has it.
    static QPixmap Load(uint32_t id);
    // Its size, (0, 0) when nobody has it; found as Load finds the bitmap, without
    // decoding it where the provider can tell.
    static QSize Size(uint32_t id);
};
