// The main window's document commands: New, Open and the recent files (the application
// opens them), the File menu's recent-file entries and the insert/overwrite pane, which
// follows the key-log view.
#include "MainFrameDocuments.h"

#include "KeyLogStatusBar.h"
#include "MainFrame.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"
#include "documents/DocFrame.h"
#include "documents/RecentFileList.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/MainFrameApp.h"
#include "messages/EnglishTexts.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMenu>

namespace {

constexpr uint32_t kMruLast = Cmd::FileMruFirst + 15;
constexpr int kMruShown = RecentFileList::kDefaultSize;

bool IsRecentFileCommand(uint32_t id)
{
    return id >= Cmd::FileMruFirst && id <= kMruLast;
}

// "&1 /path/name": a menu entry's text; an ampersand of the path stays a character.
QString RecentFileText(int index, const QString& path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace

MainFrameDocuments::MainFrameDocuments(CMainFrame& frame) : m_frame(frame)
{
}

bool MainFrameDocuments::IsDocumentCommand(uint32_t id)
{
    return id == Cmd::FileNew || id == Cmd::FileOpen || IsRecentFileCommand(id);
}

bool MainFrameDocuments::HasCommandHandler(uint32_t id) const
{
    return !m_frame.IsDestroyed() && IsDocumentCommand(id);
}

bool MainFrameDocuments::OnCommand(uint32_t id)
{
    if (!HasCommandHandler(id))
        return false;
    MainFrameApp* app = MainFrameApp::Instance();
    if (!app || m_frame.IsDestroyed())
        return false;
    if (id == Cmd::FileNew)
        app->OnFileNew();
    else if (id == Cmd::FileOpen)
        app->OnFileOpen();
    else if (IsRecentFileCommand(id))
        app->OnRecentFile(id);
    else
        return false;
    return true;
}

bool MainFrameDocuments::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    if (id == Cmd::FileNew) {
        // A new key log would replace the one that plays or records.
        const int state = m_frame.GetStateID();
        ui.enabled = ui.enabled && (state == STATE_NONE || state == STATE_STOP);
        return true;
    }
    if (IsRecentFileCommand(id)) {
        MainFrameApp* app = MainFrameApp::Instance();
        const RecentFileList* list = app ? app->GetRecentFileList() : nullptr;
        const int index = int(id - Cmd::FileMruFirst);
        if (list && index < list->Count()) {
            ui.text = RecentFileText(index, (*list)[index]);
            ui.enabled = ui.enabled && !m_frame.IsDestroyed();
        } else {
            // An empty list shows its placeholder entry, disabled.
            ui.text = ResourceModule::ItemText(MenuRes::Main, Cmd::FileMruFirst);
            ui.enabled = false;
        }
        return true;
    }
    if (id == Cmd::PaneInsert) {
        const CTestKeyLogView* view = m_frame.GetKeyLogView();
        ui.enabled = view != nullptr;
        ui.text =
            view ? ResourceModule::LoadString(view->m_bInsertMode ? StringId::Insert : StringId::Overwrite)
                 : QString();
        return true;
    }
    return false;
}

void MainFrameDocuments::UpdateInsertPane()
{
    m_frame.Router().UpdateCommand(Cmd::PaneInsert);
}

void MainFrameDocuments::UpdateRecentFileMenu()
{
    MainFrameApp* app = MainFrameApp::Instance();
    const RecentFileList* list = app ? app->GetRecentFileList() : nullptr;
    const int count = list ? list->Count() : 0;
    // The first entry always shows (as the placeholder when the list is empty).
    for (int index = 0; index < kMruShown; ++index) {
        if (QAction* action = m_frame.Router().FindAction(Cmd::FileMruFirst + uint32_t(index)))
            action->setVisible(index == 0 || index < count);
    }
}
