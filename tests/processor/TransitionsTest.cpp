#include "tests/support/ProcessorRig.h"

#include "family/Weigher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// The moments a user switches something: a restart of the suppressor, leaving bypass, Suppress or
// Live switched while delta or a bypass fade runs. None may burst, drop out or fall out of step.
namespace
{
using rig::Channels;

constexpr double rate = 48000.0;
constexpr int latency = LorvelProcessor::Suppressor::latencySamples;
constexpr size_t second = (size_t) rate;

struct Event
{
    const char* id;
    float value;
    size_t at; // first sample of the block that sees it
};

Channels noise (int numChannels, size_t numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    Channels result ((size_t) numChannels, std::vector<float> (numSamples));
    for (auto& channel : result)
        for (auto& x : channel)
            x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return result;
}

/** Pink noise (-3 dB per octave, within 0.5 dB from 10 Hz up), as loudness matching meets it in music. */
Channels pinkNoise (int numChannels, size_t numSamples, float amplitude, juce::int64 seed)
{
    auto result = noise (numChannels, numSamples, 1.0f, seed);
    for (auto& channel : result)
    {
        double b[7] {};
        for (auto& x : channel)
        {
            const auto white = (double) x;
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            x = amplitude * (float) (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362);
            b[6] = white * 0.115926;
        }
    }
    return result;
}

/** A processor with the suppressor on at depth 0, where it only delays. */
std::unique_ptr<LorvelProcessor> delayingProcessor (std::initializer_list<std::pair<const char*, float>> settings, int maxBlock)
{
    auto processor = rig::makeProcessor (2, 0);
    rig::set (*processor, "supOn", 1.0f);
    rig::set (*processor, "supDepth", 0.0f);
    for (const auto& [id, value] : settings)
        rig::set (*processor, id, value);
    processor->prepareToPlay (rate, maxBlock);
    return processor;
}

/** Each event takes effect with the block that holds its sample; its `at` moves to that block's start. */
Channels renderWithEvents (LorvelProcessor& processor, const Channels& input, int blockSize, std::vector<Event>& events)
{
    return rig::render (processor, input, {}, rig::fixedBlocks (blockSize), [&] (size_t start)
                        {
                            for (auto& e : events)
                                if (e.at >= start && e.at < start + (size_t) blockSize)
                                {
                                    rig::set (processor, e.id, e.value);
                                    e.at = start;
                                }
                        });
}

/** The input as a path with the given delay at each sample would pass it. */
Channels delayedBy (const Channels& input, const std::function<int (size_t)>& delayAt)
{
    auto result = input;
    for (size_t ch = 0; ch < input.size(); ++ch)
        for (size_t i = 0; i < input[ch].size(); ++i)
        {
            const auto delay = (size_t) delayAt (i);
            result[ch][i] = i >= delay ? input[ch][i - delay] : 0.0f;
        }
    return result;
}

double powerOf (const Channels& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (const auto& channel : signal)
        for (auto i = from; i < to; ++i)
            sum += (double) channel[i] * channel[i];
    return sum / (double) ((to - from) * signal.size());
}

double loudness (const Channels& signal, size_t from, size_t to)
{
    juce::AudioBuffer<float> buffer ((int) signal.size(), (int) (to - from));
    for (size_t ch = 0; ch < signal.size(); ++ch)
        buffer.copyFrom ((int) ch, 0, signal[ch].data() + from, (int) (to - from));
    family::Weigher weigher;
    return 10.0 * std::log10 (weigher.power (buffer, rate));
}

double largestStep (const Channels& signal, size_t from)
{
    auto largest = 0.0;
    for (const auto& channel : signal)
        for (auto i = std::max (from, (size_t) 1); i < channel.size(); ++i)
            largest = std::max (largest, (double) std::abs (channel[i] - channel[i - 1]));
    return largest;
}
} // namespace

TEST (Transitions, GainMatchNeverRisesAboveTheInputAfterARestart)
{
    struct Case
    {
        const char* name;
        bool suppressorAtStart;
        std::vector<Event> events; // the suppressor's delay starts with the first
    };
    const Case cases[] {
        { "after prepare", true, {} },
        { "after switching Suppress on", false, { { "supOn", 1.0f, 2 * second } } },
        { "after leaving bypass", true, { { "bypass", 1.0f, 3 * second / 2 }, { "bypass", 0.0f, 5 * second / 2 } } },
    };
    constexpr size_t window = second / 20;
    // About -23 dB RMS.
    const auto input = pinkNoise (2, 5 * second, 0.05f, 31);

    for (const auto& c : cases)
        for (const auto blockSize : { 512, 7, 8193 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
            auto processor = delayingProcessor ({ { "gainMatch", 1.0f }, { "supOn", c.suppressorAtStart ? 1.0f : 0.0f } }, blockSize);
            auto events = c.events;
            const auto output = renderWithEvents (*processor, input, blockSize, events);
            const auto suppressorFrom = c.suppressorAtStart ? 0 : events.front().at;
            const auto reference = delayedBy (input, [&] (size_t i) { return i >= suppressorFrom ? latency : 0; });

            for (size_t from = 0; from + window <= output[0].size(); from += window)
            {
                const auto referencePower = powerOf (reference, from, from + window);
                if (referencePower > 0.0)
                {
                    ASSERT_LE (10.0 * std::log10 (powerOf (output, from, from + window) / referencePower), 0.5)
                        << "50 ms window at " << (double) from / rate << " s";
                }
            }
        }
}

TEST (Transitions, GainMatchSettlesOnTheInputLoudnessWithAnEqBoost)
{
    struct Case
    {
        const char* name;
        float type, freq, q;
    };
    const Case cases[] { { "bell", 0.0f, 1000.0f, 0.7f }, { "low shelf", 1.0f, 300.0f, 0.7f }, { "high shelf", 2.0f, 4000.0f, 0.7f } };
    const auto input = pinkNoise (2, 8 * second, 0.05f, 33);
    const auto reference = delayedBy (input, [] (size_t) { return latency; });
    const auto end = input[0].size(), from = end - 2 * second;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = delayingProcessor ({ { "gainMatch", 1.0f }, { "b1on", 1.0f }, { "b1type", c.type }, { "b1freq", c.freq }, { "b1q", c.q }, { "b1gain", 6.0f } }, 512);
        const auto output = rig::render (*processor, input, {}, rig::fixedBlocks (512));

        EXPECT_LT (processor->ioStage().publishedMatchDb(), -0.5f) << "the boost is being undone";
        EXPECT_NEAR (loudness (output, from, end), loudness (reference, from, end), 0.2);
    }
}

TEST (Transitions, LeavingBypassWithTheSuppressorOnKeepsTheLevelAndTheWaveform)
{
    constexpr size_t bypassOn = second, bypassOff = 3 * second / 2;
    constexpr size_t window = second / 100;
    const auto input = noise (2, 3 * second, 0.2f, 35);
    const auto reference = delayedBy (input, [] (size_t) { return latency; });
    const auto ownLargestStep = largestStep (input, 0);

    for (const auto gainMatch : { false, true })
    {
        SCOPED_TRACE (gainMatch ? "gain match on" : "gain match off");
        auto processor = delayingProcessor ({ { "gainMatch", gainMatch ? 1.0f : 0.0f } }, 480);
        std::vector<Event> events { { "bypass", 1.0f, bypassOn }, { "bypass", 0.0f, bypassOff } };
        const auto output = renderWithEvents (*processor, input, 480, events);
        ASSERT_EQ (events.back().at, bypassOff);

        for (auto from = bypassOn; from + window <= output[0].size(); from += window)
        {
            const auto changeDb = 10.0 * std::log10 (powerOf (output, from, from + window) / powerOf (reference, from, from + window));
            ASSERT_NEAR (changeDb, 0.0, 1.0) << "10 ms window at " << (double) from / rate << " s";
        }
        // Beyond the suppressor's resynthesis error, no step larger than the input's own.
        EXPECT_LE (largestStep (output, bypassOn), ownLargestStep + 1.0e-4);
    }
}

TEST (Transitions, SwitchingTheSuppressorKeepsDeltaSilentAndBypassInStep)
{
    constexpr int blockSize = 128;
    constexpr size_t first = 375 * blockSize, then = 650 * blockSize; // at 1 s and about 1.7 s
    constexpr auto fadeStart = (size_t) blockSize; // a bypass fade of 8 ms is still running a block later
    struct Case
    {
        const char* name;
        const char* id;
        float offValue, onValue;
        bool delta;
    };
    const Case cases[] {
        { "Live on and off, delta on", "live", 1.0f, 0.0f, true },
        { "Suppress off and on, delta on", "supOn", 0.0f, 1.0f, true },
        { "Live on and off, bypass fading", "live", 1.0f, 0.0f, false },
        { "Suppress off and on, bypass fading", "supOn", 0.0f, 1.0f, false },
    };
    const auto input = noise (2, 5 * second / 2, 0.25f, 37);
    // The suppressor runs from the start, stops at `first` and starts again at `then`.
    const auto reference = delayedBy (input, [&] (size_t i) { return i < first || i >= then ? latency : 0; });
    const auto silenceFloor = std::pow (10.0f, -90.0f / 20.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<Event> events { { c.id, c.offValue, first }, { c.id, c.onValue, then } };
        if (! c.delta)
        {
            events.push_back ({ "bypass", 1.0f, first - fadeStart });
            events.push_back ({ "bypass", 0.0f, then - fadeStart });
        }
        auto processor = delayingProcessor ({ { "delta", c.delta ? 1.0f : 0.0f } }, blockSize);
        const auto output = renderWithEvents (*processor, input, blockSize, events);

        // From just before the first switch: the start after prepare is another test's.
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (auto i = first - fadeStart; i < output[ch].size(); ++i)
            {
                if (c.delta)
                {
                    ASSERT_LT (std::abs (output[ch][i]), silenceFloor) << "channel " << ch << ", sample " << i;
                }
                else
                {
                    ASSERT_NEAR (output[ch][i], reference[ch][i], 1.0e-4f) << "channel " << ch << ", sample " << i;
                }
            }
    }
}

TEST (Transitions, ADynamicBandKeepsItsCutThroughBypass)
{
    constexpr int blockSize = 480; // ten periods of the tone
    auto processor = rig::makeProcessor (2, 0);
    for (const auto& [id, value] : { std::pair { "b1on", 1.0f }, { "b1type", 0.0f }, { "b1freq", 1000.0f }, { "b1gain", 0.0f }, { "b1q", 1.0f },
                                     { "b1dynOn", 1.0f }, { "b1dynRange", -6.0f }, { "b1dynThresh", -14.0f }, { "b1dynAttack", 100.0f },
                                     { "b1dynRelease", 1000.0f } })
        rig::set (*processor, id, value);
    processor->prepareToPlay (rate, blockSize);

    // A tone at the band's centre, about 5 dB above the knee: the band cuts its full 6 dB.
    Channels tone (2, std::vector<float> (3 * second));
    for (auto& channel : tone)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / rate);

    constexpr size_t bypassOn = 2 * second, bypassOff = 5 * second / 2;
    float offsetAfterWaking = 0.0f;
    const auto output = rig::render (*processor, tone, {}, rig::fixedBlocks (blockSize), [&] (size_t start)
                                     {
                                         if (start == bypassOn)
                                         {
                                             ASSERT_NEAR (processor->dynGainDb (0), -6.0f, 0.1f) << "the band cuts before the bypass";
                                         }
                                         rig::set (*processor, "bypass", start >= bypassOn && start < bypassOff ? 1.0f : 0.0f);
                                         if (start == bypassOff + blockSize)
                                             offsetAfterWaking = processor->dynGainDb (0);
                                     });
    EXPECT_NEAR (offsetAfterWaking, -6.0f, 0.5f);

    // Once the 8 ms fade back is over, the tone comes out 6 dB down.
    const auto from = bypassOff + blockSize;
    const auto changeDb = 10.0 * std::log10 (powerOf (output, from, from + blockSize) / powerOf (tone, from, from + blockSize));
    EXPECT_NEAR (changeDb, -6.0, 0.5);
}

TEST (Transitions, ALongBypassedBlockIsTheInputDelayedByExactlyTheLatency)
{
    constexpr int blockSize = 100000;
    const auto input = noise (2, (size_t) blockSize, 0.5f, 39);

    for (const auto suppressor : { false, true })
    {
        SCOPED_TRACE (suppressor ? "suppressor on" : "suppressor off");
        auto processor = delayingProcessor ({ { "supOn", suppressor ? 1.0f : 0.0f }, { "bypass", 1.0f } }, blockSize);
        const auto delay = processor->getLatencySamples();
        ASSERT_EQ (delay, suppressor ? latency : 0);

        const auto output = rig::render (*processor, input, {}, rig::fixedBlocks (blockSize));
        const auto expected = delayedBy (input, [&] (size_t) { return delay; });
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
                ASSERT_EQ (output[ch][i], expected[ch][i]) << "channel " << ch << ", sample " << i;
    }
}
