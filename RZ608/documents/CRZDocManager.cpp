/*
 * Checks a path before any document template sees it, picks the template that opens it, and builds
 * the open and save prompts. OpenDocumentFile strips quotes, refuses anything but a regular file,
 * makes the path absolute and follows a symbolic link, then asks each template in turn whether the
 * file is already open or is its own; the first answer of either kind decides. DoPromptFileName
 * gathers filters through AppendFilter, runs a CRZFileDialog, and asks itself before an existing
 * file is replaced, because the dialog is told not to ask.
 */
#include "CRZDocManager.h"

#include "AppMainWindow.h"
#include "CRZFileDialog.h"
#include "DocFrame.h"
#include "DocTemplate.h"
#include "Document.h"
#include "DocumentCommands.h"
#include "DocumentTexts.h"
#include "LocalPath.h"
#include "ResourceModule.h"
#include "View.h"
#include "messages/CpxMessageBox.h"

#include <QFileInfo>
#include <QWidget>
#include <sys/stat.h>

namespace {

// A path as given, quotes included, of this many characters or more is refused without a message;
// the working path is cut to one character fewer.
constexpr qsizetype kMaxPath = 260;

// Only a regular file may open: a folder is no document, and a FIFO or a device would
// block the interface on the first read.
bool IsOpenableFile(const QString& path)
{
    struct stat status {};
    const QByteArray native = path.toLocal8Bit();
    // An empty local encoding fails at once; stat follows symbolic links, so a link to a regular
    // file passes here.
    return !native.isEmpty() && ::stat(native.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// The path without a leading double quote and cut at its last one.
QString WithoutQuotes(QString path)
{
    // Example: a path of "my file.abc" extra loses its first quote, then is cut at the second,
    // leaving my file.abc.
    if (path.startsWith(u'"'))
        path.remove(0, 1);
    const qsizetype quote = path.lastIndexOf(u'"');
    if (quote >= 0)
        path.truncate(quote);
    return path;
}

} // namespace

CRZDocManager::CRZDocManager() = default;

CRZDocManager::~CRZDocManager() = default;

Document* CRZDocManager::OpenDocumentFile(const QString& path)
{
    // The path exactly as given, kept for the messages.
    const QByteArray original = path.toUtf8();
    // The quotes go first: a quoted path names the same file as the bare one.
    QString working = WithoutQuotes(path);
    if (!IsOpenableFile(working)) {
        CpxMessageBox::ShowMessage(46, original.constData());
        return nullptr;
    }
    if (path.size() >= kMaxPath)
        return nullptr;
    // Templates get the absolute form of the unquoted path, cut before it is made absolute.
    working = LocalPath::Absolute(working.left(kMaxPath - 1));
    // A symbolic link is this system's shortcut: its target is what opens.
    if (const QFileInfo link(working); link.isSymLink()) {
        // The canonical path resolves the whole chain of links; a dangling link gives an empty
        // path, which IsOpenableFile refuses with message 46.
        working = link.canonicalFilePath();
        if (!IsOpenableFile(working)) {
            CpxMessageBox::ShowMessage(46, original.constData());
            return nullptr;
        }
    }

    DocTemplate* chosen = nullptr;
    // Templates are asked in order: already open returns at once, a native match ends the search,
    // and any other answer passes to the next template.
    for (const auto& docTemplate : Templates()) {
        Document* open = nullptr;
        const DocTemplate::Confidence match = docTemplate->MatchDocType(working, open);
        if (match == DocTemplate::yesAlreadyOpen) {
            // The open document's first view and its frame, when there are both, come forward with
            // the main window; the document is returned even without a view.
            View* view = open->GetFirstView();
            if (DocFrame* frame = view ? view->GetParentFrame() : nullptr) {
                frame->ActivateFrame();
                if (auto* window = qobject_cast<QWidget*>(AppMainWindow()))
                    window->activateWindow();
            }
            return open;
        }
        if (match == DocTemplate::yesAttemptNative) {
            chosen = docTemplate.get();
            break;
        }
    }
    // No template claimed the file: message 43 names the working path, not the original.
    if (!chosen) {
        CpxMessageBox::ShowMessage(43, working.toUtf8().constData());
        return nullptr;
    }
    // Every template has a veto over the chosen one; a single refusal ends the open, with no
    // message from here.
    for (const auto& docTemplate : Templates()) {
        if (!docTemplate->AllowsOpen(working))
            return nullptr;
    }
    // The chosen template opens the working path, so a link opens under its target's name.
    return chosen->OpenDocumentFile(working, true);
}

void CRZDocManager::AppendFilter(QString& filter, CRZFileDialog& dialog, DocTemplate* docTemplate,
                                 QString* defaultExtension)
{
    QString extension;
    QString name;
    // Both the extension and the name are needed; a template missing either adds nothing and
    // leaves the count as it was.
    if (!docTemplate->GetDocString(extension, DocTemplate::filterExt) ||
        !docTemplate->GetDocString(name, DocTemplate::filterName))
        return;
    if (defaultExtension) {
        *defaultExtension = extension.mid(1);
        dialog.m_strDefExt = *defaultExtension;
        // The index is 1-based and this filter is not counted yet: with two filters before it, it
        // becomes 3.
        dialog.m_nFilterIndex = dialog.m_nFilterCount + 1;
    }
    // Example: name Files and extension .abc add Files|*.abc| to the list.
    filter += name + u'|' + u'*' + extension + u'|';
    ++dialog.m_nFilterCount;
}

bool CRZDocManager::DoPromptFileName(QString& fileName, uint32_t titleId, uint32_t flags, bool openDialog,
                                     DocTemplate* docTemplate)
{
    // Hidden read-only and the overwrite prompt are always added to the caller's flags.
    CRZFileDialog dialog(openDialog, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags);
    dialog.m_strTitle = ResourceModule::LoadString(titleId);
    QString filter;
    QString defaultExtension;
    if (docTemplate) {
        AppendFilter(filter, dialog, docTemplate, &defaultExtension);
        if (!openDialog) {
            Document* document = docTemplate->GetFirstDocument();
            // A save prompt for a template with no document ends with false before any dialog
            // shows.
            if (!document)
                return false;
            if (document->IsPictureDocument()) {
                // The JPEG filter goes after the template's own; index 1 keeps the template's
                // filter chosen.
                filter += ResourceModule::LoadString(DocStringId::JpegFilterName) + u'|' +
                          ResourceModule::LoadString(DocStringId::JpegFilterPattern) + u'|';
                ++dialog.m_nFilterCount;
                dialog.m_nFilterIndex = 1;
                QString extension;
                docTemplate->GetDocString(extension, DocTemplate::filterExt);
                const QString lower = fileName.toLower();
                // Each suffix is tested against the lower-case proposed name as it was before any
                // cut, ignoring case, and a name that is only the suffix keeps it.
                for (const QString& suffix :
                     {ResourceModule::LoadString(DocStringId::JpgExtension).toLower(),
                      ResourceModule::LoadString(DocStringId::JpegExtension).toLower(),
                      extension.toLower()}) {
                    if (!suffix.isEmpty() && lower.endsWith(suffix) && lower.size() > suffix.size())
                        fileName.chop(suffix.size());
                }
            }
        }
    } else {
        // Only the first template's extension becomes the default and its filter the chosen one;
        // the rest are just listed.
        bool first = true;
        for (const auto& each : Templates()) {
            AppendFilter(filter, dialog, each.get(), first ? &defaultExtension : nullptr);
            first = false;
        }
    }
    dialog.m_strFilter = filter;
    dialog.m_strFileName = fileName;
    // Cancel ends with false; a refused overwrite shows the dialog again with the same record.
    for (;;) {
        if (dialog.DoModal() != IDOK)
            return false;
        const QString chosen = dialog.GetPathName();
        // Only a save prompt asks, and only about a path that exists; any answer but IDYES reopens
        // the dialog.
        if (!openDialog && QFileInfo::exists(chosen) &&
            CpxMessageBox::ShowMessage(47, chosen.toUtf8().constData()) != IDYES)
            continue;
        fileName = chosen;
        return true;
    }
}
