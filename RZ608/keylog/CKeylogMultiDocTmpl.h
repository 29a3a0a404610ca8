#pragma once

// The key-log document template: at most one key-log document. It refuses while two
// are open (the old one is on its way out) and while an open through it is still
// running, for one while that open's save prompt lets other messages through. No file
// opens through any template without a key-log host, and no key log while the host
// plays or records one.
#include "documents/DocTemplate.h"

class CKeylogMultiDocTmpl : public DocTemplate {
public:
    explicit CKeylogMultiDocTmpl(uint32_t resourceId, Factories factories = KeyLogFactories());

    bool AllowsOpen(const QString& path) const override;
    Document* OpenDocumentFile(const QString& path, bool makeVisible = true) override;

    // CTestKeyLogDoc in a CTestKeyLogFrame with a CTestKeyLogView.
    static Factories KeyLogFactories();
    // Whether an open through the template is running now.
    static bool IsOpening();
};
