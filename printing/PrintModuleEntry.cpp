// The module's exports: its interface version, and the program's printing
// (platform/PrintModule.h) on the application's printer and the print dialogs' seam.
#include "PrintDialogs.h"
#include "PrintModule.h"

#include <QPrinter>

namespace {

class DialogPrintModule final : public PrintModule {
public:
    bool Print(int minPage, int maxPage, const PagePainter& paint) override
    {
        QPrinter& printer = ApplicationPrinter();
        if (!ShowPrintDialog(printer, minPage, maxPage))
            return false;
        paint(printer);
        return true;
    }

    void Preview(const PagePainter& paint) override
    {
        ShowPrintPreview(ApplicationPrinter(), [&paint](QPrinter& printer) { paint(printer); });
    }

    bool PageSetup() override { return ShowPageSetupDialog(ApplicationPrinter()); }

    void ReleasePrinter() override { ReleaseApplicationPrinter(); }
};

} // namespace

extern "C" Q_DECL_EXPORT PrintModule* GetPrintModule()
{
    static DialogPrintModule module;
    return &module;
}

extern "C" Q_DECL_EXPORT int TavrinPrintInterfaceVersion()
{
    return kPrintModuleInterfaceVersion;
}
