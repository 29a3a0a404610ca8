/*
 * Describes one kind of document and builds its instances: the factories make the document, frame
 * and view, and OpenDocumentFile wires them together, placing the frame in the MDI area before the
 * document is initialised or loaded. The template keeps plain pointers to its documents;
 * AddDocument and RemoveDocument keep the list and each document's back-pointer in step, and a
 * document's destructor removes it from its template. Matching a path first looks for an open
 * document naming the same file, then at the extension field of the document string. The MDI area
 * comes from one provider shared by all templates.
 */
#include "DocTemplate.h"

#include "AppMainWindow.h"
#include "DocFrame.h"
#include "Document.h"
#include "LocalPath.h"
#include "ResourceModule.h"
#include "View.h"
#include "WaitCursor.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <algorithm>

namespace {

// One provider for all templates; an empty function means the main window's central widget is
// used.
std::function<QMdiArea*()>& MdiAreaProvider()
{
    static std::function<QMdiArea*()> provider;
    return provider;
}

bool SameFile(const QString& a, const QString& b)
{
    // canonicalFilePath resolves links and dot segments but is empty for a file that does not
    // exist, so two existing files compare by their real location and anything else by absolute
    // path.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return LocalPath::Absolute(a) == LocalPath::Absolute(b);
}

} // namespace

DocTemplate::DocTemplate(uint32_t resourceId, Factories factories)
    : m_nIDResource(resourceId), m_factories(std::move(factories))
{
}

DocTemplate::~DocTemplate()
{
    CloseAllDocuments();
}

void DocTemplate::SetMdiAreaProvider(std::function<QMdiArea*()> provider)
{
    MdiAreaProvider() = std::move(provider);
}

QMdiArea* DocTemplate::MdiArea()
{
    if (MdiAreaProvider())
        return MdiAreaProvider()();
    auto* window = qobject_cast<QMainWindow*>(AppMainWindow());
    return window ? qobject_cast<QMdiArea*>(window->centralWidget()) : nullptr;
}

bool DocTemplate::GetDocString(QString& text, DocStringIndex index) const
{
    // The resource is split on line feeds on every call; an index past the last field gives an
    // empty text. Example: "Log\nLog\n\n" splits into four fields, and fileNewName (index 2) is
    // empty, so the call returns false.
    const QStringList fields = ResourceModule::LoadString(m_nIDResource).split(u'\n');
    text = index < fields.size() ? fields[index] : QString();
    return !text.isEmpty();
}

DocTemplate::Confidence DocTemplate::MatchDocType(const QString& path, Document*& match) const
{
    match = nullptr;
    // Untitled documents have no path and never match.
    for (Document* document : m_docList) {
        if (!document->GetPathName().isEmpty() && SameFile(document->GetPathName(), path)) {
            match = document;
            return yesAlreadyOpen;
        }
    }
    QString extension;
    // A plain suffix test: with extension ".txt" both "a.txt" and "A.TXT" are native; an empty or
    // missing extension field makes every path not already open foreign.
    if (GetDocString(extension, filterExt) && path.endsWith(extension, Qt::CaseInsensitive))
        return yesAttemptNative;
    return yesAttemptForeign;
}

void DocTemplate::AddDocument(Document* document)
{
    // Adding twice keeps one entry; the back-pointer is set either way.
    if (std::find(m_docList.begin(), m_docList.end(), document) == m_docList.end())
        m_docList.push_back(document);
    document->m_pDocTemplate = this;
}

void DocTemplate::RemoveDocument(Document* document)
{
    const auto found = std::find(m_docList.begin(), m_docList.end(), document);
    if (found != m_docList.end())
        m_docList.erase(found);
    // Clears the back-pointer only if it still points here, so a document that now belongs to
    // another template stays attached to it.
    if (document->m_pDocTemplate == this)
        document->m_pDocTemplate = nullptr;
}

Document* DocTemplate::CreateNewDocument()
{
    // A missing factory or a null result means no document, and nothing is added.
    Document* document = m_factories.document ? m_factories.document() : nullptr;
    if (document)
        AddDocument(document);
    return document;
}

DocFrame* DocTemplate::CreateNewFrame(Document* document)
{
    DocFrame* frame = m_factories.frame ? m_factories.frame() : nullptr;
    if (!frame)
        return nullptr;
    // Without an MDI area the frame is not added to any area.
    if (QMdiArea* area = MdiArea())
        area->addSubWindow(frame);
    // A missing view factory, or one that returns null, leaves both the frame and the document
    // without a view.
    if (View* view = m_factories.view ? m_factories.view(frame) : nullptr) {
        frame->SetView(view);
        document->AddView(view);
    }
    // A placement read from the document replaces it.
    frame->UseDefaultGeometry();
    return frame;
}

void DocTemplate::SetDefaultTitle(Document* document)
{
    QString name;
    if (!GetDocString(name, docName))
        name = QStringLiteral("Untitled");
    // The number is one more than the untitled documents created so far, and the count rises only
    // after OnNewDocument succeeds, so a failed new leaves the number for the next one. Example:
    // after two successful news, the third is titled the name plus "3".
    document->SetTitle(name + QString::number(m_nUntitledCount + 1));
}

void DocTemplate::Discard(Document* document)
{
    // Forcing auto-delete makes OnCloseDocument destroy the frames, detach the views and then
    // delete the document.
    document->m_bAutoDelete = true;
    document->OnCloseDocument();
}

Document* DocTemplate::OpenDocumentFile(const QString& path, bool makeVisible)
{
    Document* document = CreateNewDocument();
    if (!document)
        return nullptr;
    // Kept while its frame and view are made, whatever happens to them.
    document->m_bAutoDelete = false;
    DocFrame* frame = CreateNewFrame(document);
    if (!frame) {
        Discard(document);
        return nullptr;
    }
    if (path.isEmpty()) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            Discard(document);
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        // The wait cursor lasts only for the load.
        WaitCursor wait;
        if (!document->OnOpenDocument(path)) {
            Discard(document);
            return nullptr;
        }
        // Also sets the title to the file name and adds the path to the current manager's
        // recent-file list.
        document->SetPathName(path);
    }
    // From here the document closes and deletes itself when its last view goes.
    document->m_bAutoDelete = true;
    frame->InitialUpdateFrame(document, makeVisible);
    return document;
}

bool DocTemplate::SaveAllModified()
{
    // Iterates a copy, since saving may change the list; stops at the first cancel or failure.
    const std::vector<Document*> documents = m_docList;
    for (Document* document : documents) {
        if (!document->SaveModified())
            return false;
    }
    return true;
}

void DocTemplate::CloseAllDocuments()
{
    // Each close deletes the document, whose destructor removes it from m_docList, so the list
    // shrinks until it is empty; the last document goes first.
    while (!m_docList.empty()) {
        Document* document = m_docList.back();
        document->m_bAutoDelete = true;
        document->OnCloseDocument();
    }
}
