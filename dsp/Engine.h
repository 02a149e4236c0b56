#pragma once

#include "dsp/Settings.h"

#include <array>
#include <atomic>

namespace lorvel
{
/** The static and dynamic equaliser: high-pass, six bands, low-pass, output gain. Audio thread only,
    except `dynGainDb`, which the graph reads. */
class Engine
{
public:
    void prepare (double sampleRate);
    void setSettings (const Settings& settings);

    /** The next block starts at the target coefficients instead of gliding there. */
    void snapToTargets();

    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    std::array<std::atomic<float>, numBands> dynGainDb {};

private:
    double sampleRate = 44100.0;
};
} // namespace lorvel
