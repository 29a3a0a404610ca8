/*
 * Keeps a chain of managers through a function-local static pointer and each manager's saved
 * predecessor, so Current() returns the newest one still alive. A manager owns its templates and
 * routes the file commands to them. Opening a path asks every template to match it: a document
 * already open is reused, otherwise the first template that claims the extension opens it, and
 * failing that the first template added. Save, close and count go through the templates in the
 * order they were added. The recent-file list is held only by pointer and is touched only when one
 * has been set.
 */
#include "DocManager.h"

#include "DocFrame.h"
#include "DocTemplate.h"
#include "Document.h"
#include "DocumentCommands.h"
#include "DocumentTexts.h"
#include "FileDialogs.h"
#include "LocalPath.h"
#include "RecentFileList.h"
#include "ResourceModule.h"
#include "View.h"

#include <QFileInfo>

namespace {

// The static lives inside a function so it exists on first use; returning a reference lets the
// constructor and destructor assign through it.
DocManager*& CurrentManager()
{
    static DocManager* manager = nullptr;
    return manager;
}

} // namespace

// Captures the manager that was current, then becomes current itself; a later manager hides an
// earlier one until it is destroyed.
DocManager::DocManager() : m_pPrevious(CurrentManager())
{
    CurrentManager() = this;
}

DocManager::~DocManager()
{
    // Clearing first destroys the templates, and with them their open documents, before the
    // current pointer moves back.
    m_templateList.clear();
    // Restores only when this is still current, so a later manager that is current stays current.
    if (CurrentManager() == this)
        CurrentManager() = m_pPrevious;
}

DocManager* DocManager::Current()
{
    return CurrentManager();
}

void DocManager::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate)
{
    m_templateList.push_back(std::move(docTemplate));
}

Document* DocManager::OpenDocumentFile(const QString& path)
{
    // Made absolute once, so every template compares the same form of the path.
    const QString full = LocalPath::Absolute(path);
    DocTemplate* chosen = nullptr;
    for (const auto& docTemplate : m_templateList) {
        Document* open = nullptr;
        // A template that reports the file already open wins at once, even after a native match
        // from an earlier template; among native matches the earliest added is kept. Example: with
        // A (native) then B (already open), B's open document is returned.
        const DocTemplate::Confidence match = docTemplate->MatchDocType(full, open);
        if (match == DocTemplate::yesAlreadyOpen) {
            // A document with no view, or a view without a frame, is still returned, just not
            // brought forward.
            if (View* view = open->GetFirstView(); view && view->GetParentFrame())
                view->GetParentFrame()->ActivateFrame();
            return open;
        }
        if (match == DocTemplate::yesAttemptNative && !chosen)
            chosen = docTemplate.get();
    }
    // No template claimed the extension, so the first template tries the file anyway.
    if (!chosen && !m_templateList.empty())
        chosen = m_templateList.front().get();
    return chosen ? chosen->OpenDocumentFile(full, true) : nullptr;
}

bool DocManager::DoPromptFileName(QString& fileName, uint32_t titleId, uint32_t flags, bool openDialog,
                                  DocTemplate* docTemplate)
{
    FileDialogRequest request;
    request.kind = openDialog ? FileDialogKind::Open : FileDialogKind::Save;
    request.title = ResourceModule::LoadString(titleId);
    request.fileName = fileName;
    request.confirmOverwrite = !openDialog && (flags & OFN_OVERWRITEPROMPT);
    const FileDialogResult result = ShowFileDialog(request);
    // An accepted dialog with no path counts as cancelled; of several paths only the first is
    // kept.
    if (!result.accepted || result.paths.isEmpty())
        return false;
    fileName = result.paths.front();
    return true;
}

bool DocManager::SaveAllModified()
{
    for (const auto& docTemplate : m_templateList) {
        // Stops at the first template whose save was cancelled or failed; later templates are not
        // asked.
        if (!docTemplate->SaveAllModified())
            return false;
    }
    return true;
}

void DocManager::CloseAllDocuments()
{
    for (const auto& docTemplate : m_templateList)
        docTemplate->CloseAllDocuments();
}

int DocManager::GetOpenDocumentCount() const
{
    int count = 0;
    for (const auto& docTemplate : m_templateList)
        count += docTemplate->GetDocumentCount();
    return count;
}

Document* DocManager::OnFileNew()
{
    // An empty path makes the template create an untitled document.
    return m_templateList.empty() ? nullptr : m_templateList.front()->OpenDocumentFile({}, true);
}

Document* DocManager::OnFileOpen()
{
    QString fileName;
    if (!DoPromptFileName(fileName, DocStringId::OpenFileTitle, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true,
                          nullptr))
        return nullptr;
    return OpenDocumentFile(fileName);
}

void DocManager::AddToRecentFileList(const QString& path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

Document* DocManager::OpenRecentFile(int index)
{
    // No list or an index out of range: nothing opens and the list is unchanged.
    if (!m_pRecentFileList || index < 0 || index >= m_pRecentFileList->Count())
        return nullptr;
    // Copied by value because opening may reorder the list.
    const QString path = (*m_pRecentFileList)[index];
    Document* document = OpenDocumentFile(path);
    if (!document) {
        // The open may have reordered the list; the failed path is what leaves it.
        const int at = int(m_pRecentFileList->Names().indexOf(path));
        if (at >= 0)
            m_pRecentFileList->Remove(at);
    }
    return document;
}
