/*
 * Maps a frequency and a sensitivity to the factors that SuppressorTables::buildCurve multiplies
 * into a bin's shape and the shift it subtracts from the threshold.
 */
#include "dsp/SuppressorShaping.h"

#include "dsp/Smoothstep.h"

#include <algorithm>

namespace lorvel
{
float suppressorBandEdge (double log2Hz, double log2LowHz, double log2HighHz) noexcept
{
    // Exactly at a limit this is 0.5, halfway up the one-octave ramp.
    const auto aboveLow = std::clamp (log2Hz - log2LowHz + 0.5, 0.0, 1.0);
    const auto belowHigh = std::clamp (log2HighHz - log2Hz + 0.5, 0.0, 1.0);
    return (float) (smoothstep (aboveLow) * smoothstep (belowHigh));
}

float suppressorGate (float sensitivityDb) noexcept
{
    return std::clamp ((sensitivityDb + 24.0f) / 6.0f, 0.0f, 1.0f);
}

float suppressorThresholdShiftDb (float sensitivityDb) noexcept
{
    return sensitivityDb > 0.0f ? 0.6f * sensitivityDb : sensitivityDb;
}
} // namespace lorvel
