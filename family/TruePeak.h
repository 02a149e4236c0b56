#pragma once

#include <array>

namespace family
{
/** Estimates the level between the samples by 4-times oversampling: four 32-tap polyphase branches
    of a windowed-sinc low-pass at the incoming Nyquist frequency. Audio thread only. */
class TruePeak
{
public:
    static constexpr int numPhases = 4;
    static constexpr int tapsPerPhase = 32;

    TruePeak();

    /** Pushes a block through the detector and returns its largest sample or in-between magnitude. */
    float blockPeak (const float* samples, int numSamples) noexcept;

private:
    // Tap k of phase j is element numPhases * k + j, so the four phases of one input sample are adjacent.
    alignas (16) std::array<float, numPhases * tapsPerPhase> taps {};
    std::array<float, 2 * tapsPerPhase> history {};
    int position = 0;
};
} // namespace family
