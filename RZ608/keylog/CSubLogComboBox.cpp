/*
 * Fills the record combo from a key-log document, using the host's active key log when no document
 * is given. On commit it checks the typed text and renames the active document's current record. A
 * rejected or empty name refills the list from the document and puts focus back in the combo for
 * another try.
 */
#include "CSubLogComboBox.h"

#include "CTestKeyLogDoc.h"
#include "messages/CpxMessageBox.h"
#include "Encodings.h"
#include "KeyLogHost.h"

namespace {

constexpr int kBadRecordNameMessage = 61;

CTestKeyLogDoc* ActiveKeyLogDoc()
{
    KeyLogHost* host = KeyLogHostOf();
    return host ? host->GetActiveKeyLogDoc() : nullptr;
}

} // namespace

CSubLogComboBox::CSubLogComboBox(QWidget* parent) : CKeyLogComboBox(parent)
{
}

CSubLogComboBox::~CSubLogComboBox() = default;

void CSubLogComboBox::Fill(CTestKeyLogDoc* document)
{
    clear();
    if (!document)
        document = ActiveKeyLogDoc();
    if (!document)
        return;
    for (int i = 0; i < document->GetRecordCount(); ++i)
        addItem(document->GetRecordName(i));
}

void CSubLogComboBox::Refresh(CTestKeyLogDoc* document)
{
    if (!document)
        return;
    Fill(document);
    // A current record past the list's end selects nothing (-1) rather than a wrong entry.
    setCurrentIndex(document->m_nCurRecord < count() ? document->m_nCurRecord : -1);
}

int CSubLogComboBox::GetCurrentRecord(CTestKeyLogDoc* document) const
{
    if (!document)
        document = ActiveKeyLogDoc();
    return document ? document->m_nCurRecord : 0;
}

bool CSubLogComboBox::IsValidName(const QString& name)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    for (QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    // A character the file cannot store would be written as "?", itself forbidden.
    bool lossy = false;
    (void)UnicodeToCp1252(name, &lossy);
    return !lossy;
}

bool CSubLogComboBox::IsValidName() const
{
    return IsValidName(GetText());
}

void CSubLogComboBox::OnCommit()
{
    const QString text = GetText();
    CTestKeyLogDoc* document = ActiveKeyLogDoc();
    if (!document)
        return;
    // The document's own name, not the list's: the list may be behind.
    if (text == document->GetRecordName(document->m_nCurRecord))
        return;
    if (!IsValidName()) {
        CpxMessageBox::ShowMessage(kBadRecordNameMessage);
        Refresh(document);
        setFocus();
        return;
    }
    // An empty name passes the character check but is still not taken; the list goes back to the
    // document's names.
    if (text.isEmpty()) {
        Refresh(document);
        setFocus();
        return;
    }
    // RenameRecord marks the document modified only when the stored name really changes; the
    // refresh then shows the new name in the list.
    document->RenameRecord(text);
    Refresh(document);
}
