/*
 * Checks how typed text becomes a value, first in the parsing function alone and then through the
 * parameters' own conversion. The parser can answer that there is no number, while a parameter
 * must return some value, so the second test also covers the fallback and the limits of the range.
 */
#include "processor/ParameterText.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <optional>

TEST (ParameterText, ReadsNumbersWithUnitsAndKilo)
{
    struct Case
    {
        const char* text;
        const char* unit;
        std::optional<double> expected;
    };
    // The unit is optional and its case and spacing do not matter, but a different unit is
    // refused. 2.5k in Hz gives 2.5 * 1000 = 2500.
    const Case cases[] {
        { "2500", "Hz", 2500.0 },      { "2500 Hz", "Hz", 2500.0 },   { "2500hz", "Hz", 2500.0 },
        { "2.5k", "Hz", 2500.0 },      { "2.5 kHz", "Hz", 2500.0 },   { " 2.5K ", "Hz", 2500.0 },
        { "-6dB", "dB", -6.0 },        { "+3 dB", "dB", 3.0 },        { "12.5 ms", "ms", 12.5 },
        { "1.5", "", 1.5 },            { "100.00", "Hz", 100.0 },
        { "2.5k", "dB", std::nullopt }, // a k means thousands only for frequencies
        { "6 Hz", "dB", std::nullopt },  { "k", "Hz", std::nullopt }, { "Hz", "Hz", std::nullopt },
        { "loud", "dB", std::nullopt },  { "nan", "dB", std::nullopt }, { "", "dB", std::nullopt },
        { "2.5kk", "Hz", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lorvelparams::valueFromText (c.text, c.unit), c.expected) << "\"" << c.text << "\" in " << c.unit;
}

// Hosts type into the parameter itself: its own text conversion reads the same forms, and text that
// is no number gives the default rather than the bottom of the range.
TEST (ParameterText, ParametersReadTypedText)
{
    LorvelProcessor processor;
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };
    // The last two rows are the special cases: "loud" gives the band's default of 250 Hz, and 99
    // is held to the upper end of 24 dB.
    const Case cases[] {
        { "b2freq", "2.5k", 2500.0f },  { "b2freq", "2500 Hz", 2500.0f }, { "b1gain", "-3 dB", -3.0f },
        { "supAttack", "12 ms", 12.0f }, { "b2freq", "loud", 250.0f },     { "b1gain", "99", 24.0f },
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor.state.getParameter (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        const juce::AudioProcessorParameter& asHost = *parameter;
        // The text conversion returns a normalised 0..1 value, so it is mapped back to real units
        // before comparing.
        EXPECT_NEAR (parameter->convertFrom0to1 (asHost.getValueForText (c.text)), c.expected, 0.01f) << c.id << " \"" << c.text << "\"";
    }
}
