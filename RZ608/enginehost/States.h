#pragma once

// The six key-log states. Each decides, for the state machine, what a key press, a typed
// character, a PC key, a key-log action or an engine notice means at this moment: Stop
// is the normal calculator, Record records the keys the engine accepts, Play and Step
// feed a key log to the engine key by key, Pause and PauseStep hold a play. A change of
// state is requested from the engine through the key-log setup task and happens when the
// engine confirms it; only Pause to Stop is immediate.
#include "enginehost/StateDiagram.h"

#include <cstdint>
#include <initializer_list>

class CState {
public:
    explicit CState(CStateDiagram* diagram) : m_pDiagram(diagram) {}
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;
    virtual ~CState() = default;

    virtual int GetID() = 0;
    // A press goes to the engine as (1, row, column), a release as (0, 0, 0).
    virtual uint32_t MouseOperation(bool press, uint8_t keyCode);
    virtual uint32_t DirectKey(uint16_t innerCode);
    virtual int TranslateChar(uint32_t character);
    virtual uint32_t CanDoAction(int target);
    virtual uint32_t DoAction(int target);
    virtual uint32_t PlayData(uint8_t keyCode);
    // Returns the id of the state current after the call.
    virtual int Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task);
    // Non-zero when the device turned the PC key into a key code.
    virtual int KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode);

protected:
    // Asks the engine for the key-log mode that leads to target; 1 once it accepted.
    uint32_t RequestChange(int target, uint8_t mode);
    // The allowed targets of the state, with the busy check every state makes first.
    uint32_t AllowOnly(int target, std::initializer_list<int> allowed);
    bool IsKeylogSetupMessage(uint32_t messageId) const;
    bool IsKeylogDataOutMessage(uint32_t messageId) const;
    bool IsKeylogDataInMessage(uint32_t messageId) const;

    // Play and Step: what a played key allows. AC/ON may be pressed from the moment a key
    // of the log is handed to the engine until the engine answers it, and again after a
    // busy notice of the key-log input task.
    struct PlayWindow {
        bool played = false; // a key was handed to the engine; stays set
        bool accept = false; // AC/ON may be pressed now
    };
    uint32_t PlayMouseOperation(PlayWindow& window, bool press, uint8_t keyCode, bool step);
    uint32_t PlayPlayData(PlayWindow& window, uint8_t keyCode);
    // The input-notice part of the Play and Step rules.
    void PlayInputNotice(PlayWindow& window, StateReq& req, uint32_t messageId, uint32_t notice);

    CStateDiagram* m_pDiagram;
};

class CStateStop : public CState {
public:
    using CState::CState;
    int GetID() override { return STATE_STOP; }
    uint32_t CanDoAction(int target) override;
    uint32_t DoAction(int target) override;
};

class CStatePlay : public CState {
public:
    using CState::CState;
    int GetID() override { return STATE_PLAY; }
    uint32_t MouseOperation(bool press, uint8_t keyCode) override;
    uint32_t DirectKey(uint16_t innerCode) override;
    uint32_t CanDoAction(int target) override;
    uint32_t DoAction(int target) override;
    uint32_t PlayData(uint8_t keyCode) override;
    int Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task) override;
    int KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode) override;

    bool IsPlayed() const { return m_Window.played; }
    bool IsAccepting() const { return m_Window.accept; }

private:
    PlayWindow m_Window;
};

class CStateStep : public CState {
public:
    using CState::CState;
    int GetID() override { return STATE_STEP; }
    uint32_t MouseOperation(bool press, uint8_t keyCode) override;
    uint32_t DirectKey(uint16_t innerCode) override;
    uint32_t CanDoAction(int target) override;
    uint32_t DoAction(int target) override;
    uint32_t PlayData(uint8_t keyCode) override;
    int Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task) override;
    int KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode) override;

    bool IsPlayed() const { return m_Window.played; }
    bool IsAccepting() const { return m_Window.accept; }

private:
    PlayWindow m_Window;
};

class CStatePause : public CState {
public:
    using CState::CState;
    int GetID() override { return STATE_PAUSE; }
    uint32_t MouseOperation(bool press, uint8_t keyCode) override;
    int TranslateChar(uint32_t character) override;
    uint32_t CanDoAction(int target) override;
    uint32_t DoAction(int target) override;
};

class CStateRecord : public CState {
public:
    using CState::CState;
    int GetID() override { return STATE_RECORD; }
    uint32_t DirectKey(uint16_t innerCode) override;
    uint32_t CanDoAction(int target) override;
    uint32_t DoAction(int target) override;
    int Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task) override;
    int KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode) override;
};

class CStatePauseStep : public CState {
public:
    using CState::CState;
    int GetID() override { return STATE_PAUSESTEP; }
    uint32_t MouseOperation(bool press, uint8_t keyCode) override;
    int TranslateChar(uint32_t character) override;
    uint32_t CanDoAction(int target) override;
    uint32_t DoAction(int target) override;
    int Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task) override;
};
