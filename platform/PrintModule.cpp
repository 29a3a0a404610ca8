#include "PrintModule.h"

#include "ProgramFolder.h"

#include <QLibrary>
#include <memory>

namespace {

// The module stays loaded to the end: the printer it keeps lives in it. Tests move the
// program folder; a module is taken only from the folder in force.
struct LoadedModule {
    QString path;
    std::unique_ptr<QLibrary> library;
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

    auto library = std::make_unique<QLibrary>(path);
    const auto get = library->load()
                         ? reinterpret_cast<GetPrintModuleFunction>(library->resolve(kGetPrintModuleExport))
                         : nullptr;
    PrintModule* module = get ? get() : nullptr;
    if (!module) {
        if (why)
            *why = library->errorString();
        if (library->isLoaded())
            library->unload();
        return nullptr;
    }
    loaded = LoadedModule{path, std::move(library), module};
    return module;
}

PrintModule* LoadedPrintModule()
{
    return Loaded().module;
}
