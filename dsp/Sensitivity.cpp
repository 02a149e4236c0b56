/*
 * Evaluates the curve in two steps: a search on the log2 axis yields two neighbouring points and
 * an eased weight, then the header's blend applies them to the dB values. The first step never
 * reads those values, so a position stays valid while they change.
 */
#include "dsp/Sensitivity.h"

#include "dsp/Smoothstep.h"

#include <cmath>
#include <cstddef>

namespace lorvel
{
namespace
{
// Built when the library loads, so the first use on the audio thread neither computes nor waits on
// a guard for it.
const auto log2Freqs = []
{
    std::array<double, numSensitivityPoints> result {};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = std::log2 ((double) sensitivityFreqs[i]);
    return result;
}();
} // namespace

const char* sensitivityParamId (int k)
{
    static constexpr std::array<const char*, numSensitivityPoints> ids {
        "supS8", "supS9", "supS0", "supS1", "supS2", "supS3", "supS4", "supS5", "supS6", "supS7"
    };
    return ids[(std::size_t) k];
}

SensitivityPosition sensitivityPositionAtLog2Hz (double log2Hz) noexcept
{
    constexpr auto last = numSensitivityPoints - 1;
    if (log2Hz <= log2Freqs[0])
        return { 0, 0, 0.0 };
    if (log2Hz >= log2Freqs[(std::size_t) last])
        return { last, last, 0.0 };

    // The early returns leave log2Hz below the last point, so `i + 1` stays in range.
    std::size_t i = 0;
    while (log2Hz >= log2Freqs[i + 1])
        ++i;
    // For 90 Hz, between 60 and 120, t is log2 (1.5) = 0.585 and the eased weight 0.626.
    const auto t = (log2Hz - log2Freqs[i]) / (log2Freqs[i + 1] - log2Freqs[i]);
    return { (int) i, (int) i + 1, smoothstep (t) };
}

float sensitivityDbAtLog2Hz (double log2Hz, const SensitivityPoints& pointsDb) noexcept
{
    return sensitivityDbAt (sensitivityPositionAtLog2Hz (log2Hz), pointsDb);
}

float sensitivityDbAt (double freqHz, const SensitivityPoints& pointsDb) noexcept
{
    return sensitivityDbAtLog2Hz (std::log2 (freqHz), pointsDb);
}
} // namespace lorvel
