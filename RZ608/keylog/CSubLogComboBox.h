#pragma once

// The edit bar's record combo: the active key log's records in record order. Choosing
// one from the list switches the view to it; Enter renames the current record to what
// was typed.
#include "CKeyLogComboBox.h"

class CTestKeyLogDoc;

class CSubLogComboBox : public CKeyLogComboBox {
    Q_OBJECT
public:
    explicit CSubLogComboBox(QWidget* parent = nullptr);
    ~CSubLogComboBox() override;

    // The records of the document, or of the active key log for null (none: empty).
    void Fill(CTestKeyLogDoc* document);
    // For a document: filled with its records, its current record selected.
    void Refresh(CTestKeyLogDoc* document);
    // The document's current record (the active key log's for null; 0 without one).
    int GetCurrentRecord(CTestKeyLogDoc* document) const;
    // No character a record name may not hold: none of : \ / ? * [ ], and nothing that
    // the file's code page cannot store.
    bool IsValidName() const;
    static bool IsValidName(const QString& name);

    void OnCommit() override;
};
