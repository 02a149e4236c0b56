/*
 * Passes seeded noise, or an empty block, through a whole processor and checks what surrounds its
 * chain: the bypass delay, the input and output gains, the meter taps and the settings files. The
 * audio tests set parameters first, then prepare, then process block by block and compare the
 * result with the recorded input. The settings test writes files under the fixture's home
 * directory and builds new processors to see which values they pick up.
 */
#include "processor/PluginProcessor.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Replaces the whole file, so it afterwards holds this one key and nothing from an earlier call.
// The value is stored as 1 or 0.
void writeSettings (const juce::File& file, const juce::String& key, bool value)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"" + key + "\" val=\""
                          + juce::String (value ? 1 : 0) + "\"/>\n</PROPERTIES>\n");
}

/** Runs seeded stereo noise through the processor in blocks; returns input and output, channel-major. */
std::pair<std::vector<std::vector<float>>, std::vector<std::vector<float>>> runNoise (LorvelProcessor& processor, int numBlocks)
{
    // The fixed seed gives every call the same noise, so a failure at a given sample can be
    // reproduced.
    juce::Random random (7);
    std::vector<std::vector<float>> input (2), output (2);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                // Maps 0..1 to -0.2..0.2, which leaves headroom: with 6 dB in and -3 dB out the
                // peak is about 0.28.
                const auto x = 0.2f * (2.0f * random.nextFloat() - 1.0f);
                block.setSample (ch, i, x);
                input[(size_t) ch].push_back (x);
            }

        // Processing overwrites the block in place, so the input has to be recorded before this
        // call.
        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            output[(size_t) ch].insert (output[(size_t) ch].end(), block.getReadPointer (ch), block.getReadPointer (ch) + blockSize);
    }

    return { input, output };
}

class IoWiring : public ::testing::Test
{
protected:
    TempHome home;
};

TEST_F (IoWiring, BypassedInstancePlaysTheInputDelayedByTheReportedLatency)
{
    for (const auto suppressorOn : { false, true })
    {
        LorvelProcessor processor;
        set (processor, "supOn", suppressorOn ? 1.0f : 0.0f);
        set (processor, "bypass", 1.0f);
        // A gain other than 0 dB, so that a bypass path that still applied it would fail the exact
        // comparison below.
        set (processor, "inGain", 6.0f);
        processor.prepareToPlay (rate, blockSize);

        const auto latency = processor.getLatencySamples();
        ASSERT_EQ (latency, suppressorOn ? 4096 : 0);

        const auto [input, output] = runNoise (processor, 20);
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < input[0].size(); ++i)
            {
                // The first `latency` samples must be silent. With 4096, the 20 blocks of 512 give
                // 10240 samples, of which the last 6144 carry input. The index is compared before
                // subtracting because an unsigned difference would wrap round.
                const auto expected = i >= (size_t) latency ? input[(size_t) ch][i - (size_t) latency] : 0.0f;
                ASSERT_EQ (output[(size_t) ch][i], expected) << "latency " << latency << ", channel " << ch << ", sample " << i;
            }
    }
}

TEST_F (IoWiring, InAndOutAreEachAppliedOnceAroundANeutralChain)
{
    LorvelProcessor processor;
    set (processor, "inGain", 6.0f);
    set (processor, "out", -3.0f);
    processor.prepareToPlay (rate, blockSize);

    // 6 dB in and -3 dB out leave 3 dB, a factor of about 1.41. Applying the input gain twice
    // would give 9 dB, the output gain twice 0 dB. Both must be fully in force from sample 0, as
    // no settling time is skipped.
    const auto gain = std::pow (10.0f, 3.0f / 20.0f);
    const auto [input, output] = runNoise (processor, 8);
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_NEAR (output[(size_t) ch][i], gain * input[(size_t) ch][i], 1.0e-4f) << "channel " << ch << ", sample " << i;
}

TEST_F (IoWiring, EmptyBlockLeavesTheMetersAlone)
{
    LorvelProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    processor.ioStage().inputTap.take();
    processor.ioStage().outputTap.take();

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);

    EXPECT_EQ (processor.ioStage().inputTap.take().samples, 0);
    EXPECT_EQ (processor.ioStage().outputTap.take().samples, 0);
}

TEST_F (IoWiring, PerUserFilesSetTheThemeAndTruePeakAtConstructionAndPrepareReadsNoFile)
{
    const auto familyFile = home.path().getChildFile ("Velmarin/Plugins.settings");
    const auto siblingFile = home.path().getChildFile ("Drisk/Drisk.settings");

    {
        // Neither settings file has been written yet, so this instance shows the defaults: light
        // theme, true peak off.
        LorvelProcessor processor;
        EXPECT_FALSE (processor.ioDark());
        processor.prepareToPlay (rate, blockSize);
        EXPECT_FALSE (processor.ioStage().truePeak.load());
    }

    writeSettings (siblingFile, "darkMode", true);
    // The family file gets no theme key here, so the dark theme expected below can come only from
    // the sibling file.
    writeSettings (familyFile, "truePeak", true);
    LorvelProcessor processor;
    EXPECT_TRUE (processor.ioDark());
    EXPECT_TRUE (processor.ioStage().truePeak.load()) << "read at construction";

    // Hosts may prepare on the audio thread: the file is not read there, whatever it says now.
    writeSettings (familyFile, "truePeak", false);
    processor.prepareToPlay (rate, blockSize);
    EXPECT_TRUE (processor.ioStage().truePeak.load());

    processor.themeState().toggle();
    EXPECT_FALSE (processor.ioDark());
    EXPECT_FALSE (LorvelProcessor().ioDark()) << "the family file now says light, ahead of the sibling";
}
} // namespace
