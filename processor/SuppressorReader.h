#pragma once

#include "dsp/SuppressorSettings.h"
#include "processor/RawValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace lorvelparams
{
/** Reads the suppressor's settings from a parameter tree through raw-value pointers looked up once,
    at construction, so `read` is lock- and allocation-free and safe on the audio thread. */
class SuppressorReader
{
public:
    explicit SuppressorReader (const juce::AudioProcessorValueTreeState& state);

    lorvel::SuppressorSettings read() const noexcept;

private:
    RawValue on, live, depth, thresh, width, attack, release, low, high, mix, delta, key;
    std::array<RawValue, lorvel::numSensitivityPoints> sensitivity {};
};
} // namespace lorvelparams
