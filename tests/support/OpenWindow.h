#pragma once

#include "editor/LorvelEditor.h"
#include "processor/PluginProcessor.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include <memory>
#include <utility>

/** A window open on a processor that runs: everything that moves with the sound is on screen (both
    spectra, the suppressor with its card, a dynamic band selected, gain match), and every repaint
    of the window or anything in it reaches the spy. */
struct OpenWindow
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 528; // three blocks are one tick

    OpenWindow()
    {
        for (const auto& [id, value] : { std::pair<const char*, float> { "spectrum", 2.0f }, { "supOn", 1.0f }, { "gainMatch", 1.0f },
                                         { "b1on", 1.0f }, { "b1freq", 1000.0f }, { "b1dynOn", 1.0f }, { "b1dynThresh", -50.0f } })
            set (processor, id, value);
        processor.prepareToPlay (sampleRate, blockSize);
        editor->setSize (1000, 578);
        editor->setVisible (true);
        editor->showSuppressor (true);
        editor->graph.select (0);
        editor->setCachedComponentImage (spy);
    }

    ~OpenWindow() { editor->setCachedComponentImage (nullptr); }

    /** 33 ms of sound at the given peak level (0: silence), then one tick of every timer in the window. */
    void tick (float level = 0.0f)
    {
        for (int b = 0; b < 3; ++b)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (c, n, level * (random.nextFloat() * 2.0f - 1.0f));
            processor.processBlock (buffer, midi);
        }
        editor->tick();
    }

    int repaintsOver (int ticks, float level = 0.0f)
    {
        const auto before = spy->count;
        for (int t = 0; t < ticks; ++t)
            tick (level);
        return spy->count - before;
    }

    void paint()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
    RepaintCounter* spy = new RepaintCounter; // owned by the editor
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    juce::Random random { 5 };
};
