#pragma once

#include "family/Weigher.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace render
{
/** Integrated loudness after ITU-R BS.1770: the family's K-weighting, channels summed with weight
    1 (mono or stereo), 400 ms blocks overlapping by 75 %, an absolute gate at -70 LUFS and a
    relative gate 10 LU below the loudness of the blocks that pass it. One thread at a time. */
class LoudnessMeter
{
public:
    explicit LoudnessMeter (double sampleRate);

    /** Feeds the next samples; blocks may have any length but must keep their channel count. */
    void add (const juce::AudioBuffer<float>& buffer);

    /** LUFS of everything added so far; minus infinity when no block passes the gates (silence, or
        less than 400 ms). */
    double integratedLoudness() const;

    /** Gates the mean squares (summed over channels) of the 400 ms blocks and gives their loudness. */
    static double gatedLoudness (const std::vector<double>& blockPowers);

private:
    family::Weigher weigher;
    double sampleRate;
    int stepLength;             // samples in 100 ms, a quarter block
    int stepFilled = 0;         // samples in the step being summed
    double stepEnergy = 0.0;    // sum over channels and samples of the weighted squares
    std::vector<double> steps;  // mean square per complete step
};
} // namespace render
