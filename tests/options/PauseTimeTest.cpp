// The pause time as the key-log page's two lists show it, and back.
#include "options/PauseTime.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace PauseTime;

// Gives the seconds value at position index of the list offered for these minutes; the caller must
// keep index inside that list.
int Seconds(int minutes, int index)
{
    return SecondsListFor(minutes)[size_t(index)];
}

TEST(PauseTime, SplitsAndJoinsInStepsOfTenSeconds)
{
    // The stored value counts half seconds, as the rows show. For example, 150 is 75 s, which
    // splits into 1 minute and 10 seconds with the 5 s dropped, and joins back as 70 s, written
    // 140.
    const struct {
        int stored;
        int minutes;
        int seconds;
        int written;
    } cases[] = {
        {20, 0, 10, 20},     // 10 s, the shortest
        {1200, 10, 0, 1200}, // 10 min, the longest
        {150, 1, 10, 140},   // 75 s keeps only its tens
        {1190, 9, 50, 1180}, // 9 min 55 s
        {120, 1, 0, 120},    // 1 min
        {118, 0, 50, 100},   // 59 s
    };
    // Each row checks the split minutes, the seconds the index points at, and the value joined
    // back, with the stored value printed on failure.
    for (const auto& c : cases) {
        const Selection selection = SplitPauseTime(c.stored);
        EXPECT_EQ(selection.minutes, c.minutes) << c.stored;
        EXPECT_EQ(Seconds(selection.minutes, selection.secondsIndex), c.seconds) << c.stored;
        EXPECT_EQ(JoinPauseTime(selection), c.written) << c.stored;
    }
}

// The list depends on the minutes: with 0 minutes it starts at 10, and with 10 minutes it holds
// only 0.
TEST(PauseTime, TheSecondsListDependsOnTheMinutes)
{
    EXPECT_EQ(SecondsListFor(0).size(), 5u);
    EXPECT_EQ(SecondsListFor(0).front(), 10);
    EXPECT_EQ(SecondsListFor(1).size(), 6u);
    EXPECT_EQ(SecondsListFor(9).back(), 50);
    ASSERT_EQ(SecondsListFor(10).size(), 1u);
    EXPECT_EQ(SecondsListFor(10).front(), 0);
}

// RemapSecondsIndex sees only the two list sizes and the old index. For example, index 0 ("0") of
// the six-entry 1-minute list lands on index 0 of the five-entry 0-minute list, which is 10.
TEST(PauseTime, ChangingTheMinutesKeepsTheSecondsWherePossible)
{
    const struct {
        int fromMinutes, fromSeconds, toMinutes, toSeconds;
    } cases[] = {
        {1, 30, 0, 30},                                 // the same number of seconds
        {1, 0, 0, 10},                                  // no "0" with 0 minutes
        {0, 10, 1, 10}, {0, 50, 5, 50}, {3, 40, 10, 0}, // only "0" with 10 minutes
        {10, 0, 3, 0},  {10, 0, 0, 10},                 // a pause of at least 10 s, never none
        {2, 20, 7, 20},
    };
    for (const auto& c : cases) {
        const auto from = SecondsListFor(c.fromMinutes);
        const auto to = SecondsListFor(c.toMinutes);
        // Each row's fromSeconds is in its list, so the index found is never past the end.
        const int fromIndex = int(std::find(from.begin(), from.end(), c.fromSeconds) - from.begin());
        const int index = RemapSecondsIndex(int(from.size()), int(to.size()), fromIndex);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, int(to.size()));
        EXPECT_EQ(to[size_t(index)], c.toSeconds)
            << c.fromMinutes << ":" << c.fromSeconds << " -> " << c.toMinutes;
        // Whatever the remap gives, the joined pause is at least 20, the stored form of 10 s.
        EXPECT_GE(JoinPauseTime({c.toMinutes, index}), 20);
    }
}

// Minutes or indexes outside the lists are brought back into 20..1200 when joined. Stored values
// outside that range split to 0 or 10 minutes.
TEST(PauseTime, OutOfRangeSelectionsStillGiveAValidSetting)
{
    for (const Selection selection :
         {Selection{-1, -1}, Selection{11, 3}, Selection{0, 9}, Selection{10, 5}}) {
        const int written = JoinPauseTime(selection);
        EXPECT_GE(written, 20);
        EXPECT_LE(written, 1200);
    }
    EXPECT_EQ(SplitPauseTime(0).minutes, 0);
    EXPECT_EQ(SplitPauseTime(5000).minutes, 10);
}

} // namespace
