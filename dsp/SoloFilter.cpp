/*
 * Cross-fades the input with a filtered copy, sample by sample, carrying filter state and mix from
 * block to block. Low- and high-pass run two identical biquads in series, band-pass just the
 * first. To finish a solo, `process` must keep being called with mode off until the mix has
 * decayed; it then clears the state, and further calls in that mode return at once.
 */
#include "dsp/SoloFilter.h"

#include "dsp/FilterDesign.h"

#include <algorithm>

namespace lorvel
{
namespace
{
constexpr float mixStep = 0.004f;
constexpr float silentMix = 0.001f;
constexpr double minBandPassQ = 0.5;
constexpr double passQ = 1.414 / 2.0; // both stages Butterworth-like: alpha = sin(w0) / 1.414
} // namespace

bool SoloFilter::isCleared() const noexcept
{
    for (const auto& stage : stages)
        for (int ch = 0; ch < numChannels; ++ch)
            if (stage.s1[ch] != 0.0 || stage.s2[ch] != 0.0)
                return false;
    return true;
}

void SoloFilter::process (float* const* channels, int numChannelsIn, int numSamples, int mode, double frequency, double q, double sampleRate) noexcept
{
    mode = std::clamp (mode, (int) off, (int) highPass);
    if (mode == off && soloMix == 0.0f)
        return;

    Coeffs coeffs;
    auto stagesUsed = 1;
    if (mode == lowPass || mode == highPass)
    {
        coeffs = mode == lowPass ? design::lowPass (sampleRate, frequency, passQ) : design::highPass (sampleRate, frequency, passQ);
        stagesUsed = 2;
    }
    else
    {
        // Mode off: a fading solo ends on a band-pass made from the values stored with it.
        coeffs = design::bandPass (sampleRate, frequency, std::max (q, minBandPassQ));
    }

    const auto target = mode == off ? 0.0f : 1.0f;
    const auto channelsUsed = std::clamp (numChannelsIn, 0, numChannels);

    for (int i = 0; i < numSamples; ++i)
    {
        // Closes 0.4 % of the remaining gap per sample, so a fade-out from 1 needs about 1724
        // samples to fall below `silentMix`.
        soloMix += (target - soloMix) * mixStep;

        for (int ch = 0; ch < channelsUsed; ++ch)
        {
            const double x = channels[ch][i];
            auto filtered = x;
            for (int s = 0; s < stagesUsed; ++s)
            {
                auto& stage = stages[s];
                const auto y = coeffs.b0 * filtered + stage.s1[ch];
                stage.s1[ch] = coeffs.b1 * filtered - coeffs.a1 * y + stage.s2[ch];
                stage.s2[ch] = coeffs.b2 * filtered - coeffs.a2 * y;
                filtered = y;
            }
            channels[ch][i] = (float) (x + soloMix * (filtered - x));
        }
    }

    // Snapping to exactly 0 is what lets the early return compare for equality; zeroed stages keep
    // this solo's tail out of the next one.
    if (mode == off && soloMix < silentMix)
    {
        soloMix = 0.0f;
        for (auto& stage : stages)
            stage = Stage {};
    }
}
} // namespace lorvel
