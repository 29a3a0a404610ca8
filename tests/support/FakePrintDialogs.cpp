/*
 * Installs itself as print dialog presenter for its lifetime and answers each dialog from a queue,
 * front first. Every call is recorded before its answer is taken, so cancelled dialogs show up in
 * Dialogs() too. An accepted print or preview points the printer at a PDF file at the given path;
 * the destructor restores the previous presenter and then releases the application printer.
 */
#include "FakePrintDialogs.h"

#include <QPrinter>
#include <gtest/gtest.h>

FakePrintDialogs::FakePrintDialogs(QString pdfPath)
    : m_previous(SetPrintDialogPresenter(this)), m_pdfPath(std::move(pdfPath))
{
}

FakePrintDialogs::~FakePrintDialogs()
{
    SetPrintDialogPresenter(m_previous);
    ReleaseApplicationPrinter();
}

FakePrintDialogs::Answer FakePrintDialogs::Next()
{
    // An empty queue behaves as a cancel.
    if (m_answers.empty())
        return Answer{false, std::nullopt};
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

void FakePrintDialogs::ToPdf(QPrinter& printer) const
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_pdfPath);
}

bool FakePrintDialogs::Print(QPrinter& printer, int minPage, int maxPage)
{
    m_shown.push_back({Kind::Print, minPage, maxPage});
    if (!Next().accept)
        return false;
    ToPdf(printer);
    return true;
}

void FakePrintDialogs::Preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint)
{
    m_shown.push_back({Kind::Preview});
    // On cancel paint is never called, so nothing is drawn.
    if (!Next().accept)
        return;
    ToPdf(printer);
    paint(printer);
}

bool FakePrintDialogs::PageSetup(QPrinter& printer)
{
    m_shown.push_back({Kind::PageSetup});
    const Answer answer = Next();
    if (!answer.accept)
        return false;
    // An accepted answer without a layout, as QueueAccept makes, leaves the page as it was.
    if (answer.layout)
        printer.setPageLayout(*answer.layout);
    return true;
}

namespace {

class PrintDialogGuard final : public PrintDialogPresenter {
public:
    bool Print(QPrinter&, int, int) override
    {
        ADD_FAILURE() << "A print dialog reached the screen";
        return false;
    }
    void Preview(QPrinter&, const std::function<void(QPrinter&)>&) override
    {
        ADD_FAILURE() << "A print preview reached the screen";
    }
    bool PageSetup(QPrinter&) override
    {
        ADD_FAILURE() << "A page setup dialog reached the screen";
        return false;
    }
};

} // namespace

void InstallPrintDialogGuard()
{
    static PrintDialogGuard guard;
    SetPrintDialogPresenter(&guard);
}
