#include "tests/graph/GraphRig.h"
#include "tests/realtime/AudioThreadWatch.h"

#include <gtest/gtest.h>

// An open window's graph ticks 30 times a second, in every open instance: with silence in and nothing
// changing, the tick reads its settings without building a string or a parameter lookup, and allocates
// nothing at all.
TEST (MessageThread, AnIdleGraphsTickAllocatesNothing)
{
    constexpr int blockSize = 528, blocksPerTick = 3, settleTicks = 300, watchedTicks = 30;
    GraphRig r;
    for (const auto& [id, value] : { std::pair<const char*, float> { "spectrum", 2.0f }, { "supOn", 1.0f }, { "b1on", 1.0f },
                                     { "b1dynOn", 1.0f }, { "b1dynThresh", -50.0f } })
        r.set (id, value);
    r.graph.select (0);
    r.processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    const auto tick = [&] (bool watched)
    {
        for (int b = 0; b < blocksPerTick; ++b)
            r.processor.processBlock (silence, midi);
        if (watched)
            audiothreadwatch::start();
        r.graph.refresh();
        return watched ? audiothreadwatch::stop().heapCalls : 0;
    };

    for (int t = 0; t < settleTicks; ++t)
        tick (false);
    juce::Image image (juce::Image::ARGB, r.graph.getWidth(), r.graph.getHeight(), true);
    juce::Graphics g (image);
    r.graph.paintEntireComponent (g, true);
    for (int t = 0; t < watchedTicks; ++t)
        ASSERT_EQ (tick (true), 0) << "tick " << t;
}
