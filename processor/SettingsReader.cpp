#include "processor/SettingsReader.h"

#include "processor/Parameters.h"

namespace lorvelparams
{
namespace
{
const std::atomic<float>* rawValue (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

float load (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}
} // namespace

bool isOn (float rawValue) noexcept
{
    return rawValue > 0.5f;
}

int choiceIndex (float rawValue, int numChoices) noexcept
{
    return juce::jlimit (0, numChoices - 1, (int) std::lround (rawValue));
}

SettingsReader::SettingsReader (const juce::AudioProcessorValueTreeState& state)
    : hpOn (rawValue (state, "hpOn")),
      hpFreq (rawValue (state, "hpFreq")),
      hpSlope (rawValue (state, "hpSlope")),
      lpOn (rawValue (state, "lpOn")),
      lpFreq (rawValue (state, "lpFreq")),
      lpSlope (rawValue (state, "lpSlope")),
      outGain (rawValue (state, "out"))
{
    for (int i = 0; i < lorvel::numBands; ++i)
    {
        const auto id = [i] (const char* suffix) { return bandId (i, suffix); };
        bands[(size_t) i] = { rawValue (state, id ("on")),       rawValue (state, id ("type")),
                              rawValue (state, id ("freq")),     rawValue (state, id ("gain")),
                              rawValue (state, id ("q")),        rawValue (state, id ("dynOn")),
                              rawValue (state, id ("dynRange")), rawValue (state, id ("dynThresh")),
                              rawValue (state, id ("dynAttack")), rawValue (state, id ("dynRelease")) };
    }
}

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

lorvel::Settings readSettings (const juce::AudioProcessorValueTreeState& state)
{
    return SettingsReader (state).read();
}
} // namespace lorvelparams
