/*
 * Runs the processor block by block on generated tones and noise and checks both the sound and
 * what it publishes for the editor. Parameters are mostly set before prepareToPlay, so processing
 * starts at them, and processBlock then works on the buffer in place. The tests read the result
 * from that buffer, from the spectra of the input and output taps, or from the sidechain flag.
 * Tones are numbered by block, so a run of blocks forms one unbroken signal.
 */
#include "processor/PluginProcessor.h"
#include "tests/support/SetParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The phase comes from the sample's position in the whole run: block 1 starts at sample 512.
// Passing successive block numbers therefore gives a tone without clicks at the seams, which would
// smear its spectrum.
juce::AudioBuffer<float> sineBlock (int block, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        const auto n = block * blockSize + i;
        const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    return buffer;
}

// Takes the generator by reference, so successive calls continue the sequence and a fixed seed
// makes the run repeatable.
juce::AudioBuffer<float> noiseBlock (std::mt19937& rng)
{
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, dist (rng));
    return buffer;
}

// The spectrum must not be empty, since the largest element is dereferenced.
float peakDb (const std::vector<float>& spectrum)
{
    return *std::max_element (spectrum.begin(), spectrum.end());
}
} // namespace

TEST (ProcessMain, SpectrumTapsAreFedAsTheModeSays)
{
    // A 1 kHz tone of -6 dBFS, cut by 24 dB by band 1: the input tap sees it before the EQ, the output tap after.
    const struct
    {
        float mode;
        float inputDb, outputDb;
    } cases[] { { 0.0f, -120.0f, -120.0f }, { 1.0f, -120.0f, -30.0f }, { 2.0f, -6.0f, -30.0f } };

    for (const auto& c : cases)
    {
        // A new processor for each mode, so no sound from the previous case is left in a tap.
        auto processor = std::make_unique<LorvelProcessor>();
        set (*processor, "spectrum", c.mode);
        set (*processor, "b1on", 1.0f);
        set (*processor, "b1type", 0.0f);
        set (*processor, "b1freq", 1000.0f);
        set (*processor, "b1gain", -24.0f);
        processor->prepareToPlay (sampleRate, blockSize);

        juce::MidiBuffer midi;
        // 40 blocks are 20480 samples, two and a half analysis frames of 8192, enough to fill a
        // frame with the settled tone.
        for (int block = 0; block < 40; ++block)
        {
            auto buffer = sineBlock (block, 1000.0, 0.5f);
            processor->processBlock (buffer, midi);
        }

        std::vector<float> input, output;
        processor->getSpectrum (false, input);
        processor->getSpectrum (true, output);
        // Half of an 8192-sample frame. The tone falls at 1000 * 8192 / 48000 = 170.7, between
        // bins 170 and 171.
        ASSERT_EQ (input.size(), 4096u);
        // The tone lies between two bins: the Hann window loses up to 1.4 dB there.
        EXPECT_NEAR (peakDb (input), c.inputDb, 1.5f) << "mode " << c.mode;
        EXPECT_NEAR (peakDb (output), c.outputDb, 1.5f) << "mode " << c.mode;
    }
}

TEST (ProcessMain, SoloStartedAndEndedBetweenTwoBlocksIsNeverHeard)
{
    // The second pass keeps the solo on and expects a difference, which shows that the comparison
    // would have caught an audible solo in the first.
    for (const auto endIt : { true, false })
    {
        LorvelProcessor plain, auditioned;
        for (auto* p : { &plain, &auditioned })
        {
            set (*p, "b2on", 1.0f);
            set (*p, "b2gain", 6.0f);
            p->prepareToPlay (sampleRate, blockSize);
        }

        std::mt19937 rng (42);
        juce::MidiBuffer midi;
        bool differs = false;
        for (int block = 0; block < 12; ++block)
        {
            auto a = noiseBlock (rng);
            // Processing overwrites its buffer, so the second processor needs its own copy of the
            // same noise.
            juce::AudioBuffer<float> b (a);
            if (block == 5)
            {
                // Frequency and Q come first and the mode last, so the solo is switched on with
                // its values already in place.
                auditioned.soloFreq = 300.0f;
                auditioned.soloQ = 4.0f;
                auditioned.soloMode = 1;
                if (endIt)
                    auditioned.soloMode = 0;
            }
            plain.processBlock (a, midi);
            auditioned.processBlock (b, midi);
            // Compared exactly, without tolerance: a solo that ended before the block may not
            // alter a single sample.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    differs = differs || a.getSample (ch, i) != b.getSample (ch, i);
        }
        EXPECT_EQ (differs, ! endIt) << (endIt ? "solo ended before the next block" : "solo kept");
    }
}

TEST (ProcessMain, FirstBlockAfterPrepareStartsAtTheSettingsWithoutGliding)
{
    LorvelProcessor processor;
    set (processor, "b3on", 1.0f);
    set (processor, "b3type", 0.0f);
    set (processor, "b3freq", 1000.0f);
    set (processor, "b3gain", 12.0f);
    set (processor, "b3q", 1.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer midi;
    auto buffer = sineBlock (0, 1000.0, 0.1f);
    processor.processBlock (buffer, midi);

    // Samples 144..479 hold seven whole periods once the filter's own short transient is over.
    double re = 0.0, im = 0.0;
    // Correlates the output with a cosine and a sine of the tone. Over whole periods their
    // products cancel, so twice the length of (re, im) divided by the 336 samples is the
    // amplitude, whatever phase shift the filter adds. For 12 dB that is about 0.398.
    for (int i = 144; i < 480; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / sampleRate;
        re += buffer.getSample (0, i) * std::cos (phase);
        im += buffer.getSample (0, i) * std::sin (phase);
    }
    const auto amplitude = 2.0 * std::hypot (re, im) / (480 - 144);
    EXPECT_NEAR (20.0 * std::log10 (amplitude / 0.1), 12.0, 0.1);
}

TEST (ProcessMain, PublishesWhetherASidechainIsConnected)
{
    LorvelProcessor processor;
    juce::MidiBuffer midi;

    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> mainOnly (2, blockSize);
    mainOnly.clear();
    processor.processBlock (mainOnly, midi);
    EXPECT_FALSE (processor.hasSidechain.load());

    // Only the second input bus changes. The layout has to be accepted before the processor is
    // prepared again.
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (sampleRate, blockSize);
    // Two main channels and one for the mono sidechain. The buffer is silent like the first one,
    // so the flag follows the connection and not the signal.
    juce::AudioBuffer<float> withSidechain (3, blockSize);
    withSidechain.clear();
    processor.processBlock (withSidechain, midi);
    EXPECT_TRUE (processor.hasSidechain.load());
}

// The editor asks for both spectra 30 times a second: levels are worked out again only for sound that
// came in since, and never for a frame of silence after silence, so an idle window runs no transform.
TEST (ProcessMain, SpectrumLevelsAreWorkedOutOnlyForNewSoundThatIsNotMoreSilence)
{
    struct Step
    {
        const char* what;
        int blocks;      // of 512 samples before asking
        float amplitude; // of a 1 kHz tone; 0 for silence
        bool newLevels;
    };
    // A frame is 16 blocks; 20 also cover the output's latency.
    const Step steps[] {
        { "before any sound", 0, 0.0f, true },   { "asked again", 0, 0.0f, false },
        { "silence", 20, 0.0f, false },          { "a tone", 4, 0.5f, true },
        { "asked again after the tone", 0, 0.0f, false }, { "more of the tone", 1, 0.5f, true },
        { "silence after the tone", 4, 0.0f, true },       { "silence filling the frame", 20, 0.0f, true },
        { "more silence", 20, 0.0f, false },     { "asked again in silence", 0, 0.0f, false },
    };

    LorvelProcessor processor;
    set (processor, "spectrum", 2.0f); // both taps fed
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    // Counts on across the steps, so a tone resumed in a later step keeps its phase.
    int block = 0;
    // Each tap has its own version, starting at 0 for nothing held yet. It has to move on with
    // each new spectrum, or asking again would report new levels.
    std::uint32_t heldVersion[2] {};
    std::vector<float> levels;
    // The steps build on each other. After the tone's five blocks, four silent ones still leave
    // sound in the 16-block frame, so the levels are new. Twenty more empty it, which is new once;
    // the next twenty repeat silence and are not.
    for (const auto& step : steps)
    {
        for (int b = 0; b < step.blocks; ++b)
        {
            auto buffer = sineBlock (block++, 1000.0, step.amplitude);
            processor.processBlock (buffer, midi);
        }
        // The flag doubles as the index of the version: false is the input, true the output.
        for (const auto output : { false, true })
            EXPECT_EQ (processor.getSpectrum (output, levels, heldVersion[output]), step.newLevels) << step.what << (output ? ", output" : ", input");
    }
}
