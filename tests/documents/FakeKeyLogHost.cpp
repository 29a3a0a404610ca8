/*
 * Implements the fake host. While it lives it is the application's main window and holds the MDI
 * area the document frames open in. Views and documents are found by walking the MDI subwindows,
 * so they reflect whatever the manager has opened. Sent messages are recorded, not handled, and
 * CountMessages counts them by id.
 */
#include "FakeKeyLogHost.h"

#include "AppMainWindow.h"
#include "documents/DocFrame.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"

#include <QMdiArea>
#include <algorithm>
#include <cstring>

bool FakeDevice::IsKeyFont(const char* face)
{
    // Exact, case-sensitive match against the four key faces; a null face is no key font.
    static constexpr const char* kFaces[] = {"DZW01", "DZW02", "DZW03", "DZW04"};
    return face && std::any_of(std::begin(kFaces), std::end(kFaces),
                               [face](const char* known) { return std::strcmp(face, known) == 0; });
}

FakeKeyLogHost::FakeKeyLogHost() : m_area(new QMdiArea(this))
{
    setCentralWidget(m_area);
    resize(800, 600);
    // Cleared in the destructor, so nothing reaches the host through the main-window registration
    // after it is gone.
    SetAppMainWindow(this);
    show();
}

FakeKeyLogHost::~FakeKeyLogHost()
{
    SetAppMainWindow(nullptr);
}

void FakeKeyLogHost::GetCalcOSVersion(char* buffer, int length) const
{
    // Zero-fills, then copies at most length - 1 bytes, so the text stays terminated: with length
    // 8, 01.40.0200 becomes 01.40.0. The length must be at least 1.
    std::memset(buffer, 0, size_t(length));
    std::memcpy(buffer, osVersion.constData(),
                std::min<size_t>(size_t(osVersion.size()), size_t(length - 1)));
}

CTestKeyLogView* FakeKeyLogHost::GetKeyLogView() const
{
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        auto* frame = qobject_cast<DocFrame*>(window);
        // Skips frames awaiting deletion and returns the first key-log view in subwindow order,
        // which need not be the active one.
        if (frame && !frame->IsBeingDestroyed()) {
            if (auto* view = dynamic_cast<CTestKeyLogView*>(frame->GetActiveView()))
                return view;
        }
    }
    return nullptr;
}

CTestKeyLogDoc* FakeKeyLogHost::GetActiveKeyLogDoc() const
{
    // Looks only at the active subwindow, so an active picture frame yields nullptr even with key
    // logs open.
    auto* frame = qobject_cast<DocFrame*>(m_area->activeSubWindow());
    auto* view = frame ? dynamic_cast<CTestKeyLogView*>(frame->GetActiveView()) : nullptr;
    return view ? view->GetKeyLogDoc() : nullptr;
}

LRESULT FakeKeyLogHost::SendAppMessage(uint32_t id, WPARAM wParam, LPARAM lParam)
{
    messages.push_back({id, wParam, lParam});
    return 0;
}

size_t FakeKeyLogHost::CountMessages(uint32_t id) const
{
    return size_t(
        std::count_if(messages.begin(), messages.end(), [id](const SentMessage& m) { return m.id == id; }));
}
