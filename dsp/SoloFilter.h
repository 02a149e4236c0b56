#pragma once

#include "dsp/Coeffs.h"

namespace lorvel
{
/** The audition filter that lets the user hear one region on its own: a band-pass, or a 24 dB/oct
    low- or high-pass, cross-faded in and out so that starting and ending a solo never clicks.
    Audio thread only. */
class SoloFilter
{
public:
    enum Mode
    {
        off = 0,
        bandPass = 1,
        lowPass = 2,
        highPass = 3
    };

    /** Runs one block on up to two channels; `mode`, `frequency` and `q` are read once per block. */
    void process (float* const* channels, int numChannels, int numSamples, int mode, double frequency, double q, double sampleRate) noexcept;

    /** 0 dry to 1 fully filtered. */
    float mix() const noexcept { return soloMix; }

    /** Forgets the audio heard so far, keeping the mix. */
    void clearHistory() noexcept
    {
        for (auto& stage : stages)
            stage = {};
    }

    /** True while every filter state is zero. */
    bool isCleared() const noexcept;

private:
    static constexpr int numStages = 2;
    static constexpr int numChannels = 2;

    struct Stage
    {
        double s1[numChannels] {};
        double s2[numChannels] {};
    };

    float soloMix = 0.0f;
    Stage stages[numStages] {};
};
} // namespace lorvel
