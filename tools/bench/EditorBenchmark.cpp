// Times the editor's 33 ms timer tick (theme check, control sync, the graph's live lines) with three
// blocks of audio between ticks, as at 48 kHz, so the spectra and the reduction change every tick.
#include "editor/LorvelEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 528; // three blocks are one tick

void setScene (LorvelProcessor& processor)
{
    for (int band = 0; band < 3; ++band)
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (band * 2, "on"), 1.0f);
    lorvelparams::setInUnits (processor.state, "b3dynOn", 1.0f);
    lorvelparams::setInUnits (processor.state, "supOn", 1.0f);
    lorvelparams::setInUnits (processor.state, "spectrum", 2.0f);
    processor.handleUpdateNowIfNeeded();
}

void editorTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LorvelProcessor processor;
    setScene (processor);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (3);
    const auto runBlocks = [&]
    {
        for (int b = 0; b < 3; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (c, n, 0.2f * (random.nextFloat() * 2.0f - 1.0f));
            processor.processBlock (buffer, midi);
        }
    };

    LorvelEditor editor (processor);
    editor.setSize (1000, 578);
    for (int i = 0; i < 20; ++i)
    {
        runBlocks();
        editor.timerCallback();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        runBlocks();
        state.ResumeTiming();
        editor.timerCallback();
    }
}
} // namespace

BENCHMARK (editorTick)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
