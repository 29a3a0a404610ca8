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
// through; the same when the lock file cannot be made there, %2 the system's reason; %1
// the file the running instance did not take.
constexpr uint32_t HandOverUnavailable = 45130;
constexpr uint32_t HandOverNoLock = 45145;
constexpr uint32_t HandOverRefused = 45131;
// The first line of the report of settings the exit could not save (then the file and why).
constexpr uint32_t SettingsNotSaved = 45150;
// The calculator update. A backup it cannot use: %1 its folder, %2 why (one of the four
// after it), %3 the name it is kept under. Why: %1 the bytes the file holds, %2 those it
// held when it was made; %1 the system's words.
constexpr uint32_t BackupNotRestored = 45151;
constexpr uint32_t BackupSizeDiffers = 45152;
constexpr uint32_t BackupChanged = 45153;
constexpr uint32_t BackupUnreadable = 45154;
constexpr uint32_t BackupUnmarked = 45155;
// An update that cannot write where it must: %1 the folder, %2 why.
constexpr uint32_t UpdateCannotWrite = 45156;
} // namespace StringId

std::span<const ResourceText> EnglishTexts();

// Makes the English table the built-in one every lookup falls back to.
void InstallEnglishTexts();
