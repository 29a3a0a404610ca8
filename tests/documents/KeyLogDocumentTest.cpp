/*
 * Follows a key-log document through the fixture: created untitled, and saved then reopened. Both
 * tests require that no message box was requested, so any warning on the way fails them.
 */
#include "DocumentFixture.h"
#include "RZMessages.h"

#include <QMdiArea>

using KeyLogDocument = DocumentFixture;

TEST_F(KeyLogDocument, NewDocumentHasOneUnchangedRecordAtTheTopLeft)
{
    CTestKeyLogDoc* document = NewKeyLog();
    ASSERT_NE(document, nullptr);
    // Untitled key logs and their records are numbered from one: KeyLog1 holding Data1.
    EXPECT_EQ(document->GetTitle(), "KeyLog1");
    ASSERT_EQ(document->GetRecordCount(), 1);
    EXPECT_EQ(document->GetRecordName(0), "Data1");
    EXPECT_EQ(document->m_nCurRecord, 0);
    EXPECT_FALSE(document->IsModified());
    // One from the new document, one from its view on activation.
    EXPECT_EQ(host.CountMessages(WM_APP_KEY_LOG_UPDATE), 2u);

    DocFrame* frame = document->GetFirstView()->GetParentFrame();
    EXPECT_TRUE(frame->isVisible());
    // The first frame sits at the area's top-left, and the header's placement records that corner
    // with the restore-to-maximized flag.
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(document->m_Header.placement.left, 0);
    EXPECT_EQ(document->m_Header.placement.top, 0);
    EXPECT_EQ(document->m_Header.placement.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_TRUE(document->GetFirstView()->WasActivated());
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(KeyLogDocument, SavesAndOpensItsRecords)
{
    CTestKeyLogDoc* document = NewKeyLog();
    ASSERT_NE(document, nullptr);
    Edit(document).ReplaceSel("first");
    // MakeRecordName gives Data2 here and the new record becomes current, so "second" goes into
    // record 1 while "first" stays stored in record 0.
    document->AddRecord(document->MakeRecordName());
    Edit(document).ReplaceSel("second");
    const QString path = Path("log.v1k");
    ASSERT_TRUE(document->DoSave(path));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetPathName(), path);
    EXPECT_EQ(recent.Names(), QStringList{path});

    // Closed and settled first, so the reopened document comes from the file alone.
    document->OnCloseDocument();
    Settle();
    CTestKeyLogDoc* opened = OpenKeyLog(path);
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->GetRecordCount(), 2);
    EXPECT_EQ(opened->GetRecordName(1), "Data2");
    EXPECT_EQ(opened->m_nCurRecord, 1);
    // The saved current index comes back, so the edit shows record 1, while record 0 is read from
    // its stored RTF.
    EXPECT_EQ(Edit(opened).GetText(), "second");
    EXPECT_EQ(RecordText(opened, 0), "first");
    EXPECT_FALSE(opened->IsModified());
    EXPECT_TRUE(boxes.Requests().empty());
}
