#pragma once

#include "ResourceModule.h"

#include <cstdint>
#include <span>

// The program's own user-interface texts, English: the one table of string ids and texts.
// The French module (Vessil) carries a text for every id here, with the same placeholders.

// String ids that code names; the message texts (40001 and up) are reached through
// their message codes.
namespace StringId {
constexpr uint32_t OleInitFailed = 100;
constexpr uint32_t EmulatorMode = 138;
constexpr uint32_t EditorMode = 139;
constexpr uint32_t Insert = 45004;
constexpr uint32_t Overwrite = 45005;
constexpr uint32_t StateStop = 45009;
constexpr uint32_t StatePlaying = 45010;
constexpr uint32_t StateStepPlaying = 45011;
constexpr uint32_t StatePaused = 45012;
constexpr uint32_t StateRecording = 45013;
constexpr uint32_t AppTitle = 57344;
constexpr uint32_t UpdateCheckUrl = 45116;
// The hand-over between starts: %1 the folder second starts cannot reach this window
// through; %1 the file the running instance did not take.
constexpr uint32_t HandOverUnavailable = 45130;
constexpr uint32_t HandOverRefused = 45131;
// The first line of the report of settings the exit could not save (then the file and why).
constexpr uint32_t SettingsNotSaved = 45150;
} // namespace StringId

std::span<const ResourceText> EnglishTexts();

// Makes the English table the built-in one every lookup falls back to.
void InstallEnglishTexts();
