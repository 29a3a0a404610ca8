#pragma once

#include "FileDialogs.h"

#include <deque>
#include <vector>

// Stands in for the real file dialogs while it lives: records every request and answers
// with the queued results in order, then as if the user cancelled. Restores the
// presenter it replaced when destroyed.
class FakeFileDialogs final : public FileDialogPresenter {
public:
    FakeFileDialogs();
    ~FakeFileDialogs() override;
    FakeFileDialogs(const FakeFileDialogs&) = delete;
    FakeFileDialogs& operator=(const FakeFileDialogs&) = delete;

    FileDialogResult Show(const FileDialogRequest& request) override;

    void QueueResult(FileDialogResult result) { m_results.push_back(std::move(result)); }
    // An accepted answer with these paths and filter.
    void QueueAccept(const QStringList& paths, int filterIndex = 1);
    void QueueCancel() { m_results.push_back({}); }

    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }
    const FileDialogRequest& Last() const { return m_requests.back(); }

private:
    FileDialogPresenter* m_previous;
    std::deque<FileDialogResult> m_results;
    std::vector<FileDialogRequest> m_requests;
};

// For a test main: makes any dialog that reaches the real presenter fail the running
// test instead of waiting for a person; it answers as cancelled.
void InstallFileDialogGuard();
