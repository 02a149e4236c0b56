/*
 * Measures the CPU cost of true-peak metering by running one benchmark twice, with the flag off
 * and on, over identical noise. Each run leaves its cost in a counter and its setting in the
 * label; the reporter collects the costs by label as results are printed and subtracts them once
 * the runs are done.
 */
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// A block holds 512 / 48000 s, about 10.67 ms of audio. If it takes 10 us of CPU, the counter
// reads 10 / 10.67, about 0.94 ms per second of audio.
constexpr auto costCounter = "cpu_ms_per_audio_s";

void processBlockWithMeters (benchmark::State& state)
{
    const auto truePeak = state.range (0) != 0;

    LorvelProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.ioStage().truePeak.store (truePeak);

    juce::Random random (1);
    juce::AudioBuffer<float> source (2, blockSize), block (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // processBlock works in place, so each pass starts from a fresh copy. The copy is timed
        // too, but equally in both runs, so it largely drops out of the difference.
        block.makeCopyOf (source, true);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // Seconds of audio per block, inverted over the elapsed time: CPU milliseconds per second of audio.
    state.counters[costCounter] = benchmark::Counter (blockSize / sampleRate / 1000.0,
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel (truePeak ? "true peak" : "sample peak");
}

BENCHMARK (processBlockWithMeters)->Arg (0)->Arg (1)->MinTime (2.0);

/** Prints the usual table, then what true-peak metering adds per second of audio. */
class CostReporter : public benchmark::ConsoleReporter
{
public:
    CostReporter() : ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.counters.count (costCounter) != 0)
                costs[run.report_label] = run.counters.at (costCounter);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A command-line filter can leave just one of the two runs, and then there is no
        // difference to print.
        if (costs.count ("true peak") != 0 && costs.count ("sample peak") != 0)
            std::printf ("true peak on both meters adds %.2f ms of CPU per second of 48 kHz stereo audio\n",
                         costs["true peak"] - costs["sample peak"]);
    }

private:
    std::map<std::string, double> costs;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    CostReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
