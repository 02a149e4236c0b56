#pragma once

#include "family/Weigher.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace family
{
/** Keeps the output as loud as the input: compares the K-weighted power of the input (before any
    gain, delayed as the processed path is) with that of the processed output, and applies the
    correction. It measures and moves on a grid of `stepLength` samples counted from `prepare`, so
    the result does not depend on how the host cuts its blocks. Audio thread only. */
class GainMatch
{
public:
    static constexpr int stepLength = 32;

    /** Silence, no correction, not primed; the grid restarts. */
    void prepare (double sampleRate) noexcept;

    /** The output follows an input-gain change at once (ratio of new to old linear gain), so the
        measured output history is scaled with it rather than chased. */
    void inputGainChanged (double ratio) noexcept;

    /** Measures a block and applies the correction to every channel of `output`. `delayedInput`
        holds one pointer for each of the first two channels. Steps with samples before `validFrom`
        (the processed path is still filling) are not measured; `hold` keeps the level where it is.
        `inEffect` fades the correction in or out. */
    void process (const float* const* delayedInput, juce::AudioBuffer<float>& output, int validFrom, bool inEffect, bool hold) noexcept;

    /** The tracked correction in dB, within the limit, whether or not it is in effect. */
    float levelDb() const noexcept { return level; }

private:
    void measure (const float* const* delayedInput, juce::AudioBuffer<float>& output, int start, int length) noexcept;
    void applyGain (juce::AudioBuffer<float>& output, int start, int length) const noexcept;
    void finishStep (bool inEffect, bool hold) noexcept;

    double sampleRate = 44100.0;
    double powerFactor = 0.0;
    double levelFactor = 0.0;
    double gateFactor = 0.0;
    float amountStep = 1.0f;

    Weigher weigher;
    static constexpr int maxBatchSteps = 64;
    std::array<double, (size_t) (maxBatchSteps * Weigher::maxLanes)> batchSums {}; // per whole step and lane
    std::array<std::array<float, (size_t) stepLength>, (size_t) Weigher::maxLanes> pendingSamples {}; // the running step's
    std::array<std::array<float, (size_t) (maxBatchSteps * stepLength)>, (size_t) Weigher::maxLanes> joinedSamples {}; // a waiting step and the batch's

    // The running step.
    int stepPosition = 0;
    int stepChannels = 0;
    bool stepValid = true;
    double stepInput = 0.0;
    double stepOutput = 0.0;

    double gateLevel = 0.0; // smoothed input power for the silence gate
    double smoothedInput = 0.0;
    double smoothedOutput = 0.0;
    bool primed = false;
    float level = 0.0f;  // dB
    float amount = 0.0f; // 0 to 1: how much of the level is applied
    float gainFrom = 1.0f; // linear gain at the start and end of the running step
    float gainTo = 1.0f;
};
} // namespace family
