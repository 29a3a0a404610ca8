// The capture through the real main window and the stand-in engine: the picture, the
// engine requests around it, the titles, One Step Capture & Copy, the picture bar, the
// Outer Frame switch and the print commands.
#include "AppMainWindow.h"
#include "FakeClipboard.h"
#include "FakePrintDialogs.h"
#include "PictureTestSupport.h"
#include "PrintModule.h"
#include "ShellTestSupport.h"
#include "base/CommandIds.h"
#include "documents/CRZDocManager.h"
#include "documents/DocTemplate.h"
#include "picture/CBitmapBar.h"
#include "picture/CTestBitmapDoc.h"
#include "picture/CTestBitmapView.h"
#include "picture/PictureFunctions.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>

using namespace shell;

namespace {

// Each test starts with the main window shown at 900 by 700, the engine started with a zero
// result, the screen frame attached, and the capture settings at outline on and zoom 1, so an
// untouched capture is 132 by 68 at zoom 1.
class picture_Capture : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CMainFrame& frame = MakeFrame();
        frame.resize(900, 700);
        frame.show();
        ASSERT_EQ(StartEngine(), 0u);
        frame.AttachLCDFrame();
        Settle();
        // Outline 1 adds a one-pixel black border and a one-pixel white gap on every side: 128 + 2
        // * 2 = 132 wide, 64 + 2 * 2 = 68 high.
        m_app->GetAppParams().m_SaveParams.m_nCaptureLCDOutsideLine = 1;
        m_app->GetAppParams().m_SaveParams.m_nCaptureLCDBitmapSize = 1;
    }

    // Collects every picture document from all templates, template by template in their own order,
    // so the newest capture is expected last.
    std::vector<CTestBitmapDoc*> Pictures() const
    {
        std::vector<CTestBitmapDoc*> pictures;
        for (const auto& docTemplate : m_app->GetDocManager()->Templates())
            for (Document* document : docTemplate->Documents())
                if (auto* picture = dynamic_cast<CTestBitmapDoc*>(document))
                    pictures.push_back(picture);
        return pictures;
    }
    // Returns the picture the capture added, taken as the last entry when the count grew; a
    // capture that makes nothing gives nullptr, so tests can assert on it.
    CTestBitmapDoc* CaptureNow()
    {
        const size_t before = Pictures().size();
        m_app->OnCaptureScreen();
        const auto pictures = Pictures();
        return pictures.size() > before ? pictures.back() : nullptr;
    }
    int SubWindows() const { return int(m_frame->GetMdiArea()->subWindowList().size()); }

    // The display requests since the logs were cleared: command and the int32 fields.
    struct Request {
        // Read little-endian from the start of the request block; the six fields follow it at
        // bytes 4 to 27.
        int32_t command;
        std::array<int32_t, 6> fields; // x, y, width, height, window, dc
        // True when every byte from 28 to the block's end is zero.
        bool restZero;
        // Set for any result other than success, so refused requests stay in the list.
        bool failed;
    };
    // Keeps only resident-task requests to the display task, in the order the log holds them,
    // refused ones included.
    static std::vector<Request> DisplayRequests()
    {
        std::vector<Request> requests;
        for (const auto& call : jorn::control::Calls()) {
            if (call.operation != jorn::control::Operation::RequestResidentTask ||
                call.taskId != JRAI_TASK_DISPLAY)
                continue;
            Request request{};
            request.command = qFromLittleEndian<int32_t>(call.block.data());
            for (size_t i = 0; i < 6; ++i)
                request.fields[i] = qFromLittleEndian<int32_t>(call.block.data() + 4 + 4 * i);
            request.restZero =
                std::all_of(call.block.begin() + 28, call.block.end(), [](uint8_t b) { return b == 0; });
            request.failed = call.result != JRAI_RESULT_SUCCESS;
            requests.push_back(request);
        }
        return requests;
    }
    static std::vector<int32_t> Commands(const std::vector<Request>& requests)
    {
        std::vector<int32_t> commands;
        for (const Request& request : requests)
            commands.push_back(request.command);
        return commands;
    }

    FakeClipboard m_clipboard;
};

// The mask drops the top byte, so only red, green and blue decide.
bool IsBlack(const QImage& picture, int x, int y)
{
    return (picture.pixel(x, y) & 0xFFFFFF) == 0;
}

} // namespace

TEST_F(picture_Capture, ThePictureIsTheCalculatorScreenInsideItsOutline)
{
    for (int key : {kKeyOne, kKeyPlus, kKeyTwo, kKeyExe})
        ClickKey(key);
    ASSERT_EQ(ScreenAnswer(), "3");
    const jorn::control::FrameSnapshot screen = jorn::control::Frame();
    CTestBitmapDoc* picture = CaptureNow();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetPictureSize(), QSize(132, 68));
    EXPECT_EQ(picture->m_nBitsPixel, 1);
    EXPECT_EQ(picture->m_pBitmap->format(), QImage::Format_Mono);
    EXPECT_TRUE(picture->IsModified());
    const QImage& bits = *picture->m_pBitmap;
    int dark = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            // The snapshot packs 16 bytes per 128-dot row, leftmost dot in the top bit: dot (10,
            // 3) is byte 3 * 16 + 1 = 49, mask 0x80 >> 2 = 0x20.
            const bool dot = screen.rows[size_t(y * 16 + x / 8)] & (0x80 >> (x % 8));
            dark += dot;
            // Each screen dot sits two pixels in, past the border and the white gap.
            ASSERT_EQ(IsBlack(bits, x + 2, y + 2), dot) << x << "," << y;
        }
    }
    // More than 20 dark dots makes sure the comparison was not over an all-white screen.
    EXPECT_GT(dark, 20);
    EXPECT_TRUE(IsBlack(bits, 0, 0) && IsBlack(bits, 131, 67) && !IsBlack(bits, 1, 1) &&
                !IsBlack(bits, 130, 66));

    // With the outline off, the same screen comes out at its bare 128 by 64.
    m_app->GetAppParams().m_SaveParams.m_nCaptureLCDOutsideLine = 0;
    CTestBitmapDoc* plain = CaptureNow();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPictureSize(), QSize(128, 64));
}

TEST_F(picture_Capture, TheZoomIsTheSettingOfTheMoment)
{
    // 0: settings not loaded yet.
    for (const auto& [setting, zoom] : {std::pair{1, 1}, {3, 3}, {10, 10}, {0, 1}}) {
        // Each capture reads the setting at the moment it runs, and 0 gives zoom 1.
        m_app->GetAppParams().m_SaveParams.m_nCaptureLCDBitmapSize = setting;
        CTestBitmapDoc* picture = CaptureNow();
        ASSERT_NE(picture, nullptr) << setting;
        EXPECT_EQ(picture->GetZoom(), zoom) << setting;
    }
}

TEST_F(picture_Capture, TheEngineIsStoppedAskedAndRestarted)
{
    CRZLCDFrame& screen = *m_frame->GetLCDFrame();
    ASSERT_TRUE(screen.IsRunning());
    jorn::control::ClearLogs();
    ASSERT_NE(CaptureNow(), nullptr);
    const std::vector<Request> requests = DisplayRequests();
    // Stop, move the screen to the origin at 128 by 64, paint, move it back, run again.
    ASSERT_EQ(Commands(requests),
              (std::vector<int32_t>{JRAI_DISPLAY_STOP, JRAI_DISPLAY_GEOMETRY, JRAI_DISPLAY_PAINT,
                                    JRAI_DISPLAY_GEOMETRY, JRAI_DISPLAY_RUN}));
    const int32_t window = int32_t(screen.WindowId());
    EXPECT_EQ(requests[1].fields, (std::array<int32_t, 6>{0, 0, 128, 64, window, 0}));
    EXPECT_EQ((std::array<int32_t, 5>{requests[2].fields[0], requests[2].fields[1], requests[2].fields[2],
                                      requests[2].fields[3], requests[2].fields[4]}),
              (std::array<int32_t, 5>{0, 0, 128, 64, window}));
    // Only the paint carries a sixth field, and it must be nonzero; both geometry requests send 0
    // there.
    EXPECT_NE(requests[2].fields[5], 0) << "the painter's id";
    // The second geometry puts back the screen frame's own position and size.
    EXPECT_EQ(requests[3].fields, (std::array<int32_t, 6>{screen.GetX(), screen.GetY(), screen.GetWidth(),
                                                          screen.GetHeight(), window, 0}));
    for (const Request& request : requests) {
        EXPECT_TRUE(request.restZero);
        // Stop and run carry no fields at all.
        if (request.command == JRAI_DISPLAY_STOP || request.command == JRAI_DISPLAY_RUN)
            EXPECT_EQ(request.fields, (std::array<int32_t, 6>{}));
    }
    EXPECT_TRUE(screen.IsRunning());

    // Stopping refused: no restart.
    jorn::control::ClearLogs();
    // The refused request is the stop, so the capture still goes ahead but the engine is not
    // restarted.
    jorn::control::FailNext(jorn::control::Operation::RequestResidentTask, JRAI_TASK_DISPLAY,
                            JRAI_RESULT_RETRY);
    ASSERT_NE(CaptureNow(), nullptr);
    EXPECT_EQ(Commands(DisplayRequests()), (std::vector<int32_t>{JRAI_DISPLAY_STOP, JRAI_DISPLAY_GEOMETRY,
                                                                 JRAI_DISPLAY_PAINT, JRAI_DISPLAY_GEOMETRY}));

    // Not running: neither stop nor restart.
    ASSERT_TRUE(screen.SetRunning(false));
    jorn::control::ClearLogs();
    ASSERT_NE(CaptureNow(), nullptr);
    EXPECT_EQ(Commands(DisplayRequests()),
              (std::vector<int32_t>{JRAI_DISPLAY_GEOMETRY, JRAI_DISPLAY_PAINT, JRAI_DISPLAY_GEOMETRY}));
    EXPECT_FALSE(screen.IsRunning());
}

TEST_F(picture_Capture, APaintTheEngineRefusesLeavesTheScreenWhite)
{
    for (int key : {kKeyOne, kKeyPlus, kKeyTwo, kKeyExe})
        ClickKey(key);
    ASSERT_TRUE(m_frame->GetLCDFrame()->SetRunning(false));
    // With the engine stopped, the first two display requests are the geometry and the paint; both
    // are refused.
    jorn::control::FailNext(jorn::control::Operation::RequestResidentTask, JRAI_TASK_DISPLAY,
                            JRAI_RESULT_RETRY, 2);
    const BlackScreenMemory black;
    CTestBitmapDoc* picture = CaptureNow();
    ASSERT_NE(picture, nullptr);
    const QImage& bits = *picture->m_pBitmap;
    // Inside the outline every pixel stays white even though the screen memory is black, so
    // nothing reached the picture.
    for (int y = 1; y < 67; ++y)
        for (int x = 1; x < 131; ++x)
            ASSERT_FALSE(IsBlack(bits, x, y)) << x << "," << y;
    EXPECT_TRUE(IsBlack(bits, 0, 0) && IsBlack(bits, 131, 67));
}

TEST_F(picture_Capture, TitlesCountOnAndAFailedCaptureLeavesNothing)
{
    // With another main window as host nothing is made and nothing counts.
    QObject other;
    // A QObject as main window leaves the capture without its host: nothing is made, one-step mode
    // ends, and the count stays 1, so the first real capture is still DispCap1.
    SetAppMainWindow(&other);
    m_app->OnCaptureAndCopy();
    SetAppMainWindow(m_frame.get());
    Settle();
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(SubWindows(), 0);
    EXPECT_FALSE(m_app->IsCaptureAndCopy());
    EXPECT_EQ(m_app->GetCaptureCount(), 1);

    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles << CaptureNow()->GetTitle();
    m_app->OnCaptureAndCopy();
    // The one-step picture closes from a queued call: it is still there.
    ASSERT_EQ(Pictures().size(), 4u);
    // Its title, DispCap4, shows that a one-step capture takes the next number too.
    titles << Pictures().back()->GetTitle();
    EXPECT_EQ(titles, (QStringList{"DispCap1", "DispCap2", "DispCap3", "DispCap4"}));
    Settle();
    // The one-step picture has gone; the three stay, still to be saved.
    EXPECT_EQ(Pictures().size(), 3u);
    for (CTestBitmapDoc* picture : Pictures())
        EXPECT_TRUE(picture->IsModified());
}

TEST_F(picture_Capture, OneStepLeavesThePictureOnTheClipboardAndNoWindow)
{
    // Zoom 2 doubles the outlined picture: 132 * 2 = 264 by 68 * 2 = 136, the size the clipboard
    // copy must have.
    m_app->GetAppParams().m_SaveParams.m_nCaptureLCDBitmapSize = 2;
    CTestBitmapDoc* older = CaptureNow();
    ASSERT_NE(older, nullptr);
    const QImage expected = older->CreateZoomedBitmap();
    ASSERT_EQ(expected.size(), QSize(264, 136));
    // The one-step capture publishes the zoomed picture once, closes its own window and leaves the
    // earlier picture alone.
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::CaptureAndCopy));
    Settle();
    EXPECT_EQ(SubWindows(), 1);
    EXPECT_EQ(Pictures(), std::vector<CTestBitmapDoc*>{older});
    EXPECT_TRUE(older->IsModified());
    EXPECT_EQ(m_clipboard.PublishCount(), 1);
    const QImage copied = qvariant_cast<QImage>(m_clipboard.Content()->imageData());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_TRUE(m_boxes.Requests().empty()) << "closed without a question";
    EXPECT_FALSE(m_app->IsCaptureAndCopy());
}

TEST_F(picture_Capture, AfterAFailedOneStepTheNextCaptureStaysAndAsks)
{
    QObject other;
    SetAppMainWindow(&other);
    m_app->OnCaptureAndCopy();
    SetAppMainWindow(m_frame.get());
    // The failed one-step attempt must not carry over: this ordinary capture stays open and
    // nothing is copied.
    CTestBitmapDoc* picture = CaptureNow();
    ASSERT_NE(picture, nullptr);
    Settle();
    EXPECT_EQ(SubWindows(), 1);
    EXPECT_EQ(m_clipboard.PublishCount(), 0);
    // The answer is Cancel, so after question 51 the picture's window stays.
    m_boxes.QueueAnswer(IDCANCEL);
    m_frame->GetMdiArea()->subWindowList().front()->close();
    Settle();
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(m_boxes.Last().code, 51);
    EXPECT_EQ(SubWindows(), 1);
}

TEST_F(picture_Capture, TheBarsListSetsTheNextCapturesZoom)
{
    CBitmapBar* bar = m_frame->BitmapBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisibleTo(m_frame.get()));
    QComboBox* list = bar->SizeList();
    ASSERT_NE(list, nullptr);
    // Three sizes, from Small to x3; a setting with no entry, such as 5, shows no selection.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "Small");
    EXPECT_EQ(list->itemText(2), "x3");
    int& setting = m_app->GetAppParams().m_SaveParams.m_nCaptureLCDBitmapSize;
    for (const auto& [value, index] : {std::pair{1, 0}, {3, 2}, {5, -1}}) {
        setting = value;
        m_frame->Router().UpdateAll();
        EXPECT_EQ(list->currentIndex(), index) << value;
    }
    // Dropped down, the list is the user's.
    list->showPopup();
    // While the list is dropped down, an update leaves its selection as it is, so setting 1 still
    // shows -1.
    ASSERT_TRUE(PumpUntil([&] { return list->view()->isVisible(); }));
    setting = 1;
    m_frame->Router().UpdateAll();
    EXPECT_EQ(list->currentIndex(), -1);
    list->hidePopup();

    // Picking x3 sets the next capture's zoom; a picture already open keeps its own.
    CTestBitmapDoc* before = CaptureNow();
    ASSERT_NE(before, nullptr);
    list->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a user's
    // pick would emit it.
    emit list->activated(2);
    EXPECT_EQ(setting, 3);
    EXPECT_EQ(before->GetZoom(), 1);
    CTestBitmapDoc* after = CaptureNow();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetZoom(), 3);
}

TEST_F(picture_Capture, OuterFrameTogglesTheOutline)
{
    CommandRouter& router = m_frame->Router();
    // Enabled and checked, matching the fixture's outline setting of 1.
    EXPECT_TRUE(router.QueryState(Cmd::CaptureOuterFrame).enabled);
    EXPECT_TRUE(router.QueryState(Cmd::CaptureOuterFrame).checked);
    ASSERT_TRUE(router.Execute(Cmd::CaptureOuterFrame));
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nCaptureLCDOutsideLine, 0);
    EXPECT_FALSE(router.QueryState(Cmd::CaptureOuterFrame).checked);
    EXPECT_EQ(CaptureNow()->GetPictureSize(), QSize(128, 64));
    ASSERT_TRUE(router.Execute(Cmd::CaptureOuterFrame));
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nCaptureLCDOutsideLine, 1);

    // Print and Print Preview follow the active view: a picture's enables them.
    EXPECT_TRUE(router.QueryState(Cmd::FilePrint).enabled);
    EXPECT_TRUE(router.QueryState(Cmd::FilePrintPreview).enabled);
    m_app->CloseAllDocuments();
    Settle();
    EXPECT_FALSE(router.QueryState(Cmd::FilePrint).enabled);
    // File New opens a key-log view; as the active view it keeps Print off while Print Setup stays
    // on.
    m_app->OnFileNew();
    Settle();
    EXPECT_FALSE(router.QueryState(Cmd::FilePrint).enabled) << "the key-log view disables it";
    EXPECT_TRUE(router.QueryState(Cmd::FilePrintSetup).enabled);
}

TEST_F(picture_Capture, PrintSetupsChoiceIsThePagePrintedOn)
{
    QTemporaryDir dir;
    FakePrintDialogs prints(dir.filePath(QStringLiteral("printed.pdf")));
    CommandRouter& router = m_frame->Router();
    // The print module is loaded only on demand, so before any print command there is none.
    ASSERT_EQ(LoadedPrintModule(), nullptr) << "nothing of printing before the first print command";

    // The page queued for Print Setup is A5 turned landscape with no margins.
    prints.QueuePage(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
    ASSERT_TRUE(router.Execute(Cmd::FilePrintSetup));
    ASSERT_NE(CaptureNow(), nullptr);
    Settle();
    prints.QueueAccept();
    ASSERT_TRUE(router.Execute(Cmd::FilePrint));

    ASSERT_EQ(prints.Dialogs().size(), 2u);
    EXPECT_EQ(prints.Dialogs()[0].kind, FakePrintDialogs::Kind::PageSetup);
    EXPECT_EQ(prints.Dialogs()[1].kind, FakePrintDialogs::Kind::Print);
    QFile pdf(prints.PdfPath());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A5 landscape is 210 mm across, about 595 points, so the PDF's media box width shows the
    // Print Setup page was used.
    EXPECT_TRUE(pdf.readAll().contains("/MediaBox [0 0 595")) << "A5 across";
    EXPECT_TRUE(m_boxes.Requests().empty());
}

TEST_F(picture_Capture, WithoutThePrintModulePrintSetupSaysPrintingCannotStart)
{
    QTemporaryDir emptyFolder;
    // A program folder with nothing in it leaves no print module to load, so Print Setup shows
    // only the failure message and opens no dialog.
    m_settings.UseProgramFolder(emptyFolder.path());
    FakePrintDialogs prints(emptyFolder.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::FilePrintSetup));
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_TRUE(m_boxes.Last().text.startsWith(QStringLiteral("Failed to start print job.\n")))
        << m_boxes.Last().text.toStdString();
    EXPECT_TRUE(prints.Dialogs().empty());
}
