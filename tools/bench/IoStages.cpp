// The I/O stage's pieces one at a time, on the same 512-sample stereo blocks at 48 kHz as the
// processor cases, so the closing table shows what each costs of the everything-off path.
#include "dsp/AnalyzerTap.h"
#include "family/DeltaStage.h"
#include "family/DryLine.h"
#include "family/GainMatch.h"
#include "family/MeterTap.h"
#include "family/Weigher.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> noiseBlock (juce::int64 seed = 17)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
    return block;
}

/** Runs `work` on the block once per iteration and reports the real-time factor. */
template <typename Work>
void timeStage (benchmark::State& state, Work&& work)
{
    auto block = noiseBlock();
    for (auto _ : state)
    {
        work (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void io_GainMatch (benchmark::State& state)
{
    family::GainMatch match;
    match.prepare (sampleRate);
    // The block itself stands in for the delayed input; the match stays off, as in the everything-off case.
    const auto input = noiseBlock();
    timeStage (state, [&] (juce::AudioBuffer<float>& block) { match.process (input.getArrayOfReadPointers(), block, 0, false, false); });
}

void io_WeigherFourLanes (benchmark::State& state)
{
    family::Weigher weigher;
    timeStage (state, [&] (juce::AudioBuffer<float>& block)
    {
        const float* lanes[] { block.getReadPointer (0), block.getReadPointer (1), block.getReadPointer (0), block.getReadPointer (1) };
        double sums[4];
        weigher.laneSums (lanes, 4, blockSize, sampleRate, sums);
        benchmark::DoNotOptimize (sums);
    });
}

/** The gain match's weighing: steps of 32 samples, four lanes of which `distinct` differ (a
    neutral path's output repeats its input). */
void io_WeigherSteps (benchmark::State& state, int distinct)
{
    family::Weigher weigher;
    const auto other = noiseBlock (18);
    timeStage (state, [&] (juce::AudioBuffer<float>& block)
    {
        const auto& outputs = distinct == 4 ? other : block;
        const float* lanes[] { block.getReadPointer (0), outputs.getReadPointer (0), block.getReadPointer (1), outputs.getReadPointer (1) };
        double sums[(blockSize / 32 + 1) * 4];
        weigher.laneRunSums (lanes, 4, blockSize, 32, 32, sampleRate, sums);
        benchmark::DoNotOptimize (sums);
    });
}

void io_DryLine (benchmark::State& state)
{
    family::DryLine line;
    timeStage (state, [&] (juce::AudioBuffer<float>& block)
    {
        line.write (block);
        benchmark::DoNotOptimize (line.delayed (0));
    });
}

void io_DeltaCapture (benchmark::State& state)
{
    family::DeltaStage delta;
    delta.prepare (blockSize);
    timeStage (state, [&] (juce::AudioBuffer<float>& block) { delta.process (block, 2, 0, [] {}); });
}

void io_MeterTaps (benchmark::State& state, bool truePeak)
{
    family::MeterTap tap;
    timeStage (state, [&] (juce::AudioBuffer<float>& block) { tap.feed (block, truePeak); });
}

void io_SpectrumTap (benchmark::State& state)
{
    SpectrumTap tap;
    timeStage (state, [&] (juce::AudioBuffer<float>& block) { tap.push (block.getArrayOfWritePointers(), 2, blockSize); });
}
} // namespace

BENCHMARK (io_GainMatch);
BENCHMARK (io_WeigherFourLanes);
BENCHMARK_CAPTURE (io_WeigherSteps, fourDistinct, 4);
BENCHMARK_CAPTURE (io_WeigherSteps, twoDistinct, 2);
BENCHMARK (io_DryLine);
BENCHMARK (io_DeltaCapture);
BENCHMARK_CAPTURE (io_MeterTaps, samplePeak, false);
BENCHMARK_CAPTURE (io_MeterTaps, truePeak, true);
BENCHMARK (io_SpectrumTap);
