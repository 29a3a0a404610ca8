// The key-log view's background colour, which follows the mode and the state.
#include "MainFrame.h"
#include "KeyLogPlayer.h"
#include "settings/RZ608_Params.h"
#include "enginehost/StateDiagram.h"

#include <iterator>

namespace {

// Without a state the view shows the window colour of its mode.
constexpr COLORREF kEditorNoStateColor = 0xFFFFFF;
constexpr COLORREF kEmulatorNoStateColor = 0xC8D0D4;

// One row of the colour settings: the emulator mode's and the editor mode's member.
struct BackColorRow {
    COLORREF CRZ608_SaveParams::*emulator;
    COLORREF CRZ608_SaveParams::*editor;
};

using P = CRZ608_SaveParams;
constexpr BackColorRow kReleaseWaitRow{&P::m_crOprtBackReleaseWait, &P::m_crEditBackReleaseWait};
// Indexed by state id - 1 (Stop, Play, Step, Pause, Record, PauseStep).
constexpr BackColorRow kStateRows[] = {
    {&P::m_crOprtBackStop, &P::m_crEditBackStop},     {&P::m_crOprtBackPlay, &P::m_crEditBackPlay},
    {&P::m_crOprtBackStep, &P::m_crEditBackStep},     {&P::m_crOprtBackPause, &P::m_crEditBackPause},
    {&P::m_crOprtBackRecord, &P::m_crEditBackRecord}, {&P::m_crOprtBackPauseStep, &P::m_crEditBackPauseStep},
};
static_assert(std::size(kStateRows) == size_t(STATE_PAUSESTEP));

} // namespace

COLORREF CMainFrame::GetKeyLogBackColor() const
{
    const int state = GetStateID();
    if (!m_pParams || state < STATE_STOP || state > STATE_PAUSESTEP)
        return m_bEditorMode ? kEditorNoStateColor : kEmulatorNoStateColor;
    // While the pause auto-release counts down, that shows whatever the state.
    const BackColorRow& row =
        m_pKeyLogPlayer->PauseReleaseTime() != 0 ? kReleaseWaitRow : kStateRows[state - 1];
    return m_pParams->m_SaveParams.*(m_bEditorMode ? row.editor : row.emulator);
}
