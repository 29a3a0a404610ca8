#pragma once

// The main window's side of the hand-over from second instances: the server a second
// instance finds this one by, and what its records ask (bring the window to the front,
// open a file, the outside checking tool). Files handed over wait in a queue until the
// window's WM_APP_OPEN_FILE opens them through the application; those handed over while
// start-up still runs (a message box of start-up is up) wait until start-up has shown
// the window. The calculator update's hidden runs, which end by themselves, and a closed
// window take no file, nor does a relative path (the second start makes its paths
// absolute; this instance's current folder is not the sender's): the answer 0 lets the
// second start tell the user.
//
// Nothing a record asks runs a box or dialog inside the server's handler: a box runs the
// event loop, the records arriving meanwhile would be handled inside it, and their boxes
// would nest without end. The answer goes back at once; the update dialog and the
// address box come after, one at a time. Files open one at a time and never under a box
// or dialog (an opening's own boxes included), where an opening would run inside the
// box's event loop; they wait until it has closed.
//
// User-interface thread only. After the window's OnDestroy the server is closed and
// nothing is queued any more.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class CMainFrame;
class HandOverServer;
class QObject;
struct HandOverRecord;

class MainFrameHandOver {
public:
    explicit MainFrameHandOver(CMainFrame& frame);
    ~MainFrameHandOver();

    // A second instance finds this one by its socket (part of the window's creation).
    void StartHandOverServer();
    // The window's OnDestroy: no second instance is answered any more.
    void CloseHandOverServer();
    HandOverServer* GetHandOverServer() const { return m_pHandOverServer.get(); }
    // Second starts can reach this window.
    bool IsListening() const;

    // One record from a second instance; the answer goes back to it.
    int32_t OnHandOverRecord(const HandOverRecord& record);
    // The path a second instance handed over, queued until WM_APP_OPEN_FILE opens it;
    // false (nothing queued) for a relative path, in an update run and once the window has
    // closed.
    bool OnCopyData(const QString& path);
    // Start-up has shown the window: the paths that came while it ran are opened.
    void OnStartUpEnded();
    // WM_APP_OPEN_FILE: the oldest path handed over goes to the application, or waits
    // while an opening runs or a box or dialog is up.
    void OnOpenFile();
    size_t PendingOpenCount() const { return m_openPaths.size(); }

private:
    void ActivateForHandOver();
    // The outside checking tool: 1 shows the update dialog, 2 the last request's address.
    void OnCheckTool(uint32_t value);
    void ShowUpdateRequestAddress();
    // The WM_APP_OPEN_FILE that waited go again once the opening or the box has ended.
    void OpenLater();
    void PostWaitingOpens();

    CMainFrame& m_frame;
    // Paths handed over by second instances, oldest first.
    std::deque<QString> m_openPaths;
    std::unique_ptr<HandOverServer> m_pHandOverServer;
    // The address box is posted or up: a record asking for it meanwhile shows no other.
    bool m_bAddressBoxDue = false;
    bool m_bOpening = false;
    // WM_APP_OPEN_FILE messages that came while an opening ran or a box was up.
    size_t m_nWaitingOpens = 0;
    // Watches the box or dialog the files wait for.
    std::unique_ptr<QObject> m_pModalWatch;
};
