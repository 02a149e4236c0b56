// Several threads drive one processor the way a host and the editor do at the same time. Meant to
// run under ThreadSanitizer, where any race outside the accepted ones (tests/stress/tsan.supp) fails.
#include "processor/PluginProcessor.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr auto runTime = std::chrono::seconds (3);

// One processor and the loops that use it at once. The constructor does all the set-up on one
// thread; after that each loop runs on its own thread until a common deadline, so none has to
// signal another. The loops share no locks of their own, which leaves all the synchronising to the
// processor.
class Stress
{
public:
    Stress()
    {
        juce::AudioProcessor::BusesLayout layout;
        // Two stereo inputs, main and sidechain, make the four channels of the buffer in audio().
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.prepareToPlay (sampleRate, blockSize);

        for (const auto* id : { "b1on", "b2on", "b2dynOn", "hpOn", "lpOn", "gainMatch" })
            processor.state.getParameter (id)->setValueNotifyingHost (1.0f);
        // Taken before any thread starts and only read afterwards, so the state thread needs no
        // protection for it.
        processor.getStateInformation (savedState);
    }

    bool stopped() const { return std::chrono::steady_clock::now() > deadline; }

    void audio()
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (! stopped())
        {
            // Refilled each round because processBlock overwrites the buffer. The samples lie
            // between -0.25 and 0.25.
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));
            processor.processBlock (buffer, midi);

            // Only the first two channels are output. The flag is never cleared, so one bad sample
            // at any time fails the test.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite = true;
            ++blocks;
        }
    }

    void state()
    {
        while (! stopped())
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            // Going back to the start state and then to the one just read makes parameters jump
            // twice a round, while the automation thread writes to them too.
            processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        }
    }

    void automation()
    {
        // A fixed seed gives the same sequence of parameters and values on each run; only the
        // interleaving with other threads varies.
        juce::Random random (2);
        const char* ids[] { "b1gain", "b1freq", "b2q", "b2dynThresh", "hpSlope", "supDepth", "supS3", "out", "inGain", "delta", "bypass", "supKey", "spectrum" };
        while (! stopped())
        {
            auto* parameter = processor.state.getParameter (ids[random.nextInt ((int) std::size (ids))]);
            parameter->beginChangeGesture();
            // The value is normalised, 0 to 1, so each parameter can be sent anywhere in its
            // range.
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
        }
    }

    void switches()
    {
        bool on = false;
        while (! stopped())
        {
            on = ! on;
            processor.state.getParameter (on ? "supOn" : "live")->setValueNotifyingHost (on ? 1.0f : 0.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    }

    // The message thread: latency updates, what the editor's timers read, and the theme button,
    // while the state thread saves and loads the theme.
    void editor()
    {
        std::vector<float> spectrum;
        auto& io = processor.ioStage();
        while (! stopped())
        {
            // Delivers a pending update here and now, as no message loop runs in this test.
            processor.handleUpdateNowIfNeeded();
            processor.getSpectrum (true, spectrum);
            processor.getSpectrum (false, spectrum);
            io.inputTap.take();
            io.outputTap.take();
            io.truePeak.store (! io.truePeak.load());
            // Adding up everything read gives a single check at the end: one NaN or infinity among
            // the values makes the sum non-finite.
            float sum = io.publishedMatchDb();
            // Every 64th bin from 0 to 2048, 33 reads in all.
            for (int bin = 0; bin < 2049; bin += 64)
                sum += processor.getSuppressor().reductionDbAt (bin);
            for (int band = 0; band < 6; ++band)
                sum += processor.dynGainDb (band);
            EXPECT_TRUE (std::isfinite (sum));
            juce::ignoreUnused (processor.ioDark()); // as the meters and the strip poll it
            processor.themeState().toggle();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // Declared before the processor, so it is built first and destroyed last and is in place for
    // the processor's whole life.
    const TempHome home; // the theme button saves the family's default
    LorvelProcessor processor;
    juce::MemoryBlock savedState;
    // The clock starts once the processor is built but before the constructor's body runs, so the
    // time prepareToPlay takes comes out of the three seconds.
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + runTime;
    std::atomic<bool> nonFinite { false };
    std::atomic<int> blocks { 0 };
};
} // namespace

TEST (ConcurrencyStress, HostAndEditorThreadsAroundTheAudioThread)
{
    Stress stress;
    std::vector<std::thread> threads;
    threads.emplace_back ([&] { stress.audio(); });
    threads.emplace_back ([&] { stress.state(); });
    threads.emplace_back ([&] { stress.automation(); });
    threads.emplace_back ([&] { stress.switches(); });
    // The editor's part runs on the test's own thread, and the joins come after it. Nothing below
    // is read until every loop has ended.
    stress.editor();
    for (auto& thread : threads)
        thread.join();

    EXPECT_FALSE (stress.nonFinite.load());
    // Shows that the audio loop really ran. The bound is low because ThreadSanitizer slows
    // everything down.
    EXPECT_GT (stress.blocks.load(), 10);

    // The last parameter changes may have left a latency update waiting; without this the reported
    // value could still be the old one.
    stress.processor.handleUpdateNowIfNeeded();
    EXPECT_EQ (stress.processor.getLatencySamples(), stress.processor.latencyForCurrentParameters());

    juce::MemoryBlock blob;
    stress.processor.getStateInformation (blob);
    // Created while `stress` still holds the temporary home, so a default theme saved there can be
    // found.
    LorvelProcessor fresh;
    fresh.setStateInformation (blob.getData(), (int) blob.getSize());
    // The count is written out, so adding or removing a parameter means changing it here.
    EXPECT_EQ (fresh.getParameters().size(), 95);
    EXPECT_EQ (fresh.ioDark(), stress.processor.ioDark()) << "the saved theme, or the default the last toggle saved";
}
