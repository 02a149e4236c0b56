/*
 * Turns a signal into one integrated loudness figure. add() cuts the incoming buffers into 100 ms
 * steps and stores each step's weighted mean square, carrying an unfinished step over to the next
 * call. integratedLoudness() averages each run of four steps into an overlapping block, and
 * gatedLoudness() averages the blocks that pass its gates.
 */
#include "render/LoudnessMeter.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace render
{
namespace
{
constexpr double stepSeconds = 0.1;
constexpr int stepsPerBlock = 4; // 400 ms blocks, each starting 100 ms after the last
constexpr double loudnessOffset = -0.691; // makes a 1 kHz tone read its K-weighted level
constexpr double absoluteGate = -70.0;    // LUFS
constexpr double relativeGate = -10.0;    // LU below the absolutely gated loudness

double loudnessOf (double meanSquare)
{
    return loudnessOffset + 10.0 * std::log10 (meanSquare);
}

double meanAbove (const std::vector<double>& powers, double gate)
{
    double sum = 0.0;
    int count = 0;
    for (auto power : powers)
    {
        // The test for zero comes first to keep silence out of the logarithm.
        if (power > 0.0 && loudnessOf (power) > gate)
        {
            sum += power;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}
} // namespace

LoudnessMeter::LoudnessMeter (double rate)
    : sampleRate (rate)
    , stepLength (juce::jmax (1, (int) std::lround (rate * stepSeconds)))
{
}

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();
    for (int start = 0; start < buffer.getNumSamples();)
    {
        const auto n = juce::jmin (stepLength - stepFilled, buffer.getNumSamples() - start);
        const float* channels[family::Weigher::maxChannels] {};
        for (int ch = 0; ch < juce::jmin (numChannels, family::Weigher::maxChannels); ++ch)
            channels[ch] = buffer.getReadPointer (ch, start);

        // The measure sums the channels' energies.
        stepEnergy += weigher.sumOfSquares (channels, numChannels, n, sampleRate);
        stepFilled += n;
        start += n;

        if (stepFilled == stepLength)
        {
            // Divided by samples but not by channels, so the same signal in two channels reads
            // about 3 dB above mono.
            steps.push_back (stepEnergy / stepLength);
            stepEnergy = 0.0;
            stepFilled = 0;
        }
    }
}

double LoudnessMeter::integratedLoudness() const
{
    std::vector<double> blocks;
    // Ten steps give seven blocks, fewer than four give none, and an unfinished step is left out.
    for (size_t i = 0; i + stepsPerBlock <= steps.size(); ++i)
        blocks.push_back (std::accumulate (steps.begin() + (long) i, steps.begin() + (long) i + stepsPerBlock, 0.0) / stepsPerBlock);
    return gatedLoudness (blocks);
}

double LoudnessMeter::gatedLoudness (const std::vector<double>& blockPowers)
{
    const auto absolutelyGated = meanAbove (blockPowers, absoluteGate);
    if (absolutelyGated <= 0.0)
        return -std::numeric_limits<double>::infinity();

    // Means are taken over power, not decibels. Blocks at -20, -20 and -40 LUFS average -21.74,
    // which puts the gate at -31.74; the third drops out and the result is -20. The loudest block
    // is never below the mean, so this second mean cannot be empty.
    return loudnessOf (meanAbove (blockPowers, loudnessOf (absolutelyGated) + relativeGate));
}
} // namespace render
