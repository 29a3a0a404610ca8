// The view's side of recording and playback: the key scan, start, move, the play
// highlight, the end and recorded keys.
#include "AppMessage.h"
#include "KeyLogViewFixture.h"
#include "PaintedText.h"
#include "RZMessages.h"

#include <QScrollBar>

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

std::vector<int32_t> Positions(const CTestKeyLogView* view)
{
    return view->m_arKeyPos;
}
} // namespace

using KeyScan = KeyLogViewFixture;

TEST_F(KeyScan, FindsOnlyKeysOfTheDevice)
{
    ASSERT_TRUE(view);
    Append("Arial", "ab O ");   // 0..4: text, an "O" in Arial is no key
    Append("DZW01", "OAO");     // 5 key, 6 "A" is no key, 7 key
    Append("Arial", "\r");      // 8 paragraph end
    Append("DZW02", "zQ");      // 9 key, 10 Cap.Ans pseudo key
    Append("DZW05", "O");       // 11 not a key face of the table
    Append("DZW02", "z");       // 12
    doc->SetModifiedFlag(false);
    const int firstLine = Edit().GetFirstVisibleLine();
    Edit().SetSel(2, 3);

    EXPECT_EQ(view->CollectKeyPositions(), 4);
    EXPECT_EQ(Positions(view), (std::vector<int32_t>{5, 7, 9, 12}));
    EXPECT_TRUE(view->m_bKeyPosValid);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Edit().GetFirstVisibleLine(), firstLine);
    int s = 0, e = 0;
    Edit().GetSel(s, e);
    EXPECT_EQ(std::pair(s, e), std::pair(2, 3));

    // The test harness's pseudo keys count only while its mode flag is set.
    host.params.m_ConstParams.m_nModeFlag = 1;
    EXPECT_EQ(view->CollectKeyPositions(), 5);
    EXPECT_EQ(Positions(view), (std::vector<int32_t>{5, 7, 9, 10, 12}));
}

TEST_F(KeyScan, EditsInvalidateButHighlightsDoNot)
{
    ASSERT_TRUE(view);
    Append("DZW01", "OO");
    view->CollectKeyPositions();
    CKeyTop current(&host.lumbra, kRed);
    view->OnKeyLogPlay(&current, nullptr);
    EXPECT_TRUE(view->m_bKeyPosValid);
    Append("Arial", "x");
    EXPECT_FALSE(view->m_bKeyPosValid);
}

TEST_F(KeyScan, EmptyTextOrNoDeviceGivesNothing)
{
    ASSERT_TRUE(view);
    EXPECT_EQ(view->CollectKeyPositions(), 0);
    Append("DZW01", "O");
    host.withDevice = false;
    EXPECT_EQ(view->CollectKeyPositions(), 0);
}

class KeyPlay : public KeyLogViewFixture {
protected:
    // "ab" then keys at 2, 3, 4, text at 5..6, keys at 7, 8.
    void Build()
    {
        Append("Arial", "ab");
        Append("DZW01", "OOO");
        Append("Arial", "cd");
        Append("DZW02", "zz");
        Clean();
    }
    LRESULT Send(uint32_t id, WPARAM w = 0, LPARAM l = 0) { return SendAppMessage(view, id, w, l); }
};

TEST_F(KeyPlay, StartFindsTheFirstKeyToPlay)
{
    ASSERT_TRUE(view);
    Build();
    struct Case {
        int caret;
        LRESULT count;
        int32_t index;
        bool message;
    } cases[] = {
        {0, 5, 0, false},
        {4, 5, 2, false},
        {5, 5, 3, false},
        {9, 5, 0, false}, // at the end: from the top
    };
    for (const Case& c : cases) {
        boxes.Clear();
        Edit().SetSel(c.caret, c.caret);
        EXPECT_EQ(Send(WM_APP_KEY_LOG_START), c.count) << c.caret;
        EXPECT_EQ(view->m_nCurKey, c.index) << c.caret;
        EXPECT_EQ(view->m_nPrevCurKey, c.index);
        EXPECT_EQ(view->m_nPrevNextKey, c.index);
        EXPECT_TRUE(boxes.Requests().empty());
    }
    int s = 0, e = 0;
    Edit().GetSel(s, e);
    EXPECT_EQ(s, 2); // moved to the first key
}

TEST_F(KeyPlay, StartWithoutPlayableKeysSays26)
{
    ASSERT_TRUE(view);
    Append("Arial", "no keys");
    EXPECT_EQ(SendAppMessage(view, WM_APP_KEY_LOG_START, 0, 0), 0);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].code, 26);

    // Keys only before a caret that is not at the end.
    boxes.Clear();
    Edit().SetSel(0, -1);
    Edit().Clear();
    Append("DZW01", "O");
    Append("Arial", "tail");
    Edit().SetSel(2, 2);
    EXPECT_EQ(SendAppMessage(view, WM_APP_KEY_LOG_START, 0, 0), 1);
    EXPECT_EQ(view->m_nCurKey, 1);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].code, 26);
}

TEST_F(KeyPlay, MoveStepsAndClamps)
{
    ASSERT_TRUE(view);
    for (int i = 0; i < 10; ++i)
        Append("DZW01", "O");
    view->CollectKeyPositions();
    Clean();
    struct Case {
        int32_t from;
        uint32_t step;
        LRESULT result;
        int32_t to;
    } cases[] = {
        {4, 0, 1, 0},
        {0, 0x80000000u, 1, 9},
        {9, 1, 0, 9},
        {0, 0xFFFFFFFFu, 1, 0},
        {5, 0x7FFFFFFFu, 0, 9}, // no overflow into a negative index
        {5, 0x80000001u, 1, 0},
        {3, 2, 1, 5},
    };
    for (const Case& c : cases) {
        view->m_nCurKey = c.from;
        EXPECT_EQ(SendAppMessage(view, WM_APP_KEY_LOG_MOVE, WPARAM(c.step), 0), c.result) << c.step;
        EXPECT_EQ(view->m_nCurKey, c.to) << c.step;
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(KeyPlay, PlayColoursCurrentAndNextAndReadsTheirCodes)
{
    ASSERT_TRUE(view);
    Build();
    doc->SetModifiedFlag(false);
    Edit().SetSel(3, 3);
    ASSERT_EQ(Send(WM_APP_KEY_LOG_START), 5);
    CKeyTop current(&host.lumbra, kRed);
    CKeyTop next(&host.lumbra, kBlue);
    Send(WM_APP_KEY_LOG_PLAY, WPARAM(&current), LPARAM(&next));
    uint8_t code = 0;
    EXPECT_TRUE(current.GetCode(&code));
    EXPECT_EQ(code, 0x11);
    EXPECT_TRUE(next.GetCode(&code));
    EXPECT_EQ(code, 0x11);
    EXPECT_EQ(view->ShownColorAt(3), kRed);
    EXPECT_EQ(view->ShownColorAt(4), kBlue);
    EXPECT_EQ(view->ShownColorAt(2), 0u);
    EXPECT_EQ(Edit().GetCharFormat(3, 4).crTextColor, 0u); // an overlay, not a format
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(Edit().CanUndo());
    EXPECT_TRUE(Edit().IsCaretHidden());

    // The next step recolours: the previous current key turns back to black.
    EXPECT_EQ(Send(WM_APP_KEY_LOG_MOVE, 1), 1);
    CKeyTop current2(&host.lumbra, kRed);
    CKeyTop next2(&host.lumbra, kBlue);
    Send(WM_APP_KEY_LOG_PLAY, WPARAM(&current2), LPARAM(&next2));
    EXPECT_EQ(view->ShownColorAt(3), 0u);
    EXPECT_EQ(view->ShownColorAt(4), kRed);
    EXPECT_EQ(view->ShownColorAt(7), kBlue);
    EXPECT_TRUE(next2.GetCode(&code));
    EXPECT_EQ(code, 0x52);

    // Without a next object only the current key is coloured.
    Send(WM_APP_KEY_LOG_MOVE, 1);
    CKeyTop current3(&host.lumbra, kRed);
    Send(WM_APP_KEY_LOG_PLAY, WPARAM(&current3), 0);
    EXPECT_EQ(view->ShownColorAt(7), kRed);
    EXPECT_EQ(view->ShownColorAt(8), 0u);
    EXPECT_EQ(view->m_nPrevNextKey, view->m_nCurKey);

    // End: all black, no overlay, caret back.
    doc->SetModifiedFlag(false);
    Send(WM_APP_KEY_LOG_END);
    for (int i = 0; i < Edit().GetTextLength(); ++i)
        EXPECT_EQ(view->ShownColorAt(i), 0u) << i;
    EXPECT_TRUE(view->extraSelections().isEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(Edit().IsCaretHidden());
}

// What the user sees, frame by frame: keys side by side, as a recorded log has them.
TEST_F(KeyPlay, EachFramePaintsTheCurrentAndTheNextKeyInTheirColours)
{
    ASSERT_TRUE(view);
    AppendSized("DZW01", "OOOO", 36); // keys at 0..3
    Clean();
    Edit().SetSel(0, 0);
    ASSERT_EQ(Send(WM_APP_KEY_LOG_START), 4);
    for (int frame = 0; frame < 4; ++frame) {
        CKeyTop current(&host.lumbra, kRed);
        CKeyTop next(&host.lumbra, kBlue);
        Send(WM_APP_KEY_LOG_PLAY, WPARAM(&current), LPARAM(&next));
        std::vector<uint32_t> expected(4, 0);
        expected[size_t(frame)] = kRed;
        if (frame + 1 < 4)
            expected[size_t(frame) + 1] = kBlue;
        EXPECT_EQ(PaintedColors(*view, PaintedViewport(*view), 4), expected) << "frame " << frame;
        Send(WM_APP_KEY_LOG_MOVE, 1);
    }
    Send(WM_APP_KEY_LOG_END);
    EXPECT_EQ(PaintedColors(*view, PaintedViewport(*view), 4), std::vector<uint32_t>(4, 0));
}

TEST_F(KeyPlay, PositionWithoutKeyLeavesTheObjectInvalid)
{
    ASSERT_TRUE(view);
    Build();
    view->CollectKeyPositions();
    // The key under the index turned into text without a rescan.
    view->m_arKeyPos[0] = 0;
    view->m_nCurKey = 0;
    CKeyTop current(&host.lumbra, kRed);
    Send(WM_APP_KEY_LOG_PLAY, WPARAM(&current), 0);
    EXPECT_FALSE(current.GetCode(nullptr));
}

TEST_F(KeyPlay, StaleIndexesAfterFewerKeysReadNothingOutOfRange)
{
    ASSERT_TRUE(view);
    Build();
    view->CollectKeyPositions();
    view->m_nCurKey = 0;
    // Far beyond anything the positions' storage ever held, so a read there cannot land
    // in kept capacity unseen.
    view->m_nPrevCurKey = 1000000;
    view->m_nPrevNextKey = 1000000;
    // A record with a single key comes in.
    Edit().SetSel(0, -1);
    Edit().Clear();
    Append("DZW01", "O");
    ASSERT_EQ(view->CollectKeyPositions(), 1);
    CKeyTop current(&host.lumbra, kRed);
    CKeyTop next(&host.lumbra, kBlue);
    Send(WM_APP_KEY_LOG_PLAY, WPARAM(&current), LPARAM(&next));
    EXPECT_TRUE(current.GetCode(nullptr));
    EXPECT_FALSE(next.GetCode(nullptr));
    EXPECT_EQ(view->ShownColorAt(0), kRed);
}

TEST_F(KeyPlay, HandlersDoNothingOnEmptyText)
{
    ASSERT_TRUE(view);
    CKeyTop current(&host.lumbra, kRed);
    EXPECT_EQ(Send(WM_APP_KEY_LOG_PLAY, WPARAM(&current), 0), 0);
    EXPECT_EQ(Send(WM_APP_KEY_LOG_MOVE, 1), 0);
    EXPECT_EQ(Send(WM_APP_KEY_LOG_END), 0);
    EXPECT_FALSE(current.GetCode(nullptr));
}

using KeyRecord = KeyPlay;

TEST_F(KeyRecord, InsertsTheKeyInItsFaceAtTheSizeInForce)
{
    ASSERT_TRUE(view);
    Append("Arial", "abcd");
    CharFormat size;
    size.dwMask = CFM_SIZE;
    size.yHeight = 300;
    Edit().SetCharFormat(0, 4, size);
    Edit().SetSel(1, 3);
    CKeyTop key(&host.lumbra, 0);
    const uint8_t code = 0x11;
    ASSERT_TRUE(key.SetCode(&code));

    Send(WM_APP_KEY_LOG_RECORD, WPARAM(&key)); // editor mode: replaces the selection
    EXPECT_EQ(Edit().GetText(), QString("aOd"));
    const CharFormat format = Edit().GetCharFormat(1, 2);
    EXPECT_EQ(format.FaceName(), QString("DZW01"));
    EXPECT_EQ(format.crTextColor, 0u);
    EXPECT_EQ(format.yHeight, 300);
    int s = 0, e = 0;
    Edit().GetSel(s, e);
    EXPECT_EQ(std::pair(s, e), std::pair(2, 2));

    host.editorMode = false; // emulator mode: the selection collapses to its start
    Edit().SetSel(0, 2);
    Send(WM_APP_KEY_LOG_RECORD, WPARAM(&key));
    EXPECT_EQ(Edit().GetText(), QString("OaOd"));
}

TEST_F(KeyRecord, OverwriteReplacesTheNextCharacterAndUndoBringsItBack)
{
    ASSERT_TRUE(view);
    Append("Arial", "ab\rc");
    view->m_bInsertMode = false;
    CKeyTop key(&host.lumbra, 0);
    const uint8_t code = 0x52;
    ASSERT_TRUE(key.SetCode(&code));
    Edit().SetSel(1, 1);
    Send(WM_APP_KEY_LOG_RECORD, WPARAM(&key));
    EXPECT_EQ(Edit().GetText(), QString("az\rc"));
    // At a paragraph end nothing is replaced: the lines stay apart.
    Send(WM_APP_KEY_LOG_RECORD, WPARAM(&key));
    EXPECT_EQ(Edit().GetText(), QString("azz\rc"));
    view->OnEditUndo();
    EXPECT_EQ(Edit().GetText(), QString("ab\rc"));
    EXPECT_EQ(FaceAt(1), QString("Arial"));
}

TEST_F(KeyRecord, KeyTopWithoutKeyChangesNothing)
{
    ASSERT_TRUE(view);
    Append("Arial", "abc");
    view->m_bInsertMode = false;
    Edit().SetSel(1, 1);
    Clean();
    CKeyTop none(&host.lumbra, 0);
    const uint8_t code = 0x01;
    EXPECT_FALSE(none.SetCode(&code));
    EXPECT_EQ(Send(WM_APP_KEY_LOG_RECORD, WPARAM(&none)), 0);
    EXPECT_EQ(Send(WM_APP_KEY_LOG_RECORD, 0), 0);
    EXPECT_EQ(Edit().GetText(), QString("abc"));
    EXPECT_EQ(FaceAt(0), QString("Arial"));
    EXPECT_FALSE(doc->IsModified());
}
