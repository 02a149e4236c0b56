/*
 * Builds the plugin's parameters from constant tables. Each FloatSpec row holds a range, step,
 * control centre, default and unit; makeFloat turns it into a JUCE parameter with a skewed range
 * and a text parser, and addBand repeats one set of rows for each band under prefixed ids.
 * createLayout adds everything in host order, and the processor hands the result to its value tree
 * at construction. From then on parameters are found by id, in saved states too, so changing an id
 * cuts off the values stored under it.
 */
#include "processor/Parameters.h"

#include "dsp/Sensitivity.h"
#include "processor/ParameterText.h"

#include <cmath>

namespace lorvelparams
{
namespace
{
// JUCE's version hint, shared by every parameter here. Audio Unit hosts order parameters by it, so
// one added after a release needs a higher hint to leave the existing order alone.
constexpr int idVersion = 1;

struct FloatSpec
{
    const char* id;
    const char* name;
    float start, end, step;
    float centre; // value at the middle of the control; 0 means a linear control
    float defaultValue;
    const char* label;
};

// Skew that puts `centre` at the middle of the control.
float skewForCentre (float start, float end, float centre)
{
    // JUCE raises the 0..1 proportion to this power, so solving p^skew = 0.5 puts `centre` in the
    // middle. For 20 to 20000 with centre 632, p is 612 / 19980 = 0.0306 and the skew about 0.199.
    // `centre` must lie strictly between the ends, or the logarithm breaks down or the division is
    // by zero.
    return (float) (std::log (0.5) / std::log ((centre - start) / (end - start)));
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name, const FloatSpec& spec)
{
    const auto skew = spec.centre > 0.0f ? skewForCentre (spec.start, spec.end, spec.centre) : 1.0f;
    // Typed values may carry the unit or, for frequencies, a k ("2.5k"); text that is no number
    // gives the default rather than the bottom of the range.
    const juce::String unit (spec.label);
    // Copied, not referenced: the parser lives as long as the parameter, while addBand passes in a
    // local spec.
    const auto fallback = spec.defaultValue;
    const auto fromText = [unit, fallback] (const juce::String& text) { return (float) valueFromText (text, unit).value_or (fallback); };
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, idVersion },
                                                        name,
                                                        juce::NormalisableRange<float> { spec.start, spec.end, spec.step, skew },
                                                        spec.defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (spec.label).withValueFromStringFunction (fromText));
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const FloatSpec& spec)
{
    return makeFloat (spec.id, spec.name, spec);
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const juce::String& id, const juce::String& name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, idVersion }, name, false);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const juce::String& id, const juce::String& name,
                                                        const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, idVersion }, name, choices, defaultIndex);
}

// Band float parameters; the id and name fields hold the suffixes. Frequency defaults come from bandDefaults.
constexpr FloatSpec bandFreq { "freq", " Frequency", 20.0f, 20000.0f, 0.01f, 632.0f, 0.0f, "Hz" };
constexpr std::array<FloatSpec, 2> bandGainAndQ { {
    { "gain", " Gain", -24.0f, 24.0f, 0.1f, 0.0f, 0.0f, "dB" },
    { "q", " Q", 0.1f, 18.0f, 0.01f, 1.0f, 1.0f, "" },
} };
constexpr std::array<FloatSpec, 4> bandDynamics { {
    { "dynRange", " Dynamic Range", -24.0f, 24.0f, 0.1f, 0.0f, -6.0f, "dB" },
    { "dynThresh", " Dynamic Threshold", -60.0f, 0.0f, 0.1f, 0.0f, -30.0f, "dB" },
    { "dynAttack", " Dynamic Attack", 0.5f, 100.0f, 0.01f, 10.0f, 8.0f, "ms" },
    { "dynRelease", " Dynamic Release", 10.0f, 1000.0f, 0.01f, 100.0f, 120.0f, "ms" },
} };

// The high-pass range ends at 1000 Hz, where the low-pass range starts, so the two cutoffs can
// meet but never cross.
constexpr FloatSpec hpFreq { "hpFreq", "High-pass Frequency", 20.0f, 1000.0f, 0.01f, 100.0f, 80.0f, "Hz" };
constexpr FloatSpec lpFreq { "lpFreq", "Low-pass Frequency", 1000.0f, 20000.0f, 0.01f, 4500.0f, 12000.0f, "Hz" };
constexpr int defaultSlope = 1; // 12 dB/oct

// Low ends at 2000 Hz, where High starts, which keeps the suppressor's lower limit from passing
// its upper one.
constexpr std::array<FloatSpec, 8> suppressorFloats { {
    { "supDepth", "Suppressor Depth", 0.0f, 100.0f, 1.0f, 0.0f, 30.0f, "%" },
    { "supThresh", "Suppressor Threshold", 0.0f, 24.0f, 0.1f, 0.0f, 6.0f, "dB" },
    { "supWidth", "Suppressor Width", 0.01f, 1.0f, 0.01f, 0.0f, 0.3f, "oct" },
    { "supAttack", "Suppressor Attack", 1.0f, 50.0f, 0.01f, 8.0f, 8.0f, "ms" },
    { "supRelease", "Suppressor Release", 5.0f, 500.0f, 0.01f, 100.0f, 120.0f, "ms" },
    { "supLow", "Suppressor Low", 20.0f, 2000.0f, 0.01f, 200.0f, 20.0f, "Hz" },
    { "supHigh", "Suppressor High", 2000.0f, 20000.0f, 0.01f, 7000.0f, 20000.0f, "Hz" },
    { "supMix", "Suppressor Mix", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%" },
} };
// A template for every sensitivity point: createLayout supplies the id and appends the point's
// number to the name, hence the trailing space.
constexpr FloatSpec sensitivity { "", "Suppressor Sensitivity ", -24.0f, 12.0f, 0.5f, 0.0f, 0.0f, "dB" };

constexpr FloatSpec outGain { "out", "Output", -18.0f, 18.0f, 0.1f, 0.0f, 0.0f, "dB" };
constexpr FloatSpec inGain { "inGain", "Input Gain", -24.0f, 24.0f, 0.1f, 0.0f, 0.0f, "dB" };

void addBand (juce::AudioProcessorValueTreeState::ParameterLayout& layout, int index)
{
    // Ids and names both count from 1: index 0 with the "freq" row gives "b1freq" and "Band 1
    // Frequency".
    const auto name = [index] (const char* suffix) { return "Band " + juce::String (index + 1) + suffix; };
    const auto addFloat = [&] (const FloatSpec& spec) { layout.add (makeFloat (bandId (index, spec.id), name (spec.name), spec)); };
    const auto& defaults = bandDefaults[(size_t) index];

    layout.add (makeBool (bandId (index, "on"), name (" On")));
    layout.add (makeChoice (bandId (index, "type"), name (" Type"), bandTypeChoices(), defaults.type));

    // A copy, because the shared row is constant and its default of 0 lies below the range. Index
    // 3, for example, gets 2500 Hz.
    auto freq = bandFreq;
    freq.defaultValue = defaults.freq;
    addFloat (freq);

    for (const auto& spec : bandGainAndQ)
        addFloat (spec);

    layout.add (makeBool (bandId (index, "dynOn"), name (" Dynamic")));

    for (const auto& spec : bandDynamics)
        addFloat (spec);
}
} // namespace

const juce::StringArray& bandTypeChoices()
{
    // bandDefaults refers to these by position (1 is the low shelf), and saved states store the
    // position, so reordering changes what they mean. Adding an entry also moves the normalised
    // values: index 1 of four is 1/3, of five 1/4.
    static const juce::StringArray choices { "Bell", "Low shelf", "High shelf", "Notch" };
    return choices;
}

const juce::StringArray& slopeChoices()
{
    // defaultSlope is a position in this list, so the same care with the order applies.
    static const juce::StringArray choices { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct",
                                             "36 dB/oct", "48 dB/oct", "72 dB/oct", "96 dB/oct" };
    return choices;
}

juce::String bandId (int index, const char* suffix)
{
    // A single character holds the number, so this works for index 0 to 8; 9 would give ':'
    // instead of a digit.
    return juce::String ("b") + juce::String::charToString ((juce::juce_wchar) ('1' + index)) + suffix;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    // The order of the add calls sets each parameter's index, which EditHistory uses as its key
    // and hosts use for listing.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int band = 0; band < lorvel::numBands; ++band)
        addBand (layout, band);

    layout.add (makeBool ("hpOn", "High-pass On"));
    layout.add (makeFloat (hpFreq));
    layout.add (makeChoice ("hpSlope", "High-pass Slope", slopeChoices(), defaultSlope));
    layout.add (makeBool ("lpOn", "Low-pass On"));
    layout.add (makeFloat (lpFreq));
    layout.add (makeChoice ("lpSlope", "Low-pass Slope", slopeChoices(), defaultSlope));

    // The processor listens to "supOn" and "live" by id and updates the reported latency when
    // either changes.
    layout.add (makeBool ("supOn", "Suppressor On"));
    for (const auto& spec : suppressorFloats)
        layout.add (makeFloat (spec));
    layout.add (makeBool ("supKey", "Suppressor Make Room For Sidechain"));
    layout.add (makeBool ("supDelta", "Suppressor Listen To Removed"));

    for (int k = 0; k < lorvel::numSensitivityPoints; ++k)
        layout.add (makeFloat (lorvel::sensitivityParamId (k), sensitivity.name + juce::String (k + 1), sensitivity));

    layout.add (makeFloat (outGain));
    // The entries must match rangeChoicesDb position by position; default 1 is 12 dB in both.
    layout.add (makeChoice ("range", "Graph Range", { "6 dB", "12 dB", "18 dB", "30 dB" }, 1));
    layout.add (makeChoice ("spectrum", "Spectrum", { "Off", "Output", "Input + output" }, 1));
    layout.add (makeFloat (inGain));
    layout.add (makeBool ("gainMatch", "Gain Match"));
    // The processor returns this parameter to the host as its bypass control, finding it by this
    // id.
    layout.add (makeBool ("bypass", "Bypass"));
    layout.add (makeBool ("delta", "Delta"));
    layout.add (makeBool ("live", "Live"));

    return layout;
}

bool setInUnits (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
        return false;
    // convertTo0to1 first snaps the value to the range and its step, so 30000 for a band frequency
    // ends up at 20000 Hz. No gesture is opened here, so EditHistory records a step only if the
    // caller has one open around the call.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return true;
}
} // namespace lorvelparams
