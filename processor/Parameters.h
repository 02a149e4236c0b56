#pragma once

#include "dsp/Coeffs.h"
#include "dsp/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace lorvelparams
{
struct BandDefault
{
    int type;
    float freq;
};

/** Default type (index into bandTypeChoices) and frequency in Hz of bands 1 to 6. */
inline constexpr std::array<BandDefault, lorvel::numBands> bandDefaults { {
    { 1, 100.0f }, { 0, 250.0f }, { 0, 800.0f }, { 0, 2500.0f }, { 0, 5000.0f }, { 2, 10000.0f },
} };

inline constexpr int numBandTypes = 4;
inline constexpr int numSlopes = lorvel::numSlopeChoices;

/** The graph's half-span in dB for each "range" choice. */
inline constexpr std::array<float, 4> rangeChoicesDb { 6.0f, 12.0f, 18.0f, 30.0f };

const juce::StringArray& bandTypeChoices();
const juce::StringArray& slopeChoices();

/** "b" + band number (index 0 is band 1) + suffix, e.g. bandId (0, "gain") == "b1gain". */
juce::String bandId (int index, const char* suffix);

/** All 95 parameters, in the order hosts list them. */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

/** Sets parameter `id` in its own units (Hz, dB, choice index, 0/1) and tells the host, as
    automation would. False when the tree has no such parameter. */
bool setInUnits (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value);
} // namespace lorvelparams
