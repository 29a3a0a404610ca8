/*
 * Routes each print, preview and page-setup request through one presenter. That is the one a test
 * installed, or else a static presenter that opens the Qt dialogs modally over the active window.
 * The installed pointer is held atomically and read again on each call, so a swap takes effect at
 * the next dialog. The application printer is a high-resolution QPrinter made on first demand and
 * held in a function-local unique_ptr; release destroys it, and the next ApplicationPrinter call
 * builds a new one.
 */
#include "PrintDialogs.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <atomic>
#include <memory>

namespace {

QWidget* DialogParent()
{
    // Preferring the active modal widget stacks a dialog opened from another dialog above it; with
    // no window active the parent is null and the dialog is top-level.
    QWidget* parent = QApplication::activeModalWidget();
    return parent ? parent : QApplication::activeWindow();
}

class QtPrintDialogPresenter final : public PrintDialogPresenter {
public:
    bool Print(QPrinter& printer, int minPage, int maxPage) override
    {
        QPrintDialog dialog(&printer, DialogParent());
        // setMinMax bounds the pages the user may pick, and setFromTo preselects the whole range.
        dialog.setMinMax(minPage, maxPage);
        dialog.setFromTo(minPage, maxPage);
        return dialog.exec() == QDialog::Accepted;
    }

    void Preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override
    {
        QPrintPreviewDialog dialog(&printer, DialogParent());
        // The dialog is the connection's context, so the connection ends with it, and the captured
        // reference to paint is used only while exec runs inside this call.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(*target); });
        dialog.exec();
    }

    bool PageSetup(QPrinter& printer) override
    {
        QPageSetupDialog dialog(&printer, DialogParent());
        return dialog.exec() == QDialog::Accepted;
    }
};

QtPrintDialogPresenter& RealPresenter()
{
    static QtPrintDialogPresenter presenter;
    return presenter;
}

std::atomic<PrintDialogPresenter*> g_presenter{nullptr};

PrintDialogPresenter& Presenter()
{
    PrintDialogPresenter* presenter = g_presenter.load();
    return presenter ? *presenter : RealPresenter();
}

std::unique_ptr<QPrinter>& Printer()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

} // namespace

PrintDialogPresenter* SetPrintDialogPresenter(PrintDialogPresenter* presenter)
{
    // exchange hands back the previous pointer, which is null while the real dialogs are in use,
    // so a caller can restore exactly what it replaced.
    return g_presenter.exchange(presenter);
}

bool ShowPrintDialog(QPrinter& printer, int minPage, int maxPage)
{
    return Presenter().Print(printer, minPage, maxPage);
}

void ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint)
{
    Presenter().Preview(printer, paint);
}

bool ShowPageSetupDialog(QPrinter& printer)
{
    return Presenter().PageSetup(printer);
}

QPrinter& ApplicationPrinter()
{
    // Made lazily, so building the printer costs nothing until printing is first used; after a
    // release the next call makes a new one.
    if (!Printer())
        Printer() = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *Printer();
}

void ReleaseApplicationPrinter()
{
    Printer().reset();
}
