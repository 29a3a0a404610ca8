#pragma once

// The key-log view: the rich-edit view of the key-log document's current record. This
// holds what the document relies on (the creation defaults, the typing-run reset, the
// highlight reset, the background colour and the key-position reset); editing,
// playback, copy and paste belong to the rest of the view.
#include "CharFormat.h"
#include "documents/RichEditView.h"

#include <cstdint>
#include <vector>

class CTestKeyLogDoc;

class CTestKeyLogView : public RichEditView {
    Q_OBJECT
public:
    explicit CTestKeyLogView(QWidget* parent = nullptr);
    ~CTestKeyLogView() override;

    CTestKeyLogDoc* GetKeyLogDoc() const;

    void OnInitialUpdate() override;

    // The colour for the main window's mode and state (0xC8D0D4 without one), applied
    // when it changed since the last view applied one, or when forced. Never a change
    // of the document.
    void UpdateBackColor(bool force);
    // Ends the typing run, so Undo no longer restores what typing replaced.
    void ResetTypingUndo() { m_bUndoSaved = false; }
    // Every character black again, no play highlight; the undo buffer emptied.
    void ClearKeyHighlight();
    // Marks the key positions out of date; the playback side rebuilds them.
    int CollectKeyPositions();

    // For tests: forget the colour last applied.
    static void ResetLastBackColor();

    // The format text typed next to key characters takes.
    CharFormat m_cfDefault;
    std::vector<int32_t> m_arKeyPos;
    int32_t m_nCurKey = 0;
    bool m_bKeyPosValid = false;
    bool m_bSelfChange = false;
    bool m_bInsertMode = true;
    bool m_bRedoAllowed = false;
    bool m_bUndoSaved = false;
    int32_t m_nUndoStart = 0;
    int32_t m_nUndoEnd = 0;
};
