// The main window's hand-over from second instances: the server, the records' three
// requests and the queue of files handed over.
#include "MainFrameHandOver.h"

#include "AppMessage.h"
#include "LocalPath.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "RZMessages.h"
#include "ResourceModule.h"
#include "base/AppDebugLog.h"
#include "instance/HandOverReader.h"
#include "instance/HandOverServer.h"
#include "mainframe/MainFrameApp.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QtEndian>
#include <functional>

namespace {

// Calls back, once, when the widget it watches is hidden or destroyed.
class CloseWatch final : public QObject {
public:
    CloseWatch(QWidget* widget, std::function<void()> closed) : m_widget(widget), m_closed(std::move(closed))
    {
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, &CloseWatch::Closed);
    }
    ~CloseWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Hide)
            Closed();
        return false;
    }

private:
    void Closed()
    {
        if (!m_closed)
            return;
        if (m_widget)
            m_widget->removeEventFilter(this);
        std::exchange(m_closed, nullptr)();
    }

    QPointer<QWidget> m_widget;
    std::function<void()> m_closed;
};

} // namespace

MainFrameHandOver::MainFrameHandOver(CMainFrame& frame) : m_frame(frame)
{
}

MainFrameHandOver::~MainFrameHandOver() = default;

void MainFrameHandOver::StartHandOverServer()
{
    // Only the lock's holder listens: another would take the socket over from it.
    if (const MainFrameApp* app = MainFrameApp::Instance(); app && app->RunsAlone()) {
        AppLog(LOGFLAG_FRAME,
               "CMainFrame::OnCreate() hand-over server not started: no single-instance lock\n");
        return;
    }
    m_pHandOverServer = std::make_unique<HandOverServer>(
        [this](const HandOverRecord& record) { return OnHandOverRecord(record); });
    if (!m_pHandOverServer->Listen())
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnCreate() hand-over server not listening: %s\n",
               m_pHandOverServer->ErrorText().toUtf8().constData());
}

void MainFrameHandOver::CloseHandOverServer()
{
    if (m_pHandOverServer)
        m_pHandOverServer->Close();
}

bool MainFrameHandOver::IsListening() const
{
    return m_pHandOverServer && m_pHandOverServer->IsListening();
}

int32_t MainFrameHandOver::OnHandOverRecord(const HandOverRecord& record)
{
    switch (record.tag) {
    case HandOver::kTagActivate:
        ActivateForHandOver();
        return 1;
    case HandOver::kTagOpenFile:
        return OnCopyData(record.Path()) ? 1 : 0;
    case HandOver::kTagCheckTool:
        OnCheckTool(qFromLittleEndian<uint32_t>(record.payload.constData()));
        return 0;
    default:
        return 0;
    }
}

void MainFrameHandOver::OnCheckTool(uint32_t value)
{
    if (value == 1) {
        // The dialog, whether an update exists or not.
        PostAppMessage(QCoreApplication::instance(), WM_USER_UPDATE_SHOW, 0, 0);
    } else if (value == 2) {
        if (m_bAddressBoxDue) {
            AppLog(LOGFLAG_FRAME, "CMainFrame: update request address not shown again, its box is up\n");
            return;
        }
        m_bAddressBoxDue = true;
        QMetaObject::invokeMethod(
            &m_frame, [this] { ShowUpdateRequestAddress(); }, Qt::QueuedConnection);
    }
}

void MainFrameHandOver::ShowUpdateRequestAddress()
{
    const QPointer<CMainFrame> alive(&m_frame);
    if (!m_frame.IsDestroyed()) {
        // The last request's address, in a plain box without an owner.
        MainFrameApp* app = MainFrameApp::Instance();
        MessageBoxRequest request;
        request.text = app ? app->GetUpdateRequestURL() : QString();
        request.caption = ResourceModule::LoadString(StringId::UpdateCheckUrl);
        request.style = MB_OK;
        ShowMessageBox(request);
    }
    if (alive)
        m_bAddressBoxDue = false;
}

void MainFrameHandOver::ActivateForHandOver()
{
    if (m_frame.IsDestroyed())
        return;
    if (m_frame.isMinimized())
        m_frame.showNormal();
    // A modal dialog keeps the front; a hidden window (the calculator update) stays
    // hidden.
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = &m_frame;
    if (!target->isVisible())
        return;
    target->raise();
    target->activateWindow();
}

bool MainFrameHandOver::OnCopyData(const QString& path)
{
    // Against this instance's current folder a relative path would name another file than
    // the sender's.
    if (!LocalPath::IsAbsolute(path)) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnCopyData() refused, a relative path: %s\n",
               path.toUtf8().constData());
        return false;
    }
    MainFrameApp* app = MainFrameApp::Instance();
    // An update run's window stays hidden and goes by itself: a file opened there would
    // be lost with it, or replace the key log the update plays.
    if (m_frame.IsDestroyed() || !app || app->IsUpdateRun() || m_frame.IsUpdateMode()) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnCopyData() refused, no file can open in this run: %s\n",
               path.toUtf8().constData());
        return false;
    }
    m_openPaths.push_back(path);
    if (app->IsInitialized())
        PostAppMessage(&m_frame, WM_APP_OPEN_FILE, 0, 0);
    else
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnCopyData() opened once start-up has ended: %s\n",
               path.toUtf8().constData());
    return true;
}

void MainFrameHandOver::OnStartUpEnded()
{
    for (size_t i = 0; i < m_openPaths.size(); ++i)
        PostAppMessage(&m_frame, WM_APP_OPEN_FILE, 0, 0);
}

void MainFrameHandOver::OnOpenFile()
{
    if (m_openPaths.empty())
        return;
    // A box runs the event loop, which takes this message inside it: an opening there
    // would run inside another (which the key log refuses, and the file would be lost) or
    // under a question about the very document it replaces.
    if (m_bOpening || QApplication::activeModalWidget()) {
        OpenLater();
        return;
    }
    const QString path = m_openPaths.front();
    m_openPaths.pop_front();
    MainFrameApp* app = MainFrameApp::Instance();
    if (!app)
        return;
    const QPointer<CMainFrame> alive(&m_frame);
    m_bOpening = true;
    app->OpenDocumentFile(path);
    if (!alive)
        return;
    m_bOpening = false;
    PostWaitingOpens();
}

void MainFrameHandOver::OpenLater()
{
    ++m_nWaitingOpens;
    // The end of the opening posts them again; a box or dialog is watched until it goes.
    QWidget* modal = m_bOpening ? nullptr : QApplication::activeModalWidget();
    if (!modal || m_pModalWatch)
        return;
    m_pModalWatch = std::make_unique<CloseWatch>(modal, [this] {
        QMetaObject::invokeMethod(
            &m_frame, [this] { PostWaitingOpens(); }, Qt::QueuedConnection);
    });
}

void MainFrameHandOver::PostWaitingOpens()
{
    m_pModalWatch.reset();
    for (; m_nWaitingOpens > 0; --m_nWaitingOpens)
        PostAppMessage(&m_frame, WM_APP_OPEN_FILE, 0, 0);
}
