#pragma once

// The ids of the six key-log states, one set for the state machine that owns the states,
// the key-log documents that ask their host for the state, and the main window. An id
// also names where a step leads: the state Enter resumes a pause to, and the Stop or
// Pause held back until a busy calculator is free. STATE_NONE stands for no state and
// no step.
inline constexpr int STATE_NONE = 0;
inline constexpr int STATE_STOP = 1;
inline constexpr int STATE_PLAY = 2;
inline constexpr int STATE_STEP = 3;
inline constexpr int STATE_PAUSE = 4;
inline constexpr int STATE_RECORD = 5;
inline constexpr int STATE_PAUSESTEP = 6;

// The states in which a key log is being played (paused ones included).
inline constexpr bool IsPlayStateId(int stateId)
{
    return stateId == STATE_PLAY || stateId == STATE_STEP || stateId == STATE_PAUSE ||
           stateId == STATE_PAUSESTEP;
}
