/*
 * Turns the parameter tree's raw float values into the plain settings struct the engine takes. The
 * constructor does the lookups by name once and keeps pointers to the tree's atomics, so each
 * later read only loads and converts numbers, which suits the audio thread. The tree must
 * therefore outlive the reader. Switches and choices go through two rounding helpers, while
 * frequencies, gains and times pass through unchanged.
 */
#include "processor/SettingsReader.h"

#include "processor/Parameters.h"
#include "processor/RawValues.h"

namespace lorvelparams
{
// Exactly 0.5 counts as off, and so does NaN, since the comparison fails.
bool isOn (float rawValue) noexcept
{
    return rawValue > 0.5f;
}

int choiceIndex (float rawValue, int numChoices) noexcept
{
    // The nearest index, halves away from zero as std::lround rounds, without its library call for
    // each of the snapshot's choices. NaN fails the first test and takes the first choice.
    if (! (rawValue > 0.0f))
        return 0;
    // Tested before the cast, as converting infinity or a huge float to int is undefined. With 4
    // choices, 3.2 stops here as 3, while 2.5 goes on and rounds up to 3.
    if (rawValue >= (float) (numChoices - 1))
        return numChoices - 1;
    const auto whole = (int) rawValue;
    return whole + (rawValue - (float) whole >= 0.5f ? 1 : 0); // the fraction of a float is exact
}

SettingsReader::SettingsReader (const juce::AudioProcessorValueTreeState& state)
    : hpOn (lookUpRawValue (state, "hpOn")),
      hpFreq (lookUpRawValue (state, "hpFreq")),
      hpSlope (lookUpRawValue (state, "hpSlope")),
      lpOn (lookUpRawValue (state, "lpOn")),
      lpFreq (lookUpRawValue (state, "lpFreq")),
      lpSlope (lookUpRawValue (state, "lpSlope")),
      outGain (lookUpRawValue (state, "out"))
{
    for (int i = 0; i < lorvel::numBands; ++i)
    {
        const auto id = [i] (const char* suffix) { return bandId (i, suffix); };
        // Filled by position, and every entry has the same type, so a swapped pair would still
        // compile and feed the wrong setting.
        bands[(size_t) i] = { lookUpRawValue (state, id ("on")),       lookUpRawValue (state, id ("type")),
                              lookUpRawValue (state, id ("freq")),     lookUpRawValue (state, id ("gain")),
                              lookUpRawValue (state, id ("q")),        lookUpRawValue (state, id ("dynOn")),
                              lookUpRawValue (state, id ("dynRange")), lookUpRawValue (state, id ("dynThresh")),
                              lookUpRawValue (state, id ("dynAttack")), lookUpRawValue (state, id ("dynRelease")) };
    }
}

// Each value is loaded separately, so a snapshot taken during a change of several parameters can
// mix old and new ones.
lorvel::Settings SettingsReader::read() const noexcept
{
    lorvel::Settings s;

    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto& values = bands[i];
        auto& band = s.bands[i];
        band.on = isOn (load (values.on));
        band.type = choiceIndex (load (values.type), numBandTypes);
        band.freq = load (values.freq);
        band.gain = load (values.gain);
        band.q = load (values.q);
        band.dynOn = isOn (load (values.dynOn));
        band.dynRange = load (values.dynRange);
        band.dynThresh = load (values.dynThresh);
        band.dynAttack = load (values.dynAttack);
        band.dynRelease = load (values.dynRelease);
    }

    s.hpOn = isOn (load (hpOn));
    s.hpFreq = load (hpFreq);
    s.hpSlope = choiceIndex (load (hpSlope), numSlopes);
    s.lpOn = isOn (load (lpOn));
    s.lpFreq = load (lpFreq);
    s.lpSlope = choiceIndex (load (lpSlope), numSlopes);
    s.outGain = load (outGain);
    return s;
}

// Repeats every lookup by name on each call; repeated reads should keep a SettingsReader instead.
lorvel::Settings readSettings (const juce::AudioProcessorValueTreeState& state)
{
    return SettingsReader (state).read();
}
} // namespace lorvelparams
