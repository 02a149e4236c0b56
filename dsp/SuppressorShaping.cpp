#include "dsp/SuppressorShaping.h"

#include <algorithm>
#include <cmath>

namespace lorvel
{
namespace
{
double smoothstep (double x) noexcept
{
    return x * x * (3.0 - 2.0 * x);
}
} // namespace

float suppressorBandEdge (double log2Hz, double lowHz, double highHz) noexcept
{
    const auto aboveLow = std::clamp (log2Hz - std::log2 (lowHz) + 0.5, 0.0, 1.0);
    const auto belowHigh = std::clamp (std::log2 (highHz) - log2Hz + 0.5, 0.0, 1.0);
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
