#pragma once

// Finds the chosen model's device plug-in, binds it, and creates and deletes the one
// device object through the plug-in's exports. The main window owns one factory: it
// calls FindDevice and CreateDevice when it is created, DeleteDevice when it is
// destroyed. Candidates are opened by the rule of every module the program loads
// (ProgramModule.h): by full path in the program folder, refused before anything of them
// is called unless they have the four exports and then report major version 1, and never
// unloaded, the refused ones included.
// User-interface thread only.
#include <QString>
#include <cstdint>

class CRZDevice;

class CDeviceFactory {
public:
    CDeviceFactory();
    CDeviceFactory(const CDeviceFactory&) = delete;
    CDeviceFactory& operator=(const CDeviceFactory&) = delete;
    // Lets go of the plug-in; the device object must have been deleted before.
    virtual ~CDeviceFactory();

    // Tries the "*.so" files of the program folder (of its subfolder modelFolder when that
    // is not empty) in name order and binds the first that is a device plug-in of major
    // version 1. A model folder that is absolute or climbs out with ".." finds nothing.
    bool FindDevice(const QString& modelFolder);
    // Binds one candidate, given relative to the program folder and loaded by its
    // absolute path, so the system's library search never picks another file. A
    // candidate that is not accepted is never called.
    bool LoadDevice(const char* relativePath);
    // The new device object with the debug-log values already handed over; null when no
    // plug-in is bound or the plug-in made none.
    CRZDevice* CreateDevice(uint32_t writeFlags, uint32_t readFlags, uint32_t targets);
    // Gives the object back to the plug-in; nothing when no plug-in is bound.
    void DeleteDevice(CRZDevice* device);
    // The folder of the bound plug-in (its key-top fonts lie beside it); empty without one.
    QString GetPluginFolder() const;

private:
    using CreateFunction = CRZDevice* (*)();
    using DeleteFunction = void (*)(CRZDevice*);

    void Forget();

    QString m_strPluginFolder; // empty while no plug-in is bound
    CreateFunction m_pfnCreateCRZDevice = nullptr;
    DeleteFunction m_pfnDeleteCRZDevice = nullptr;
};
