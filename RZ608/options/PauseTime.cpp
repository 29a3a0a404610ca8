/*
 * Converts between the half-second pause setting and the minutes and seconds lists. SecondsListFor
 * decides which seconds each minutes value offers. SplitPauseTime and JoinPauseTime both index
 * into that list to go from the setting to a selection and back. RemapSecondsIndex keeps a seconds
 * pick when the list changes length.
 */
#include "PauseTime.h"

#include <algorithm>
#include <array>

namespace PauseTime {

namespace {

constexpr std::array<int, 6> kSeconds = {0, 10, 20, 30, 40, 50};
constexpr int kMaxMinutes = 10;
constexpr int kMinHalfSeconds = 20;
constexpr int kMaxHalfSeconds = 1200;

} // namespace

std::span<const int> SecondsListFor(int minutes)
{
    const std::span<const int> all(kSeconds);
    // Dropping "0" at 0 minutes keeps a pause at 10 s or more; 10 minutes allows only "0", giving
    // the maximum.
    if (minutes <= 0)
        return all.subspan(1);
    if (minutes >= kMaxMinutes)
        return all.first(1);
    return all;
}

Selection SplitPauseTime(int halfSeconds)
{
    // Half seconds times 500 ms, divided by 1000, gives whole seconds, rounded down; for example,
    // 150 becomes 75.
    const unsigned seconds = unsigned(halfSeconds) * 500u / 1000u;
    Selection selection;
    selection.minutes = int(std::min(seconds / 60u, unsigned(kMaxMinutes)));
    selection.secondsIndex = selection.minutes == kMaxMinutes ? 0 : int(seconds % 60u / 10u);
    // The 0-minute list starts at 10 s, so indexes shift down by one. For example, 15 s gives
    // index 1, which becomes 0, and shows as "10".
    if (selection.minutes == 0)
        selection.secondsIndex = std::max(0, selection.secondsIndex - 1);
    return selection;
}

int JoinPauseTime(const Selection& selection)
{
    const int minutes = std::clamp(selection.minutes, 0, kMaxMinutes);
    const std::span<const int> list = SecondsListFor(minutes);
    const int index = std::clamp(selection.secondsIndex, 0, int(list.size()) - 1);
    // Example: 1 minute at index 2 gives 120 + 40 = 160 half seconds (80 s).
    return std::clamp(minutes * 120 + list[size_t(index)] * 2, kMinHalfSeconds, kMaxHalfSeconds);
}

int RemapSecondsIndex(int fromCount, int toCount, int index)
{
    int remapped = index;
    if (toCount == fromCount)
        remapped = index;
    else if (fromCount == 1 || toCount == 1)
        remapped = 0; // the 10-minute list holds only "0"; from it, 10 s or 0 s
    else if (toCount < fromCount)
        remapped = index - 1; // into the 0-minute list, which starts at 10 s
    else
        remapped = index + 1;
    // The clamp keeps a -1 (no selection) or a shifted index inside the new list.
    return std::clamp(remapped, 0, toCount - 1);
}

} // namespace PauseTime
