#pragma once

// The playback bench: the real main window on the stand-in engine (a copy of the
// installed data in a private folder), the Lumbra device, the fake timer host, faked
// message boxes and file dialogs, a key-log document of the program's own templates in
// the main window's document area, and a spy among the key buttons that notes what the
// key pad is told; settings for a quick play.
#include "FakeFileDialogs.h"
#include "JornControl.h"
#include "KeyLogWindowFixture.h"
#include "RZMessages.h"
#include "app/DocumentTemplates.h"
#include "documents/DocFrame.h"
#include "documents/DocTemplate.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CKeyTop.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/RZKeyDialogBar.h"
#include "mainframe/TestHarnessRunner.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace playback {

// Key codes of the Lumbra key pad.
constexpr uint8_t kOne = 0x73;
constexpr uint8_t kPlus = 0x43;
constexpr uint8_t kTwo = 0x63;
constexpr uint8_t kExe = 0x32;
constexpr uint8_t kAcOn = 0x11;
constexpr uint8_t kPause = 0xF7;

// The highlight colours of the bench's settings.
constexpr COLORREF kCurrentColor = 0x0000FF;
constexpr COLORREF kNextColor = 0x00FF00;
constexpr COLORREF kNormalColor = 0x000000;

class PlaybackTest : public shell::KeyLogWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Main window, engine, spy, document manager, the screen window attached.
    void StartBench();
    RichEdit& Edit() const { return View()->GetRichEditCtrl(); }
    // Key-top characters of the codes at the end of the text (through the view, as
    // recording puts them there); 0 puts a line break.
    void AppendKeys(const std::vector<uint8_t>& codes);
    void AppendText(const QString& text);
    void CaretToStart() { Edit().SetSel(0, 0); }

    int State() const { return m_app->GetStateDiagram().GetStateID(); }
    void Command(uint32_t id) { m_frame->Router().Execute(id); }
    // Handles events and fires the play's timers (2, 3 only when asked, 4) until the play
    // is back at Stop with nothing left to do; false when it does not get there.
    bool PlayToStop(bool fireReleaseTimer = false, int boundMs = 20000);
    // Settles, then fires one timer if it runs; true when it ran.
    bool FireIfActive(uint32_t id);
    // The codes the engine received through the key-log input task since the bench began.
    std::vector<uint8_t> PlayedKeys() const;
    // Every character's colour as the view holds it (play highlight, else its own).
    std::vector<COLORREF> ShownColors() const;
    // The colours the view's characters are painted in on screen.
    std::vector<COLORREF> PaintedColors() const;
    bool NoWorkerWaits();

    FakeFileDialogs m_dialogs;
};

} // namespace playback
