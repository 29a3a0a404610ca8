// The edit bar over a key-log view: sizes typed and shown, faces, the notices to its
// owner, when the combos are enabled, the keys in the combos and the record combo.
#include "KeyLogViewFixture.h"
#include "PumpUntil.h"
#include "keylog/CFontComboBox.h"
#include "keylog/CSubLogComboBox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <climits>
#include <clocale>

namespace {

// GetSizeTwips turns a point size into twips at 20 per point, so "10.5" gives 210. Out-of-range
// values are clamped: "-3" and "1e-999" give 0, while "1e99" and "9e999" give INT_MAX. Blank text
// gives -1, and anything that is not a plain decimal number gives -2, including "inf", "0x10" and
// the comma form "10,5".
TEST(EditBarSizes, TextToTwipsInAnyLocale)
{
    // Each pair is the typed text and the twips expected from GetSizeTwips.
    const std::pair<const char*, int> cases[] = {
        {"10.5", 210}, {"1", 20},      {"0.5", 10},     {"0", 0},       {"-3", 0},         {"+5", 100},
        {"12 ", 240},  {" 12\t", 240}, {"1639", 32780}, {"1e3", 20000}, {"1e99", INT_MAX}, {"9e999", INT_MAX},
        {"1e-999", 0}, {".5", 10},     {"abc", -2},     {"1e", -2},     {".", -2},         {"12 3", -2},
        {"inf", -2},   {"nan", -2},    {"0x10", -2},    {"10,5", -2},   {"", -1},          {" \t", -1},
    };
    // Number formats of the user's locale never count: a German one writes "10,5".
    for (const char* locale : {"C", "de_DE.UTF-8", "de_DE", "fr_FR.UTF-8"}) {
        // setlocale returns null for a locale that is not installed, and such a locale is skipped.
        // "C" always exists, so at least one pass runs.
        if (!std::setlocale(LC_NUMERIC, locale))
            continue;
        // The Qt default locale is switched along with the C runtime's, so neither one may change
        // how a number is read or written.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const auto& [text, twips] : cases)
            EXPECT_EQ(CKeyLogBar::GetSizeTwips(QString::fromLatin1(text)), twips)
                << locale << " '" << text << "'";
        // FormatSize goes the other way and rounds to the nearest half point, a tie going up. 215
        // twips is 10.75 pt and shows "11". INT_MAX is 107374182.35 pt and shows "107374182.5". -1
        // shows as empty text.
        const std::pair<int, const char*> shown[] = {
            {210, "10.5"},           {240, "12"}, {215, "11"}, {30, "1.5"}, {0, "0"}, {-1, ""},
            {INT_MAX, "107374182.5"}};
        for (const auto& [twips, text] : shown)
            EXPECT_EQ(CKeyLogBar::FormatSize(twips), text) << locale << " " << twips;
    }
    // Both locales are put back to "C" so that later cases start from the same number format.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

// Builds an edit bar on the host window and docks it as a toolbar. The key-log view's subwindow is
// made active with the view focused, so the bar follows that view.
class EditBar : public KeyLogViewFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view);
        bar = new CKeyLogBar(&host);
        ASSERT_TRUE(bar->Create(&host, 0, 35065));
        host.addToolBar(bar);
        host.activateWindow();
        // Focus events reach a widget only in the active window, and the Focus-based steps below
        // depend on them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        host.GetMdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->GetParentFrame()));
        view->setFocus();
        Settle();
        // Notices sent while setting up are dropped, so each case sees only its own.
        host.notices.clear();
    }
    // Lets the queued updates of the bar run.
    void Settle()
    {
        // Several passes are made, since an event handled in one pass can queue another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Gives the codes of the notices the host recorded, in the order they arrived.
    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        for (const auto& notice : host.notices)
            codes.push_back(notice.code);
        return codes;
    }
    void Focus(QWidget* widget)
    {
        // Settle lets the focus notices and any queued bar updates run before the caller checks
        // them.
        widget->setFocus(Qt::OtherFocusReason);
        Settle();
    }

    CKeyLogBar* bar = nullptr;
};

TEST_F(EditBar, SizeAndFaceGoToTheOwnerWhenTheirComboLosesTheFocus)
{
    // Forwarding is off, so only the notices the bar itself sends are checked here.
    host.forwardNotices = false;
    // Through the focus itself: notices on entering and leaving.
    Focus(bar->m_wndSizeCombo->lineEdit());
    bar->m_wndSizeCombo->lineEdit()->setText("10.5");
    Focus(view);
    // Entering the combo gives NM_SETFOCUS. Leaving gives NM_KILLFOCUS and then the KLN_SETFORMAT
    // that carries the typed size.
    ASSERT_EQ(Codes(), (std::vector<int32_t>{NM_SETFOCUS, NM_KILLFOCUS, int32_t(KLN_SETFORMAT)}));
    EXPECT_EQ(host.notices[2].format.dwMask, CFM_SIZE);
    EXPECT_EQ(host.notices[2].format.yHeight, 210);
    EXPECT_EQ(host.notices[2].format.cbSize, 84u);

    // On leaving, only sizes from 1 to 1638 points are sent: 1638 × 20 = 32760 twips. "0.5", "0"
    // and "1639" parse but fall outside that range, so like "abc" and "" they send nothing.
    const std::pair<const char*, int> sizes[] = {{"1", 20},   {"1638", 32760}, {"0.5", -1}, {"1639", -1},
                                                 {"abc", -1}, {"", -1},        {"0", -1}};
    for (const auto& [text, twips] : sizes) {
        host.notices.clear();
        bar->m_wndSizeCombo->SetText(QString::fromLatin1(text), true);
        // The kill-focus handler is called directly here, so no real focus change is needed.
        bar->OnSizeKillFocus();
        ASSERT_FALSE(host.notices.empty());
        EXPECT_EQ(host.notices[0].code, NM_KILLFOCUS);
        // A negative expected value means that only the kill-focus notice goes out.
        if (twips < 0) {
            EXPECT_EQ(host.notices.size(), 1u) << text;
        } else {
            ASSERT_EQ(host.notices.size(), 2u) << text;
            EXPECT_EQ(host.notices[1].format.yHeight, twips);
        }
    }

    // A face typed in part sends the first face it begins with, with that face's data.
    const int dzw01 = bar->m_wndFontCombo->findText("DZW01", Qt::MatchFixedString);
    ASSERT_GE(dzw01, 0);
    const CKeyLogFontDesc* key = bar->m_wndFontCombo->Descriptor(dzw01);
    struct Face {
        QString typed;
        bool sent;
        QString face;
        uint8_t charSet;
    };
    // "dzw" matches DZW01 without regard to case and takes its charset from the list's descriptor.
    // A 31-character face that is not listed is sent as typed with charset 1. At 32 characters
    // nothing is sent, and nothing is sent for empty text either.
    const Face faces[] = {
        {"dzw", true, "DZW01", key->m_nCharSet},
        {QString(31, u'q'), true, QString(31, u'q'), 1},
        {QString(32, u'q'), false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Face& f : faces) {
        host.notices.clear();
        bar->m_wndFontCombo->SetText(f.typed, true);
        bar->OnFontKillFocus();
        // Two notices (kill-focus plus format) when a face is sent, otherwise only the kill-focus
        // one.
        ASSERT_EQ(host.notices.size(), f.sent ? 2u : 1u) << f.typed.toStdString();
        if (!f.sent)
            continue;
        const CharFormat& format = host.notices[1].format;
        // A face notice carries only the face and charset bits, never a size.
        EXPECT_EQ(format.dwMask, CFM_FACE | CFM_CHARSET);
        EXPECT_EQ(format.FaceName(), f.face);
        EXPECT_EQ(format.bCharSet, f.charSet);
    }
}

TEST_F(EditBar, FaceListHoldsEachScalableFamilyOnceSortedAndTheKeyFaces)
{
    CFontComboBox& faces = *bar->m_wndFontCombo;
    ASSERT_GT(faces.count(), 4);
    for (int i = 0; i < faces.count(); ++i) {
        const QString name = faces.itemText(i);
        // No entry keeps a bracketed foundry suffix or begins with '@'.
        EXPECT_FALSE(name.endsWith(u']')) << name.toStdString();
        EXPECT_FALSE(name.startsWith(u'@'));
        ASSERT_TRUE(faces.Descriptor(i));
        EXPECT_EQ(faces.Descriptor(i)->m_strName, name);
        if (i > 0) {
            // Each name is strictly below the next when compared without case. This proves the
            // list is sorted and holds no names that differ only in case.
            EXPECT_LT(QString::compare(faces.itemText(i - 1), name, Qt::CaseInsensitive), 0)
                << faces.itemText(i - 1).toStdString() << " before " << name.toStdString();
        }
    }
    // The four key faces must each be listed, and each must be flagged TrueType.
    for (const char* key : {"DZW01", "DZW02", "DZW03", "DZW04"}) {
        const int index = faces.findText(key, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << key;
        EXPECT_TRUE(faces.Descriptor(index)->m_dwFlags & FONTDESC_TRUETYPE);
    }
    // Families that Qt names with their foundry appear once, without it.
    for (const QString& family : QFontDatabase::families()) {
        if (!family.endsWith(u']') || !QFontDatabase::isScalable(family))
            continue;
        // "Family [Foundry]" is cut at its last " [" to "Family", and that bare name must be in
        // the list.
        const QString name = family.left(family.lastIndexOf(QStringLiteral(" [")));
        EXPECT_GE(faces.findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive), 0)
            << name.toStdString();
    }

    // A scalable face lists the sixteen standard sizes; the size shown stays shown.
    faces.SetText("DZW01", true);
    bar->m_wndSizeCombo->SetText("13", true);
    // For a scalable face the list is filled with the fixed sixteen sizes. "13" is not among them,
    // so no item is selected, yet the text stays and m_nTwips holds 13 × 20 = 260.
    bar->FillSizeList();
    QStringList sizes;
    for (int i = 0; i < bar->m_wndSizeCombo->count(); ++i)
        sizes << bar->m_wndSizeCombo->itemText(i);
    EXPECT_EQ(sizes, QString("8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72").split(u' '));
    EXPECT_EQ(bar->m_wndSizeCombo->GetText(), "13");
    EXPECT_EQ(bar->m_wndSizeCombo->currentIndex(), -1);
    EXPECT_EQ(bar->m_nTwips, 260);
    // A bad size brings back the last good one, selected when it is listed.
    bar->m_wndSizeCombo->SetText("x", true);
    // "x" is not a size, so FillSizeList falls back to m_nTwips. 240 twips is 12 pt, which is the
    // fifth standard size, so index 4 is selected.
    bar->m_nTwips = 240;
    bar->FillSizeList();
    EXPECT_EQ(bar->m_wndSizeCombo->currentText(), "12");
    EXPECT_EQ(bar->m_wndSizeCombo->currentIndex(), 4);
}

TEST_F(EditBar, ShowsTheFaceAndSizeAtTheSelection)
{
    Append("DZW01", "O");
    Append("Arial", "ab");
    CharFormat size;
    size.dwMask = CFM_SIZE;
    size.yHeight = 210;
    // Only "ab", at positions 1 and 2, gets 10.5 pt. The key at position 0 keeps its own size.
    Edit().SetCharFormat(1, 3, size);

    Edit().SetSel(1, 3);
    // SyncFromView reads the selection's format into both combos. 210 twips shows as "10.5".
    bar->SyncFromView();
    EXPECT_EQ(bar->m_wndSizeCombo->GetText(), "10.5");
    EXPECT_EQ(bar->m_nTwips, 210);
    // A face the list lacks shows as text.
    EXPECT_EQ(bar->m_wndFontCombo->GetText(), "Arial");

    // Mixed sizes and faces: nothing shown, nothing selected.
    Edit().SetSel(0, 3);
    // The range now covers the key as well as "ab", so both the face and the size are mixed. The
    // size text is empty, no item is selected and m_nTwips is -1.
    bar->SyncFromView();
    EXPECT_EQ(bar->m_wndSizeCombo->GetText(), "");
    EXPECT_EQ(bar->m_wndSizeCombo->currentIndex(), -1);
    EXPECT_EQ(bar->m_nTwips, -1);
    EXPECT_EQ(bar->m_wndFontCombo->GetText(), "");

    // A caret move is enough for the bar to follow.
    Edit().SetSel(1, 1);
    // Only the event loop brings the caret move to the bar. At position 1 the bar shows the format
    // of the key before the caret: DZW01 at 24 pt.
    ASSERT_TRUE(PumpUntil([&] { return bar->m_wndFontCombo->GetText() == "DZW01"; }));
    EXPECT_EQ(bar->m_wndFontCombo->currentText(), "DZW01");
    EXPECT_EQ(bar->m_wndSizeCombo->GetText(), "24");

    // Not while the face or size combo is being edited.
    Focus(bar->m_wndSizeCombo->lineEdit());
    bar->m_wndSizeCombo->lineEdit()->setText("3");
    Edit().SetSel(2, 2);
    // An update is forced while the size combo holds the focus. The typed "3" and the face must
    // survive it, although the caret now stands in Arial text.
    host.router.UpdateAll();
    Settle();
    EXPECT_EQ(bar->m_wndSizeCombo->GetText(), "3");
    EXPECT_EQ(bar->m_wndFontCombo->GetText(), "DZW01");
}

TEST_F(EditBar, CombosWorkOnlyOnAKeyLogInEditorModeOutsideAPlay)
{
    QMdiSubWindow* keyLogWindow = qobject_cast<QMdiSubWindow*>(view->GetParentFrame());
    // A document from the second template opens in its own subwindow, which becomes the active
    // one.
    auto* picture = manager.Templates()[1]->OpenDocumentFile({}, true);
    ASSERT_TRUE(picture);
    QMdiSubWindow* pictureWindow = host.GetMdiArea()->activeSubWindow();
    ASSERT_NE(pictureWindow, keyLogWindow);
    enum class Active { KeyLog, Picture, None };
    // Every pairing is tried: the active window (key log, the other document or none), editor mode
    // on or off, and each state from STATE_STOP to STATE_PAUSESTEP.
    for (Active active : {Active::KeyLog, Active::Picture, Active::None}) {
        if (active == Active::KeyLog)
            host.GetMdiArea()->setActiveSubWindow(keyLogWindow);
        else if (active == Active::Picture)
            host.GetMdiArea()->setActiveSubWindow(pictureWindow);
        else
            host.GetMdiArea()->setActiveSubWindow(nullptr);
        for (bool editor : {true, false}) {
            for (int state = STATE_STOP; state <= STATE_PAUSESTEP; ++state) {
                host.editorMode = editor;
                host.state = state;
                bar->OnUpdateCmdUI();
                // All three combos must be enabled only with the key log active, editor mode on,
                // and the state STATE_STOP or STATE_RECORD.
                const bool expected =
                    active == Active::KeyLog && editor && (state == STATE_STOP || state == STATE_RECORD);
                // Tags any failure with the active window, the mode and the state of that pass.
                SCOPED_TRACE(testing::Message() << int(active) << editor << state);
                EXPECT_EQ(bar->m_wndFontCombo->isEnabled(), expected);
                EXPECT_EQ(bar->m_wndSizeCombo->isEnabled(), expected);
                EXPECT_EQ(bar->m_wndRecordCombo->isEnabled(), expected);
            }
        }
    }
}

TEST_F(EditBar, KeysInTheCombos)
{
    Append("Arial", "ab");
    Edit().SetSel(1, 1);
    // Sets the combos' enabled state before one is focused, because a disabled widget cannot take
    // the focus.
    bar->OnUpdateCmdUI();
    QLineEdit* face = bar->m_wndFontCombo->lineEdit();
    Focus(face);

    // Tab goes round the three combos.
    QTest::keyClick(face, Qt::Key_Tab);
    EXPECT_TRUE(bar->m_wndSizeCombo->HasFocus());
    QTest::keyClick(bar->m_wndSizeCombo->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(bar->m_wndRecordCombo->HasFocus());
    QTest::keyClick(bar->m_wndRecordCombo->lineEdit(), Qt::Key_Tab);
    // Tab from the record combo wraps back to the face combo.
    EXPECT_TRUE(bar->m_wndFontCombo->HasFocus());

    // Ctrl+Backspace deletes no word.
    face->setText("Some Face");
    // Puts the cursor at the end of "Some Face", so a word before it is there to delete.
    face->setCursorPosition(9);
    QTest::keyClick(face, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(face->text(), "Some Face");

    // Esc brings the view's face back and the focus to the view.
    QTest::keyClicks(face, "x");
    // Esc discards the typed "x" and brings back the view's face, "Arial". The focus goes back to
    // the view, and NM_RETURN is among the recorded notices.
    QTest::keyClick(face, Qt::Key_Escape);
    EXPECT_EQ(bar->m_wndFontCombo->GetText(), "Arial");
    EXPECT_TRUE(view->hasFocus());
    const std::vector<int32_t> codes = Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), NM_RETURN), codes.end());

    // Enter in the size combo hands the focus back; leaving applies the size.
    Focus(bar->m_wndSizeCombo->lineEdit());
    bar->m_wndSizeCombo->lineEdit()->selectAll();
    QTest::keyClicks(bar->m_wndSizeCombo->lineEdit(), "30");
    // Return hands the focus back to the view, and leaving applies the size: 30 pt is 600 twips on
    // the selection.
    QTest::keyClick(bar->m_wndSizeCombo->lineEdit(), Qt::Key_Return);
    Settle();
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(Edit().GetSelectionCharFormat().yHeight, 600);

    // Down opens the list (filled as it opens).
    Focus(bar->m_wndRecordCombo->lineEdit());
    // The list is filled only as it opens, and at this point the document has one record.
    QTest::keyClick(bar->m_wndRecordCombo->lineEdit(), Qt::Key_Down);
    EXPECT_TRUE(bar->m_wndRecordCombo->IsDroppedDown());
    EXPECT_EQ(bar->m_wndRecordCombo->count(), 1);
    // Closes the popup so it does not stay open over later steps.
    bar->m_wndRecordCombo->hidePopup();
}

// Gives the document a second record named "Second" and selects the first one. The record combo is
// then refreshed from the document, and its enabled state is updated.
class EditBarRecords : public EditBar {
protected:
    void SetUp() override
    {
        EditBar::SetUp();
        doc->AddRecord("Second");
        doc->SelectRecord(0);
        Clean();
        records = bar->m_wndRecordCombo;
        records->Refresh(doc);
        bar->OnUpdateCmdUI();
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < records->count(); ++i)
            names << records->itemText(i);
        return names;
    }
    // Replaces the record combo's text with name and presses Return.
    void Commit(const QString& name)
    {
        Focus(records->lineEdit());
        records->lineEdit()->selectAll();
        // Backspace erases the selected text, so the name typed next replaces the old one instead
        // of joining it.
        QTest::keyClick(records->lineEdit(), Qt::Key_Backspace);
        // One key event with the whole text: typed, but also beyond ASCII.
        QTest::sendKeyEvent(QTest::Click, records->lineEdit(), Qt::Key_unknown, name, Qt::NoModifier);
        QTest::keyClick(records->lineEdit(), Qt::Key_Return);
    }

    CSubLogComboBox* records = nullptr;
};

TEST_F(EditBarRecords, ChoosingAnotherRecordInTheListSwitchesTheView)
{
    Append("Arial", "first");
    // Switching to the second record and back leaves the first one current.
    doc->SelectRecord(1);
    doc->SelectRecord(0);
    Clean();
    ASSERT_EQ(Names(), QStringList({doc->GetRecordName(0), "Second"}));
    Focus(records->lineEdit());
    QTest::keyClick(records->lineEdit(), Qt::Key_Down);
    ASSERT_TRUE(records->IsDroppedDown());
    QAbstractItemView* list = records->view();
    // Inside the open list, Down moves to "Second" and Return chooses it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // The view switches to record 1, which has no text, and the document is not marked modified.
    // The focus then returns to the view.
    ASSERT_TRUE(PumpUntil([&] { return doc->m_nCurRecord == 1; }));
    EXPECT_EQ(Edit().GetText(), "");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(PumpUntil([&] { return view->window()->focusWidget() == view; }));

    // The same record again changes nothing.
    QTest::keyClick(records->lineEdit(), Qt::Key_Down);
    QTest::keyClick(records->view(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(doc->m_nCurRecord, 1);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditBarRecords, EnterRenamesTheCurrentRecordUnlessTheNameIsNoName)
{
    const QString first = doc->GetRecordName(0);
    // The same name, an empty name, a name typed and left: no change.
    Commit(first);
    Commit("");
    EXPECT_EQ(records->GetText(), first);
    Focus(records->lineEdit());
    // Typed text that is left without Return is dropped, and the combo shows the record's name
    // again.
    QTest::keyClicks(records->lineEdit(), "Left");
    Focus(view);
    EXPECT_EQ(records->GetText(), first);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(boxes.Requests().empty());

    // A character the file cannot hold is as bad as a forbidden one.
    for (const QString& bad : {QStringLiteral("a[b"), QStringLiteral("x:y"), QStringLiteral("Ω")}) {
        boxes.Clear();
        Commit(bad);
        ASSERT_EQ(boxes.Requests().size(), 1u) << bad.toStdString();
        // Each bad name gives exactly one message box with code 61. The combo returns to the
        // current record's name and keeps the focus.
        EXPECT_EQ(boxes.Last().code, 61);
        EXPECT_EQ(records->GetText(), first);
        EXPECT_EQ(records->currentIndex(), 0);
        EXPECT_TRUE(records->HasFocus());
    }
    EXPECT_EQ(doc->GetRecordName(0), first);
    EXPECT_FALSE(doc->IsModified());

    // Twenty characters at most; a good name renames the record.
    Commit("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(doc->GetRecordName(0), "abcdefghijklmnopqrst");
    EXPECT_EQ(Names(), QStringList({"abcdefghijklmnopqrst", "Second"}));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditBarRecords, TheDocumentsNameDecidesEvenWhenTheListIsBehind)
{
    // The list still shows an old name; the document's record is named otherwise.
    doc->RenameRecord("Renamed");
    doc->SetModifiedFlag(false);
    // The list's text is forced to "Stale" while the document's record is named "Renamed".
    // Commit("Stale") therefore counts as a change and renames the record.
    records->setItemText(0, "Stale");
    records->setCurrentIndex(0);
    Commit("Stale");
    EXPECT_EQ(doc->GetRecordName(0), "Stale");
    EXPECT_EQ(records->itemText(0), "Stale");
}

} // namespace
