#pragma once

// Printing lives in a module of its own, libTavrinPrint.so in the program folder, loaded
// when the user first prints, previews or sets up the printer: the print system's
// libraries and what they pull in stay out of every start that does not print. The module
// keeps the application's one printer for as long as the program runs: Print Setup
// changes it, Print and Print Preview use it.
//
// User-interface thread only.
#include <QString>
#include <functional>

class QPaintDevice;

// Draws the page onto the printer or into the preview.
using PagePainter = std::function<void(QPaintDevice& page)>;

class PrintModule {
public:
    virtual ~PrintModule() = default;
    // The print dialog for the pages minPage..maxPage; when the user chooses to print,
    // paint draws on the application's printer. True when it printed.
    virtual bool Print(int minPage, int maxPage, const PagePainter& paint) = 0;
    // The preview of what paint draws on the application's printer; returns when the
    // preview closes.
    virtual void Preview(const PagePainter& paint) = 0;
    // The page setup of the application's printer; true when the user accepted it.
    virtual bool PageSetup() = 0;
    // Forgets the printer and the choices made on it (at exit, before the application
    // object goes).
    virtual void ReleasePrinter() = 0;
};

// The module's export: its printing, valid while the module is loaded.
extern "C" {
using GetPrintModuleFunction = PrintModule* (*)();
}
inline constexpr char kGetPrintModuleExport[] = "GetPrintModule";
inline constexpr char kPrintModuleFile[] = "libTavrinPrint.so";
// Raised whenever the interface above changes; the module reports the one it was built
// with under kPrintModuleVersionExport (ProgramModule.h), and another is refused.
inline constexpr int kPrintModuleInterfaceVersion = 1;
inline constexpr char kPrintModuleVersionExport[] = "TavrinPrintInterfaceVersion";

// The module in the program folder, loaded by the first call and kept loaded; nullptr
// when it does not load, is of another interface version or lacks the export, with the
// reason in *why.
PrintModule* LoadPrintModule(QString* why = nullptr);
// The module a call loaded, or nullptr; never loads it.
PrintModule* LoadedPrintModule();
