// mainframe/: the main window: its bars, menus and commands, key input, the engine's task messages, the
// device plug-in loader, and the interface the application object implements for it. It includes its own
// headers and those of base/, about/, dataexchange/, documents/, enginehost/, instance/, keylog/,
// messages/, models/, options/, picture/ and settings/ (RZ608/Layers.cmake); outside RZ608/ it builds on
// engine/, common/ and platform/.

#pragma once

// The program's main window: an MDI frame that loads the device plug-in and owns the
// device object, hosts the calculator's key-pad and screen bars (which the device
// builds), the screen window the engine draws into, the tool bars and the status bar, and
// receives the engine's task messages and every private message of the system.
//
// Life: constructed by start-up on the state machine and the settings, OnCreate builds
// it (device, bars, menus), start-up attaches the screen window once the engine runs,
// places and shows it; closing asks the state machine, OnDestroy gives the device back
// and ends the event loop; the object (and with it the plug-in module) goes only after
// the application has stopped the engine.
//
// User-interface thread only. Engine threads reach it only through posted task messages
// (by its handle-table id), whose handlers signal the task on every path.
#include "CommandRouter.h"
#include "FileDialogs.h"
#include "WinTypes.h"
#include "enginehost/RZLCDFrame.h"
#include "keylog/CKeyLogBar.h"
#include "keylog/KeyLogHost.h"
#include "mainframe/DeviceFactory.h"
#include "picture/PictureHost.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class CBitmapBar;
class CJRAI_Task;
class CJRAI_Task_Copy;
class CJRAI_Task_GETSDCARDPATH;
class CKeyLogStatusBar;
class CRZ608_Params;
class CRZDevice;
class CRZKeyDialogBar;
class CRZLCDDialogBar;
class CRZMiniDockFrameWnd;
class CRZToolBar;
class CStateDiagram;
class CTestKeyLogDoc;
class CTestKeyLogView;
class DocFrame;
struct CharFormat;
struct HandOverRecord;
class HandOverServer;
class KeyLogPlayer;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSessionManager;
class QToolBar;
class TestHarnessRunner;
class TimerHost;
struct StateReq;

class CMainFrame : public QMainWindow, public CommandTarget, public KeyLogHost, public KeyLogBarOwner,
                   public PictureHost {
    Q_OBJECT
public:
    // Timers of the window; 2 to 4 are the key-log player's (KeyLogPlayer.h), 5 the test
    // harness's (TestHarnessRunner.h).
    static constexpr uint32_t kTimerAddinWait = 6;
    static constexpr uint32_t kTimerUpdatePoll = 200;
    static constexpr uint32_t kAddinWaitMs = 600000;
    static constexpr uint32_t kUpdatePollMs = 500;
    // How often the add-in wait looks at the engine's result.
    static constexpr int kAddinPollMs = 50;

    static constexpr uint32_t kKeyIdBase = 10000;
    static constexpr int kMaxWindowWidth = 1024;
    static constexpr int kSmallScreenHeight = 800;

    // The model's names are copied from the application when there is one.
    CMainFrame(CStateDiagram* stateDiagram, CRZ608_Params* params, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Callers check the main window with qobject_cast; this names its class for them.
    static const QMetaObject* GetThisClass() { return &staticMetaObject; }

    // ---- Life ----
    // The timer host the window uses (tests give a fake); before OnCreate.
    void SetTimerHost(std::unique_ptr<TimerHost> timers);
    TimerHost& Timers() const { return *m_timers; }
    // Creation: 0, or -1 when the window cannot be used (message 62 or 63 shown).
    int OnCreate();
    // Runs once: closes the hand-over server, detaches the screen window, gives the
    // device back and ends the event loop. After it, task messages are only signalled.
    void OnDestroy();
    bool IsDestroyed() const { return m_bDestroyed; }
    // The window's id in the handle table, which the engine posts its task messages to.
    uint32_t WindowId() const { return m_windowId; }

    // ---- Operations of start-up and other parts ----
    // Takes over the screen control, attaches it to the display task, starts the drawing
    // and applies the current screen size. 0.
    int AttachLCDFrame();
    // Runs the action once the engine has painted its first frame into the screen window
    // (at once when it has, or when no screen window is attached), or after
    // kFirstFrameBoundMs for a screen that never shows: work start-up can do without waits
    // for the screen.
    void AfterFirstScreenFrame(std::function<void()> action);
    static constexpr int kFirstFrameBoundMs = 10000;
    void PlaceWindow();
    // Moves and, where it must, shrinks a normal window back inside the work area.
    void KeepInsideWorkArea();
    // After a size command: a normal window takes the size that shows the bars whole
    // (ComputeFitSize), and stays inside the work area (queued).
    void FitWindowToBars();
    bool IsMaximizeNeeded() const;
    // Waits, handling events, until the engine reports the add-in result, the ten minutes
    // of timer 6 pass or the window closes. False for the last two and when re-entered.
    bool WaitForAddinLoad();
    bool IsTiling() const override { return m_bTiling; }
    bool IsCascading() const override { return m_bCascading; }
    int GetCaptureLCDBitmapSize() const override;
    void SetCaptureLCDBitmapSize(int size) override;
    void UpdateTitle();

    // ---- Private messages (also through customEvent) ----
    LRESULT OnKeyEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyInput(uint32_t virtualKey, LPARAM keyData);
    void OnChar(uint32_t character, uint32_t repeatCount, uint32_t flags);
    LRESULT OnLCDBarSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyBarSize(WPARAM index);
    // Dispatches one private message; also what customEvent does with a delivered one.
    LRESULT DispatchAppMessage(uint32_t id, WPARAM wParam, LPARAM lParam);

    // ---- Key-log host ----
    // The key-log windows live in the MDI area; the view of the first key-log window that
    // is not closing, the document of the active one.
    CTestKeyLogView* GetKeyLogView() const override;
    CTestKeyLogDoc* GetActiveKeyLogDoc() const override;
    bool IsKeyLogViewActive() const override;
    // The key-log view's background for the mode and state (MainFrameBackColor.cpp).
    COLORREF GetKeyLogBackColor() const override;
    int GetStateID() const override;
    void GetCalcOSVersion(char* buffer, int length) const override;
    bool IsUpdateMode() const override { return m_bUpdateMode; }
    void SetUpdateMode(bool on) { m_bUpdateMode = on; }
    QMdiArea* GetMdiArea() const override { return m_pMdiArea; }
    LRESULT SendAppMessage(uint32_t id, WPARAM wParam, LPARAM lParam) override;
    void PostCommand(uint32_t id) override;
    void ClearNextModel() override;

    // ---- Documents (MainFrameDocuments.cpp) ----
    // New, Open and the recent files; Save, Save As and Close go to the active document.
    static bool IsDocumentCommand(uint32_t id);
    bool OnDocumentCommand(uint32_t id);
    bool OnUpdateDocumentCommand(uint32_t id, CommandUi& ui);
    // The active document window, unless it is closing.
    DocFrame* ActiveDocFrame() const;
    // The edit bar's notices go to the active key-log view; 0 without one.
    LRESULT OnEditBarNotify(int32_t code, CharFormat* format) override;
    // The insert/overwrite pane as the key-log view's typing mode has it.
    void UpdateInsertPane();
    // The File menu's entries of the recent-file list.
    void UpdateRecentFileMenu();
    // Asks to save every modified document; false when the user cancelled or a save
    // failed. Then closing closes them all.
    bool SaveModifiedDocuments();
    void CloseDocuments();

    // The main menu, its actions brought up to date (part of OnCreate; public for the
    // figures).
    void BuildMenus();

    // ---- Menu commands of the window itself (MainFrameCommands.cpp) ----
    static bool IsFrameCommand(uint32_t id);
    bool OnFrameCommand(uint32_t id);
    bool OnUpdateFrameCommand(uint32_t id, CommandUi& ui);
    // The tool bar that the command shows and hides; nullptr without one.
    QToolBar* ToolBarOfCommand(uint32_t id) const;
    // Hands a file of the program folder named by the string to the desktop without
    // waiting for it: a missing file gets our box, one the desktop cannot open message 41.
    void LaunchProgramFile(uint32_t stringId);
    // The Window menu's list of document windows, made when the menu opens.
    void UpdateWindowMenu(QMenu* menu);
    // No context menu of its own on the bars and the dock area.
    QMenu* createPopupMenu() override;

    // ---- Pictures (MainFramePictures.cpp) ----
    // Capture Screen and One Step Capture & Copy (the application's), the Outer Frame
    // switch and Print Setup.
    static bool IsPictureCommand(uint32_t id);
    bool OnPictureCommand(uint32_t id);
    bool OnUpdatePictureCommand(uint32_t id, CommandUi& ui);
    bool IsCaptureLCDOutsideLine() const override;
    int JpegQuality() const override;
    bool TakeCaptureAndCopy() override;
    CRZLCDFrame* GetLCDFrame() override { return &m_wndLCDFrame; }
    bool GetLCDRect(QRect& rect) const override;
    CBitmapBar* BitmapBar() const { return m_wndBitmapBar; }

    // ---- Modes ----
    bool IsEditorMode() const override { return m_bEditorMode; }
    // Sets the mode alone; the Editor and Emulator commands also bring the title, the input
    // method and the view's colour along.
    void SetEditorMode(bool editor) { m_bEditorMode = editor; }
    void IME_Backup();
    void IME_Restore();

    // ---- Hand-over ----
    // One record from a second instance; the answer goes back to it.
    int32_t OnHandOverRecord(const HandOverRecord& record);
    // The path a second instance handed over, queued until WM_APP_OPEN_FILE opens it.
    // Ignored (false) before start-up has finished.
    bool OnCopyData(const QString& path);
    size_t PendingOpenCount() const { return m_openPaths.size(); }
    HandOverServer* GetHandOverServer() const { return m_pHandOverServer.get(); }

    // ---- Closing ----
    // What closing and the session's end ask: Stop, then whether the calculator may stop.
    bool QueryClose();
    void OnQueryEndSession(QSessionManager& manager);

    // ---- Parts ----
    CommandRouter& Router() { return m_router; }
    CStateDiagram* StateDiagram() const { return m_pStateDiagram; }
    KeyLogPlayer& Player() const { return *m_pKeyLogPlayer; }
    TestHarnessRunner& Harness() const { return *m_pTestHarness; }
    CRZDevice* GetDevice() const override { return m_pDevice; }
    CRZ608_Params* GetParams() const override { return m_pParams; }
    CRZKeyDialogBar* KeyBar() const { return m_wndKeyBar; }
    CKeyLogBar* KeyLogBar() const { return m_wndKeyLogBar; }
    CRZLCDDialogBar* LCDBar() const { return m_wndLCDBar; }
    CRZLCDFrame& LCDFrame() { return m_wndLCDFrame; }
    CKeyLogStatusBar* StatusBar() const { return m_wndStatusBar; }
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    // Whether the bars stand in two columns.
    bool AreBarsSideBySide() const { return m_bBarsSideBySide; }
    // The bar layout now (it normally runs queued after a layout pass).
    void DockBars();

    // ---- Command target ----
    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

    // Placement as a pure function of the measured parts: the frame outside the client,
    // the menu bar, the tool-bar rows, the status bar and the docked bars (one column).
    struct PlacementInput {
        QRect workArea;
        QPoint currentPos;
        int frameHeight = 0; // outside the client area (title, borders)
        int menuBarHeight = 0;
        int toolBarRowsHeight = 0; // every tool-bar row as laid out
        int statusBarHeight = 0;   // with whatever the layout keeps below the bars
        int lcdBarHeight = 0;      // docked, with its title strip
        int separatorHeight = 0;   // between the two docked bars
        int keyBarHeight = 0;
        // For the size after a size command (ComputeFitSize).
        int frameWidth = 0; // outside the client area (borders)
        int lcdBarWidth = 0;
        int keyBarWidth = 0;
        int separatorWidth = 0; // between the bars side by side, and beside the documents
        int documentMinWidth = 0;
        int scrollBarExtent = 0; // beside a bar taller than the room left
    };
    struct Placement {
        QRect rect;
        bool tooTall = false;
    };
    static Placement ComputePlacement(const PlacementInput& input);
    // The window's frame size after a size command: as high as the start placement's (at
    // most the work area), as wide as the bars need in one column (or side by side when
    // the column is too high) beside the document area's least width. A narrower window
    // grows to that, a window wider than the start width comes back down to it (never
    // below the need); at most the work area's width.
    static QSize ComputeFitSize(const PlacementInput& input, int currentWidth);
    // The parts of this window as its layout places them now.
    PlacementInput MeasurePlacement();
    // The bit WM_APP_KEY_STATE carries for a state id.
    static uint32_t KeyStateBit(int stateId);
    // Whether a column of the two bars fits the dock area's height.
    static bool ColumnFits(int lcdBarHeight, int keyBarHeight, int areaHeight);

    // ---- SD-card requests of the engine (MainFrameDataExchange.cpp) ----
    // Each answers one request kind; true when the engine got a folder (and names).
    // Folder: in update mode the calculator update's backup folder, else the one chosen.
    bool QuerySDCardPath1(CJRAI_Task_GETSDCARDPATH* task);
    // Several files to open, one file to open, a file to save.
    bool QuerySDCardPath2(CJRAI_Task_GETSDCARDPATH* task);
    bool QuerySDCardPath3(CJRAI_Task_GETSDCARDPATH* task);
    bool QuerySDCardPath4(CJRAI_Task_GETSDCARDPATH* task);
    using SDCardNameCheck = bool (CRZDevice::*)(const char* fileName);
    // Shows the file dialog on the last SD-card folder and hands the folder and the
    // names, each passing the device's check, to the engine (messages 32 to 37).
    bool RunSDCardFileDialog(CJRAI_Task_GETSDCARDPATH* task, FileDialogRequest request,
                             SDCardNameCheck nameCheck);

    // ---- State display and input filter ----
    // Shows the key-log state (the key-log player's).
    void UpdateStateDisplay(int stateId);
    // Whether a window message for the key-log view is swallowed now; in emulator mode it
    // also closes the view's input method (KeyLogInputFilter.h has the rules).
    bool FilterKeyLogViewInput(uint32_t message, bool shiftDown);
    // Puts the input filter on the key-log view, once per view.
    void InstallKeyLogInputFilter();
    // Closes the key-log view's input method; `again` also resets a method already closed.
    void CloseKeyLogViewInputMethod(bool again = false);

    // ---- Recording and playback (the key-log player's) ----
    void OnFunction47();
    void OnFunction48();
    void OnFunction49();
    void OnFunction50();
    void RecordKey(uint8_t code);
    // Bits of the installation value ModeFlag.
    static constexpr int32_t MODEFLAG_AUTOTEST = 0x1;
    static constexpr int32_t MODEFLAG_LCDRAWDATA = 0x2;
    static constexpr int32_t MODEFLAG_MEASURE_INPUT = 0x4;
    static constexpr int32_t MODEFLAG_MEASURE_RECORD = 0x8;
    static constexpr int32_t MODEFLAG_COPY_TO_FILE = 0x10;
    static constexpr int32_t MODEFLAG_PASTE_FROM_FILE = 0x20;

signals:
    // OnDestroy ran: the event loop ends.
    void frameDestroyed();

protected:
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Watches the window's exposures for the window manager's frame.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The test harness's menu in test mode.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class KeyFilter;
    friend class KeyFilter;

    bool m_bUpdateMode = false; // this run is one of a calculator update's hidden runs

    // Creation parts.
    void OnSubWindowActivated(QMdiSubWindow* window);
    QMenu* AddPopup(QMenu* parent, uint32_t popupId);
    void AddCommand(QMenu* menu, uint32_t id, const QKeySequence& shortcut = {});
    bool CreateToolBars();
    void ApplySavedBarSizes();
    void StartHandOverServer();

    // Key routing (MainFrameKeys.cpp).
    struct KeyDecision;
    bool FilterKeyEvent(QKeyEvent* event);
    bool IsRoutedWindow(const QWidget* widget) const;
    bool DecidePress(QKeyEvent* event);
    void TypeCharacters(QKeyEvent* event);
    bool HasActiveDocumentWindow() const;
    LRESULT FilterKeyLogViewInput(QEvent* event);
    void HighlightKey(LPARAM lParam);
    QWidget* KeyLogViewWidget() const;
    // The key event goes to the key-log view (it has the focus).
    bool IsKeyForKeyLogView() const;

    // Sizes (MainFrameLayout.cpp).
    void ApplyLCDGeometry(int sizeIndex);
    void ScheduleDockBars();
    int DockAreaHeight() const;
    void SetSideBySide(bool sideBySide);
    void FitDockWidths();
    // Brings the frame inside the work area when its margins change (MainFrameLayout.cpp).
    void WatchFrameMargins();
    // The window manager's frame around the client area as the platform knows it now.
    QMargins FrameMargins() const;

    // Task messages, timers (MainFrameTasks.cpp).
    void OnTaskMessageArrived(uint32_t id, WPARAM notice, LPARAM lParam);
    void OnTaskMessage(uint32_t id, uint32_t notice, CJRAI_Task* task);
    void OnEmuDataToJorn(uint32_t notice, CJRAI_Task* task);
    void OnDataFromJorn(uint32_t notice, CJRAI_Task* task);
    void OnSpreadToJorn(uint32_t notice, CJRAI_Task* task);
    void OnSpreadFromJorn(uint32_t notice, CJRAI_Task* task);
    void OnQuerySDCardPath(uint32_t notice, CJRAI_Task* task);
    // The copy and paste requests' settings (MainFrameDataExchange.cpp): the language's
    // decimal character, or "." after message 63 (*shown then true); the language, 9
    // when none is set; cells as values only; a ModeFlag bit.
    char ExchangeDecimalChar(CJRAI_Task_Copy* task, bool* shown = nullptr) const;
    int ExchangeLanguage() const;
    bool IsPasteSpecial() const;
    bool HasModeFlag(int32_t flag) const;
    // "CMainFrame::<what>( id, notice )" for a task message.
    static void LogTaskMessage(const char* what, uint32_t id, uint32_t notice);
    void OnTimer(uint32_t id);
    void OnOpenFile();
    void ActivateForHandOver();
    // The outside checking tool: 1 shows the update dialog, 2 the last request's address.
    void OnCheckTool(uint32_t value);

    void OnEditor();
    void OnEmulator();
    void OnKeySize(int index);
    void OnLCDSize(int index);
    void OnAppAbout();
    void OnOption();
    void OnChangeModel();
    void TileHorizontally();

    // The application has an update to offer that was not offered yet: what the update
    // poll waits for.
    bool IsUpdateOfferPending() const;

    bool m_bEditorMode = false;
    CKeyLogStatusBar* m_wndStatusBar = nullptr;
    CRZToolBar* m_wndToolBar = nullptr;
    CKeyLogBar* m_wndKeyLogBar = nullptr;
    CRZToolBar* m_wndLogBar = nullptr;
    CBitmapBar* m_wndBitmapBar = nullptr;
    CRZLCDFrame m_wndLCDFrame;
    bool m_bTiling = false;
    bool m_bCascading = false;
    bool m_bImeOpen = false;
    CDeviceFactory m_DeviceFactory;
    CRZDevice* m_pDevice = nullptr;
    CStateDiagram* m_pStateDiagram;
    CRZ608_Params* m_pParams;
    CRZLCDDialogBar* m_wndLCDBar = nullptr;
    CRZKeyDialogBar* m_wndKeyBar = nullptr;
    // Paths handed over by second instances, oldest first.
    std::deque<QString> m_openPaths;
    QString m_strModelName;
    QString m_strModelFolder;
    QString m_strSDCardFolder;
    bool m_bTooTall = false;
    bool m_bAddinWaitTimedOut = false;
    uint32_t m_nUpdateTimer = 0;

    CommandRouter m_router;
    std::unique_ptr<TimerHost> m_timers;
    std::unique_ptr<HandOverServer> m_pHandOverServer;
    std::unique_ptr<KeyFilter> m_pKeyFilter;
    CRZMiniDockFrameWnd* m_pMiniDock = nullptr;
    QMdiArea* m_pMdiArea = nullptr;
    uint32_t m_windowId = 0;
    bool m_bCreated = false;
    bool m_bDestroyed = false;
    bool m_bInAddinWait = false;
    bool m_bDockQueued = false;
    bool m_bDocking = false;
    bool m_bBarsSideBySide = false;
    // The window manager's frame around the client area, as last seen.
    QMargins m_frameMargins;
    bool m_bUserFontsChecked = false;
    // The window's shares on the command route; declared last, so they go first.
    std::unique_ptr<KeyLogPlayer> m_pKeyLogPlayer;
    std::unique_ptr<TestHarnessRunner> m_pTestHarness;
};
