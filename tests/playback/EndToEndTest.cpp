// The main road: record a key log with the real key buttons, save it, reopen it on a
// fresh calculator and play it back.
#include "PlaybackFixture.h"

#include "RichEdit.h"
#include "base/CommandIds.h"

#include <QDir>

namespace playback {
namespace {

struct Shown {
    LPARAM highlight;
    std::vector<COLORREF> colors;
};

TEST_F(PlaybackTest, RecordSaveReopenAndAutoPlay)
{
    StartBench();
    CTestKeyLogDoc* document = NewKeyLog();
    ASSERT_NE(document, nullptr);
    Command(Cmd::Editor);
    ASSERT_TRUE(m_frame->IsEditorMode());

    // Record 1 + 2 EXE with the key buttons.
    Command(Cmd::Record);
    Settle();
    ASSERT_EQ(State(), STATE_RECORD);
    for (int key : {shell::kKeyOne, shell::kKeyPlus, shell::kKeyTwo, shell::kKeyExe})
        ClickKey(key);
    Command(Cmd::Stop);
    Settle();
    ASSERT_EQ(State(), STATE_STOP);
    ASSERT_EQ(Edit().GetText(), QStringLiteral("1+2l"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Edit().GetCharFormat(i, i + 1).FaceName(), QStringLiteral("DZW01")) << i;
    const auto expectedFrame = jorn::control::Frame().rows;
    EXPECT_EQ(ScreenAnswer(), QStringLiteral("3"));

    // Save, close, a fresh calculator, reopen.
    const QString path = m_settings.Root() + QStringLiteral("/road.v1k");
    ASSERT_TRUE(document->DoSave(path));
    CloseDocuments();
    Settle();
    m_frame->OnDestroy();
    m_app->GetStateDiagram().Stop();
    QCoreApplication::sendPostedEvents();
    m_frame.reset();
    jorn::control::Reset();
    QDir(m_data).removeRecursively();
    ASSERT_TRUE(CopyTree(QStringLiteral(RZ_PROGRAM_DIR) + QStringLiteral("/Lumbra/EmulatorData"), m_data));
    ASSERT_TRUE(WriteStandInProject(m_data + QStringLiteral("/TM214.dlp")));
    StartBench();
    EXPECT_NE(ScreenAnswer(), QStringLiteral("3"));
    auto* reopened = dynamic_cast<CTestKeyLogDoc*>(m_docs->OpenDocumentFile(path));
    ASSERT_NE(reopened, nullptr);
    Settle();
    ASSERT_NE(View(), nullptr);
    // Wide enough for the keys to stand side by side, as they do on a desktop.
    View()->GetParentFrame()->resize(400, 200);
    Settle();

    // Play from the start at full speed.
    CaretToStart();
    std::vector<Shown> shown;
    m_spy->highlights.clear();
    m_spy->onHighlight = [&](LPARAM word) { shown.push_back({word, PaintedColors()}); };
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PlayToStop());

    // What the engine got, what it shows, what the pad and the view showed.
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo, kExe}));
    EXPECT_EQ(jorn::control::Frame().rows, expectedFrame);
    EXPECT_EQ(ScreenAnswer(), QStringLiteral("3"));
    const auto dots = shell::SampleDots(GrabScreen());
    const auto rows = jorn::control::Frame().rows;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(dots[size_t(y)][size_t(x)], ((rows[size_t(y * 16 + x / 8)] >> (7 - x % 8)) & 1) != 0)
                << x << "," << y;

    std::vector<LPARAM> words;
    for (const Shown& s : shown)
        words.push_back(s.highlight);
    EXPECT_EQ(words, (std::vector<LPARAM>{0x27832753, 0x27532773, 0x27732742, 0x27422710, 0}));
    ASSERT_EQ(shown.size(), 5u);
    for (size_t step = 0; step < 4; ++step) {
        std::vector<COLORREF> expected(4, kNormalColor);
        expected[step] = kCurrentColor;
        if (step + 1 < 4)
            expected[step + 1] = kNextColor;
        EXPECT_EQ(shown[step].colors, expected) << "step " << step;
    }
    EXPECT_EQ(PaintedColors(), std::vector<COLORREF>(4, kNormalColor));
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_EQ(m_frame->Player().StateText(), QStringLiteral(" "));
}

} // namespace
} // namespace playback
