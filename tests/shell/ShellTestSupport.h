#pragma once

// What the shell tests share: a temporary home with the build's program folder, the
// program's texts, faked message boxes, the debug log caught in memory, the application
// object, a main window with the real device plug-in and a fake timer host, and the
// stand-in engine started for that window.
#include "AppMessageCounter.h"
#include "CopyTree.h"
#include "FakeMessageBoxes.h"
#include "FakeTimerHost.h"
#include "JornControl.h"
#include "PumpUntil.h"
#include "StandInProject.h"
#include "TempSettings.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "mainframe/MainFrame.h"

#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CRZKey;

namespace shell {

// Key button ids of the Lumbra key pad.
constexpr int kKeyOne = 10115;
constexpr int kKeyTwo = 10099;
constexpr int kKeyPlus = 10067;
constexpr int kKeyExe = 10050;
constexpr int kKeyAcOn = 10017;

// The calculator's 128 x 64 dots sampled from a picture of the screen at any scale
// (pure black is a dot), and the seven text lines read from them with the engine's
// font (a cell no glyph matches reads "?"; trailing blanks dropped).
std::vector<std::vector<bool>> SampleDots(const QImage& screen);
QStringList ReadTextLines(const std::vector<std::vector<bool>>& dots);
// The last line that reads as a number: where the calculator shows its answer.
QString AnswerLine(const QStringList& lines);

// What the engine was asked since a mark (an index into its call log): key presses as
// (row, column), key releases, and direct characters.
struct EngineInput {
    std::vector<std::pair<int, int>> presses;
    int releases = 0;
    std::vector<uint16_t> characters;
};
size_t EngineMark();
EngineInput InputSince(size_t mark);

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A main window on the application's state machine and settings, with a fake timer
    // host; OnCreate run unless told otherwise.
    CMainFrame& MakeFrame(bool create = true);
    // A key-log file with keys (two records) under the temporary home.
    QString KeyLogFile(const QString& name) const;
    // The stand-in engine started for the frame (the state machine's Start).
    uint32_t StartEngine(const std::string& faults = {});
    // Handles events until the engine is idle and two rounds in a row delivered no
    // message: a message posted by work that a handler started and the engine finished
    // within one round is not left behind.
    bool Settle(int boundMs = 5000);

    CRZKey* KeyButton(int controlId) const;
    void ClickKey(int controlId);
    QImage GrabScreen() const;
    QString ScreenAnswer() const;

    std::vector<std::string> LogLines() const;
    bool LogContains(const std::string& text) const;

    TempSettings m_settings;
    FakeMessageBoxes m_boxes;
    AppMessageCounter m_messages;
    std::unique_ptr<AppDebugLogOwner> m_logOwner;
    std::unique_ptr<CRZ608App> m_app;
    std::unique_ptr<CMainFrame> m_frame;
    FakeTimerHost* m_timers = nullptr;
    QString m_data;

private:
    mutable std::mutex m_logLock;
    std::vector<std::string> m_log;
};

} // namespace shell
