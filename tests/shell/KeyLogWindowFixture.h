#pragma once

// The shell tests' main window with the program's document templates, key-log documents
// in its document area and a spy among the key buttons: the bench the playback and the
// state-display suites build on.
#include "KeyPadSpy.h"
#include "ShellTestSupport.h"
#include "documents/CRZDocManager.h"

#include <memory>

class CTestKeyLogDoc;
class CTestKeyLogView;

namespace shell {

class KeyLogWindowTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, shown and active, with the spy and the document templates; the
    // engine too (in Stop) unless told otherwise.
    void StartWindow(bool engine = true);
    // A new key-log document in the main window's document area.
    CTestKeyLogDoc* NewKeyLog();
    void CloseDocuments();
    CTestKeyLogView* View() const;

    std::unique_ptr<CRZDocManager> m_docs;
    KeyPadSpy* m_spy = nullptr;
};

} // namespace shell
