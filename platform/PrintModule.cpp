#include "PrintModule.h"

#include "ProgramFolder.h"
#include "ProgramModule.h"

#include <dlfcn.h>

namespace {

// The module stays loaded to the end: the printer it keeps lives in it. Tests move the
// program folder; a module is taken only from the folder in force.
struct LoadedModule {
    QString path;
    PrintModule* module = nullptr;
};

LoadedModule& Loaded()
{
    static LoadedModule loaded;
    return loaded;
}

} // namespace

PrintModule* LoadPrintModule(QString* why)
{
    LoadedModule& loaded = Loaded();
    const QString path = ProgramFolder() + QLatin1String(kPrintModuleFile);
    if (loaded.module && loaded.path == path)
        return loaded.module;

    void* library = OpenProgramModule(kPrintModuleFile, kPrintModuleVersionExport,
                                      kPrintModuleInterfaceVersion, why, {kGetPrintModuleExport});
    if (!library)
        return nullptr;
    // The export is there: the module would not have been opened without it.
    const auto get = reinterpret_cast<GetPrintModuleFunction>(::dlsym(library, kGetPrintModuleExport));
    PrintModule* module = get();
    if (!module) {
        if (why)
            *why =
                QStringLiteral("%1: %2 returned no module").arg(path, QLatin1String(kGetPrintModuleExport));
        return nullptr;
    }
    loaded = LoadedModule{path, module};
    return module;
}

PrintModule* LoadedPrintModule()
{
    return Loaded().module;
}
