// Key-log documents in the real main window: New, Open, Save As, Close and the recent
// files through the window's commands, a handed-over file, the save question when the
// window closes, the edit accelerators reaching the view, and the insert/overwrite pane.
#include "AppMessage.h"
#include "CharFormat.h"
#include "FakeFileDialogs.h"
#include "KeyLogShellFixture.h"
#include "MessageBoxes.h"
#include "RZMessages.h"
#include "RichEdit.h"
#include "ScreenMetrics.h"
#include "ShellTestSupport.h"
#include "base/CommandIds.h"
#include "documents/CRZDocManager.h"
#include "documents/DocFrame.h"
#include "documents/RecentFileList.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/KeyLogStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

using namespace shell;

class keylogshell : public KeyLogShellFixture {
protected:
    // The key log in its window, the only document left once the old one's window went.
    bool OnlyDocumentIs(const QString& path)
    {
        return PumpUntil([&] {
            return m_app->GetDocManager()->GetOpenDocumentCount() == 1 && Doc() &&
                   Doc()->GetPathName() == path && m_frame->GetMdiArea()->subWindowList().size() == 1;
        });
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const MessageBoxRequest& request : m_boxes.Requests())
            codes.push_back(request.code);
        return codes;
    }
    // The title with the document's name, however its window shows: a maximised window
    // shows it as " - [name]", a normal one as " - name".
    std::string Title() const
    {
        std::string title = m_frame->windowTitle().toStdString();
        const auto bracket = title.rfind(" - [");
        if (bracket != std::string::npos && title.back() == ']' &&
            title.find("Mode]", bracket) == std::string::npos)
            title = title.substr(0, bracket) + " - " + title.substr(bracket + 4, title.size() - bracket - 5);
        return title;
    }
    QString InsertPane() const { return m_frame->StatusBar()->InsertPane()->text(); }

    FakeFileDialogs m_dialogs;
};

TEST_F(keylogshell, NewOpenSaveAsCloseAndReopenFromTheRecentFiles)
{
    CMainFrame& frame = Frame();
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_FALSE(frame.Router().QueryState(Cmd::FileSave).enabled);
    EXPECT_FALSE(frame.Router().QueryState(Cmd::FileMruFirst).enabled);

    ASSERT_TRUE(Command(Cmd::FileNew));
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(frame.IsKeyLogViewActive());
    EXPECT_EQ(frame.GetActiveKeyLogDoc(), Doc());
    EXPECT_EQ(frame.GetKeyLogView(), View());
    const std::string untitled = Doc()->GetTitle().toStdString();
    EXPECT_EQ(Title(), "Tavrin [Lumbra] - [Emulator Mode] - " + untitled);
    EXPECT_TRUE(frame.Router().QueryState(Cmd::FileSave).enabled);

    // Open, through the file dialog.
    const QString fixture = KeyLogFile("fixture.v1k");
    m_dialogs.QueueAccept({fixture});
    ASSERT_TRUE(Command(Cmd::FileOpen));
    ASSERT_TRUE(OnlyDocumentIs(fixture));
    EXPECT_EQ(Title(), "Tavrin [Lumbra] - [Emulator Mode] - fixture.v1k");
    // Restored and maximised again, the name shows once.
    QMdiSubWindow* window = frame.GetMdiArea()->currentSubWindow();
    window->showNormal();
    ASSERT_TRUE(
        PumpUntil([&] { return frame.windowTitle() == "Tavrin [Lumbra] - [Emulator Mode] - fixture.v1k"; }));
    window->showMaximized();
    ASSERT_TRUE(PumpUntil([&] {
        return frame.windowTitle() == "Tavrin [Lumbra] - [Emulator Mode] - [fixture.v1k]";
    })) << frame.windowTitle().toStdString();

    // Save As: the file is written, the title and the recent files follow.
    const QString copy = m_settings.Root() + "/copy.v1k";
    m_dialogs.QueueAccept({copy});
    ASSERT_TRUE(Command(Cmd::FileSaveAs));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(CTestKeyLogDoc::IsKeyLogFile(copy));
    EXPECT_EQ(Doc()->GetPathName(), copy);
    EXPECT_EQ(Title(), "Tavrin [Lumbra] - [Emulator Mode] - copy.v1k");
    EXPECT_EQ(m_app->GetRecentFileList()->Names(), QStringList({copy, fixture}));

    // The File menu lists the entries, newest first.
    frame.UpdateRecentFileMenu();
    frame.Router().UpdateAll();
    EXPECT_EQ(frame.Router().Action(Cmd::FileMruFirst)->text(), "&1 " + copy);
    EXPECT_EQ(frame.Router().Action(Cmd::FileMruFirst + 1)->text(), "&2 " + fixture);
    EXPECT_TRUE(frame.Router().Action(Cmd::FileMruFirst + 1)->isVisible());
    EXPECT_FALSE(frame.Router().Action(Cmd::FileMruFirst + 2)->isVisible());

    // Close, then the second entry opens again.
    ASSERT_TRUE(Command(Cmd::FileClose));
    ASSERT_TRUE(PumpUntil([&] { return frame.GetMdiArea()->subWindowList().isEmpty(); }));
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_EQ(Title(), "Tavrin [Lumbra] - [Emulator Mode]");
    ASSERT_TRUE(Command(Cmd::FileMruFirst + 1));
    ASSERT_TRUE(OnlyDocumentIs(fixture));
    EXPECT_EQ(m_app->GetRecentFileList()->Names(), QStringList({fixture, copy}));
    EXPECT_EQ(Codes(), (std::vector<int>{71, 71})) << "the older file's version warning at each opening";
}

TEST_F(keylogshell, ARecentFileThatIsGoneLeavesTheList)
{
    Frame();
    const QString gone = KeyLogFile("gone.v1k");
    const QString kept = KeyLogFile("kept.v1k");
    m_app->GetRecentFileList()->Add(kept);
    m_app->GetRecentFileList()->Add(gone);
    QFile::remove(gone);
    m_boxes.Clear();
    ASSERT_TRUE(Command(Cmd::FileMruFirst));
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_EQ(m_app->GetRecentFileList()->Names(), QStringList({kept}));
    EXPECT_EQ(Codes(), std::vector<int>{46});
}

// A name given from the current folder, as on the command line, is the system's: a leading
// colon is part of it.
TEST_F(keylogshell, AKeyLogNamedWithALeadingColonOpensByItsRelativeName)
{
    Frame();
    const QString colon = KeyLogFile(":colon.v1k");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(colon).path()));
    const bool opened = m_app->OpenDocumentFile(QStringLiteral(":colon.v1k"));
    QDir::setCurrent(before);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(OnlyDocumentIs(colon));
    EXPECT_EQ(Codes(), std::vector<int>{71}) << "the older file's version warning alone";
    EXPECT_EQ(m_app->GetRecentFileList()->Names().value(0), colon);
}

TEST_F(keylogshell, NewIsOnlyEnabledInStop)
{
    CMainFrame& frame = Frame();
    // No state yet.
    EXPECT_TRUE(frame.Router().QueryState(Cmd::FileNew).enabled);
    ASSERT_EQ(StartEngine(), 0u);
    ASSERT_EQ(frame.GetStateID(), STATE_STOP);
    EXPECT_TRUE(frame.Router().QueryState(Cmd::FileNew).enabled);

    ASSERT_TRUE(Command(Cmd::FileNew));
    ASSERT_TRUE(Command(Cmd::Record));
    ASSERT_TRUE(PumpUntil([&] { return frame.GetStateID() == STATE_RECORD; }));
    EXPECT_FALSE(frame.Router().QueryState(Cmd::FileNew).enabled);
    EXPECT_FALSE(Command(Cmd::FileNew));
}

TEST_F(keylogshell, AnotherKeyLogFromTheRecentFilesIsRefusedWhileRecording)
{
    CMainFrame& frame = Frame();
    ASSERT_EQ(StartEngine(), 0u);
    const QString first = KeyLogFile("first.v1k");
    const QString second = KeyLogFile("second.v1k");
    ASSERT_TRUE(m_app->OpenDocumentFile(second));
    ASSERT_TRUE(m_app->OpenDocumentFile(first));
    ASSERT_TRUE(OnlyDocumentIs(first));
    ASSERT_EQ(m_app->GetRecentFileList()->Names(), QStringList({first, second}));

    ASSERT_TRUE(Command(Cmd::Record));
    ASSERT_TRUE(PumpUntil([&] { return frame.GetStateID() == STATE_RECORD; }));
    m_boxes.Clear();
    ASSERT_TRUE(Command(Cmd::FileMruFirst + 1));
    EXPECT_EQ(Codes(), std::vector<int>{53});
    EXPECT_EQ(Doc()->GetPathName(), first);
    // The key log that records is no other key log: it is only brought forward.
    m_boxes.Clear();
    ASSERT_TRUE(Command(Cmd::FileMruFirst));
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(Doc()->GetPathName(), first);
    EXPECT_EQ(frame.GetStateID(), STATE_RECORD);

    // Closing the recording key log stops the recording first, through the main window.
    ASSERT_TRUE(Command(Cmd::FileClose));
    EXPECT_TRUE(PumpUntil([&] { return frame.GetStateID() == STATE_STOP; }));
    EXPECT_TRUE(PumpUntil([&] { return m_app->GetDocManager()->GetOpenDocumentCount() == 0; }));
}

TEST_F(keylogshell, AFileFromASecondInstanceOpens)
{
    CMainFrame& frame = Frame();
    const QString path = KeyLogFile("handed.v1k");
    ASSERT_TRUE(frame.HandOver().OnCopyData(path));
    EXPECT_EQ(frame.HandOver().PendingOpenCount(), 1u);
    ASSERT_TRUE(OnlyDocumentIs(path));
    EXPECT_EQ(frame.HandOver().PendingOpenCount(), 0u);
    EXPECT_EQ(Title(), "Tavrin [Lumbra] - [Emulator Mode] - handed.v1k");
}

TEST_F(keylogshell, DroppedFilesOpenAndDroppedTextIsRefused)
{
    CMainFrame& frame = Frame();
    const QString path = KeyLogFile("dropped.v1k");
    const auto drop = [&](QMimeData& data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &dropped);
        return dropped.isAccepted();
    };
    QMimeData text;
    text.setText(path);
    EXPECT_FALSE(drop(text));
    EXPECT_EQ(Doc(), nullptr);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    EXPECT_TRUE(drop(files));
    EXPECT_TRUE(OnlyDocumentIs(path));
}

TEST_F(keylogshell, ClosingWithAChangedKeyLogAsksAndCancelKeepsTheProgramRunning)
{
    CMainFrame& frame = Frame();
    ASSERT_TRUE(Command(Cmd::FileNew));
    ASSERT_TRUE(Command(Cmd::Editor));
    View()->setFocus();
    QTest::keyClicks(View(), "abc");
    ASSERT_TRUE(Doc()->IsModified());

    m_boxes.Clear();
    m_boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(Codes(), std::vector<int>{48});
    EXPECT_FALSE(frame.IsDestroyed());
    EXPECT_TRUE(frame.isVisible());
    ASSERT_NE(Doc(), nullptr);
    EXPECT_TRUE(Doc()->IsModified());

    // No: the window closes without saving, the documents with it.
    m_boxes.QueueAnswer(IDNO);
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(frame.IsDestroyed());
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(keylogshell, ControlAAndControlInsertArriveAsSelectAllAndCopy)
{
    CMainFrame& frame = Frame();
    ASSERT_TRUE(Command(Cmd::FileNew));
    ASSERT_TRUE(Command(Cmd::Editor));
    CTestKeyLogView* view = View();
    view->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return view->hasFocus(); }));
    QTest::keyClicks(view, "hello");
    ASSERT_EQ(view->GetRichEditCtrl().GetTextLength(), 5);
    view->GetRichEditCtrl().SetSel(2, 2);

    QSignalSpy selectAll(frame.Router().Action(Cmd::EditSelectAll), &QAction::triggered);
    QSignalSpy copy(frame.Router().Action(Cmd::EditCopy), &QAction::triggered);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectAll.count(), 1);
    int start = -1, end = -1;
    view->GetRichEditCtrl().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(copy.count(), 1);
    // Neither changed the text or the typing mode.
    EXPECT_EQ(view->toPlainText(), "hello");
    EXPECT_TRUE(view->m_bInsertMode);
}

TEST_F(keylogshell, InsertSwitchesTheTypingModeAndThePaneTogether)
{
    CMainFrame& frame = Frame();
    EXPECT_EQ(InsertPane(), "");
    EXPECT_FALSE(frame.StatusBar()->InsertPane()->isEnabled());
    ASSERT_TRUE(Command(Cmd::FileNew));
    ASSERT_TRUE(PumpUntil([&] { return InsertPane() == "INS"; }));
    EXPECT_TRUE(frame.StatusBar()->InsertPane()->isEnabled());

    ASSERT_TRUE(Command(Cmd::Editor));
    CTestKeyLogView* view = View();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_FALSE(view->m_bInsertMode);
    EXPECT_TRUE(view->overwriteMode());
    EXPECT_TRUE(PumpUntil([&] { return InsertPane() == "OVR"; }));
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_TRUE(view->m_bInsertMode);
    EXPECT_FALSE(view->overwriteMode());
    EXPECT_TRUE(PumpUntil([&] { return InsertPane() == "INS"; }));

    // In emulator mode the view does not edit: Insert changes nothing.
    ASSERT_TRUE(Command(Cmd::Emulator));
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_TRUE(view->m_bInsertMode);

    ASSERT_TRUE(Command(Cmd::FileClose));
    EXPECT_TRUE(
        PumpUntil([&] { return InsertPane().isEmpty() && !frame.StatusBar()->InsertPane()->isEnabled(); }));
}

TEST_F(keylogshell, EditCommandsAndTheContextMenuFollowTheMode)
{
    CMainFrame& frame = Frame();
    ASSERT_TRUE(Command(Cmd::FileNew));
    ASSERT_TRUE(Command(Cmd::Editor));
    View()->setFocus();
    QTest::keyClicks(View(), "abc");
    EXPECT_TRUE(frame.Router().QueryState(Cmd::EditSelectAll).enabled);
    EXPECT_TRUE(frame.Router().QueryState(Cmd::EditUndo).enabled);

    // Emulator mode: nothing edits, whether typed or commanded.
    ASSERT_TRUE(Command(Cmd::Emulator));
    for (uint32_t id :
         {Cmd::EditUndo, Cmd::EditRedo, Cmd::EditCut, Cmd::EditPaste, Cmd::EditClear, Cmd::EditSelectAll})
        EXPECT_FALSE(frame.Router().QueryState(id).enabled) << id;
    QTest::keyClicks(View(), "xyz");
    EXPECT_EQ(View()->toPlainText(), "abc");

    // The view's menu: the seven edit commands of the main window.
    auto ids = std::make_shared<QList<uint32_t>>();
    QTimer::singleShot(0, View(), [ids] {
        if (auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : shown->actions())
                ids->append(action->data().toUInt());
            shown->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), View()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(View(), &event);
    EXPECT_EQ(*ids, QList<uint32_t>({Cmd::EditUndo, Cmd::EditRedo, Cmd::EditCut, Cmd::EditCopy,
                                     Cmd::EditPaste, Cmd::EditClear, Cmd::EditSelectAll}));
}

TEST_F(keylogshell, EditBarNoticesReachTheActiveView)
{
    CMainFrame& frame = Frame();
    CharFormat format;
    EXPECT_EQ(frame.OnEditBarNotify(int32_t(KLN_GETFORMAT), &format), 0);
    ASSERT_TRUE(Command(Cmd::FileNew));
    EXPECT_EQ(frame.OnEditBarNotify(int32_t(KLN_GETFORMAT), &format), 1);
    EXPECT_FALSE(format.FaceName().isEmpty());
}

} // namespace

TEST_F(keylogshell, SwitchingModesRecoloursTheViewAndEmulatorShrinksTheSelection)
{
    CMainFrame& frame = Frame();
    ASSERT_TRUE(Command(Cmd::FileNew));
    ASSERT_TRUE(Command(Cmd::Editor));
    View()->setFocus();
    QTest::keyClicks(View(), "abcdef");
    RichEdit& edit = View()->GetRichEditCtrl();
    EXPECT_EQ(edit.GetBackgroundColor(), frame.GetKeyLogBackColor());
    const COLORREF editorColor = edit.GetBackgroundColor();
    edit.SetSel(2, 5);

    ASSERT_TRUE(Command(Cmd::Emulator));
    int start = -1;
    int end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(edit.GetBackgroundColor(), frame.GetKeyLogBackColor());
    EXPECT_NE(edit.GetBackgroundColor(), editorColor);

    ASSERT_TRUE(Command(Cmd::Editor));
    EXPECT_EQ(edit.GetBackgroundColor(), editorColor);
}

TEST_F(keylogshell, AKeyLogOpenedBeforeTheWindowShowsKeepsItsStoredSize)
{
    // As at start-up with a file named on the command line: the document opens while
    // the main window is still hidden.
    CMainFrame& frame = MakeFrame();
    const QString path = KeyLogFile("early.v1k");
    ASSERT_TRUE(m_app->OpenDocumentFile(path));
    ASSERT_NE(Doc(), nullptr);
    const WindowPlacement stored = Doc()->m_Header.placement;
    frame.resize(1000, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto* window = qobject_cast<DocFrame*>(frame.GetMdiArea()->subWindowList().value(0));
    ASSERT_NE(window, nullptr);
    // The fixture's window is maximised; its normal rectangle is the stored one, not
    // one cut to the size a hidden area has.
    const WindowPlacement shown = window->GetWindowPlacement();
    EXPECT_EQ(shown.showCmd, stored.showCmd);
    const QRect normal(stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top);
    EXPECT_EQ(QRect(shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top), normal);
    // Leaving the maximised state gives that rectangle back, not the bare size the window
    // was made with.
    window->showNormal();
    ASSERT_TRUE(PumpUntil([&] { return window->geometry() == normal; }))
        << window->geometry().width() << " x " << window->geometry().height();
}

TEST_F(keylogshell, ANewKeyLogMadeBeforeTheWindowShowsTakesMostOfTheDocumentArea)
{
    // As at start-up without a file: the first key log is made while the main window is
    // hidden, so its area has no size yet and only the work area (far larger here than
    // the window will be) tells what room there is.
    FixedScreenMetrics metrics(1600, 1200);
    ScopedScreenMetrics scoped(metrics);
    CMainFrame& frame = MakeFrame();
    m_app->OnFileNew();
    ASSERT_NE(Doc(), nullptr);
    auto* window = qobject_cast<DocFrame*>(frame.GetMdiArea()->subWindowList().value(0));
    ASSERT_NE(window, nullptr);
    frame.resize(1000, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(PumpUntil([&] { return window->geometry() == window->DefaultGeometry(); }))
        << window->geometry().width() << " x " << window->geometry().height() << ", the default "
        << window->DefaultGeometry().width() << " x " << window->DefaultGeometry().height();
    const QSize area = frame.GetMdiArea()->viewport()->size();
    EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(window->geometry()));
    EXPECT_GE(window->width(), area.width() * 3 / 4);
    EXPECT_GE(window->height(), area.height() * 3 / 4);
    // The rectangle the document will store is the one shown.
    const WindowPlacement placement = window->GetWindowPlacement();
    EXPECT_EQ(QRect(placement.left, placement.top, placement.right - placement.left,
                    placement.bottom - placement.top),
              window->geometry());
}
