/*
 * Times audio code at three scales: small kernels (a transform pair, a running sum, window means),
 * the suppressor called directly, and the whole plugin processor. The kernels work on fixed random
 * data and report only time per call; the larger cases share one audio generator, step through it
 * block by block and finish by setting the realtime counter. One template drives both the
 * reference and the production suppressor, so both get the same sequence of calls. Setup happens
 * before each timing loop, and main brings up JUCE before any benchmark runs.
 */
#include "dsp/BinMeans.h"
#include "dsp/SuppressorTables.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "tests/dsp/ReferenceSuppressor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// CPU cost of the suppressor per second of 48 kHz stereo audio in blocks of 512, alone and inside
// processBlock. The "realtime" counter is seconds of audio per second of CPU; 1000 / realtime is the
// cost in ms/s. The straightforward version (every per-bin quantity recomputed each frame in double
// precision) is timed in the same run as the yardstick.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// 94 * 512 = 48128 samples, or 1.0027 s at 48 kHz. The counter uses this exact length, not a
// rounded second.
constexpr int blocksPerIteration = 94; // about one second

struct Audio
{
    // The fixed seed gives the same samples in every run, so timings stay comparable. Noise within
    // 0.1 plus a sine of 0.2 keeps peaks within 0.3. The sine advances 0.13 * (c + 1) radians a
    // sample, about 993 Hz in channel 0 and 1986 Hz in channel 1, so the channels differ.
    explicit Audio (int numChannels)
        : buffer (numChannels, blockSize * blocksPerIteration)
    {
        juce::Random random (1);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.1f * (2.0f * random.nextFloat() - 1.0f)
                                            + 0.2f * (float) std::sin (0.13 * i * (c + 1)));
    }

    juce::AudioBuffer<float> buffer;
};

void reportRealTime (benchmark::State& state)
{
    // kIsRate divides this total by the elapsed CPU time: iterations of 2 ms each give 1.0027 /
    // 0.002, about 501. Call it after the loop, once the iteration count is final.
    state.counters["realtime"] = benchmark::Counter (blockSize * blocksPerIteration / rate * (double) state.iterations(),
                                                     benchmark::Counter::kIsRate);
}

lorvel::SuppressorSettings suppressorSettings (bool key)
{
    lorvel::SuppressorSettings settings;
    settings.active = true;
    settings.depth = 0.3f;
    settings.threshDb = 6.0f;
    settings.key = key;
    return settings;
}

/** `automate`: a different width every block, so the per-bin tables are rebuilt for every frame. */
template <typename Suppressor>
void runSuppressor (benchmark::State& state, Suppressor& suppressor, bool key, bool automate = false)
{
    // Both use the same seed, so the key starts out identical to the main signal.
    Audio main (2), sidechain (2);
    auto work = main.buffer;
    auto settings = suppressorSettings (key);
    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            if (automate)
            {
                // Widths climb from 0.2 to 0.293 and drop back at the next iteration, so
                // neighbouring blocks never share a width, even across iterations. The cost of
                // setSettings is part of the measured time.
                settings.widthOct = 0.2f + 0.001f * (float) b;
                suppressor.setSettings (settings);
            }
            float* channels[] { work.getWritePointer (0, b * blockSize), work.getWritePointer (1, b * blockSize) };
            const float* keyChannels[] { sidechain.buffer.getReadPointer (0, b * blockSize), sidechain.buffer.getReadPointer (1, b * blockSize) };
            suppressor.process (channels, 2, blockSize, key ? keyChannels : nullptr, key ? 2 : 0);
        }
        benchmark::ClobberMemory();
    }
    reportRealTime (state);
}

void straightforwardSuppressor (benchmark::State& state, bool key)
{
    auto suppressor = std::make_unique<reference::Suppressor> (rate);
    suppressor->setSettings (suppressorSettings (key));
    runSuppressor (state, *suppressor, key);
}

void suppressorAlone (benchmark::State& state, bool key, bool automate)
{
    auto suppressor = std::make_unique<LorvelProcessor::Suppressor>();
    suppressor->prepare (rate);
    suppressor->setSettings (suppressorSettings (key));
    runSuppressor (state, *suppressor, key, automate);
}

/** One forward and one inverse real transform of 4096 points: a stereo frame does two of these. */
void transformPair (benchmark::State& state)
{
    juce::dsp::FFT fft (12);
    // The real-only transforms need twice the transform size, 2 * 4096 floats, because the
    // spectrum is stored in place as complex pairs.
    std::vector<float> data (8192);
    juce::Random random (2);
    for (auto& x : data)
        x = random.nextFloat();
    for (auto _ : state)
    {
        fft.performRealOnlyForwardTransform (data.data(), true);
        // JUCE scales the inverse by 1 / 4096, so each pair gives back its input apart from
        // rounding, and the values neither grow nor fade over many iterations.
        fft.performRealOnlyInverseTransform (data.data());
        benchmark::DoNotOptimize (data.data());
    }
}

/** The running sum of one spectrum of levels, which the suppressor builds twice a frame. */
void prefixSum (benchmark::State& state)
{
    constexpr int numBins = LorvelProcessor::Suppressor::numBins;
    std::vector<float> levelsDb ((size_t) numBins);
    juce::Random random (3);
    for (auto& level : levelsDb)
        level = -90.0f * random.nextFloat();
    auto sums = std::make_unique<lorvel::PrefixSum<numBins>>();
    for (auto _ : state)
    {
        sums->build (levelsDb.data());
        // Exposing the pointer and then clobbering memory makes the compiler treat the sums as
        // read; otherwise it could drop the work.
        benchmark::DoNotOptimize (sums->data());
        benchmark::ClobberMemory();
    }
}

/** The means over key mode's regional windows of one spectrum of levels, from its running sum: twice
    a frame in key mode, with the smoothing's windows. */
void windowMeans (benchmark::State& state)
{
    constexpr int numBins = LorvelProcessor::Suppressor::numBins;
    std::vector<float> levelsDb ((size_t) numBins), means ((size_t) numBins);
    juce::Random random (4);
    for (auto& level : levelsDb)
        level = -90.0f * random.nextFloat();
    auto sums = std::make_unique<lorvel::PrefixSum<numBins>>();
    // Built once, outside the loop, so that only the window lookups are timed.
    sums->build (levelsDb.data());
    auto tables = std::make_unique<lorvel::SuppressorTables<numBins>>();
    // The windows must exist before keyRegion is read below. Dividing the rate by the frame size
    // gives the bin spacing in Hz.
    tables->buildWindows (suppressorSettings (true), rate / LorvelProcessor::Suppressor::frameSize);
    for (auto _ : state)
    {
        lorvel::kernels::windowMeans (sums->data(), tables->keyRegion.refs(), 1, numBins, means.data());
        benchmark::DoNotOptimize (means.data());
        benchmark::ClobberMemory();
    }
}

// Each case maps to a bus layout and two parameters: everythingOff differs from
// suppressorOwnSignal only in supOn, while suppressorKeyMode adds the sidechain bus and supKey.
enum class Case { everythingOff, suppressorOwnSignal, suppressorKeyMode };

void processBlock (benchmark::State& state, Case which)
{
    auto processor = std::make_unique<LorvelProcessor>();
    const auto withSidechain = which == Case::suppressorKeyMode;
    auto layout = processor->getBusesLayout();
    layout.inputBuses.getReference (1) = withSidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    processor->setBusesLayout (layout);

    const auto set = [&processor] (const char* id, float value) { lorvelparams::setInUnits (processor->state, id, value); };
    set ("supOn", which == Case::everythingOff ? 0.0f : 1.0f);
    set ("supKey", withSidechain ? 1.0f : 0.0f);
    // Comes after the layout and parameters, so the processor prepares for the channels it will be
    // given.
    processor->prepareToPlay (rate, blockSize);

    // Counts main and sidechain channels together, since JUCE passes all input buses in one
    // buffer: with a stereo main bus, 4 in key mode and 2 otherwise.
    const auto numChannels = processor->getTotalNumInputChannels();
    Audio input (numChannels);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            // processBlock overwrites its buffer, so fresh input is copied in each time; the copy
            // is included in the timing.
            for (int c = 0; c < numChannels; ++c)
                block.copyFrom (c, 0, input.buffer, c, b * blockSize, blockSize);
            processor->processBlock (block, midi);
        }
        benchmark::ClobberMemory();
    }
    reportRealTime (state);
}
} // namespace

BENCHMARK (transformPair)->Unit (benchmark::kMicrosecond);
BENCHMARK (prefixSum)->Unit (benchmark::kNanosecond);
BENCHMARK (windowMeans)->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (straightforwardSuppressor, ownSignal, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (straightforwardSuppressor, keyMode, true)->Unit (benchmark::kMillisecond);
// The name after the slash comes first, then the arguments: here key, then automate.
BENCHMARK_CAPTURE (suppressorAlone, ownSignal, false, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (suppressorAlone, ownSignalWidthAutomated, false, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (suppressorAlone, keyMode, true, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processBlock, a_everythingOff, Case::everythingOff)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processBlock, e_suppressorOwnSignal, Case::suppressorOwnSignal)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processBlock, f_suppressorKeyMode, Case::suppressorKeyMode)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Lives until main returns, so JUCE's message manager outlasts every processor the benchmarks
    // create.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
