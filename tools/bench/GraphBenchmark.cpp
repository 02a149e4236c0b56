#include "family/FamilyLookAndFeel.h"
#include "graph/LorvelGraph.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// One graph frame as the window shows it while music plays: both spectra, the suppressor's
// curtain, six bands on and one selected, painted by the software renderer at the graph sizes of
// the 1000 x 578 and 1600 x 1000 windows; and one editor tick of refresh().

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** The processor after a second of programme with every display feature on, and a graph on it. */
struct Scene
{
    Scene (int width, int height)
    {
        const auto set = [this] (const juce::String& id, float value)
        { lorvelparams::setInUnits (processor.state, id, value); };
        const float gains[] { 4.0f, -3.0f, 5.0f, -6.0f, 3.0f, -2.0f };
        for (int band = 0; band < lorvel::numBands; ++band)
        {
            set (lorvelparams::bandId (band, "on"), 1.0f);
            set (lorvelparams::bandId (band, "gain"), gains[band]);
        }
        set ("spectrum", 2.0f);
        set ("supOn", 1.0f);
        processor.prepareToPlay (rate, blockSize);
        run (1.0);

        graph.setLookAndFeel (&look);
        graph.setSize (width, height);
        graph.select (2);
        for (int tick = 0; tick < 10; ++tick)
            graph.refresh();
    }

    ~Scene() { graph.setLookAndFeel (nullptr); }

    /** Noise with a few steady tones, so the spectra have shape and the suppressor has work. */
    void run (double seconds)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        for (int start = 0; start < (int) (seconds * rate); start += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto t = (double) (start + i) / rate;
                    block.setSample (c, i, 0.1f * (2.0f * random.nextFloat() - 1.0f) + 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * 1200.0 * t));
                }
            processor.processBlock (block, midi);
        }
    }

    LorvelProcessor processor;
    FamilyLookAndFeel look;
    LorvelGraph graph { processor };
};

/** The target image: ARGB, or RGB as the window's own image is on Linux and Windows. */
juce::Image targetFor (const benchmark::State& state, const LorvelGraph& graph)
{
    return juce::Image (state.range (2) != 0 ? juce::Image::RGB : juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true, juce::SoftwareImageType());
}

void repaint (benchmark::State& state)
{
    Scene scene ((int) state.range (0), (int) state.range (1));
    auto image = targetFor (state, scene.graph);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        scene.graph.paintEntireComponent (g, true);
    }
    state.counters["gridRebuilds"] = scene.graph.gridRebuilds();
}

/** The same frame while a dynamic band moves: the curves are recomputed for every paint. */
void repaintWithMovingCurve (benchmark::State& state)
{
    Scene scene ((int) state.range (0), (int) state.range (1));
    auto image = targetFor (state, scene.graph);
    for (auto _ : state)
    {
        scene.graph.curveKey = 0;
        juce::Graphics g (image);
        scene.graph.paintEntireComponent (g, true);
    }
}

void refreshTick (benchmark::State& state)
{
    Scene scene ((int) state.range (0), (int) state.range (1));
    for (auto _ : state)
        scene.graph.refresh();
}
} // namespace

// Graph sizes inside the 1000 x 578 and 1600 x 1000 windows, into an ARGB and an RGB image.
BENCHMARK (repaint)->Args ({ 804, 410, 0 })->Args ({ 1404, 832, 0 })->Args ({ 804, 410, 1 })->Args ({ 1404, 832, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (repaintWithMovingCurve)->Args ({ 804, 410, 0 })->Args ({ 1404, 832, 0 })->Unit (benchmark::kMillisecond);
BENCHMARK (refreshTick)->Args ({ 804, 410 })->Args ({ 1404, 832 })->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
