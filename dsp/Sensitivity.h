#pragma once

#include <array>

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

/** The sensitivity curve in dB at a frequency given as log2 (Hz): flat outside the outer points,
    a smoothstep on the logarithmic frequency axis between neighbouring points. */
float sensitivityDbAtLog2Hz (double log2Hz, const SensitivityPoints& pointsDb) noexcept;

float sensitivityDbAt (double freqHz, const SensitivityPoints& pointsDb) noexcept;
} // namespace lorvel
