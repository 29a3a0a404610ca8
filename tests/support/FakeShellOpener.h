#pragma once

#include "ShellOpener.h"

#include <QStringList>
#include <vector>

// Stands in for the desktop while it lives: records every address and file handed over
// and, as the desktop does, tells how each ended after the call has returned (posted):
// with Answer() (true unless set). Restores the opener it replaced.
class FakeShellOpener final : public ShellOpener {
public:
    FakeShellOpener();
    ~FakeShellOpener() override;
    FakeShellOpener(const FakeShellOpener&) = delete;
    FakeShellOpener& operator=(const FakeShellOpener&) = delete;

    void OpenUrl(const QUrl& url, OpenDone done) override;
    void OpenFile(const QString& path, OpenDone done) override;

    void SetAnswer(bool answer) { m_answer = answer; }
    const std::vector<QUrl>& Urls() const { return m_urls; }
    const QStringList& Files() const { return m_files; }

private:
    void Answer(OpenDone done) const;

    ShellOpener* m_previous;
    bool m_answer = true;
    std::vector<QUrl> m_urls;
    QStringList m_files;
};

// For a test main: an address or file that reaches the desktop fails the running test
// instead of opening a browser or viewer; it is never answered.
void InstallShellOpenerGuard();
