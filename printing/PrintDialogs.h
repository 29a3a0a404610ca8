// printing/: the print module, libTavrinPrint.so, the one part of the system that links the print
// system's libraries. The program reaches it only through platform/PrintModule.h, loading it on first
// use; tests link it to replace its dialogs.

#pragma once

// The seam every print, print-preview and page-setup dialog goes through, like the file
// dialogs' one, and the application's one printer: Print Setup changes it, Print and
// Print Preview use it. Everything here runs on the user-interface thread.
#include <functional>

class QPrinter;

class PrintDialogPresenter {
public:
    virtual ~PrintDialogPresenter() = default;
    // The print dialog for the pages minPage..maxPage; true when the user chose to print
    // (the printer then holds the choices).
    virtual bool Print(QPrinter& printer, int minPage, int maxPage) = 0;
    // The preview of what paint draws on the printer; returns when the preview closes.
    virtual void Preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
    // The page setup; true when the user accepted it (the printer then holds the page).
    virtual bool PageSetup(QPrinter& printer) = 0;
};

// Replaces the presenter and returns the one it replaces; nullptr restores the real
// dialogs. The presenter is not owned.
PrintDialogPresenter* SetPrintDialogPresenter(PrintDialogPresenter* presenter);

bool ShowPrintDialog(QPrinter& printer, int minPage, int maxPage);
void ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint);
bool ShowPageSetupDialog(QPrinter& printer);

// The application's printer, made on first use (the system's default printer, or a PDF
// file when there is none). Released at exit; tests release it to start afresh.
QPrinter& ApplicationPrinter();
void ReleaseApplicationPrinter();
