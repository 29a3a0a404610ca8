/*
 * Implements the life cycle all documents share: new, open, save and close, together with the
 * views that keep a document alive. Open reads through an Archive over a DiskFile. Save writes
 * through an Archive over an AtomicSaveFile that is committed only after Serialize and the
 * archive's close succeed, and failures are reported in a message box. A document and its views
 * point at each other; a document marked auto-delete closes and deletes itself when its last view
 * leaves, and m_bClosing stops that from starting again while OnCloseDocument removes the views.
 * The save commands run through SaveModified, DoFileSave and DoSave, which prompt through the
 * current DocManager.
 */
#include "Document.h"

#include "Archive.h"
#include "AtomicSaveFile.h"
#include "DiskFile.h"
#include "DocFrame.h"
#include "DocManager.h"
#include "DocTemplate.h"
#include "DocumentCommands.h"
#include "DocumentTexts.h"
#include "LocalPath.h"
#include "ResourceModule.h"
#include "View.h"
#include "WaitCursor.h"
#include "WinTypes.h"
#include "base/CommandIds.h"
#include "messages/CpxMessageBox.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>

namespace {

// The untitled name a Save As proposes: the title up to its first character that a
// file name should not start a part with.
QString ProposedName(const QString& title)
{
    // Example: "My log #2" is cut at the blank and proposes "My"; a title with none of these
    // characters is kept whole.
    const qsizetype cut = title.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    return cut < 0 ? title : title.left(cut);
}

} // namespace

Document::Document() = default;

Document::~Document()
{
    // The views outlive this pointer, so their back-pointers are cleared and they no longer point
    // at the deleted document.
    for (View* view : m_viewList)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void Document::SetTitle(const QString& title)
{
    m_strTitle = title;
    // Every frame that holds one of the views gets the title; a frame with several views is set
    // once per view.
    for (View* view : m_viewList) {
        if (DocFrame* frame = view->GetParentFrame())
            frame->setWindowTitle(title);
    }
}

void Document::SetPathName(const QString& path, bool addToRecent)
{
    // Stored absolute, so comparisons and the recent-file list use one form.
    m_strPathName = LocalPath::Absolute(path);
    SetTitle(QFileInfo(m_strPathName).fileName());
    if (addToRecent) {
        if (DocManager* manager = DocManager::Current())
            manager->AddToRecentFileList(m_strPathName);
    }
}

void Document::AddView(View* view)
{
    // A view that is already here is left as it is. A view that belongs to another document is
    // removed from that document first, which can close it if this was its last view and it
    // auto-deletes.
    if (std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
        return;
    if (view->m_pDocument)
        view->m_pDocument->RemoveView(view);
    m_viewList.push_back(view);
    view->m_pDocument = this;
}

void Document::RemoveView(View* view)
{
    const auto found = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (found == m_viewList.end())
        return;
    m_viewList.erase(found);
    view->m_pDocument = nullptr;
    // Losing the last view closes the document, and deletes it if it auto-deletes, except while
    // OnCloseDocument itself removes views or while the template keeps the document during
    // construction.
    if (m_viewList.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

bool Document::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnOpenDocument(const QString& path)
{
    DiskFile file;
    try {
        // A file that cannot be opened is reported before any contents are deleted, so the
        // document keeps what it had.
        file.Open(path);
    } catch (const FileException& error) {
        ReportSaveLoadException(path, &error, false, DocStringId::FailedToOpenDocument);
        return false;
    }
    DeleteContents();
    // Dirty while loading, so a half-read document never passes for saved.
    SetModifiedFlag(true);
    try {
        WaitCursor wait;
        Archive ar(&file, Archive::load, this);
        Serialize(ar);
        ar.Close();
    } catch (const std::exception& error) {
        // The partly read contents are discarded and the document stays marked modified.
        file.Close();
        DeleteContents();
        ReportSaveLoadException(path, &error, false, DocStringId::FailedToOpenDocument);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const QString& path)
{
    AtomicSaveFile file;
    try {
        file.Open(path);
    } catch (const FileException& error) {
        ReportSaveLoadException(path, &error, true, DocStringId::FailedToSaveDocument);
        return false;
    }
    try {
        WaitCursor wait;
        Archive ar(&file, Archive::store, this);
        Serialize(ar);
        ar.Close();
        // Commit comes only after Serialize and the archive's close succeed; any exception before
        // that aborts the file.
        file.Commit();
    } catch (const std::exception& error) {
        file.Abort();
        ReportWriteFailure(path, error);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void Document::OnCloseDocument()
{
    // Views leaving now must not close the document a second time.
    const bool autoDelete = m_bAutoDelete;
    m_bClosing = true;
    // Frames are gathered first, one entry per frame even when it holds several views, because
    // destroying frames can change m_viewList.
    std::vector<DocFrame*> frames;
    for (View* view : m_viewList) {
        DocFrame* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    for (DocFrame* frame : frames)
        frame->DestroyFrame();
    // Views still attached after the frames are gone are detached here; with m_bClosing set,
    // RemoveView does not close the document again.
    while (!m_viewList.empty())
        RemoveView(m_viewList.back());
    DeleteContents();
    m_bClosing = false;
    // The auto-delete value from entry decides. After the delete, no member may be touched.
    if (autoDelete)
        delete this;
}

void Document::ReportSaveLoadException(const QString& path, const std::exception* error, bool saving,
                                       uint32_t defaultMessageId)
{
    // A user abort is never reported.
    if (dynamic_cast<const UserAbort*>(error))
        return;
    // A save gets the detailed text with the file and the reason; a load shows only the default
    // message.
    const QString text = saving ? SaveFailureText(path, error) : ResourceModule::LoadString(defaultMessageId);
    AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void Document::ReportWriteFailure(const QString& path, const std::exception& error)
{
    ReportSaveLoadException(path, &error, true, DocStringId::FailedToSaveDocument);
}

bool Document::SaveModified()
{
    // An unmodified document passes without a prompt.
    if (!IsModified())
        return true;
    // Yes returns the save's result, No passes without saving, and any other answer cancels.
    switch (CpxMessageBox::ShowMessage(48)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool Document::PromptSaveName(QString& name, bool replace)
{
    DocTemplate* docTemplate = GetDocTemplate();
    DocManager* manager = DocManager::Current();
    if (!docTemplate || !manager)
        return false;
    name = m_strPathName;
    // Only Save As of an untitled document proposes a name built from the title; Save a Copy
    // proposes the path, which may be empty.
    if (replace && name.isEmpty()) {
        name = ProposedName(m_strTitle);
        QString extension;
        if (docTemplate->GetDocString(extension, DocTemplate::filterExt))
            name += extension;
    }
    return manager->DoPromptFileName(name,
                                     replace ? DocStringId::SaveFileTitle : DocStringId::SaveFileCopyTitle,
                                     OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, false, docTemplate);
}

bool Document::DoSave(const QString& path, bool replace)
{
    for (;;) {
        // Cleared on every pass, so only the report of this attempt can ask for another try.
        m_bRetrySave = false;
        QString name = path;
        if (name.isEmpty() && !PromptSaveName(name, replace))
            return false;
        WaitCursor wait;
        if (OnSaveDocument(name)) {
            // A copy leaves the document's path and title as they were.
            if (replace)
                SetPathName(name, AddsToRecentFiles(name));
            return true;
        }
        // A failed save leaves the file that was there untouched (the save is atomic)
        // and no temporary file, so unlike an in-place write there is nothing to clean
        // up, and a retry starts afresh.
        if (!m_bRetrySave)
            return false;
    }
}

bool Document::DoFileSave()
{
    // A read-only file turns Save into Save As instead of an attempt to write over it.
    if (m_strPathName.isEmpty() || IsReadOnlyFile(m_strPathName))
        return DoSave({});
    return DoSave(m_strPathName);
}

bool Document::CanCloseFrame(DocFrame* frame)
{
    for (View* view : m_viewList) {
        DocFrame* other = view->GetParentFrame();
        // Another frame that is not being destroyed keeps the document open, so no prompt is
        // shown; only the last frame asks to save.
        if (other && other != frame && !other->IsBeingDestroyed())
            return true;
    }
    return SaveModified();
}

bool Document::IsReadOnlyFile(const QString& path)
{
    // A path that stat cannot read counts as writable, so a file that does not exist yet is never
    // taken as read-only.
    struct stat status {};
    const QByteArray native = path.toLocal8Bit();
    if (native.isEmpty() || ::stat(native.constData(), &status) != 0)
        return false;
    // Read-only only when owner, group and others all lack the write bit; for example, mode 0444
    // is read-only and 0644 is not.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool Document::OnCommand(uint32_t id)
{
    switch (id) {
    case Cmd::FileSave:
        // The result is ignored: the command counts as handled even when the save is cancelled or
        // fails.
        DoFileSave();
        return true;
    case Cmd::FileSaveAs:
        DoSave({});
        return true;
    case Cmd::FileClose:
        // The document closes only when the user neither cancelled nor saw the save fail.
        if (SaveModified())
            OnCloseDocument();
        return true;
    default:
        return false;
    }
}

bool Document::HasCommandHandler(uint32_t id) const
{
    return id == Cmd::FileSave || id == Cmd::FileSaveAs || id == Cmd::FileClose;
}
