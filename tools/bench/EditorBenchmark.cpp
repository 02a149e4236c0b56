// Times the editor's 33 ms timer tick (theme check, control sync, read-out, the graph's live lines)
// with three blocks of audio between ticks, as at 48 kHz, so the spectra and the reduction change
// every tick; and the control sync alone, the editor's own share of the tick. The dynamic band 3 is
// selected, the card's fullest form. The busiest tick adds three more dynamic bands (six in all) and
// the suppressor's card with its sensitivity strip. The idle tick has had seconds of silence and no change.
#include "editor/LorvelEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 528; // three blocks are one tick

void setScene (LorvelProcessor& processor, bool busiest)
{
    for (int band = 0; band < lorvel::numBands; ++band)
    {
        if (busiest || band % 2 == 0)
            lorvelparams::setInUnits (processor.state, lorvelparams::bandId (band, "on"), 1.0f);
        if (busiest)
            lorvelparams::setInUnits (processor.state, lorvelparams::bandId (band, "dynOn"), 1.0f);
    }
    lorvelparams::setInUnits (processor.state, "b3dynOn", 1.0f);
    lorvelparams::setInUnits (processor.state, "supOn", 1.0f);
    lorvelparams::setInUnits (processor.state, "spectrum", 2.0f);
    processor.handleUpdateNowIfNeeded();
}

/** A processor with audio running and an editor on it, the dynamic band selected. */
struct Scene
{
    explicit Scene (bool busiest = false)
    {
        setScene (processor, busiest);
        processor.prepareToPlay (sampleRate, blockSize);
        editor.setSize (1000, 578);
        if (busiest)
            editor.showSuppressor (true);
        editor.graph.select (2);
        for (int i = 0; i < 20; ++i)
        {
            runBlocks();
            editor.tick();
        }
    }

    void runBlocks()
    {
        for (int b = 0; b < 3; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (c, n, 0.2f * (random.nextFloat() * 2.0f - 1.0f));
            processor.processBlock (buffer, midi);
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    LorvelProcessor processor;
    LorvelEditor editor { processor };
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    juce::Random random { 3 };
};

void editorTick (benchmark::State& state)
{
    Scene scene (state.range (0) != 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.runBlocks();
        state.ResumeTiming();
        scene.editor.tick();
    }
}

/** An open window with silence in and nothing changing: what it costs to find that nothing changed. */
void idleTick (benchmark::State& state)
{
    Scene scene;
    scene.buffer.clear();
    for (int i = 0; i < 300; ++i)
    {
        scene.processor.processBlock (scene.buffer, scene.midi);
        scene.editor.tick();
    }
    for (auto _ : state)
        scene.editor.tick();
}

void controlSync (benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.editor.syncControls();
}

} // namespace

BENCHMARK (editorTick)->Arg (0)->Arg (1)->ArgName ("busiest")->Unit (benchmark::kMicrosecond);
BENCHMARK (idleTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (controlSync)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
