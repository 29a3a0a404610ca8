#pragma once

// The main window's automatic test harness, reachable only with bit 0 of the installation
// value ModeFlag: its four commands (batch by list, import, play and count), the import of
// a test log as a key log, the checks of every check key's data against the expected
// files, the result file, and the batch that plays one log after the other. The files,
// formats and comparisons are TestHarnessFiles'.
//
// Owned by the main window and on its command route; it reaches the window, the key-log
// view, the state machine and the timers only through the window's public operations, and
// handles nothing once the window is destroyed. User-interface thread only.
#include "CommandRouter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class CJRAI_Task;
class CMainFrame;
class QPoint;
class QWidget;
namespace TestHarness {
struct BatchClash;
class BatchGuard;
} // namespace TestHarness

class TestHarnessRunner : public CommandTarget {
public:
    // The window's timer that starts the batch's next log once the play has stopped.
    static constexpr uint32_t kTimerTestBatch = 5;

    explicit TestHarnessRunner(CMainFrame& frame);
    ~TestHarnessRunner() override;
    TestHarnessRunner(const TestHarnessRunner&) = delete;
    TestHarnessRunner& operator=(const TestHarnessRunner&) = delete;

    // The automatic test harness (ModeFlag bit 0) is on.
    bool IsTestMode() const;

    // ---- Command target ----
    // Batch by list, import, play and count (35501 to 35504): handled only in test mode,
    // the first three only in Stop.
    static bool IsTestCommand(uint32_t id);
    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;
    // A right click on the window: the test commands' menu in test mode, else nothing.
    void OnContextMenu(QWidget* window, const QPoint& globalPos);

    void OnFunctionT01();
    void OnFunctionT02();
    void OnFunctionT03();
    void OnFunctionT04();

    // ---- What the play and the task messages hand over ----
    // The key-log input task's notice: the checks of a played check key's data while an
    // imported test plays.
    void OnKeyLogDataIn(uint32_t notice, CJRAI_Task* task);
    // The key-log view's paragraph at the play position, and its check id.
    void SetTestLine(int line) { m_nTestLine = line; }
    void ReadTestId() { TF_ReadCheckId(m_strTestId); }

    // Imports a test log into a new key log; false when it cannot be read or the import
    // was cut short.
    bool TF_ImportTestLog(const QString& path);
    bool TF_WriteLcdBmp(const QString& path, QByteArrayView image);
    int TF_CompareFiles(const QString& expected, const QString& received, const QString& diffPath);
    // A title and the local time ("%Y/%m/%d   %X") for the result file.
    void TF_WriteResultTime(const char* title, bool timeFirst = false);
    void TF_TimeOut_WaitStop();
    // The local time as the result file shows it.
    static QByteArray ResultTimeText(int64_t secondsSinceEpoch);

    // ---- State ----
    // The next test log of the batch; -1 while no batch runs.
    int TestIndex() const { return m_nTestIndex; }
    // The imported test log; empty while none is imported.
    const QString& TestLogPath() const { return m_strTestLogPath; }
    void SetResultPath(const QString& path) { m_strResultPath = path; }

private:
    // Imports the batch's next test log; false past the last one or when the import
    // fails (the batch then ends). A log whose files would land on a file the batch
    // reads, or on an earlier log's files, is passed over: not played, the reason in its
    // result file unless the batch reads that file.
    bool TF_ImportNext();
    void TF_RefuseTestLog(const QString& path, const TestHarness::BatchClash& clash);
    void TF_ImportFailed(const QString& path);
    void TF_PrepareImport();
    // The id of a check key's test-log line (the bytes before the suffix).
    bool TF_GetCheckId(QByteArrayView beforeSuffix, QString& id) const;
    // Types one character into the key-log view as the keyboard would.
    void TF_TypeChar(uint32_t character);
    void TF_ImportDone();
    void TF_LoadAnswers();
    // The check id of the line at the play position; false (and empty) without one.
    bool TF_ReadCheckId(QString& id);
    // The checks of a played check key's data (the key-log input task's notice 0).
    void TF_CheckAnswer(CJRAI_Task* task);
    void TF_AppendReplayAnswer(const QByteArray& line);
    void TF_CheckLCD(CJRAI_Task* task);
    // Appends a line to the result file, in test mode and when the file exists.
    void TF_WriteResult(const QByteArray& text);

    CMainFrame& m_frame;
    QStringList m_arTestLogs;
    // The list the batch came from; empty for a log imported alone.
    QString m_strListPath;
    // What each log of the batch would write over, found when the batch starts.
    std::unique_ptr<TestHarness::BatchGuard> m_guard;
    int m_nTestIndex = -1;
    // The imported test log and its result file; empty while none is imported.
    QString m_strTestLogPath;
    QString m_strResultPath;
    QList<QByteArray> m_arAnswers;
    QString m_strTestId;
    // The key-log view's paragraph at the play position.
    int m_nTestLine = 0;
    int m_nLcdDumpCount = 0;
};
