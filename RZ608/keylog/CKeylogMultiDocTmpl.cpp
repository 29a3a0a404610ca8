/*
 * Refuses to open a key log through this template while two documents are open, or while another
 * open through it is still running. A file-wide counter tracks running opens, and a scoped guard
 * raises it for the length of each open.
 */
#include "CKeylogMultiDocTmpl.h"

#include "CTestKeyLogDoc.h"
#include "CTestKeyLogFrame.h"
#include "CTestKeyLogView.h"
#include "KeyLogHost.h"
#include "messages/CpxMessageBox.h"

namespace {

// The box that refuses a key-log file while a key log plays or records.
constexpr int kMessageKeyLogBusy = 52;

// Count of opens through the template that are running now; it is nonzero for as long as
// DocTemplate::OpenDocumentFile runs, including any messages handled inside it.
int g_opening = 0;

// Raises the counter for its scope and lowers it on every exit, throws included; it cannot be
// copied, so one open is never counted down twice.
class OpeningGuard {
public:
    OpeningGuard() { ++g_opening; }
    ~OpeningGuard() { --g_opening; }
    OpeningGuard(const OpeningGuard&) = delete;
    OpeningGuard& operator=(const OpeningGuard&) = delete;
};

} // namespace

CKeylogMultiDocTmpl::CKeylogMultiDocTmpl(uint32_t resourceId, Factories factories)
    : DocTemplate(resourceId, std::move(factories))
{
}

DocTemplate::Factories CKeylogMultiDocTmpl::KeyLogFactories()
{
    Factories factories;
    factories.document = [] { return new CTestKeyLogDoc; };
    factories.frame = [] { return new CTestKeyLogFrame; };
    factories.view = [](DocFrame*) { return new CTestKeyLogView; };
    return factories;
}

bool CKeylogMultiDocTmpl::IsOpening()
{
    return g_opening != 0;
}

bool CKeylogMultiDocTmpl::AllowsOpen(const QString& path) const
{
    // Documents open into the host's window area; without a host nothing opens.
    KeyLogHost* host = KeyLogHostOf();
    if (!host)
        return false;
    if (host->GetKeyLogView() && (host->IsPlaying() || host->IsRecording()) &&
        CTestKeyLogDoc::IsKeyLogFile(path)) {
        CpxMessageBox::ShowMessage(kMessageKeyLogBusy);
        return false;
    }
    return true;
}

Document* CKeylogMultiDocTmpl::OpenDocumentFile(const QString& path, bool makeVisible)
{
    // Checked before the guard exists, so an open that starts inside a running one returns null
    // instead of making a second document.
    if (GetDocumentCount() >= 2 || g_opening != 0)
        return nullptr;
    OpeningGuard guard;
    return DocTemplate::OpenDocumentFile(path, makeVisible);
}
