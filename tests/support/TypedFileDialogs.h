#pragma once

#include "FileDialogs.h"

#include <deque>
#include <vector>

// The real file dialogs while it lives, each answered as a user would: the queued filter
// is chosen from the file-type list with the keyboard, the queued name typed into the
// name field, and Enter pressed; with nothing queued, Escape. Records every request and
// restores the presenter it replaced when destroyed. Needs a QApplication.
class TypedFileDialogs final : public FileDialogPresenter {
public:
    TypedFileDialogs();
    ~TypedFileDialogs() override;
    TypedFileDialogs(const TypedFileDialogs&) = delete;
    TypedFileDialogs& operator=(const TypedFileDialogs&) = delete;

    FileDialogResult Show(const FileDialogRequest& request) override;

    // The filter to choose (1-based, as the request counts them) and the name to type; for
    // a whole path, its folder is browsed to and its name typed.
    void QueueTyping(int filterIndex, const QString& name) { m_typing.push_back({filterIndex, name}); }
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }

private:
    struct Typing {
        int filterIndex;
        QString name;
    };
    FileDialogPresenter* m_previous;
    std::deque<Typing> m_typing;
    std::vector<FileDialogRequest> m_requests;
};
