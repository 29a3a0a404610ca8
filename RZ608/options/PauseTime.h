#pragma once

// The pause auto-release time of the key-log options page as its two lists show it:
// minutes 0 to 10, and seconds in steps of 10 from a list that depends on the minutes
// (a pause is at least 10 s and at most 10 min). The setting counts half seconds.
#include <span>

namespace PauseTime {

// The seconds each list offers: 10 to 50 with 0 minutes, only 0 with 10 minutes, 0 to 50
// otherwise.
std::span<const int> SecondsListFor(int minutes);

struct Selection {
    int minutes = 0;
    int secondsIndex = 0; // into SecondsListFor(minutes)
};

// The lists' selections for a setting; the seconds drop to a step of 10 (75 s shows as
// 1 min 10 s).
Selection SplitPauseTime(int halfSeconds);
// The setting for two selections, always within 20 to 1200.
int JoinPauseTime(const Selection& selection);

// The seconds selection once the minutes change from a list of fromCount entries to one
// of toCount entries: the same number of seconds where the new list has it, "10" for "0"
// in the 0-minute list, and the first entry coming from or going to the 10-minute list.
int RemapSecondsIndex(int fromCount, int toCount, int index);

} // namespace PauseTime
