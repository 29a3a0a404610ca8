/*
 * Turns the dialog's record into a request for the shared file-dialog function and shows it until
 * a name is accepted or the user cancels. DoModal asks OnFileNameOK about each chosen path, and a
 * refusal shows the dialog again with that path proposed.
 */
#include "CRZFileDialog.h"

#include "messages/CpxMessageBox.h"
#include "FileDialogs.h"

namespace {

// A chosen path longer than this gets message 18; exactly 256 characters passes.
constexpr qsizetype kMaxFileName = 256;

} // namespace

CRZFileDialog::CRZFileDialog(bool openFileDialog, uint32_t flags)
    : m_bOpenFileDialog(openFileDialog), m_flags(flags)
{
}

FileDialogRequest CRZFileDialog::Request() const
{
    FileDialogRequest request;
    request.kind = m_bOpenFileDialog ? FileDialogKind::Open : FileDialogKind::Save;
    request.title = m_strTitle;
    request.fileName = m_strFileName;
    // One more bar ends the last pair before the list is converted.
    request.filters = MfcFilterToQtList(m_strFilter + u'|');
    // With no filter chosen, the first one is.
    request.filterIndex = m_nFilterIndex > 0 ? m_nFilterIndex : 1;
    request.defaultSuffix = m_strDefExt;
    // The document manager asks about overwriting itself.
    request.confirmOverwrite = false;
    return request;
}

int CRZFileDialog::DoModal()
{
    FileDialogRequest request = Request();
    for (;;) {
        const FileDialogResult result = ShowFileDialog(request);
        // Cancel or no path is IDCANCEL; of several paths only the first is used.
        if (!result.accepted || result.paths.isEmpty())
            return IDCANCEL;
        m_strPathName = result.paths.front();
        if (OnFileNameOK()) {
            request.fileName = m_strPathName;
            continue;
        }
        // The chosen filter is kept as it was unless the dialog reports one.
        if (result.filterIndex > 0)
            m_nFilterIndex = result.filterIndex;
        m_strFileName = m_strPathName;
        return IDOK;
    }
}

bool CRZFileDialog::OnFileNameOK()
{
    if (m_strPathName.size() > kMaxFileName) {
        CpxMessageBox::ShowMessage(18);
        return true;
    }
    return false;
}
