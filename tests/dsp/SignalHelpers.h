#pragma once

#include "FilterResponse.h"

#include <cmath>
#include <random>
#include <vector>

namespace testsupport
{
inline std::vector<float> sine (double frequency, double amplitude, double sampleRate, int numSamples)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequency * i / sampleRate));
    return out;
}

inline std::vector<float> noise (unsigned seed, double amplitude, int numSamples)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist ((float) -amplitude, (float) amplitude);
    std::vector<float> out ((size_t) numSamples);
    for (auto& x : out)
        x = dist (rng);
    return out;
}

/** Amplitude of the `frequency` component of `signal[start, end)`, by projection on sine and cosine. */
inline double amplitudeAt (const std::vector<float>& signal, double frequency, double sampleRate, int start, int end)
{
    double re = 0.0, im = 0.0;
    for (int i = start; i < end; ++i)
    {
        const auto phase = 2.0 * pi * frequency * i / sampleRate;
        re += signal[(size_t) i] * std::cos (phase);
        im += signal[(size_t) i] * std::sin (phase);
    }
    return 2.0 * std::hypot (re, im) / (end - start);
}

/** A window of whole periods of `frequency` ending near `end`, so the projection has no leakage. */
inline int wholePeriodsStart (double frequency, double sampleRate, int end, int minLength)
{
    const auto period = sampleRate / frequency;
    const auto periods = std::ceil (minLength / period);
    return end - (int) std::lround (periods * period);
}
} // namespace testsupport
