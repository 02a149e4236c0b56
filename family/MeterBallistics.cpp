/*
 * Turns tap readings into moving display values: levels rise at once and fall by a fixed step per
 * tick. The state carries over between ticks, so tick must run at a steady rate.
 */
#include "family/MeterBallistics.h"

#include <cmath>

namespace family
{
namespace
{
constexpr float barFallDbPerTick = 1.2f;
constexpr int holdTicks = 60;
constexpr float holdFallDbPerTick = 0.6f;
constexpr int overTicks = 90;
constexpr float smallestPeak = 1.0e-6f;
constexpr float tameFromDb = -14.0f, tameSpanDb = 10.0f;
} // namespace

// Continuous at -14 dB and flattening above it: 0 dB becomes -14 + 10 * (1 - exp(-1.4)), about
// -6.5 dB.
float MeterBallistics::tamed (float levelDb)
{
    if (levelDb <= tameFromDb)
        return levelDb;
    return tameFromDb + tameSpanDb * (1.0f - std::exp (-(levelDb - tameFromDb) / tameSpanDb));
}

void MeterBallistics::tick (const MeterTap::Reading& reading, bool pictureMode)
{
    shownChannels = reading.channels < 2 ? 1 : 2;

    if (reading.over && !pictureMode)
        overCountdown = overTicks;
    else
        overCountdown = std::max (overCountdown - 1, 0);

    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        auto& c = channels[ch];
        // The floor keeps log10 away from zero; 1.0e-6 gives -120 dB, equal to silenceDb.
        auto level = reading.samples > 0 ? 20.0f * std::log10 (std::max (reading.peak[ch], smallestPeak)) : silenceDb;
        auto peak = reading.peak[ch];
        if (pictureMode)
        {
            level = tamed (level);
            peak = std::pow (10.0f, level / 20.0f);
        }

        c.barDb = level > c.barDb ? level : std::max (c.barDb - barFallDbPerTick, level);

        if (level >= c.holdDb)
        {
            c.holdDb = level;
            c.holdAge = 0;
        }
        else if (++c.holdAge > holdTicks)
        {
            // The age is not reset here, so once the wait is over the line drops on each tick
            // until a level reaches it.
            c.holdDb = std::max (c.holdDb - holdFallDbPerTick, level);
        }

        loudestPeak = std::max (loudestPeak, peak);
    }
}

void MeterBallistics::restartNumber()
{
    loudestPeak = 0.0f;
    overCountdown = 0;
    for (auto& c : channels)
        c.holdDb = restartHoldDb;
}
} // namespace family
