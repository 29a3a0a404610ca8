#pragma once

#include "PrintDialogs.h"

#include <QPageLayout>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

// Stands in for the print dialogs while it lives: records every dialog shown and answers
// with the queued answers in order, then as if the user cancelled. An accepted print or
// preview turns the printer into a PDF file at PdfPath() (the preview paints into it);
// an accepted page setup gives the printer the queued page. Restores the presenter it
// replaced and releases the application's printer when destroyed.
class FakePrintDialogs final : public PrintDialogPresenter {
public:
    enum class Kind { Print, Preview, PageSetup };
    struct Shown {
        Kind kind;
        int minPage = 0;
        int maxPage = 0;
    };

    explicit FakePrintDialogs(QString pdfPath);
    ~FakePrintDialogs() override;
    FakePrintDialogs(const FakePrintDialogs&) = delete;
    FakePrintDialogs& operator=(const FakePrintDialogs&) = delete;

    bool Print(QPrinter& printer, int minPage, int maxPage) override;
    void Preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    bool PageSetup(QPrinter& printer) override;

    void QueueAccept() { m_answers.push_back(Answer{true, std::nullopt}); }
    void QueueCancel() { m_answers.push_back(Answer{false, std::nullopt}); }
    void QueuePage(const QPageLayout& layout) { m_answers.push_back(Answer{true, layout}); }

    const std::vector<Shown>& Dialogs() const { return m_shown; }
    const QString& PdfPath() const { return m_pdfPath; }

private:
    struct Answer {
        bool accept;
        std::optional<QPageLayout> layout;
    };
    Answer Next();
    void ToPdf(QPrinter& printer) const;

    PrintDialogPresenter* m_previous;
    QString m_pdfPath;
    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
};

// For a test main: makes any print dialog that reaches the real presenter fail the
// running test instead of waiting for a person; it answers as cancelled.
void InstallPrintDialogGuard();
