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

float sensitivityDbAtLog2Hz (double log2Hz, const SensitivityPoints& pointsDb) noexcept
{
    constexpr auto last = (std::size_t) numSensitivityPoints - 1;
    if (log2Hz <= log2Freqs[0])
        return pointsDb[0];
    if (log2Hz >= log2Freqs[last])
        return pointsDb[last];

    std::size_t i = 0;
    while (log2Hz >= log2Freqs[i + 1])
        ++i;

    const auto t = (log2Hz - log2Freqs[i]) / (log2Freqs[i + 1] - log2Freqs[i]);
    return (float) (pointsDb[i] + (pointsDb[i + 1] - pointsDb[i]) * smoothstep (t));
}

float sensitivityDbAt (double freqHz, const SensitivityPoints& pointsDb) noexcept
{
    return sensitivityDbAtLog2Hz (std::log2 (freqHz), pointsDb);
}
} // namespace lorvel
