#include "editor/LorvelEditor.h"
#include "tests/support/PixelTools.h"
#include "tests/support/ProcessorRig.h"
#include "tests/support/TempHome.h"

#include <atomic>
#include <thread>

// The host may open and close the window any number of times while audio runs; under the address
// sanitizer this also shows that nothing the editor builds outlives it or leaks.
TEST (EditorLifetime, OpenAndCloseWhileAudioRuns)
{
    TempHome home;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const auto processor = rig::makeProcessor (2, 0);
    rig::setEveryFeature (*processor);
    processor->prepareToPlay (sampleRate, blockSize);

    const auto signal = rig::programme (2, blockSize * 8, sampleRate, 7);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (size_t start = 0; ! stop.load(); start = (start + blockSize) % signal[0].size())
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal[(size_t) c].data() + start, blockSize);
            processor->processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        auto* lorvel = dynamic_cast<LorvelEditor*> (editor.get());
        ASSERT_NE (lorvel, nullptr);
        EXPECT_EQ (processor->getActiveEditor(), editor.get());
        for (int tick = 0; tick < 3; ++tick) // the timers' work, as the message loop would run it
        {
            lorvel->tick();
            lorvel->inputMeter.timerCallback();
            lorvel->outputMeter.timerCallback();
            lorvel->ioStrip.timerCallback();
        }
        pixeltest::paint (*lorvel);
        editor.reset();
        EXPECT_EQ (processor->getActiveEditor(), nullptr);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 20);
}
