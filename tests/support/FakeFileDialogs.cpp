/*
 * Installs itself as file dialog presenter for its lifetime; Show records every request, then pops
 * queued results front first. The guard is a function-local static, so it outlives every test that
 * runs with it installed.
 */
#include "FakeFileDialogs.h"

#include <gtest/gtest.h>

FakeFileDialogs::FakeFileDialogs() : m_previous(SetFileDialogPresenter(this))
{
}

FakeFileDialogs::~FakeFileDialogs()
{
    SetFileDialogPresenter(m_previous);
}

FileDialogResult FakeFileDialogs::Show(const FileDialogRequest& request)
{
    m_requests.push_back(request);
    // An empty result is the same value QueueCancel pushes, so running out of results reads as a
    // cancel.
    if (m_results.empty())
        return {};
    FileDialogResult result = std::move(m_results.front());
    m_results.pop_front();
    return result;
}

void FakeFileDialogs::QueueAccept(const QStringList& paths, int filterIndex)
{
    FileDialogResult result;
    result.accepted = true;
    result.paths = paths;
    result.filterIndex = filterIndex;
    m_results.push_back(std::move(result));
}

namespace {

class FileDialogGuard final : public FileDialogPresenter {
public:
    FileDialogResult Show(const FileDialogRequest& request) override
    {
        ADD_FAILURE() << "A file dialog reached the screen: " << request.title.toStdString();
        return {};
    }
};

} // namespace

void InstallFileDialogGuard()
{
    static FileDialogGuard guard;
    SetFileDialogPresenter(&guard);
}
