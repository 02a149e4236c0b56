#pragma once

#include "dsp/Sensitivity.h"

namespace lorvel
{
/** The suppressor's controls, copied from the parameters before every block. Before the first block
    they hold the values below. */
struct SuppressorSettings
{
    bool active = false;
    float depth = 0.6f;        // 0..1
    float threshDb = 3.0f;     // 0..24
    float widthOct = 0.3f;     // 0.01..1
    float attackMs = 8.0f;     // 1..50
    float releaseMs = 120.0f;  // 5..500
    float lowHz = 20.0f;       // 20..2000
    float highHz = 20000.0f;   // 2000..20000
    float mix = 1.0f;          // 0..1
    bool delta = false;
    bool key = false;
    SensitivityPoints sensitivityDb {}; // point order, -24..12 dB

    /** True when the per-bin curve (sensitivity, band limits, threshold) built for `other` serves these too. */
    bool sameCurve (const SuppressorSettings& other) const noexcept
    {
        return threshDb == other.threshDb && lowHz == other.lowHz && highHz == other.highHz
               && sensitivityDb == other.sensitivityDb;
    }

    /** True when the time factors worked out for `other` serve these too. */
    bool sameTiming (const SuppressorSettings& other) const noexcept
    {
        return attackMs == other.attackMs && releaseMs == other.releaseMs;
    }

    /** True when the per-bin averaging windows built for `other` serve these too. */
    bool sameWindows (const SuppressorSettings& other) const noexcept
    {
        return widthOct == other.widthOct && key == other.key;
    }
};
} // namespace lorvel
