// The checks plug-in validators make, run against the built VST3 bundle through JUCE's hosting:
// clean output at common rates and block sizes, re-preparing, state and parameter traffic from other
// threads while audio runs, parameter text round trips, bus layouts and the editor.
#include "Vst3Fixture.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <vector>
#include <thread>

namespace
{
using ovtest::Vst3Host;

// Scales nextFloat's range of 0 up to 1 to -1 up to 1: 0.25 becomes -0.5 and 0.75 becomes 0.5.
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
}

// Processes one block of noise and returns what came out.
juce::AudioBuffer<float> processNoise (juce::AudioPluginInstance& instance, int numSamples, juce::Random& random)
{
    // processBlock works in place, so the buffer needs room for the larger side. With a stereo
    // input, a stereo sidechain and a stereo output that is max (4, 2) = 4 channels.
    const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, numSamples);
    fillWithNoise (buffer, random);
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
    // Drops the channels that only carried input, so that leftover noise is not judged as output.
    // The last argument keeps the samples of the channels that stay.
    buffer.setSize (instance.getTotalNumOutputChannels(), numSamples, true);
    return buffer;
}

// Every sample zero or a normal number: no NaN, infinity or subnormal.
bool isClean (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (const auto kind = std::fpclassify (buffer.getSample (ch, i)); kind != FP_ZERO && kind != FP_NORMAL)
                return false;
    return true;
}

// Adds two helpers to the bundle fixture: one turns on the processing stages, the other runs a job
// against live audio. The tests share no instance; each creates its own.
class Vst3Validation : public Vst3Host
{
protected:
    // Switches on everything that processes audio: all bands (dynamic), both pass filters and the
    // suppressor, plus gain match.
    static void switchEverythingOn (juce::AudioPluginInstance& instance)
    {
        for (auto* parameter : instance.getParameters())
        {
            const auto name = parameter->getName (100);
            // The space in " On" makes it match a whole last word, as in "Band 1 On", and not a
            // name that merely ends in those letters.
            if (name.endsWith (" On") || name.endsWith ("Dynamic") || name == "Gain Match")
                parameter->setValueNotifyingHost (1.0f);
        }
    }

    // Runs `work` on its own thread while an audio thread processes noise without pause and this
    // thread keeps the message loop going, as a host's UI thread does (state calls lock it).
    // Returns whether every output sample stayed clean.
    bool whileAudioRuns (juce::AudioPluginInstance& instance, const std::function<void()>& work)
    {
        // Must come before the audio thread starts, since that thread calls processBlock at once.
        instance.prepareToPlay (ovtest::sampleRate, ovtest::blockSize);
        // Shared by the three threads. clean only ever goes from true to false, so one bad block
        // decides the result however many good ones follow.
        std::atomic<bool> workDone { false }, clean { true };

        std::thread audio ([&]
        {
            juce::Random random (1);
            while (! workDone.load())
                if (! isClean (processNoise (instance, ovtest::blockSize, random)))
                    clean.store (false);
        });
        // The flag is set only after work returns, so work has to finish by itself; until then
        // both the audio thread and the message loop keep going.
        std::thread worker ([&]
        {
            work();
            workDone.store (true);
        });

        // The pumping has to come before the joins. If this thread blocked in join while work
        // waited for the message thread, neither could go on.
        while (! workDone.load())
            pumpMessages (5);
        // Both threads hold references to locals of this function, so they must end before it
        // returns. The audio thread must also be finished before releaseResources is called.
        worker.join();
        audio.join();
        instance.releaseResources();
        return clean.load();
    }
};

// One instance goes through all 15 combinations of rate and block size, so state left from one
// preparation would show up in the next.
TEST_F (Vst3Validation, NoiseGivesCleanOutputAtCommonRatesAndBlockSizesWithoutRelease)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    switchEverythingOn (*instance);
    juce::Random random (3);

    // Re-prepared for every combination without a release in between, as some hosts do.
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto block : { 64, 128, 256, 512, 1024 })
        {
            instance->prepareToPlay (rate, block);
            bool clean = true;
            std::vector<float> peaks;
            // Covers at least a quarter of a second in whole blocks. At 44100 Hz that is 11025
            // samples, so blocks of 1024 run 11 times and process 11264.
            for (int processed = 0; processed < (int) rate / 4; processed += block)
            {
                const auto output = processNoise (*instance, block, random);
                clean = isClean (output) && clean;
                peaks.push_back (output.getMagnitude (0, block));
            }
            EXPECT_TRUE (clean) << rate << " Hz, " << block << " samples";
            // The suppressor's latency starts silent after every prepare: the plug-in did the processing.
            EXPECT_EQ (peaks.front(), 0.0f) << rate << " Hz, " << block << " samples";
            // By the last block the delay has passed, so the noise must be audible; silence would
            // also count as clean and must not pass.
            EXPECT_GT (peaks.back(), 0.1f) << rate << " Hz, " << block << " samples: the noise came through";
        }
    instance->releaseResources();
}

TEST_F (Vst3Validation, StateSavedAndRestoredFromABackgroundThreadWhileProcessing)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    switchEverythingOn (*instance);
    auto* gain = parameterNamed (*instance, "Band 2 Gain");
    ASSERT_NE (gain, nullptr);
    gain->setValueNotifyingHost (0.8f);

    // Each of the 20 rounds restores the state it has just saved, so the gain set above must
    // survive them all. The calls come from the worker thread while whileAudioRuns serves the
    // message loop.
    const auto clean = whileAudioRuns (*instance, [&]
    {
        for (int i = 0; i < 20; ++i)
        {
            juce::MemoryBlock blob;
            instance->getStateInformation (blob);
            instance->setStateInformation (blob.getData(), (int) blob.getSize());
        }
    });
    EXPECT_TRUE (clean);
    EXPECT_NEAR (gain->getValue(), 0.8f, 1e-3);
}

TEST_F (Vst3Validation, ParametersSetFromSeveralThreadsAtOnceWhileProcessing)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();

    const auto clean = whileAudioRuns (*instance, [&]
    {
        std::vector<std::thread> automation;
        // Three writers make 20000 changes each. The seed is captured by value because the loop
        // variable changes while the threads run, and each thread has its own Random because that
        // class is not made for sharing.
        for (int seed = 0; seed < 3; ++seed)
            automation.emplace_back ([&parameters, seed]
            {
                juce::Random random (seed);
                for (int i = 0; i < 20000; ++i)
                    parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
            });
        // Joining here keeps work from returning, and the audio from stopping, until the last
        // writer is done. It also keeps the captured parameter list valid for them.
        for (auto& thread : automation)
            thread.join();
    });
    EXPECT_TRUE (clean);
}

TEST_F (Vst3Validation, EveryParameterFuzzedBetweenBlocks)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (ovtest::sampleRate, ovtest::blockSize);
    // One seeded generator supplies both the parameter values and the noise, so the sequence is
    // the same on each run.
    juce::Random random (5);

    bool clean = true;
    for (int block = 0; block < 200; ++block)
    {
        for (auto* parameter : instance->getParameters())
            parameter->setValue (random.nextFloat());
        clean = isClean (processNoise (*instance, ovtest::blockSize, random)) && clean;
        // Pumps at blocks 0, 20, 40 and so on up to 180, ten times in all, so that pending changes
        // are handled between blocks and not only at the end.
        if (block % 20 == 0)
            pumpMessages (1); // latency changes arrive on the message thread
    }
    EXPECT_TRUE (clean);
    instance->releaseResources();
}

TEST_F (Vst3Validation, EveryParameterTextRoundTrips)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    for (auto* parameter : instance->getParameters())
    {
        const auto steps = parameter->getNumSteps();
        for (const auto value : { 0.0f, 0.1f, 0.3f, 0.62f, 0.9f, 1.0f }) // none halfway between steps
        {
            const auto text = parameter->getText (value, 1024);
            const auto parsed = parameter->getValueForText (text);
            // A value read back from its text shows that same text; discrete values come back exactly.
            EXPECT_EQ (parameter->getText (parsed, 1024), text) << parameter->getName (100) << " at " << value;
            // Stepped parameters must also land on the nearest step. With 5 steps, 0.62 * 4 = 2.48
            // rounds to step 2, so the parsed value has to be 0.5. Step counts outside this range
            // get the text check alone.
            if (steps > 1 && steps < 0x7fffffff)
            {
                EXPECT_NEAR (parsed * (float) (steps - 1), std::round (value * (float) (steps - 1)), 1e-3f)
                    << parameter->getName (100) << " at " << value;
            }
        }
    }
}

TEST_F (Vst3Validation, BusLayoutsAreAcceptedOrRefusedThroughTheHostInterface)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set input, output, sidechain;
        bool accepted;
    };
    // The accepted rows have equal main input and output, mono or stereo, with a key that is off,
    // mono or stereo. The refused rows break one of these rules.
    const Case cases[] {
        { "stereo", Set::stereo(), Set::stereo(), Set::disabled(), true },
        { "stereo, stereo key", Set::stereo(), Set::stereo(), Set::stereo(), true },
        { "stereo, mono key", Set::stereo(), Set::stereo(), Set::mono(), true },
        { "mono", Set::mono(), Set::mono(), Set::disabled(), true },
        { "mono, stereo key", Set::mono(), Set::mono(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), Set::disabled(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), Set::disabled(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { "stereo, 5.1 key", Set::stereo(), Set::stereo(), Set::create5point1(), false },
    };

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    juce::Random random (9);

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        // The order matters: main input first, sidechain second. A disabled set still takes its
        // place in the list, so the layout has two input buses in every case.
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.output);

        // The first call only asks, the second applies the layout. Both must give the same answer.
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted) << c.what;
        EXPECT_EQ (instance->setBusesLayout (layout), c.accepted) << c.what;
        if (! c.accepted)
            continue;

        EXPECT_EQ (instance->getMainBusNumOutputChannels(), c.output.size()) << c.what;
        // Preparing and releasing inside the loop means the next layout is set while the instance
        // is not prepared for playing.
        instance->prepareToPlay (ovtest::sampleRate, ovtest::blockSize);
        const auto output = processNoise (*instance, ovtest::blockSize, random);
        // The suppressor is not switched on here, so there is no latency to wait out and the very
        // first block must carry sound.
        EXPECT_TRUE (isClean (output) && output.getMagnitude (0, ovtest::blockSize) > 0.1f) << c.what;
        instance->releaseResources();
    }
}

TEST_F (Vst3Validation, EditorOpensAndClosesWhileAudioRuns)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // callFunctionOnMessageThread takes a plain function and one pointer, so the lambda below can
    // capture nothing; this struct carries the instance in and the result out.
    struct Opening
    {
        juce::AudioPluginInstance& instance;
        bool opened = true;
    } opening { *instance };

    const auto clean = whileAudioRuns (*instance, [&]
    {
        // The call waits until the message thread, which whileAudioRuns keeps pumping, has run the
        // function. So opened is settled before the loop reads it, and the first failed opening
        // ends the loop.
        for (int i = 0; i < 5 && opening.opened; ++i)
            juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* data) -> void*
            {
                auto& o = *static_cast<Opening*> (data);
                // The editor is created and, at the end of this function, destroyed on the message
                // thread, so each round is a full open and close.
                const std::unique_ptr<juce::AudioProcessorEditor> editor (o.instance.createEditorIfNeeded());
                o.opened = editor != nullptr && editor->getWidth() > 0 && editor->getHeight() > 0;
                return nullptr;
            }, &opening);
    });
    EXPECT_TRUE (opening.opened);
    EXPECT_TRUE (clean);
}
} // namespace
