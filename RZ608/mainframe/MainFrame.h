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
#include "WinTypes.h"
#include "enginehost/RZLCDFrame.h"
#include "keylog/CKeyLogBar.h"
#include "keylog/KeyLogHost.h"
#include "mainframe/DeviceFactory.h"
#include "mainframe/MainFrameCommands.h"
#include "mainframe/MainFrameDataExchange.h"
#include "mainframe/MainFrameDocuments.h"
#include "mainframe/MainFrameHandOver.h"
#include "mainframe/MainFrameKeyRouter.h"
#include "mainframe/MainFrameLayout.h"
#include "mainframe/MainFramePictures.h"
#include "picture/PictureHost.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class CBitmapBar;
class CJRAI_Task;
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
class KeyLogPlayer;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSessionManager;
class QToolBar;
class TestHarnessRunner;
class TimerHost;
struct StateReq;

class CMainFrame : public QMainWindow,
                   public CommandTarget,
                   public KeyLogHost,
                   public KeyLogBarOwner,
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
    bool IsCreated() const { return m_bCreated; }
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
    // The start placement and whether the window must start maximised (MainFrameLayout.h).
    void PlaceWindow() { m_layout.PlaceWindow(); }
    bool IsMaximizeNeeded() const { return m_layout.IsMaximizeNeeded(); }
    // Waits, handling events, until the engine reports the add-in result, the ten minutes
    // of timer 6 pass or the window closes. False for the last two and when re-entered.
    bool WaitForAddinLoad();
    bool IsTiling() const override { return m_commands.IsTiling(); }
    bool IsCascading() const override { return m_commands.IsCascading(); }
    int GetCaptureLCDBitmapSize() const override;
    void SetCaptureLCDBitmapSize(int size) override;
    void UpdateTitle();

    // ---- Private messages (also through customEvent) ----
    // Key input (MainFrameKeyRouter.h).
    LRESULT OnKeyEvent(WPARAM wParam, LPARAM lParam) { return m_keys.OnKeyEvent(wParam, lParam); }
    LRESULT OnKeyInput(uint32_t virtualKey, LPARAM keyData) { return m_keys.OnKeyInput(virtualKey, keyData); }
    void OnChar(uint32_t character, uint32_t repeatCount, uint32_t flags)
    {
        m_keys.OnChar(character, repeatCount, flags);
    }
    LRESULT OnLCDBarSize(WPARAM wParam, LPARAM lParam) { return m_layout.OnLCDBarSize(wParam, lParam); }
    LRESULT OnKeyBarSize(WPARAM index) { return m_layout.OnKeyBarSize(index); }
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

    // ---- Documents (their commands: MainFrameDocuments.h) ----
    // The active document window, unless it is closing.
    DocFrame* ActiveDocFrame() const;
    // The edit bar's notices go to the active key-log view; 0 without one.
    LRESULT OnEditBarNotify(int32_t code, CharFormat* format) override;
    // The File menu's entries of the recent-file list.
    void UpdateRecentFileMenu() { m_documents.UpdateRecentFileMenu(); }
    // Asks to save every modified document; false when the user cancelled or a save
    // failed. Then closing closes them all.
    bool SaveModifiedDocuments();
    void CloseDocuments();

    // The main menu, its actions brought up to date (part of OnCreate; public for the
    // figures).
    void BuildMenus();

    // ---- Tool bars (their View commands: MainFrameCommands.h) ----
    // The tool bar that the command shows and hides; nullptr without one.
    QToolBar* ToolBarOfCommand(uint32_t id) const;
    // No context menu of its own on the bars and the dock area.
    QMenu* createPopupMenu() override;

    // ---- Picture host (the picture commands: MainFramePictures.h) ----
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

    // ---- Key routing and the key-log view's input method (MainFrameKeyRouter.h) ----
    MainFrameKeyRouter& Keys() { return m_keys; }

    // ---- Hand-over from second instances (MainFrameHandOver.h) ----
    MainFrameHandOver& HandOver() { return m_handOver; }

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
    CKeyLogStatusBar* StatusBar() const { return m_wndStatusBar; }
    MainFrameLayout& Layout() { return m_layout; }

    // ---- Command target ----
    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

    // The bit WM_APP_KEY_STATE carries for a state id.
    static uint32_t KeyStateBit(int stateId);

    // ---- Data requests of the engine (MainFrameDataExchange.h) ----
    // The SD-card requests: a folder, several files to open, one file to open, a file to
    // save; true when the engine got a folder (and names).
    bool QuerySDCardPath1(CJRAI_Task_GETSDCARDPATH* task) { return m_dataExchange.QuerySDCardPath1(task); }
    bool QuerySDCardPath2(CJRAI_Task_GETSDCARDPATH* task) { return m_dataExchange.QuerySDCardPath2(task); }
    bool QuerySDCardPath3(CJRAI_Task_GETSDCARDPATH* task) { return m_dataExchange.QuerySDCardPath3(task); }
    bool QuerySDCardPath4(CJRAI_Task_GETSDCARDPATH* task) { return m_dataExchange.QuerySDCardPath4(task); }
    // "CMainFrame::<what>( id, notice )" for a task message.
    static void LogTaskMessage(const char* what, uint32_t id, uint32_t notice);

    // ---- State display and input filter ----
    // Shows the key-log state (the key-log player's).
    void UpdateStateDisplay(int stateId);
    // Whether a window message for the key-log view is swallowed now (MainFrameKeyRouter.h).
    bool FilterKeyLogViewInput(uint32_t message, bool shiftDown)
    {
        return m_keys.FilterKeyLogViewInput(message, shiftDown);
    }

    // ---- Recording and playback (the key-log player's) ----
    void OnFunction47();
    void OnFunction48();
    void OnFunction49();
    void OnFunction50();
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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The test harness's menu in test mode.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_bUpdateMode = false; // this run is one of a calculator update's hidden runs

    // Creation parts.
    void OnSubWindowActivated(QMdiSubWindow* window);
    QMenu* AddPopup(QMenu* parent, uint32_t popupId);
    void AddCommand(QMenu* menu, uint32_t id, const QKeySequence& shortcut = {});
    bool CreateToolBars();
    void ApplySavedBarSizes();

    // Task messages, timers (MainFrameTasks.cpp).
    void OnTaskMessageArrived(uint32_t id, WPARAM notice, LPARAM lParam);
    void OnTaskMessage(uint32_t id, uint32_t notice, CJRAI_Task* task);
    void OnTimer(uint32_t id);

    void OnEditor();
    void OnEmulator();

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
    CDeviceFactory m_DeviceFactory;
    CRZDevice* m_pDevice = nullptr;
    CStateDiagram* m_pStateDiagram;
    CRZ608_Params* m_pParams;
    CRZLCDDialogBar* m_wndLCDBar = nullptr;
    CRZKeyDialogBar* m_wndKeyBar = nullptr;
    QString m_strModelName;
    QString m_strModelFolder;
    bool m_bAddinWaitTimedOut = false;
    uint32_t m_nUpdateTimer = 0;

    CommandRouter m_router;
    // The window's shares. Layout, documents, pictures and commands are targets on the
    // command route after the window itself; data exchange, the hand-over and the key
    // router are no targets: only the window's own calls and messages reach them.
    MainFrameDataExchange m_dataExchange{*this};
    MainFrameLayout m_layout{*this};
    MainFrameHandOver m_handOver{*this};
    MainFrameDocuments m_documents{*this};
    MainFramePictures m_pictures{*this};
    MainFrameCommands m_commands{*this};
    std::unique_ptr<TimerHost> m_timers;
    MainFrameKeyRouter m_keys{*this};
    CRZMiniDockFrameWnd* m_pMiniDock = nullptr;
    QMdiArea* m_pMdiArea = nullptr;
    uint32_t m_windowId = 0;
    bool m_bCreated = false;
    bool m_bDestroyed = false;
    bool m_bInAddinWait = false;
    bool m_bUserFontsChecked = false;
    // The shares on the command route before the window: the key-log player and the test
    // harness. Declared last, so they go first.
    std::unique_ptr<KeyLogPlayer> m_pKeyLogPlayer;
    std::unique_ptr<TestHarnessRunner> m_pTestHarness;
};
