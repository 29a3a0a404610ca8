#pragma once

// The one definition of the system's private message ids. The program, the device
// plug-in and the engine bridge all take their ids from here; no other file defines
// one. Standard window-message constants live in WinTypes.h.
#include "WinTypes.h"

#include <cstdint>

// Key-log document and view, key-log play control.
constexpr uint32_t WM_APP_KEY_LOG_UPDATE = WM_APP + 10; // 0x800A
constexpr uint32_t WM_APP_KEY_LOG_RECORD = WM_APP + 11; // 0x800B
constexpr uint32_t WM_APP_KEY_LOG_PLAY = WM_APP + 12;   // 0x800C
constexpr uint32_t WM_APP_KEY_LOG_MOVE = WM_APP + 13;   // 0x800D
constexpr uint32_t WM_APP_KEY_LOG_START = WM_APP + 14;  // 0x800E
constexpr uint32_t WM_APP_KEY_LOG_END = WM_APP + 15;    // 0x800F

// Key pad and keyboard routing.
constexpr uint32_t WM_APP_KEY_EVENT = WM_APP + 100;     // 0x8064
constexpr uint32_t WM_APP_KEY_HIGHLIGHT = WM_APP + 101; // 0x8065
constexpr uint32_t WM_APP_KEY_INPUT = WM_APP + 102;     // 0x8066
constexpr uint32_t WM_APP_CHAR_INPUT = WM_APP + 103;    // 0x8067

// Engine task messages, posted by the engine thread's task callbacks.
constexpr uint32_t WM_APP_TASK_BASE = WM_APP + 200;           // 0x80C8
constexpr uint32_t WM_APP_TASK_KEYLOGSETUP = WM_APP + 201;    // 0x80C9
constexpr uint32_t WM_APP_TASK_KEYLOGDATAOUT = WM_APP + 202;  // 0x80CA
constexpr uint32_t WM_APP_TASK_KEYLOGDATAIN = WM_APP + 203;   // 0x80CB
constexpr uint32_t WM_APP_TASK_GETCOPYDATA = WM_APP + 204;    // 0x80CC
constexpr uint32_t WM_APP_TASK_SETCOPYDATA = WM_APP + 205;    // 0x80CD
constexpr uint32_t WM_APP_TASK_DISPLAYCAPTURE = WM_APP + 206; // 0x80CE
constexpr uint32_t WM_APP_TASK_DIRECTKEY = WM_APP + 207;      // 0x80CF
constexpr uint32_t WM_APP_TASK_GETSPREADSDATA = WM_APP + 208; // 0x80D0
constexpr uint32_t WM_APP_TASK_SETSPREADSDATA = WM_APP + 209; // 0x80D1
constexpr uint32_t WM_APP_TASK_CHECK = WM_APP + 210;          // 0x80D2
constexpr uint32_t WM_APP_TASK_GETSDCARDPATH = WM_APP + 211;  // 0x80D3

// Bars, screen window, file hand-over. WM_APP_OPEN_FILE is also the tag of the
// second instance's hand-over record.
constexpr uint32_t WM_APP_LCD_BAR_SIZE = WM_APP + 300;  // 0x812C
constexpr uint32_t WM_APP_KEY_BAR_SIZE = WM_APP + 301;  // 0x812D
constexpr uint32_t WM_APP_GET_LCD_FRAME = WM_APP + 302; // 0x812E
constexpr uint32_t WM_APP_GET_LCD_RECT = WM_APP + 303;  // 0x812F
constexpr uint32_t WM_APP_OPEN_FILE = WM_APP + 304;     // 0x8130
constexpr uint32_t WM_APP_DOCK_BARS = WM_APP + 305;     // 0x8131
constexpr uint32_t WM_APP_KEY_STATE = WM_APP + 400;     // 0x8190

// Update check.
constexpr uint32_t WM_USER_UPDATE_CHECKED = WM_USER + 200;   // 0x04C8
constexpr uint32_t WM_USER_UPDATE_START = WM_USER + 301;     // 0x052D
constexpr uint32_t WM_USER_UPDATE_TIMER_ON = WM_USER + 302;  // 0x052E
constexpr uint32_t WM_USER_UPDATE_TIMER_OFF = WM_USER + 303; // 0x052F
constexpr uint32_t WM_USER_UPDATE_SHOW = WM_USER + 304;      // 0x0530

// Notice codes of the key-log edit bar to the key-log view (carried by WM_NOTIFY).
constexpr uint32_t KLN_SETFORMAT = 0x1000;
constexpr uint32_t KLN_GETFORMAT = 0x1001;

static_assert(WM_APP_KEY_LOG_UPDATE == 0x800A && WM_APP_KEY_STATE == 0x8190);
static_assert(WM_APP_TASK_GETSDCARDPATH == 0x80D3 && WM_APP_DOCK_BARS == 0x8131);
static_assert(WM_USER_UPDATE_CHECKED == 0x04C8 && WM_USER_UPDATE_SHOW == 0x0530);
