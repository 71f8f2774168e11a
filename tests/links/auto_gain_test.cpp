// The automatic gain's state machine alone: the offsets each step asks
// for, the counts, and where the centre goes.  No port, no link.
#include <gtest/gtest.h>

#include <vector>

#include "links/auto_gain.h"

using namespace korvantis::links;

namespace {

// Runs whole periods of five steps: up and down frames counted per period
// (handed in at steps 3 and 5); answers the offsets asked for.
std::vector<int> RunPeriods(AutoGain& gain, int periods, int up, int down)
{
    std::vector<int> sent;
    for (int p = 0; p < periods; ++p)
        for (int s = 1; s <= 5; ++s) {
            const AutoGain::Step step = gain.Next(s == 3 ? up : s == 5 ? down : 0);
            if (step.SendOffset >= 0)
                sent.push_back(step.SendOffset);
        }
    return sent;
}

}  // namespace

TEST(AutoGainTest, APeriodSetsAboveCountsSetsBelowCounts)
{
    AutoGain gain;
    gain.Start(100);
    struct Expected {
        int offset;
        bool clear;
    } steps[] = {{105, false}, {-1, true}, {95, false}, {-1, true}, {-1, false}};
    const int frames[] = {7, 7, 40, 7, 30};
    for (int i = 0; i < 5; ++i) {
        const AutoGain::Step s = gain.Next(frames[i]);
        EXPECT_EQ(s.SendOffset, steps[i].offset) << "step " << i + 1;
        EXPECT_EQ(s.ClearFrameCount, steps[i].clear) << "step " << i + 1;
    }
    // Only the counts at steps 3 and 5 are taken.
    EXPECT_EQ(gain.UpCount(), 40);
    EXPECT_EQ(gain.DownCount(), 30);
    EXPECT_EQ(gain.Phase(), 5);
}

TEST(AutoGainTest, AfterFivePeriodsTheCentreMovesTowardsTheBusierSide)
{
    struct Case {
        const char* name;
        int up, down;   // frames a period
        int centre;     // after the evaluation
    } cases[] = {
        {"balanced", 100, 100, 100},
        {"more above", 100, 80, 105},
        {"more below", 80, 100, 95},
        {"within 10 %", 105, 100, 100},
        {"too few frames to judge", 60, 40, 100},
    };
    for (const Case& c : cases) {
        AutoGain gain;
        gain.Start(100);
        RunPeriods(gain, 5, c.up, c.down);
        EXPECT_EQ(gain.UpCount(), 5 * c.up) << c.name;
        const AutoGain::Step evaluation = gain.Next(0);
        EXPECT_EQ(gain.Centre(), c.centre) << c.name;
        EXPECT_EQ(evaluation.SendOffset, c.centre + 5) << c.name;
        // A new round starts.
        EXPECT_EQ(gain.Phase(), 0) << c.name;
        EXPECT_EQ(gain.UpCount(), 0) << c.name;
        EXPECT_EQ(gain.DownCount(), 0) << c.name;
        EXPECT_EQ(gain.Ratio(), 100) << c.name;
    }
}

TEST(AutoGainTest, OffsetsStayWithinTheMenusRange)
{
    struct Case {
        int start, up, down;
    } cases[] = {{245, 200, 80}, {45, 80, 200}, {0, 200, 80}, {255, 80, 200}, {300, 200, 80}};
    for (const Case& c : cases) {
        AutoGain gain;
        gain.Start(c.start);
        EXPECT_GE(gain.Centre(), kAgcMinOffset + 5) << c.start;
        EXPECT_LE(gain.Centre(), kAgcMaxOffset - 5) << c.start;
        for (int offset : RunPeriods(gain, 40, c.up, c.down)) {
            EXPECT_GE(offset, kAgcMinOffset) << c.start;
            EXPECT_LE(offset, kAgcMaxOffset) << c.start;
        }
    }
}
