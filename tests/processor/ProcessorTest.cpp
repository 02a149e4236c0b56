/*
 * Checks what a host sees of the processor: the bus layouts it accepts, its fixed answers, the
 * latency it reports and how it treats trivial blocks. Parameter changes are made as a host would
 * see them, and the latency follows in a deferred update that the tests run by hand, since no
 * message loop is turning. A listener counts the notifications, so a test can tell a repeated
 * message from a changed value.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Counts only changes flagged as latency changes; other notices from the processor would blur the
// comparison of counts before and after.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyNotifications;
    }
    int latencyNotifications = 0;
};

// The parameter takes a normalised value from 0 to 1, so the two ends stand for off and on.
void setBool (LorvelProcessor& processor, const char* id, bool on)
{
    processor.state.getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
}
} // namespace

TEST (Processor, AcceptsOnlyMonoOrStereoWithAMatchingInputAndAnOptionalSidechain)
{
    LorvelProcessor processor;
    struct Case { Set in, side, out; bool accepted; };
    // The main output must match the main input, while the sidechain may be mono or stereo
    // independently of them. A wider main bus or sidechain is refused, and so is a layout without
    // a main bus.
    const Case cases[] {
        { Set::stereo(), Set::disabled(), Set::stereo(), true },
        { Set::mono(), Set::disabled(), Set::mono(), true },
        { Set::stereo(), Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::disabled(), Set::mono(), false },
        { Set::mono(), Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::disabled(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // The order of adding decides the role: input bus 0 is the main one, bus 1 the sidechain.
        layout.inputBuses.add (c.in);
        layout.inputBuses.add (c.side);
        layout.outputBuses.add (c.out);
        // Only asks the question; the layout is not applied, so the cases do not influence each
        // other.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " / " << c.side.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, IdentityAndFixedAnswers)
{
    LorvelProcessor processor;
    EXPECT_EQ (processor.getName(), "OV EQ");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // There is a single fixed program: neither a new name nor an index beyond it may have an
    // effect.
    processor.changeProgramName (0, "Renamed");
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    ASSERT_EQ (processor.getBusCount (true), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabledByDefault());
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    ASSERT_NE (processor.getBypassParameter(), nullptr);
    // Must be the very parameter held in the state, not one of equal value, so that host bypass
    // and saved state agree.
    EXPECT_EQ (processor.getBypassParameter(), processor.state.getParameter ("bypass"));

    // Goes through the interface, as code that knows only the interface would, and expects the
    // processor's own state object back.
    family::IoHost& host = processor;
    EXPECT_STREQ (host.ioOutputId(), "out");
    EXPECT_TRUE (host.ioHasMatch());
    EXPECT_EQ (&host.ioState(), &processor.state);
}

TEST (Processor, LatencyFollowsSuppressorAndLiveThroughTheAsynchronousUpdate)
{
    LorvelProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    setBool (processor, "supOn", true);
    EXPECT_EQ (processor.getLatencySamples(), 0) << "the latency changes on the message thread, not in the callback";
    // Runs the pending update at once on this thread instead of waiting for a message loop.
    processor.handleUpdateNowIfNeeded();
    EXPECT_EQ (processor.getLatencySamples(), 4096);
    EXPECT_GE (listener.latencyNotifications, 1);

    // Live wins over the suppressor, which is still on, so the latency returns to 0.
    setBool (processor, "live", true);
    processor.handleUpdateNowIfNeeded();
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // The host is told even when the value did not change.
    const auto before = listener.latencyNotifications;
    // With live on the latency is 0 either way, so this change leaves the value alone and only the
    // count can show the notice.
    setBool (processor, "supOn", false);
    processor.handleUpdateNowIfNeeded();
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_GT (listener.latencyNotifications, before);

    setBool (processor, "live", false);
    setBool (processor, "supOn", true);
    // No update is run by hand here, so the value must come from preparing. It stays 4096 samples
    // at another rate and block size: about 93 ms at 44.1 kHz, against 85 ms at 48 kHz.
    processor.prepareToPlay (44100.0, 64); // prepare applies the rule too
    EXPECT_EQ (processor.getLatencySamples(), 4096);
    // The listener is destroyed before the processor, which would otherwise be left with a
    // dangling pointer.
    processor.removeListener (&listener);
}

TEST (Processor, ZeroLengthAndChannelFreeBlocksPassThrough)
{
    LorvelProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    // Two channels but no samples: the call only has to return, and the processor must still work
    // on the next block.
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);

    juce::AudioBuffer<float> block (2, 64);
    // The channels are offset by one radian, so swapped or merged channels would fail the
    // comparison: the first samples are 0 and about 0.84.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            block.setSample (ch, i, std::sin (0.1f * (float) i + (float) ch));
    // A copy taken beforehand, since the block is processed in place. The comparison is exact, so
    // even rounding from a filter at 0 dB would count as a change.
    juce::AudioBuffer<float> original (block);
    processor.processBlock (block, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (ch, i), original.getSample (ch, i)) << "neutral settings change nothing";
}
