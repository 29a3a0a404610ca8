// A module that is not the program's, for the checks that the program's own modules are
// loaded only from the program folder and only of their interface version. It reports
// another version under both modules' version exports (FOREIGN_VERSION_STEP away from
// theirs, a newer one unless the build says otherwise), and its entries work if called
// anyway, so a test sees any use of it. Its initialiser writes "loaded", each entry
// "used", a line each, into the file TAVRIN_FOREIGN_MODULE_MARK names.
#include "HttpGet.h"
#include "PrintModule.h"

#include <cstdio>
#include <cstdlib>

#ifndef FOREIGN_VERSION_STEP
#define FOREIGN_VERSION_STEP 1
#endif

namespace {

void Mark(const char* what)
{
    const char* path = std::getenv("TAVRIN_FOREIGN_MODULE_MARK");
    if (!path)
        return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", what);
        std::fclose(file);
    }
}

__attribute__((constructor)) void OnLoad()
{
    Mark("loaded");
}

class ForeignTransfer final : public HttpGet::Transfer {
public:
    bool Start(const HttpGet::Request&, QString* failure) override
    {
        Mark("used");
        *failure = QStringLiteral("the foreign transfer ran");
        return false;
    }
};

class ForeignPrinting final : public PrintModule {
public:
    bool Print(int, int, const PagePainter&) override
    {
        Mark("used");
        return false;
    }
    void Preview(const PagePainter&) override { Mark("used"); }
    bool PageSetup() override
    {
        Mark("used");
        return false;
    }
    void ReleasePrinter() override {}
};

} // namespace

extern "C" __attribute__((visibility("default"))) int TavrinHttpInterfaceVersion()
{
    return HttpGet::kInterfaceVersion + FOREIGN_VERSION_STEP;
}

extern "C" __attribute__((visibility("default"))) HttpGet::Transfer* TavrinCreateHttpGet(int, HttpGet::Sink*)
{
    Mark("used");
    return new ForeignTransfer;
}

extern "C" __attribute__((visibility("default"))) int TavrinPrintInterfaceVersion()
{
    return kPrintModuleInterfaceVersion + FOREIGN_VERSION_STEP;
}

extern "C" __attribute__((visibility("default"))) PrintModule* GetPrintModule()
{
    Mark("used");
    static ForeignPrinting printing;
    return &printing;
}
