#pragma once

#include "family/TruePeak.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace family
{
/** The lock-free record between the audio thread, which accumulates peaks and sample counts, and a
    level meter, which takes them on its own timer and starts them again from zero. One writer, one reader. */
struct MeterTap
{
    static constexpr int maxChannels = 2;

    /** What a meter takes in one read. `samples` 0 means no audio arrived since the last read. */
    struct Reading
    {
        int channels = 0;
        int samples = 0;
        bool over = false;
        std::array<float, maxChannels> peak {};
    };

    /** Audio thread: adds one block, with true or sample peaks as `truePeakMode` says. */
    void feed (const juce::AudioBuffer<float>& buffer, bool truePeakMode) noexcept;

    /** Message thread: takes everything accumulated since the last read. */
    Reading take() noexcept;

    std::array<std::atomic<float>, maxChannels> peak {}; // linear
    std::atomic<int> samples { 0 };
    std::atomic<int> channels { maxChannels };
    std::atomic<bool> over { false };

private:
    bool overTest (int channel, const float* data, int numSamples) noexcept;

    std::array<int, maxChannels> flatRun {}; // samples in a row at or above fullScaleFlat
    std::array<TruePeak, maxChannels> truePeaks;
};
} // namespace family
