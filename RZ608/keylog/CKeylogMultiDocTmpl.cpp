#include "CKeylogMultiDocTmpl.h"

#include "CTestKeyLogDoc.h"
#include "CTestKeyLogFrame.h"
#include "CTestKeyLogView.h"

namespace {

int g_opening = 0;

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

Document* CKeylogMultiDocTmpl::OpenDocumentFile(const QString& path, bool makeVisible)
{
    if (GetDocumentCount() >= 2 || g_opening != 0)
        return nullptr;
    OpeningGuard guard;
    return DocTemplate::OpenDocumentFile(path, makeVisible);
}
