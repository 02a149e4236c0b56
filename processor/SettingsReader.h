#pragma once

#include "dsp/Settings.h"
#include "processor/RawValues.h"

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
        RawValue on, type, freq, gain, q, dynOn, dynRange, dynThresh, dynAttack, dynRelease;
    };

    std::array<BandValues, lorvel::numBands> bands;
    RawValue hpOn, hpFreq, hpSlope, lpOn, lpFreq, lpSlope, outGain;
};

/** One-off snapshot for the message thread (looks the parameters up by ID on every call). */
lorvel::Settings readSettings (const juce::AudioProcessorValueTreeState& state);

/** The parameter conventions: bools are on above 0.5, choices are rounded indices within their range. */
bool isOn (float rawValue) noexcept;
int choiceIndex (float rawValue, int numChoices) noexcept;
} // namespace lorvelparams
