#pragma once

#include "dsp/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace lorvelparams
{
/** Reads the EQ snapshot from a parameter tree. The raw-value pointers are looked up once, at
    construction, so `read` is lock- and allocation-free and safe on the audio thread. */
class SettingsReader
{
public:
    explicit SettingsReader (const juce::AudioProcessorValueTreeState& state);

    lorvel::Settings read() const noexcept;

private:
    struct BandValues
    {
        const std::atomic<float>* on;
        const std::atomic<float>* type;
        const std::atomic<float>* freq;
        const std::atomic<float>* gain;
        const std::atomic<float>* q;
        const std::atomic<float>* dynOn;
        const std::atomic<float>* dynRange;
        const std::atomic<float>* dynThresh;
        const std::atomic<float>* dynAttack;
        const std::atomic<float>* dynRelease;
    };

    std::array<BandValues, lorvel::numBands> bands;
    const std::atomic<float>* hpOn;
    const std::atomic<float>* hpFreq;
    const std::atomic<float>* hpSlope;
    const std::atomic<float>* lpOn;
    const std::atomic<float>* lpFreq;
    const std::atomic<float>* lpSlope;
    const std::atomic<float>* outGain;
};

/** One-off snapshot for the message thread (looks the parameters up by ID on every call). */
lorvel::Settings readSettings (const juce::AudioProcessorValueTreeState& state);

/** The parameter conventions: bools are on above 0.5, choices are rounded indices within their range. */
bool isOn (float rawValue) noexcept;
int choiceIndex (float rawValue, int numChoices) noexcept;
} // namespace lorvelparams
