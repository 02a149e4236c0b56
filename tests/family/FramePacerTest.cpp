#include "family/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** The tick times a pacer picks from frames at `hz`, the frame clock rounded to whole milliseconds
    as a millisecond timer delivers it, over `seconds`. */
std::vector<double> tickTimes (double hz, double seconds, double intervalMs = 33.0)
{
    family::FramePacer pacer (intervalMs);
    std::vector<double> ticks;
    for (int frame = 0; frame < (int) (seconds * hz); ++frame)
    {
        const auto now = std::round (1000.0 * frame / hz);
        if (pacer.due (now))
            ticks.push_back (now);
    }
    return ticks;
}
} // namespace

TEST (FramePacer, TicksOnTheFrameNearestEachIntervalAtEveryDisplayRate)
{
    struct Case
    {
        double hz;
        int framesPerTick; // the whole number of frames nearest 33 ms
    };
    for (const auto c : { Case { 30.0, 1 }, Case { 50.0, 2 }, Case { 60.0, 2 }, Case { 100.0, 3 },
                          Case { 120.0, 4 }, Case { 144.0, 5 }, Case { 240.0, 8 } })
    {
        const auto ticks = tickTimes (c.hz, 10.0);
        ASSERT_FALSE (ticks.empty());
        EXPECT_EQ (ticks.front(), 0.0) << c.hz << " Hz: the first frame ticks";
        const auto frameMs = 1000.0 / c.hz;
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_NEAR (ticks[i] - ticks[i - 1], c.framesPerTick * frameMs, 1.0) << c.hz << " Hz, tick " << i;
    }
}

TEST (FramePacer, AFrameAfterALongStallTicksAtOnce)
{
    family::FramePacer pacer (33.0);
    EXPECT_TRUE (pacer.due (0.0));
    EXPECT_FALSE (pacer.due (16.0));
    EXPECT_TRUE (pacer.due (500.0)); // the message thread was busy
    EXPECT_FALSE (pacer.due (516.0));
    EXPECT_TRUE (pacer.due (533.0));
}
