#include "family/GainMatch.h"

#include <cmath>

namespace family
{
namespace
{
constexpr double silenceFloor = 1.0e-7; // K-weighted input power below which the match holds
constexpr double powerFloor = 1.0e-12;
constexpr float limitDb = 24.0f;
constexpr double powerTimeConstantSeconds = 1.0;
constexpr double levelTimeConstantSeconds = 0.25;
// Short enough that the match holds soon after the input stops, long enough that one quiet step
// inside programme material does not close the gate.
constexpr double gateTimeConstantSeconds = 0.05;
constexpr double fadeSeconds = 0.01; // switching the correction in or out

double smoothingFactor (double sampleRate, double timeConstantSeconds)
{
    return 1.0 - std::exp (-GainMatch::stepLength / (timeConstantSeconds * sampleRate));
}
} // namespace

void GainMatch::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    powerFactor = smoothingFactor (sampleRate, powerTimeConstantSeconds);
    levelFactor = smoothingFactor (sampleRate, levelTimeConstantSeconds);
    gateFactor = smoothingFactor (sampleRate, gateTimeConstantSeconds);
    amountStep = (float) std::min (1.0, stepLength / (fadeSeconds * sampleRate));

    weigher.reset();
    stepPosition = stepChannels = 0; // the first block's channel count clears the waiting samples
    stepValid = true;
    stepInput = stepOutput = gateLevel = smoothedInput = smoothedOutput = 0.0;
    primed = false;
    level = amount = 0.0f;
    gainFrom = gainTo = 1.0f;
}

void GainMatch::inputGainChanged (double ratio) noexcept
{
    if (primed)
        smoothedOutput *= ratio * ratio;
}

void GainMatch::process (const float* const* delayedInput, juce::AudioBuffer<float>& output, int validFrom, bool inEffect, bool hold) noexcept
{
    const auto numSamples = output.getNumSamples();

    for (int done = 0; done < numSamples;)
    {
        // The block's steps are weighed a batch at a time, then each is applied and finished in turn;
        // measuring a step reads only its own samples, before its gain is applied.
        const auto length = std::min (numSamples - done, stepLength - stepPosition + (maxBatchSteps - 1) * stepLength);
        measure (delayedInput, output, done, length);

        const auto* sums = batchSums.data();
        for (auto start = done; start < done + length;)
        {
            const auto pieceLength = std::min (done + length - start, stepLength - stepPosition);
            stepValid = stepValid && start >= validFrom;
            applyGain (output, start, pieceLength);

            start += pieceLength;
            stepPosition += pieceLength;
            if (stepPosition == stepLength)
            {
                stepInput = sums[0] + sums[2];
                stepOutput = sums[1] + sums[3];
                sums += Weigher::maxLanes;
                finishStep (inEffect, hold);
            }
        }
        done += length;
    }
}

void GainMatch::measure (const float* const* delayedInput, juce::AudioBuffer<float>& output, int start, int length) noexcept
{
    // One weigher for input and output, lanes (input, output) per channel, so all four recursions
    // run side by side; the first channel's lanes stay the same whatever the channel count.
    const auto channels = std::min (output.getNumChannels(), Weigher::maxChannels);
    if (channels != stepChannels)
    {
        // A lane that starts mid-step (or after prepare) has been silent until now.
        for (auto& lane : pendingSamples)
            lane.fill (0.0f);
        stepChannels = channels;
    }
    const float* lanes[Weigher::maxLanes] {};
    for (int ch = 0; ch < stepChannels; ++ch)
    {
        lanes[2 * ch] = delayedInput[ch] + start;
        lanes[2 * ch + 1] = output.getReadPointer (ch) + start;
    }
    const auto numLanes = (size_t) (2 * stepChannels);

    // Lanes a mono block does not weigh sum to nothing.
    if (stepChannels < Weigher::maxChannels)
        batchSums.fill (0.0);

    // Only whole steps are weighed, each as one run: a step cut by a block's edge waits in
    // `pendingSamples` until it is whole. So the sums do not depend on the host's blocks, and the
    // weigher always takes its fastest path. A waiting step goes in one call with the steps after
    // it, from a copy that joins them.
    const auto wholeSteps = (stepPosition + length) / stepLength;
    const auto weighed = wholeSteps * stepLength - stepPosition; // of this batch's samples
    if (wholeSteps > 0)
    {
        const float* whole[Weigher::maxLanes] {};
        for (size_t lane = 0; lane < numLanes; ++lane)
        {
            whole[lane] = lanes[lane];
            if (stepPosition > 0)
            {
                auto* joined = joinedSamples[lane].data();
                std::copy (pendingSamples[lane].data(), pendingSamples[lane].data() + stepPosition, joined);
                std::copy (lanes[lane], lanes[lane] + weighed, joined + stepPosition);
                whole[lane] = joined;
            }
        }
        weigher.laneRunSums (whole, (int) numLanes, wholeSteps * stepLength, stepLength, stepLength, sampleRate, batchSums.data());
    }

    // The samples of a step this batch leaves unfinished.
    const auto from = std::max (weighed, 0);
    const auto pendingFrom = wholeSteps > 0 ? 0 : stepPosition;
    for (size_t lane = 0; lane < numLanes; ++lane)
        std::copy (lanes[lane] + from, lanes[lane] + length, pendingSamples[lane].data() + pendingFrom);
}

void GainMatch::applyGain (juce::AudioBuffer<float>& output, int start, int length) const noexcept
{
    if (gainFrom == 1.0f && gainTo == 1.0f)
        return;

    // The same ramp whatever part of the step this block holds.
    const auto slope = (gainTo - gainFrom) / (float) stepLength;

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
    {
        auto* data = output.getWritePointer (ch, start);
        for (int i = 0; i < length; ++i)
            data[i] *= gainFrom + (float) (stepPosition + i) * slope;
    }
}

void GainMatch::finishStep (bool inEffect, bool hold) noexcept
{
    if (stepValid && ! hold)
    {
        // A power of two, so multiplying by its inverse is exact, as dividing by it would be.
        const auto perValue = 1.0 / ((double) stepLength * (stepChannels > 1 ? 2.0 : 1.0));
        const auto inputPower = stepInput * perValue;
        const auto outputPower = stepOutput * perValue;
        gateLevel += gateFactor * (inputPower - gateLevel);

        if (gateLevel >= silenceFloor)
        {
            if (primed)
            {
                smoothedInput += powerFactor * (inputPower - smoothedInput);
                smoothedOutput += powerFactor * (outputPower - smoothedOutput);
            }
            else
            {
                smoothedInput = inputPower;
                smoothedOutput = std::max (outputPower, powerFloor);
                primed = true;
            }

            // Equal powers (a neutral path) are 0 dB exactly, without the logarithm.
            const auto outputLevel = std::max (smoothedOutput, powerFloor);
            const auto ratioDb = smoothedInput == outputLevel ? 0.0f : (float) (10.0 * std::log10 (smoothedInput / outputLevel));
            const auto target = juce::jlimit (-limitDb, limitDb, ratioDb);
            level += (float) levelFactor * (target - level);
        }
    }

    const auto wanted = inEffect ? 1.0f : 0.0f;
    amount += juce::jlimit (-amountStep, amountStep, wanted - amount);

    gainFrom = gainTo;
    gainTo = amount == 0.0f ? 1.0f : std::pow (10.0f, amount * level / 20.0f);
    stepPosition = 0;
    stepValid = true;
    stepInput = stepOutput = 0.0;
}
} // namespace family
