#include "editor/LorvelEditor.h"
#include "processor/PluginProcessor.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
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

constexpr int settleTicks = 300; // 10 s: lines, bars and curtain have come to rest
} // namespace

TEST (IdleWindow, RepaintsNothingWithSilenceInAndEverythingStillFollowsAChange)
{
    OpenWindow w;
    w.repaintsOver (settleTicks);
    w.paint();
    EXPECT_EQ (w.repaintsOver (60), 0) << "silence from the start";

    struct Case
    {
        const char* what;
        std::function<void (OpenWindow&)> change;
    };
    const Case cases[] {
        { "sound in", [] (OpenWindow& o) { o.tick (0.5f); } },
        { "host automation of a band", [] (OpenWindow& o) { set (o.processor, "b2on", 1.0f); } },
        { "the range", [] (OpenWindow& o) { set (o.processor, "range", 3.0f); } },
        { "the theme", [] (OpenWindow& o) { o.processor.themeState().toggle(); } },
    };
    for (const auto& c : cases)
    {
        c.change (w);
        EXPECT_GT (w.repaintsOver (1), 0) << c.what;
        // Once the sound has gone, and the bars, lines and curtain have come to rest, nothing moves.
        w.repaintsOver (settleTicks);
        w.paint();
        EXPECT_EQ (w.repaintsOver (60), 0) << "silence after " << c.what;
    }
}

TEST (IdleWindow, ADynamicBandsCardRepaintsOnlyItsGainLineAsTheGainMoves)
{
    OpenWindow w;
    w.repaintsOver (settleTicks);
    auto* cardSpy = new RepaintCounter;
    w.editor->bandPanel.setCachedComponentImage (cardSpy);
    cardSpy->clear(); // taking the spy repainted the card once

    w.repaintsOver (30, 0.5f);
    EXPECT_GT (cardSpy->count, 0) << "the gain moved with the sound";
    EXPECT_EQ (cardSpy->wholeCount, 0) << "the whole card was repainted";
    // The line sits right of the Q knob, in its row.
    const auto q = w.editor->qKnob.getBounds();
    for (const auto& area : cardSpy->areas)
        EXPECT_TRUE (area.getX() > q.getRight() && area.getY() == q.getY() && area.getHeight() == q.getHeight())
            << "repainted " << area.toString();
    w.editor->bandPanel.setCachedComponentImage (nullptr);
}
