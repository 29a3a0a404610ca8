// Editing in the key-log view: who may edit, typing next to keys, the typing run's undo,
// the edit bar's formats, background, drops and the frame's close.
#include "AppMessage.h"
#include "KeyLogViewFixture.h"
#include "RZMessages.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <random>

namespace {
// Command identifiers passed to OnCommand and Enabled.
constexpr uint32_t kUndo = 57643, kRedo = 57644, kCut = 57635, kCopy = 57634, kPaste = 57637, kClear = 57632,
                   kSelectAll = 57642;
}

class KeyLogEditing : public KeyLogViewFixture {
protected:
    // Activates and focuses the view so the key clicks below reach it.
    void SetUp() override
    {
        ASSERT_TRUE(view);
        view->activateWindow();
        view->setFocus();
    }
    void Type(const QString& text) { QTest::keyClicks(view, text); }
};

TEST_F(KeyLogEditing, OnlyEditorModeOutsideAPlayEdits)
{
    // A record per case: editor mode, play state, and whether editing is allowed. Only editor mode
    // with state 0, 1 or 5 allows it.
    struct Case {
        bool editor;
        int state;
        bool edits;
    } cases[] = {
        {true, 0, true},   {true, 1, true},  {true, 5, true}, // recording does not prevent editing
        {false, 1, false}, {true, 2, false}, {true, 3, false}, {true, 4, false}, {true, 6, false},
    };
    // Each case first resets to editor mode in STATE_NONE so the text can be rebuilt as "abcd"
    // with "bc" selected. Only then is the case's mode and state applied.
    for (const Case& c : cases) {
        Edit().SetSel(0, -1);
        host.editorMode = true;
        host.state = STATE_NONE;
        Edit().Clear();
        Append("Arial", "abcd");
        Edit().SetSel(1, 3);
        host.editorMode = c.editor;
        host.state = c.state;
        EXPECT_EQ(Enabled(kClear), c.edits) << c.editor << c.state;
        EXPECT_EQ(Enabled(kCut), c.edits);
        EXPECT_EQ(Enabled(kCopy), c.edits);
        EXPECT_EQ(Enabled(kSelectAll), c.edits);
        // Typing, Backspace, Delete, Clear and one Undo are all tried. When editing is allowed,
        // one undo does not take back all of them, so the text differs from "abcd".
        Type("x");
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClick(view, Qt::Key_Delete);
        view->OnCommand(kClear);
        view->OnCommand(kUndo);
        if (!c.edits)
            EXPECT_EQ(Edit().GetText(), QString("abcd")) << c.editor << c.state;
        else
            EXPECT_NE(Edit().GetText(), QString("abcd"));
    }
}

TEST_F(KeyLogEditing, BlockedCtrlKeysChangeNothing)
{
    Append("Arial", "abc");
    Append("DZW01", "O");
    Edit().SetSel(1, 2);
    // The whole stream, formats included, serves as a snapshot to compare against after the keys.
    const QByteArray before = Edit().StreamOut(RichEdit::StreamMode::Whole);
    for (Qt::Key key :
         {Qt::Key_Equal, Qt::Key_Plus, Qt::Key_Comma, Qt::Key_Period, Qt::Key_R, Qt::Key_E, Qt::Key_1,
          Qt::Key_2, Qt::Key_5, Qt::Key_Insert, Qt::Key_I, Qt::Key_J, Qt::Key_M, Qt::Key_L, Qt::Key_A})
        QTest::keyClick(view, key, Qt::ControlModifier);
    EXPECT_EQ(Edit().StreamOut(RichEdit::StreamMode::Whole), before);
    // Ctrl+Insert is among the blocked keys, so insert mode stays on.
    EXPECT_TRUE(view->m_bInsertMode);
}

// Keys that only move the caret or the selection's end leave the text's layout as it is (a
// long row would be laid out anew at each); Delete lays out again what it takes out.
TEST_F(KeyLogEditing, OnlyKeysThatTakeTheSelectionOutLayItsParagraphOutAgain)
{
    // 400 letters wrap over more than one line, so a needless layout pass over the row could be
    // noticed.
    Append("Arial", QString(400, QLatin1Char('a')));
    ASSERT_GT(view->document()->begin().layout()->lineCount(), 1);
    Edit().SetSel(1, 4);
    // Counts the document layout's update signals raised by the keys that follow.
    QSignalSpy changes(view->document()->documentLayout(), &QAbstractTextDocumentLayout::update);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Right, Qt::ShiftModifier}, std::pair{Qt::Key_Left, Qt::ShiftModifier},
          std::pair{Qt::Key_End, Qt::ShiftModifier}, std::pair{Qt::Key_Home, Qt::NoModifier}}) {
        QTest::keyClick(view, key, modifiers);
        EXPECT_EQ(changes.size(), 0) << key;
    }
    // The keys above moved the caret, so the three characters are selected again before Delete.
    // Removing them leaves 400 − 3 = 397.
    Edit().SetSel(1, 4);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Edit().GetTextLength(), 397);
    EXPECT_GE(changes.size(), 1);
}

TEST_F(KeyLogEditing, InsertTogglesModeAndOverwriteTogether)
{
    // Each press of Insert flips m_bInsertMode and the widget's overwrite mode together, keeping
    // them opposite.
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_FALSE(view->m_bInsertMode);
    EXPECT_TRUE(view->overwriteMode());
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_TRUE(view->m_bInsertMode);
    EXPECT_FALSE(view->overwriteMode());
}

TEST_F(KeyLogEditing, TypingNextToKeysNeverTakesAKeyFace)
{
    Append("DZW01", "O");
    Append("Times", "t");
    // Text is "O" in DZW01 followed by "t" in Times. A letter typed at 1 takes the Times of the
    // text after it.
    Edit().SetSel(1, 1); // after the key, before ordinary text
    Type("a");
    EXPECT_EQ(FaceAt(1), QString("Times"));
    Edit().SetSel(0, -1);
    Edit().Clear();
    Append("DZW01", "OO");
    Edit().SetSel(1, 1); // between two keys
    Type("b");
    // With keys on both sides, the typed letter falls back to Arial.
    EXPECT_EQ(FaceAt(1), QString("Arial"));

    // Property: wherever the caret stands, typed letters never carry a key face.
    std::mt19937 random(1234);
    const char* faces[] = {"DZW01", "DZW02", "Arial", "Times"};
    for (int i = 0; i < 40; ++i) {
        Append(faces[random() % 4], QString(QChar(u'O')));
        // The caret may stand anywhere from 0 to the text length, ends included.
        const int at = int(random() % uint32_t(Edit().GetTextLength() + 1));
        Edit().SetSel(at, at);
        Type("k");
        EXPECT_FALSE(view->IsKeyFontFace(FaceAt(at))) << i;
    }
}

TEST_F(KeyLogEditing, UndoBringsBackOverwrittenKeys)
{
    Append("DZW01", "OOO");
    Clean();
    view->m_bInsertMode = false;
    view->setOverwriteMode(true);
    Edit().SetSel(0, 0);
    // "xy" overwrites the first two keys and gives "xyO". One undo brings back both keys with
    // their DZW01 face, so the two letters count as a single run.
    Type("xy");
    EXPECT_EQ(Edit().GetText(), QString("xyO"));
    ASSERT_TRUE(Enabled(kUndo));
    view->OnCommand(kUndo);
    EXPECT_EQ(Edit().GetText(), QString("OOO"));
    EXPECT_EQ(FaceAt(0), QString("DZW01"));
    EXPECT_EQ(FaceAt(1), QString("DZW01"));
    ASSERT_TRUE(Enabled(kRedo));
    view->OnCommand(kRedo);
    EXPECT_EQ(Edit().GetText(), QString("xyO"));
    view->OnCommand(kUndo);
    EXPECT_EQ(Edit().GetText(), QString("OOO"));
    EXPECT_EQ(FaceAt(1), QString("DZW01"));
}

TEST_F(KeyLogEditing, InsertModeUndoRemovesOnlyTheLetters)
{
    Append("DZW01", "OO");
    Clean();
    Edit().SetSel(1, 1);
    // In insert mode there was nothing to overwrite, so undo only takes out "xy".
    Type("xy");
    view->OnCommand(kUndo);
    EXPECT_EQ(Edit().GetText(), QString("OO"));
}

TEST_F(KeyLogEditing, ACaretMoveStartsANewRun)
{
    Append("Arial", "abcdef");
    Clean();
    view->m_bInsertMode = false;
    view->setOverwriteMode(true);
    Edit().SetSel(0, 0);
    Type("X");
    Edit().SetSel(4, 4);
    Type("Y");
    // "X" overwrites the "a" and "Y" overwrites the "e". The caret move between them splits the
    // typing into two runs, and one undo takes back only "Y".
    EXPECT_EQ(Edit().GetText(), QString("XbcdYf"));
    view->OnCommand(kUndo);
    EXPECT_EQ(Edit().GetText(), QString("Xbcdef"));
}

TEST_F(KeyLogEditing, OverwriteAtAParagraphEndLeavesNoStrayBreak)
{
    Append("Arial", "ab\rcd");
    Clean();
    view->m_bInsertMode = false;
    view->setOverwriteMode(true);
    // The caret stands just before the paragraph break. Overwriting there inserts "x" and keeps
    // the break, giving "abx\rcd".
    Edit().SetSel(2, 2);
    Type("x");
    EXPECT_EQ(Edit().GetText(), QString("abx\rcd"));
    view->OnCommand(kUndo);
    EXPECT_EQ(Edit().GetText(), QString("ab\rcd"));
}

TEST_F(KeyLogEditing, EditBarFormatsSpareKeys)
{
    Append("Arial", "ab");
    Append("DZW01", "O");
    Append("Arial", "c");
    // The selection spans "ab", the key "O" and "c". A face change reaches only the three letters
    // and returns 1.
    Edit().SetSel(0, 4);
    CharFormat face;
    face.dwMask = CFM_FACE;
    face.SetFaceName(u"Times");
    EXPECT_EQ(view->OnEditBarNotify(int32_t(KLN_SETFORMAT), &face), 1);
    EXPECT_EQ(FaceAt(0), QString("Times"));
    EXPECT_EQ(FaceAt(2), QString("DZW01"));
    EXPECT_EQ(FaceAt(3), QString("Times"));

    CharFormat size;
    size.dwMask = CFM_SIZE;
    size.yHeight = 200;
    view->OnEditBarNotify(int32_t(KLN_SETFORMAT), &size);
    // A size change, unlike a face change, also reaches the key at position 2.
    EXPECT_EQ(Edit().GetCharFormat(2, 3).yHeight, 200);

    CharFormat keyFace;
    keyFace.dwMask = CFM_FACE;
    keyFace.SetFaceName(u"DZW02");
    const QByteArray before = Edit().StreamOut(RichEdit::StreamMode::Whole);
    // Setting a key face through the bar leaves the whole stream unchanged.
    view->OnEditBarNotify(int32_t(KLN_SETFORMAT), &keyFace);
    EXPECT_EQ(Edit().StreamOut(RichEdit::StreamMode::Whole), before);

    CharFormat got;
    Edit().SetSel(0, 2);
    // The selection 0–2 is all Times, so the face bit is set. The selection 1–3 mixes Times with
    // the key face, so the bit is cleared. A null format returns 0.
    EXPECT_EQ(view->OnEditBarNotify(int32_t(KLN_GETFORMAT), &got), 1);
    EXPECT_TRUE(got.dwMask & CFM_FACE);
    EXPECT_EQ(got.FaceName(), QString("Times"));
    Edit().SetSel(1, 3);
    view->OnEditBarNotify(int32_t(KLN_GETFORMAT), &got);
    EXPECT_FALSE(got.dwMask & CFM_FACE);
    EXPECT_EQ(view->OnEditBarNotify(int32_t(KLN_GETFORMAT), nullptr), 0);
}

TEST_F(KeyLogEditing, BackgroundFollowsTheHostWithoutEditing)
{
    Append("Arial", "a");
    Clean();
    host.backColor = RGB(1, 2, 3);
    // With the argument false the new background neither marks the document modified nor adds an
    // undo step.
    view->UpdateBackColor(false);
    EXPECT_EQ(Edit().GetBackgroundColor(), RGB(1, 2, 3));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(Edit().CanUndo());
}

TEST_F(KeyLogEditing, DropsAreRefused)
{
    QMimeData data;
    data.setText("dropped");
    // The drag enter is not accepted, and a drop sent anyway inserts no text.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(Edit().GetText(), QString());

    // A picture-only clipboard offers nothing to paste.
    auto* picture = new QMimeData;
    picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
    // The clipboard takes ownership of the mime data, which holds only an image, so Paste stays
    // disabled.
    QGuiApplication::clipboard()->setMimeData(picture);
    EXPECT_FALSE(Enabled(kPaste));
}

TEST_F(KeyLogEditing, ActivationAnnouncesEachDocumentOnce)
{
    const size_t first = host.CountMessages(WM_APP_KEY_LOG_UPDATE);
    // Activating the same view twice adds at most one update message.
    view->OnActivateView(true, view, nullptr);
    view->OnActivateView(true, view, nullptr);
    EXPECT_LE(host.CountMessages(WM_APP_KEY_LOG_UPDATE), first + 1);
    const size_t before = host.CountMessages(WM_APP_KEY_LOG_UPDATE);

    // A new document after the old one closed is announced again, same address or not.
    manager.CloseAllDocuments();
    // Deferred deletes are flushed so the old document is really gone. The new one may then take
    // the same address and must still be announced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    doc = dynamic_cast<CTestKeyLogDoc*>(manager.Templates()[0]->OpenDocumentFile({}, true));
    ASSERT_TRUE(doc);
    view = doc->GetKeyLogView();
    view->OnActivateView(true, view, nullptr);
    EXPECT_GT(host.CountMessages(WM_APP_KEY_LOG_UPDATE), before);
}

TEST_F(KeyLogEditing, ClosingWhilePlayingStopsFirst)
{
    auto* frame = dynamic_cast<CTestKeyLogFrame*>(view->GetParentFrame());
    ASSERT_TRUE(frame);
    FakeTimerHost timers;
    frame->SetTimerHost(&timers);
    host.state = STATE_PLAY;
    // With a play running, close does not destroy the frame. It starts timer 1 at 200 ms instead.
    frame->close();
    EXPECT_FALSE(frame->IsBeingDestroyed());
    EXPECT_EQ(timers.Interval(1), std::optional<uint32_t>(200));
    // Each tick while the host still reports STATE_PLAY posts command 35049 again.
    timers.Fire(1);
    timers.Fire(1);
    EXPECT_EQ(host.postedCommands, (std::vector<uint32_t>{35049, 35049}));
    host.state = STATE_STOP;
    // After the state turns to STATE_STOP, the next tick stops the timer and destroys the frame.
    timers.Fire(1);
    EXPECT_FALSE(timers.IsTimerActive(1));
    EXPECT_TRUE(frame->IsBeingDestroyed());
    frame->SetTimerHost(nullptr);
    // Cleared because the frame the document and view belong to is being destroyed.
    doc = nullptr;
    view = nullptr;
}

TEST_F(KeyLogEditing, RandomEditsKeepTheRules)
{
    std::mt19937 random(42);
    CKeyTop key(&host.lumbra, 0);
    // Key codes handed to the key top for the simulated record messages.
    const uint8_t codes[] = {0x11, 0x52, 0xF7};
    // Each of the 150 steps picks one of six actions: typing a letter, Insert, Undo, Redo,
    // recording a key at the caret, or a size change. After each step, insert mode and overwrite
    // mode must stay opposite.
    for (int step = 0; step < 150; ++step) {
        const int length = Edit().GetTextLength();
        const int at = int(random() % uint32_t(length + 1));
        switch (random() % 6) {
        case 0:
            Edit().SetSel(at, at);
            Type(QString(QChar(u'a' + int(random() % 26))));
            break;
        case 1:
            QTest::keyClick(view, Qt::Key_Insert);
            break;
        case 2:
            view->OnCommand(kUndo);
            break;
        case 3:
            view->OnCommand(kRedo);
            break;
        case 4:
            Edit().SetSel(at, at);
            key.SetCode(&codes[random() % 3]);
            SendAppMessage(view, WM_APP_KEY_LOG_RECORD, WPARAM(&key), 0);
            break;
        default: {
            Edit().SetSel(at / 2, at);
            CharFormat size;
            size.dwMask = CFM_SIZE;
            // The range runs from half the position up to it, and the size is drawn from 200 to
            // 399 twips.
            size.yHeight = 200 + int(random() % 200);
            view->OnEditBarNotify(int32_t(KLN_SETFORMAT), &size);
            break;
        }
        }
        EXPECT_EQ(view->m_bInsertMode, !view->overwriteMode());
    }
    // A direct count of key characters equals the scan.
    int direct = 0;
    for (int i = 0; i < Edit().GetTextLength(); ++i) {
        const QString face = FaceAt(i);
        const QChar c = Edit().GetTextRange(i, i + 1).front();
        if (c.unicode() <= 0xFF && c != u'\r' &&
            host.lumbra.IsKeyGlyph(uint8_t(c.unicode()), face.toLatin1().constData()))
            ++direct;
    }
    EXPECT_EQ(view->CollectKeyPositions(), direct);
}
