/*
 * Drives the key-log document through its record list, window placement and open and close rules,
 * using the shared document fixture for the host window, message boxes and files. Each test makes
 * a document with NewKeyLog or opens a written .v1k file through OpenKeyLog, acts on it, then
 * checks the record array, the edit control's text, the modified flag, the host's posted messages
 * and the message box codes. A subclass of the test document makes record creation or storing fail
 * on a chosen call, to show that AddRecord leaves the shown record as it was. Where a changed
 * document is closed, its modified flag is cleared first, and Settle lets the deferred close
 * finish before the next step.
 */
#include "AppMainWindow.h"
#include "DocumentFixture.h"
#include "RZMessages.h"
#include "base/CommandIds.h"
#include "keylog/CKeylogMultiDocTmpl.h"
#include "keylog/CSubFile.h"
#include "keylog/CTestKeyLogFrame.h"

#include <QMdiArea>

using KeyLogRecords = DocumentFixture;

namespace {

// A document that runs out of memory on request.
class FaultyKeyLogDoc : public CTestKeyLogDoc {
public:
    // Counts down on each CreateRecord call, and the call that brings it to zero returns nullptr.
    // Zero turns the fault off, and once it has fired it stays at zero, so only one call fails; 1
    // fails the very next call.
    int failCreateAt = 0; // the nth record made from now fails
    // The same countdown for StoreRecord: with 2 the first store passes (2 to 1) and the second
    // fails, so a test can fail the store into a freshly made record rather than the store of the
    // shown one.
    int failStoreAt = 0;  // the nth store from now fails

    bool StoreRecord(int index) override
    {
        if (failStoreAt > 0 && --failStoreAt == 0)
            return false;
        return CTestKeyLogDoc::StoreRecord(index);
    }

protected:
    std::unique_ptr<KeyLogRecord> CreateRecord() override
    {
        if (failCreateAt > 0 && --failCreateAt == 0)
            return nullptr;
        return CTestKeyLogDoc::CreateRecord();
    }
};

} // namespace

TEST_F(KeyLogRecords, NewNamesStartAtTheCountPlusOne)
{
    CTestKeyLogDoc* document = NewKeyLog();
    ASSERT_NE(document, nullptr);
    struct Case {
        std::vector<QByteArray> names;
        QString expected;
    };
    // MakeRecordName tries the record count plus one and moves up past names already taken,
    // comparing case by case: two records give Data3 even with Data9 present; Data1 and Data3 push
    // 3 on to Data4; data3 does not block Data3; three records skip the taken Data4 and give
    // Data5.
    const Case cases[] = {
        {{"Data1", "Data3"}, "Data4"},
        {{"Data5", "Data9"}, "Data3"},
        {{"data3", "x"}, "Data3"},
        {{"Data2", "Data3", "Data4"}, "Data5"},
    };
    for (const Case& c : cases) {
        // Each case rebuilds the record array, so names left from the previous case cannot
        // collide.
        document->m_arRecords.clear();
        for (const QByteArray& name : c.names) {
            document->m_arRecords.push_back(std::make_unique<KeyLogRecord>());
            document->m_arRecords.back()->SetNameBytes(name);
        }
        EXPECT_EQ(document->MakeRecordName(), c.expected);
    }
}

TEST_F(KeyLogRecords, AddKeepsTheShownRecordsEditsAndShowsAnEmptyRecord)
{
    CTestKeyLogDoc* document = NewKeyLog();
    ASSERT_NE(document, nullptr);
    // Cleared so the count below sees only the update posted by AddRecord.
    host.messages.clear();
    Edit(document).ReplaceSel("typed");
    // A new key log holds one record, so the name made here is Data2.
    document->AddRecord(document->MakeRecordName());

    ASSERT_EQ(document->GetRecordCount(), 2);
    EXPECT_EQ(document->GetRecordName(1), "Data2");
    // The new record becomes current. The typed text was stored into record 0 before the edit was
    // emptied, and the undo history does not carry over into the new record.
    EXPECT_EQ(document->m_nCurRecord, 1);
    EXPECT_EQ(Edit(document).GetText(), "");
    EXPECT_EQ(RecordText(document, 0), "typed");
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(Edit(document).CanUndo());
    EXPECT_EQ(host.CountMessages(WM_APP_KEY_LOG_UPDATE), 1u);
}

TEST_F(KeyLogRecords, DeleteShowsTheNeighbour)
{
    // Three records A, B and C, reopened fresh for each case so the deletes do not build up.
    const QString path =
        Write("three.v1k", KeyLogFile({{"A", RecordRtf("a")}, {"B", RecordRtf("b")}, {"C", RecordRtf("c")}}));
    struct Case {
        int current;
        int expectedCurrent;
        QString expectedText;
        QStringList names;
    };
    // Deleting the last record moves back to the one before it (2 to 1, showing b); deleting the
    // first keeps index 0, which now holds the old second record B.
    const Case cases[] = {
        {2, 1, "b", {"A", "B"}},
        {0, 0, "b", {"B", "C"}},
    };
    for (const Case& c : cases) {
        CTestKeyLogDoc* document = OpenKeyLog(path);
        ASSERT_NE(document, nullptr);
        document->SelectRecord(c.current);
        host.messages.clear();
        document->DeleteRecord();
        EXPECT_EQ(document->m_nCurRecord, c.expectedCurrent);
        EXPECT_EQ(Edit(document).GetText(), c.expectedText);
        EXPECT_EQ(QStringList({document->GetRecordName(0), document->GetRecordName(1)}), c.names);
        EXPECT_TRUE(document->IsModified());
        EXPECT_EQ(host.CountMessages(WM_APP_KEY_LOG_UPDATE), 1u);
        // Cleared so closing asks no save question; Settle lets the close finish before the same
        // file is opened again.
        document->SetModifiedFlag(false);
        document->OnCloseDocument();
        Settle();
    }
}

TEST_F(KeyLogRecords, SelectingAndSameNameRenamingChangeNothing)
{
    CTestKeyLogDoc* document =
        OpenKeyLog(Write("two.v1k", KeyLogFile({{"Data1", RecordRtf("one")}, {"Data2", RecordRtf("two")}})));
    ASSERT_NE(document, nullptr);
    document->SelectRecord(1);
    EXPECT_EQ(Edit(document).GetText(), "two");
    EXPECT_FALSE(document->IsModified());
    document->SelectRecord(7); // out of range: refused
    document->SelectRecord(-1);
    EXPECT_EQ(document->m_nCurRecord, 1);
    // Index 2 is past the two records, so LoadRecord reports false and the shown text stays.
    EXPECT_FALSE(document->LoadRecord(2));
    EXPECT_EQ(Edit(document).GetText(), "two");

    // Renaming to the name the record already has leaves the modified flag clear.
    document->RenameRecord("Data2");
    EXPECT_FALSE(document->IsModified());
    // Longer than 255 characters, with one character that has a single-byte form and one that has
    // none.
    document->RenameRecord(QString::fromUtf8("Réglage ✓ ") + QString(300, u'x'));
    EXPECT_TRUE(document->IsModified());
    // Windows-1252 bytes, "?" for what it cannot hold, at most 255 of them.
    const QByteArray name = document->m_arRecords[1]->NameBytes();
    EXPECT_EQ(name.size(), 255);
    EXPECT_TRUE(name.startsWith("R\xe9glage ? x"));
}

TEST_F(KeyLogRecords, FailedAddOrStoreLosesNothing)
{
    // A template that makes FaultyKeyLogDoc in place of the usual document, with every other
    // factory taken from the key-log template.
    CKeylogMultiDocTmpl faultyTemplate(DocStringId::KeyLogTemplate, [] {
        DocTemplate::Factories factories = CKeylogMultiDocTmpl::KeyLogFactories();
        factories.document = [] { return new FaultyKeyLogDoc; };
        return factories;
    }());
    // An empty path opens a new document; the cast shows the replaced factory was used.
    auto* document = dynamic_cast<FaultyKeyLogDoc*>(faultyTemplate.OpenDocumentFile({}, true));
    ASSERT_NE(document, nullptr);
    Edit(document).ReplaceSel("shown");

    struct Case {
        const char* name;
        int failCreateAt;
        int failStoreAt;
        int code;
    };
    // The three places AddRecord can fail, in its own order: storing the shown record, making the
    // new record, storing into the new record. Each shows its own message code and must leave one
    // record, index 0 current and the shown text.
    const Case cases[] = {
        {"storing the shown record", 0, 1, 9},
        {"making the new record", 1, 0, 10},
        {"storing into the new record", 0, 2, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        document->failCreateAt = c.failCreateAt;
        document->failStoreAt = c.failStoreAt;
        document->AddRecord("New");
        EXPECT_EQ(Codes(), std::vector<int>{c.code});
        EXPECT_EQ(document->GetRecordCount(), 1);
        EXPECT_EQ(document->m_nCurRecord, 0);
        EXPECT_EQ(Edit(document).GetText(), "shown");
    }
    // The next store goes where it belongs.
    ASSERT_TRUE(document->StoreRecord(0));
    EXPECT_EQ(RecordText(document, 0), "shown");
    EXPECT_EQ(document->GetRecordCount(), 1);

    // A store that runs out of memory leaves the record's old text.
    Edit(document).SelectAll();
    Edit(document).ReplaceSel(QString(2000, u'y'));
    // With a limit of 500 the 2000 characters cannot be stored, so StoreRecord fails and record 0
    // keeps "shown"; the limit goes back to 0 before anything is checked.
    CSubFile::SetLengthLimitForTesting(500);
    EXPECT_FALSE(document->StoreRecord(0));
    boxes.Clear();
    // AddRecord stores the shown record first, meets the same limit and stops there, which is the
    // single message code expected below.
    document->AddRecord("Other");
    document->SelectRecord(0);
    CSubFile::SetLengthLimitForTesting(0);
    EXPECT_EQ(Codes(), std::vector<int>{9});
    EXPECT_EQ(RecordText(document, 0), "shown");
    // Cleared so closing the document later asks nothing.
    document->SetModifiedFlag(false);
}

// What a window without a usable rectangle gets: inside the document area, most of it,
// with a text area of at least 320 x 200.
void ExpectDefault(DocFrame* frame, const QRect& normal)
{
    // Sizes come from the MDI viewport, and normal is checked against it in viewport coordinates
    // starting at (0, 0).
    const QSize area = frame->mdiArea()->viewport()->size();
    EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(normal)) << normal.x() << ", " << normal.y();
    EXPECT_GE(normal.width(), area.width() / 2);
    EXPECT_GE(normal.height(), area.height() / 2);
    // The frame's geometry must equal the rectangle the placement reports, and the widget inside
    // must still be at least 320 by 200.
    EXPECT_EQ(frame->geometry(), normal);
    EXPECT_GE(frame->widget()->width(), 320);
    EXPECT_GE(frame->widget()->height(), 200);
}

TEST_F(KeyLogRecords, StoredPlacementIsMadeUsable)
{
    // w and h feed the cases, so the clamping expectations follow whatever size the test window
    // has.
    QMdiArea* area = host.GetMdiArea();
    const int w = area->viewport()->width();
    const int h = area->viewport()->height();
    struct Case {
        const char* name;
        WindowPlacement stored;
        int showCmd;
        QRect normal; // x, y, width, height
    };
    // Each stored placement ends with the normal rectangle as left, top, right, bottom, so 10, 20,
    // 410, 320 reads back as 400 by 300 at (10, 20). Cases that differ only in the third value,
    // the stored show command, check which command the frame reports afterwards.
    const Case cases[] = {
        {"inside", {44, 0, 1, 0, 0, 0, 0, 10, 20, 410, 320}, SW_SHOWNORMAL, QRect(10, 20, 400, 300)},
        {"past the right and bottom",
         {44, 0, 1, 0, 0, 0, 0, w - 50, h - 40, w + 500, h + 500},
         SW_SHOWNORMAL,
         QRect(w - 50, h - 40, 50, 40)},
        {"above and left", {44, 0, 1, 0, 0, 0, 0, -100, -50, 300, 200}, SW_SHOWNORMAL, QRect(0, 0, 300, 200)},
        {"hidden", {44, 0, 0, 0, 0, 0, 0, 10, 20, 410, 320}, SW_SHOWNORMAL, QRect(10, 20, 400, 300)},
        {"unknown command", {44, 0, 9, 0, 0, 0, 0, 10, 20, 410, 320}, SW_SHOWNORMAL, QRect(10, 20, 400, 300)},
        // Wholly outside the area once clamped: the default rectangle instead.
        {"nothing left after clamping",
         {44, 0, 1, 0, 0, 0, 0, w + 10, 5, w + 500, 300},
         SW_SHOWNORMAL,
         QRect()},
        {"maximised", {44, 2, 3, 0, 0, 0, 0, 10, 20, 410, 320}, SW_SHOWMAXIMIZED, QRect(10, 20, 400, 300)},
        {"minimised", {44, 0, 2, 0, 0, 0, 0, 10, 20, 410, 320}, SW_SHOWMINIMIZED, QRect(10, 20, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written again for each case, with only the placement in its header changed.
        const QString path =
            Write("placed.v1k", KeyLogFile({{"Data1", RecordRtf("x")}}, 0,
                                           [&](KeyLogHeader& header) { header.placement = c.stored; }));
        CTestKeyLogDoc* document = OpenKeyLog(path);
        ASSERT_NE(document, nullptr);
        DocFrame* frame = document->GetFirstView()->GetParentFrame();
        EXPECT_TRUE(frame->isVisible());
        const WindowPlacement placement = frame->GetWindowPlacement();
        EXPECT_EQ(placement.showCmd, c.showCmd);
        const QRect normal(placement.left, placement.top, placement.right - placement.left,
                           placement.bottom - placement.top);
        // Clamping cuts the rectangle at the viewport edges: w - 50 to w + 500 keeps 50 pixels of
        // width, and -100 to 300 becomes 0 to 300. One starting at w + 10 has nothing left, so it
        // gets the default that ExpectDefault checks.
        if (c.normal.isNull())
            ExpectDefault(frame, normal);
        else
            EXPECT_EQ(normal, c.normal);
        // Not modified, so it closes without a question; Settle completes the close before the
        // next case writes the same path.
        document->OnCloseDocument();
        Settle();
    }
}

// A window that comes without a usable rectangle takes the default one: a new key log, a
// rectangle of no size and one lying wholly outside the area; a usable one is kept.
// Leaving the maximised state gives back the normal rectangle, also for a window that
// was maximised before it showed.
TEST_F(KeyLogRecords, WindowsWithoutAUsableRectangleTakeTheDefaultOne)
{
    // A fresh key log has no stored rectangle and must get the default one.
    CTestKeyLogDoc* document = NewKeyLog();
    ASSERT_NE(document, nullptr);
    DocFrame* frame = document->GetFirstView()->GetParentFrame();
    const WindowPlacement fresh = frame->GetWindowPlacement();
    ExpectDefault(frame, QRect(fresh.left, fresh.top, fresh.right - fresh.left, fresh.bottom - fresh.top));

    struct Case {
        const char* name;
        QRect normal; // empty: the default
        QRect stored;
    };
    // A zero or negative size, or a rectangle far outside the viewport, is replaced by the
    // default; the usable one is applied exactly.
    const Case cases[] = {
        {"usable", QRect(30, 40, 400, 300), QRect(30, 40, 400, 300)},
        {"no width", QRect(), QRect(30, 40, 0, 300)},
        {"negative size", QRect(), QRect(30, 40, -200, -100)},
        {"far off to the left", QRect(), QRect(-5000, 40, 400, 300)},
        {"far off below", QRect(), QRect(30, 9000, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPlacement placement;
        placement.left = c.stored.x();
        placement.top = c.stored.y();
        // WindowPlacement holds right and bottom, so the extent is added to the origin; a width of
        // -200 gives right 30 - 200 = -170, left of left.
        placement.right = c.stored.x() + c.stored.width();
        placement.bottom = c.stored.y() + c.stored.height();
        frame->SetWindowPlacement(placement);
        Settle();
        if (c.normal.isNull())
            ExpectDefault(frame, frame->geometry());
        else
            EXPECT_EQ(frame->geometry(), c.normal);
    }

    // The normal rectangle as it stands after the cases; maximising and restoring must come back
    // to it.
    const QRect normal = frame->geometry();
    frame->showMaximized();
    Settle();
    frame->showNormal();
    Settle();
    EXPECT_EQ(frame->geometry(), normal) << "restored";
    document->SetModifiedFlag(false);
    document->OnCloseDocument();
    Settle();

    // A file stored as maximised with the normal rectangle 10, 20 to 410, 320: the frame opens
    // maximised yet restores to 400 by 300 at (10, 20), and again after a second maximise.
    const QString path =
        Write("maximised.v1k", KeyLogFile({{"Data1", RecordRtf("x")}}, 0, [](KeyLogHeader& h) {
                  h.placement = {44, 2, 3, 0, 0, 0, 0, 10, 20, 410, 320};
              }));
    document = OpenKeyLog(path);
    ASSERT_NE(document, nullptr);
    frame = document->GetFirstView()->GetParentFrame();
    Settle();
    ASSERT_TRUE(frame->isMaximized());
    frame->showNormal();
    Settle();
    EXPECT_EQ(frame->geometry(), QRect(10, 20, 400, 300));
    frame->showMaximized();
    Settle();
    frame->showNormal();
    Settle();
    EXPECT_EQ(frame->geometry(), QRect(10, 20, 400, 300)) << "and again";
    document->OnCloseDocument();
    Settle();
}

TEST_F(KeyLogRecords, OnlyOneKeyLogStaysOpen)
{
    // A changed key log, so opening another one must ask whether to save it.
    CTestKeyLogDoc* first = NewKeyLog();
    ASSERT_NE(first, nullptr);
    Edit(first).ReplaceSel("unsaved");
    const QString path = Write("other.v1k", KeyLogFile({{"Data1", RecordRtf("other")}}));

    // Cancel on the save question keeps the changed key log; nothing opens.
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_EQ(OpenKeyLog(path), nullptr);
    EXPECT_EQ(Codes(), std::vector<int>{48});
    // The cancelled question is also counted once in clearNextModelCalls.
    EXPECT_EQ(host.clearNextModelCalls, 1);
    Settle();
    ASSERT_EQ(KeyLogTemplate()->GetDocumentCount(), 1);
    EXPECT_EQ(KeyLogTemplate()->GetFirstDocument(), first);
    EXPECT_TRUE(first->IsModified());

    // No discards the changes; the old key log closes once its close arrives.
    boxes.QueueAnswer(IDNO);
    // No drops the changes: the new key log opens at once, and the old one leaves the template
    // only after Settle delivers its close.
    CTestKeyLogDoc* second = OpenKeyLog(path);
    ASSERT_NE(second, nullptr);
    Settle();
    EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 1);
    EXPECT_EQ(KeyLogTemplate()->GetFirstDocument(), second);

    // A second New leaves one key log too.
    ASSERT_NE(NewKeyLog(), nullptr);
    Settle();
    EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 1);
    EXPECT_EQ(Codes(), (std::vector<int>{48, 48}));
}

TEST_F(KeyLogRecords, NewKeyLogIsRefusedWhilePlayingOrWithoutTheMainWindow)
{
    ASSERT_NE(NewKeyLog(), nullptr);
    // Playing refuses a new key log with a message, and recording refuses it as well.
    host.state = STATE_PLAY;
    EXPECT_EQ(NewKeyLog(), nullptr);
    EXPECT_EQ(Codes(), std::vector<int>{45});
    host.state = STATE_RECORD;
    EXPECT_EQ(NewKeyLog(), nullptr);
    host.state = STATE_NONE;
    Settle();
    // The refused attempts added no document; only the first one remains.
    EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 1);

    // A plain QMainWindow as the main window: NewKeyLog needs the key-log host there and returns
    // nullptr otherwise.
    SetAppMainWindow(nullptr);
    QMainWindow other; // the main window is no key-log host
    SetAppMainWindow(&other);
    EXPECT_EQ(NewKeyLog(), nullptr);
    // The fixture's host is put back so the later steps find it.
    SetAppMainWindow(&host);
}

TEST_F(KeyLogRecords, ClosingTheWindowAsksFirst)
{
    CTestKeyLogDoc* document = NewKeyLog();
    ASSERT_NE(document, nullptr);
    Edit(document).ReplaceSel("unsaved");
    DocFrame* frame = document->GetFirstView()->GetParentFrame();

    // Cancel on the save question keeps the window visible and the document in the template.
    boxes.QueueAnswer(IDCANCEL);
    frame->close();
    Settle();
    ASSERT_EQ(KeyLogTemplate()->GetDocumentCount(), 1);
    EXPECT_TRUE(frame->isVisible());

    // The close command arrives later, like a posted window close.
    boxes.QueueAnswer(IDNO);
    // OnCommand takes FileClose and asks again, but the document leaves the template only after
    // Settle, so the close itself is deferred to the event loop.
    EXPECT_TRUE(document->OnCommand(Cmd::FileClose));
    EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 1);
    Settle();
    EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{48, 48}));
}
