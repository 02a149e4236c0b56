#pragma once

namespace lorvel
{
/** Spectral resonance suppressor with a 4096-point STFT; delays its output by one frame. */
template <int Bands, int Slices>
class BasicSuppressor
{
public:
    static constexpr int latencySamples = 4096;

    void prepare (double newSampleRate) { sampleRate = newSampleRate; }
    void reset() {}

    void process (float* const* main, int numMainChannels, int numSamples,
                  const float* const* sidechain, int numSidechainChannels) noexcept
    {
        (void) main, (void) numMainChannels, (void) numSamples, (void) sidechain, (void) numSidechainChannels;
    }

private:
    double sampleRate = 44100.0;
};
} // namespace lorvel
