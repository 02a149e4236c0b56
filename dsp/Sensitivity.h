#pragma once

#include <array>
#include <cstddef>

namespace lorvel
{
inline constexpr int numSensitivityPoints = 10;

using SensitivityPoints = std::array<float, numSensitivityPoints>;

/** Frequencies of the sensitivity points in Hz, lowest first. */
inline constexpr SensitivityPoints sensitivityFreqs { 30.0f, 60.0f, 120.0f, 250.0f, 500.0f,
                                                      1000.0f, 2000.0f, 4000.0f, 7000.0f, 12000.0f };

/** Parameter ID of sensitivity point k (0 = lowest frequency). The IDs are rotated against the point
    order ("supS8" is point 0) and saved projects depend on that, so every reader goes through here. */
const char* sensitivityParamId (int k);

/** Where a frequency sits on the sensitivity curve, whatever the point values: between points `lower`
    and `upper` with the eased weight of the upper one; outside the outer points both are the nearest
    point. Worth keeping for a fixed set of frequencies, such as the bins of a spectrum. */
struct SensitivityPosition
{
    int lower = 0;
    int upper = 0;
    double weight = 0.0;
};

SensitivityPosition sensitivityPositionAtLog2Hz (double log2Hz) noexcept;

inline float sensitivityDbAt (const SensitivityPosition& position, const SensitivityPoints& pointsDb) noexcept
{
    const auto lowerDb = pointsDb[(std::size_t) position.lower];
    return (float) (lowerDb + (pointsDb[(std::size_t) position.upper] - lowerDb) * position.weight);
}

/** The sensitivity curve in dB at a frequency given as log2 (Hz): flat outside the outer points,
    a smoothstep on the logarithmic frequency axis between neighbouring points. */
float sensitivityDbAtLog2Hz (double log2Hz, const SensitivityPoints& pointsDb) noexcept;

float sensitivityDbAt (double freqHz, const SensitivityPoints& pointsDb) noexcept;
} // namespace lorvel
