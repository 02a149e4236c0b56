#pragma once

namespace lorvel
{
/** How much the suppressor acts at a frequency between the band limits, all given as log2 (Hz): fully
    from half an octave inside each limit, not at all from half an octave outside (smoothstep between). */
float suppressorBandEdge (double log2Hz, double log2LowHz, double log2HighHz) noexcept;

/** 0 where the sensitivity curve is at -24 dB (switched off), 1 from -18 dB upward. */
float suppressorGate (float sensitivityDb) noexcept;

/** Threshold change from the sensitivity curve: a positive value lowers the threshold by 0.6 dB per dB,
    a negative one raises it 1 dB per dB. */
float suppressorThresholdShiftDb (float sensitivityDb) noexcept;
} // namespace lorvel
