// The picture view and frame on a stand-in main window: the fit of the window to the
// zoom, the zoom commands and menu, maximise, restore, tile and cascade, edge drags and
// moves, Copy and printing.
#include "PictureTestSupport.h"
#include "PrintModule.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "picture/PictureFrameRules.h"

#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QPageLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

namespace {

// Adds helpers that open a capture at a chosen zoom and force pending layout, so sizes read after
// a zoom or window change are current.
class picture_View : public PictureTest {
protected:
    // A capture at a zoom, its window shown and laid out.
    CTestBitmapDoc* Shown(int zoom)
    {
        // The host's capture size sets the zoom the next capture opens at, as the first test
        // checks.
        host.captureSize = zoom;
        CTestBitmapDoc* document = Capture();
        EXPECT_NE(document, nullptr);
        if (document)
            Settle();
        return document;
    }
    // Runs posted events, then all pending events, then activates the layout at once. Without this
    // the viewport could still report its size from before the change.
    static void LayOut(CTestBitmapFrame* frame)
    {
        Settle();
        QCoreApplication::processEvents();
        if (frame->layout())
            frame->layout()->activate();
    }
    static QSize Viewport(CTestBitmapDoc* document)
    {
        LayOut(FrameOf(document));
        return ViewOf(document)->viewport()->size();
    }
};

// Counts page objects in PDF text. The lookahead skips the page tree's "/Type /Pages", so a
// one-page file gives 1. Latin-1 maps each byte to one character, so binary streams cannot break
// the scan.
int Pages(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

TEST_F(picture_View, TheWindowShowsThePictureExactlyAtItsZoom)
{
    // At zoom 3 the viewport must be 396 by 204. Neither scroll bar may move, because the whole
    // picture fits.
    for (int zoom : {1, 3}) {
        CTestBitmapDoc* document = Shown(zoom);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(Viewport(document), QSize(132, 68) * zoom) << zoom;
        EXPECT_EQ(ViewOf(document)->GetTotalSize(), QSize(132, 68) * zoom);
        EXPECT_EQ(ViewOf(document)->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(ViewOf(document)->verticalScrollBar()->maximum(), 0);
    }
}

TEST_F(picture_View, ZoomCommandsResizeTheWindowAroundItsCorner)
{
    CTestBitmapDoc* document = Shown(3);
    ASSERT_NE(document, nullptr);
    CTestBitmapFrame* frame = FrameOf(document);
    CTestBitmapView* view = ViewOf(document);
    frame->move(30, 40);
    // Clearing the flag first shows that the zoom command itself marks the document modified.
    document->SetModifiedFlag(false);

    ASSERT_TRUE(view->OnCommand(Cmd::PictureZoom1));
    EXPECT_EQ(document->GetZoom(), 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Viewport(document), QSize(132, 68));
    // Shrinking from zoom 3 to 1 keeps the top-left corner where it was.
    EXPECT_EQ(frame->pos(), QPoint(30, 40));

    // 35040 is in the handler's range but does nothing.
    ASSERT_TRUE(view->OnCommand(Cmd::PictureZoomLast));
    EXPECT_EQ(document->GetZoom(), 1);

    // Far to the left, the smaller window would lie wholly outside: its right edge stays.
    ASSERT_TRUE(view->OnCommand(Cmd::PictureZoom3));
    // At x -300 the zoom 1 window's right edge would lie left of the area, so the right edge is
    // kept instead of the left.
    frame->move(-300, 40);
    const int right = frame->x() + frame->width();
    ASSERT_TRUE(view->OnCommand(Cmd::PictureZoom1));
    EXPECT_EQ(frame->x() + frame->width(), right);
    EXPECT_EQ(Viewport(document), QSize(132, 68));

    // A maximised window keeps its size.
    frame->showMaximized();
    LayOut(frame);
    const QRect maximised = frame->geometry();
    ASSERT_TRUE(view->OnCommand(Cmd::PictureZoom2));
    EXPECT_EQ(document->GetZoom(), 2);
    EXPECT_EQ(frame->geometry(), maximised);
}

TEST_F(picture_View, MenusCheckTheZoomShown)
{
    CTestBitmapDoc* document = Shown(2);
    ASSERT_NE(document, nullptr);
    CTestBitmapView* view = ViewOf(document);
    // Asks each zoom command's update handler in turn and collects the ids it reports as checked.
    // Each must also be enabled.
    const auto checkedItems = [&] {
        std::vector<uint32_t> checked;
        for (uint32_t id = Cmd::PictureZoom1; id <= Cmd::PictureZoom3; ++id) {
            CommandUi ui;
            EXPECT_TRUE(view->OnUpdateCommand(id, ui));
            EXPECT_TRUE(ui.enabled);
            if (ui.checked)
                checked.push_back(id);
        }
        return checked;
    };
    EXPECT_EQ(checkedItems(), std::vector<uint32_t>{Cmd::PictureZoom2});
    // The context menu holds Copy and a Size submenu of three zoom items, checked from the
    // document's zoom.
    const std::unique_ptr<QMenu> menu = view->BuildContextMenu();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "&Copy");
    EXPECT_EQ(items[1]->text(), "Si&ze");
    const QList<QAction*> sizes = items[1]->menu()->actions();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes[0]->text(), "x&1");
    EXPECT_FALSE(sizes[0]->isChecked());
    EXPECT_TRUE(sizes[1]->isChecked());
    // The menu's items run the view's own commands.
    sizes[2]->trigger();
    EXPECT_EQ(document->GetZoom(), 3);

    // Zoom 5 matches none of the three items, so nothing is checked, neither by the update handler
    // nor in a freshly built menu.
    document->m_nZoom = 5;
    EXPECT_TRUE(checkedItems().empty());
    const std::unique_ptr<QMenu> five = view->BuildContextMenu();
    for (QAction* size : five->actions()[1]->menu()->actions())
        EXPECT_FALSE(size->isChecked());
}

TEST_F(picture_View, MaximiseTakesTheLargestZoomAndRestoreBringsBackTheOld)
{
    CTestBitmapDoc* document = Shown(1);
    ASSERT_NE(document, nullptr);
    CTestBitmapFrame* frame = FrameOf(document);
    const QRect normal = frame->geometry();

    frame->showMaximized();
    LayOut(frame);
    // The largest viewport without scroll bars is the room the maximised picture may fill, and it
    // decides the zoom.
    const QSize client = ViewOf(document)->maximumViewportSize();
    const int best = BestZoomForClient(client, {132, 68});
    ASSERT_GT(best, 1);
    EXPECT_EQ(document->GetZoom(), best);
    // The frame remembers the zoom from before maximising, and showNormal restores it.
    EXPECT_EQ(frame->m_nZoomBeforeMinMax, 1);

    frame->showNormal();
    LayOut(frame);
    EXPECT_EQ(document->GetZoom(), 1);
    EXPECT_EQ(frame->geometry(), normal);
    EXPECT_EQ(Viewport(document), QSize(132, 68));

    // Minimised and back: the same zoom.
    document->SetZoom(2);
    ViewOf(document)->ResizeParentToFit();
    frame->showMinimized();
    frame->showNormal();
    LayOut(frame);
    EXPECT_EQ(document->GetZoom(), 2);
    EXPECT_EQ(Viewport(document), QSize(264, 136));
}

TEST_F(picture_View, TilingPicksTheZoomCascadingFitsTheWindow)
{
    CTestBitmapDoc* document = Shown(1);
    ASSERT_NE(document, nullptr);
    CTestBitmapFrame* frame = FrameOf(document);
    // The host reports tiling only during this resize, so only this resize is treated as a tile.
    // After it the zoom is the best fit for the new client area.
    host.tiling = true;
    frame->resize(700, 400);
    host.tiling = false;
    LayOut(frame);
    EXPECT_EQ(document->GetZoom(), BestZoomForClient(ViewOf(document)->maximumViewportSize(), {132, 68}));
    EXPECT_GT(document->GetZoom(), 1);

    ASSERT_TRUE(ViewOf(document)->OnCommand(Cmd::PictureZoom2));
    // A cascade resize keeps zoom 2, and the window fits back around it: the viewport is again 264
    // by 136, not near 500 by 500.
    host.cascading = true;
    frame->resize(500, 500);
    host.cascading = false;
    EXPECT_EQ(document->GetZoom(), 2);
    EXPECT_EQ(Viewport(document), QSize(264, 136));
}

TEST_F(picture_View, AnEdgeDragSnapsTheWindowToAZoom)
{
    CTestBitmapDoc* document = Shown(1);
    ASSERT_NE(document, nullptr);
    CTestBitmapFrame* frame = FrameOf(document);
    frame->move(20, 20);
    const QSize margins = ViewOf(document)->FrameMargins();
    const QSize zoom2 = FrameSizeForZoom(2, {132, 68}, margins);
    const QSize zoom3 = FrameSizeForZoom(3, {132, 68}, margins);
    // The proposed width lies halfway between the frame widths of zoom 2 and 3. OnSizing rewrites
    // it to zoom 2's frame size and sets the document's zoom.
    QRect proposed(frame->pos(), QSize((zoom2.width() + zoom3.width()) / 2, frame->height()));
    frame->OnSizing(SizingEdge::Right, proposed);
    EXPECT_EQ(proposed, QRect(frame->pos(), zoom2));
    EXPECT_EQ(document->GetZoom(), 2);

    // The same through the mouse: the right edge dragged between zoom 3 and 4.
    frame->setGeometry(proposed);
    LayOut(frame);
    const QSize zoom4 = FrameSizeForZoom(4, {132, 68}, margins);
    // Two pixels inside the right border, halfway down, so the press lands on the right edge.
    const QPoint edge(frame->width() - 2, frame->height() / 2);
    // The target moves the edge to halfway between zoom 3 and 4. The drop must snap to zoom 3.
    const QPoint to = edge + QPoint((zoom3.width() + zoom4.width()) / 2 - frame->width(), 0);
    // Hovering first: the window learns which edge is under the mouse.
    QTest::mouseMove(frame, edge);
    QTest::mousePress(frame, Qt::LeftButton, {}, edge);
    QTest::mouseMove(frame, to);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, to);
    EXPECT_EQ(frame->size(), zoom3);
    EXPECT_EQ(document->GetZoom(), 3);
}

TEST_F(picture_View, AMovedWindowStaysWithinReach)
{
    CTestBitmapDoc* document = Shown(1);
    ASSERT_NE(document, nullptr);
    CTestBitmapFrame* frame = FrameOf(document);
    // The title bar height is the strip the frame keeps reachable inside the area.
    const int caption = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    frame->move(-1000, 50);
    // Moved far left, x becomes caption minus width, so exactly a caption-wide strip stays
    // visible.
    EXPECT_EQ(frame->pos(), QPoint(caption - frame->width(), 50));
    frame->move(30, 5000);
    // Moved far down, the top stays one caption height above the area's bottom edge.
    EXPECT_EQ(frame->y(), host.GetMdiArea()->viewport()->height() - caption);
}

TEST_F(picture_View, CopyPutsThePictureAtItsZoomInPlaceOfEverything)
{
    CTestBitmapDoc* document = Shown(2);
    ASSERT_NE(document, nullptr);
    // Text offered beforehand must be gone after Copy, since the picture replaces the clipboard's
    // whole contents.
    clipboard.Offer(QStringLiteral("text/plain"), "older");
    ASSERT_TRUE(ViewOf(document)->OnCommand(Cmd::EditCopy));
    EXPECT_EQ(clipboard.PublishCount(), 1);
    EXPECT_FALSE(clipboard.Formats().contains(QStringLiteral("text/plain")));
    const QImage copied = qvariant_cast<QImage>(clipboard.Content()->imageData());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), document->CreateZoomedBitmap());
    // 264 by 136 is the 132 by 68 picture at zoom 2.
    EXPECT_EQ(copied.size(), QSize(264, 136));
}

TEST_F(picture_View, APictureTooLargeToMakeIsNeitherCopiedNorSaved)
{
    // Every read and write flag is set and the output goes to a collecting sink, so the single
    // failure line is captured rather than filtered.
    AppDebugLogOwner log;
    std::vector<std::string> lines;
    CpxDebugLog::SetDebuggerSink([&lines](std::string_view line) { lines.emplace_back(line); });
    AppDebugLog().SetTarget(LOGTARGET_DEBUGGER);
    AppDebugLog().SetReadFlag(0xFFFFFFFFu);
    AppDebugLog().SetWriteFlag(0xFFFFFFFFu);

    CTestBitmapDoc* document = Shown(1);
    ASSERT_NE(document, nullptr);
    // As a file could declare it: far more than a zoomed copy may take.
    document->m_nWidth = 40000;
    document->m_nHeight = 40000;
    ASSERT_TRUE(ViewOf(document)->OnCommand(Cmd::EditCopy));
    EXPECT_EQ(clipboard.PublishCount(), 0);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(document->OnSaveDocument(Path(QStringLiteral("big.bmp"))));
    EXPECT_FALSE(document->OnSaveDocument(Path(QStringLiteral("big.jpg"))));
    // One message box per failed save, BMP first and then JPEG.
    EXPECT_EQ(Codes(), (std::vector<int>{54, 29}));
    EXPECT_TRUE(Files().isEmpty());
    // The sink and the real size are restored before the fixture closes the document.
    CpxDebugLog::SetDebuggerSink({});
    document->m_nWidth = 132;
    document->m_nHeight = 68;
}

TEST_F(picture_View, PrintingIsOnePageAcrossThePageWidth)
{
    // Points the program folder at the build folder so LoadPrintModule finds the print module.
    settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR "/"));
    CTestBitmapDoc* document = Shown(1);
    ASSERT_NE(document, nullptr);
    CTestBitmapView* view = ViewOf(document);
    PrintModule* printing = LoadPrintModule();
    ASSERT_NE(printing, nullptr);

    // Cancelled: nothing printed.
    prints.QueueCancel();
    ASSERT_TRUE(view->OnCommand(Cmd::FilePrint));
    EXPECT_FALSE(QFileInfo::exists(prints.PdfPath()));

    // Print Setup's page is the page printed on.
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    prints.QueuePage(a5);
    ASSERT_TRUE(printing->PageSetup());
    prints.QueueAccept();
    ASSERT_TRUE(view->OnCommand(Cmd::FilePrint));
    // Three dialogs so far: the cancelled print, page setup and this print.
    ASSERT_EQ(prints.Dialogs().size(), 3u);
    EXPECT_EQ(prints.Dialogs()[2].kind, FakePrintDialogs::Kind::Print);
    EXPECT_EQ(prints.Dialogs()[2].minPage, 1);
    EXPECT_EQ(prints.Dialogs()[2].maxPage, 1);
    QByteArray pdf = Read(prints.PdfPath());
    EXPECT_EQ(Pages(pdf), 1);
    // A5 is 210 mm, or 595 points, on its long side. A landscape page is therefore 595 points
    // wide.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595")) << "A5 across";
    EXPECT_TRUE(pdf.contains("/Width 132")) << "the picture itself, at zoom 1";

    // Removing the first PDF makes the preview's page count come from a fresh file.
    QFile::remove(prints.PdfPath());
    prints.QueueAccept();
    ASSERT_TRUE(view->OnCommand(Cmd::FilePrintPreview));
    EXPECT_EQ(prints.Dialogs().back().kind, FakePrintDialogs::Kind::Preview);
    EXPECT_EQ(Pages(Read(prints.PdfPath())), 1);
    EXPECT_TRUE(boxes.Requests().empty());
}

// Without the print module of this interface version in the program folder, printing
// says it cannot start, with the reason, and uses nothing of another module.
TEST_F(picture_View, WithoutThePrintModulePrintingSaysItCannotStart)
{
    CTestBitmapDoc* document = Shown(1);
    ASSERT_NE(document, nullptr);
    // The mark file's path reaches the other module through the environment. At the end the file
    // must not say "used".
    const QString mark = settings.ProgramFolderPath() + QStringLiteral("mark");
    qputenv("TAVRIN_FOREIGN_MODULE_MARK", QFile::encodeName(mark));
    struct Case {
        const char* what;
        bool foreign; // a module of another version in the program folder, else none
        const char* reason;
    };
    const Case cases[] = {
        {"no module", false, kPrintModuleFile},
        {"another interface version", true, "is of interface version 2, not 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies the module of another interface version under the print module's own file name.
        if (c.foreign)
            ASSERT_TRUE(QFile::copy(QStringLiteral(FOREIGN_MODULE_PATH),
                                    settings.ProgramFolderPath() + QLatin1String(kPrintModuleFile)));
        for (uint32_t command : {Cmd::FilePrint, Cmd::FilePrintPreview}) {
            // Clears the boxes for each command, so each one must raise exactly one box of its
            // own.
            boxes.Clear();
            ASSERT_TRUE(ViewOf(document)->OnCommand(command)) << command;
            ASSERT_EQ(boxes.Requests().size(), 1u) << command;
            const QString text = boxes.Last().text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("Failed to start print job.\nThe system reports: ")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(kPrintModuleFile))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();
        }
    }
    qunsetenv("TAVRIN_FOREIGN_MODULE_MARK");
    // Neither failure may open a dialog, write a PDF or leave a module loaded.
    EXPECT_TRUE(prints.Dialogs().empty());
    EXPECT_FALSE(QFileInfo::exists(prints.PdfPath()));
    EXPECT_EQ(LoadedPrintModule(), nullptr);
    QFile file(mark);
    EXPECT_FALSE(file.open(QIODevice::ReadOnly) && file.readAll().contains("used"));
}
