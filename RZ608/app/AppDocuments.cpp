// The application's documents: the templates, the first document of a run, the file
// commands it handles itself (New, Open, the recent files) and the save questions at
// the end.
#include "AppMainWindow.h"
#include "PrintModule.h"
#include "app/DocumentTemplates.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "documents/CRZDocManager.h"
#include "documents/DocumentTexts.h"
#include "documents/Printing.h"
#include "documents/RecentFileList.h"
#include "keylog/CTestKeyLogDoc.h"
#include "mainframe/MainFrame.h"
#include "messages/CpxMessageBox.h"
#include "picture/PictureFactories.h"

namespace {

constexpr int kMessageKeyLogBusy = 53;
constexpr uint32_t kRecentFileFirst = 57616;

} // namespace

void CRZ608App::RegisterDocumentTemplates()
{
    if (m_pDocManager)
        return;
    if (!m_pRecentFileList) {
        m_pRecentFileList = std::make_unique<RecentFileList>();
        m_pRecentFileList->ReadList();
    }
    m_pDocManager = std::make_unique<CRZDocManager>();
    RegisterDocTemplates(*m_pDocManager, PictureFactories());
    m_pDocManager->SetRecentFileList(m_pRecentFileList.get());
}

CTestKeyLogDoc* CRZ608App::GetKeyLogDoc() const
{
    if (!m_pDocManager || m_pDocManager->Templates().empty())
        return nullptr;
    return dynamic_cast<CTestKeyLogDoc*>(m_pDocManager->Templates().front()->GetFirstDocument());
}

bool CRZ608App::OpenDocumentFile(const QString& path)
{
    AppLog(LOGFLAG_WRAPPER, "OpenDocumentFile( %s )\n", path.toUtf8().constData());
    return m_pDocManager && m_pDocManager->OpenDocumentFile(path) != nullptr;
}

bool CRZ608App::OpenInitialDocument()
{
    // A hidden run of the calculator update opens its backup key log.
    if (const CMainFrame* frame = GetMainFrame(); frame && frame->IsUpdateMode())
        return OpenUpdateKeyLog();
    if (m_arFileNames.isEmpty())
        OnFileNew();
    else
        OpenDocumentFile(m_arFileNames.front());
    return true;
}

void CRZ608App::OnFileNew()
{
    if (!m_pDocManager || m_pDocManager->Templates().empty())
        return;
    m_pDocManager->Templates().front()->OpenDocumentFile({}, true);
}

void CRZ608App::OnFileOpen()
{
    if (m_pDocManager)
        m_pDocManager->OnFileOpen();
}

void CRZ608App::OnRecentFile(uint32_t id)
{
    RecentFileList* list = m_pRecentFileList.get();
    const int index = int(id) - int(kRecentFileFirst);
    if (!m_pDocManager || !list || index < 0 || index >= list->Count())
        return;
    const QString recent = (*list)[index];
    // The main window that counts is the one the key-log side works with.
    auto* frame = qobject_cast<CMainFrame*>(AppMainWindow());
    if (frame && frame->GetKeyLogView()) {
        // Another key log may not replace the one that plays or records.
        const CTestKeyLogDoc* open = GetKeyLogDoc();
        const QString openPath = open ? open->GetPathName() : QString();
        if (recent != openPath && (frame->IsPlaying() || frame->IsRecording()) &&
            CTestKeyLogDoc::IsKeyLogFile(recent)) {
            CpxMessageBox::ShowMessage(kMessageKeyLogBusy);
            return;
        }
    }
    m_pDocManager->OpenRecentFile(index);
}

void CRZ608App::OnCaptureScreen()
{
    if (!m_pDocManager)
        return;
    for (const auto& docTemplate : m_pDocManager->Templates()) {
        if (docTemplate->GetResourceId() != DocStringId::PictureTemplate)
            continue;
        if (Document* document = docTemplate->OpenDocumentFile({}, true))
            document->SetTitle(QString::asprintf("DispCap%d", m_nCaptureCount++));
        return;
    }
}

void CRZ608App::OnCaptureAndCopy()
{
    m_bCaptureAndCopy = true;
    OnCaptureScreen();
    // The capture took the flag when it succeeded; a failed one must not leave it for
    // the next.
    m_bCaptureAndCopy = false;
}

void CRZ608App::OnFilePrintSetup()
{
    if (PrintModule* printing = PrintModuleOrReport())
        printing->PageSetup();
}

bool CRZ608App::SaveAllModified()
{
    return !m_pDocManager || m_pDocManager->SaveAllModified();
}

void CRZ608App::CloseAllDocuments()
{
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments();
}
