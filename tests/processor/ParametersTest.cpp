/*
 * Pins down what a host and a saved session see of the parameters: order, IDs, names, ranges,
 * defaults, skew and texts. Each test builds its own processor and compares it with a literal
 * table, so a deliberate parameter change needs the matching table changed too. No test prepares
 * or plays the processor or sets a value, so current values are the defaults.
 */
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "dsp/Sensitivity.h"

#include <gtest/gtest.h>

namespace
{
// The reference points into the processor's state and is valid only as long as that processor
// lives. The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
juce::RangedAudioParameter& parameter (LorvelProcessor& processor, const char* id)
{
    auto* p = processor.state.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}
} // namespace

TEST (Parameters, AllNinetyFiveInHostOrderWithTheirNames)
{
    LorvelProcessor processor;
    const auto& all = processor.getParameters();
    // Six bands of ten parameters make 60, and the list below adds 35. Stopping here on a wrong
    // count keeps the fixed indices that follow within range.
    ASSERT_EQ (all.size(), 95);

    juce::StringArray ids;
    for (auto* p : all)
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());

    EXPECT_EQ (ids[0], "b1on");
    EXPECT_EQ (ids[9], "b1dynRelease");
    EXPECT_EQ (ids[10], "b2on");
    EXPECT_EQ (ids[59], "b6dynRelease");
    // The whole remainder is compared as one string, so inserting, removing or swapping any
    // parameter after the bands fails. A host that addresses parameters by index depends on this
    // order.
    EXPECT_EQ (ids.joinIntoString (",").fromFirstOccurrenceOf ("b6dynRelease,", false, false),
               "hpOn,hpFreq,hpSlope,lpOn,lpFreq,lpSlope,supOn,supDepth,supThresh,supWidth,supAttack,supRelease,"
               "supLow,supHigh,supMix,supKey,supDelta,supS8,supS9,supS0,supS1,supS2,supS3,supS4,supS5,supS6,supS7,"
               "out,range,spectrum,inGain,gainMatch,bypass,delta,live");

    // The number in a sensitivity name is the point's position, not the digit in its ID: supS8
    // comes first, supS0 third and supS7 tenth.
    const std::vector<std::pair<const char*, const char*>> names {
        { "b1gain", "Band 1 Gain" },          { "b3dynThresh", "Band 3 Dynamic Threshold" },
        { "b6type", "Band 6 Type" },          { "hpFreq", "High-pass Frequency" },
        { "supKey", "Suppressor Make Room For Sidechain" }, { "supS8", "Suppressor Sensitivity 1" },
        { "supS0", "Suppressor Sensitivity 3" }, { "supS7", "Suppressor Sensitivity 10" },
        { "out", "Output" },                  { "live", "Live" },
    };
    // 100 is the maximum length asked for, well above the longest name here, so nothing is cut
    // short.
    for (const auto& [id, name] : names)
        EXPECT_EQ (parameter (processor, id).getName (100), name) << id;
}

TEST (Parameters, SkewedControlsReachTheirCentreHalfWay)
{
    LorvelProcessor processor;
    // Without skew, half way on 20 to 20000 Hz would be 10010 Hz instead of 632. The centres are
    // set per control and need not be the geometric mean: hpFreq runs from 20 to 1000 Hz, whose
    // geometric mean is about 141, yet its centre is 100.
    const std::vector<std::pair<const char*, float>> centres {
        { "b1freq", 632.0f }, { "b4q", 1.0f }, { "hpFreq", 100.0f }, { "lpFreq", 4500.0f },
        { "b2dynAttack", 10.0f }, { "b2dynRelease", 100.0f }, { "supAttack", 8.0f }, { "supRelease", 100.0f },
        { "supLow", 200.0f }, { "supHigh", 7000.0f },
    };
    for (const auto& [id, centre] : centres)
        EXPECT_NEAR (parameter (processor, id).convertFrom0to1 (0.5f), centre, centre * 1e-3) << id;

    // A linear control's middle is the middle of its range.
    EXPECT_NEAR (parameter (processor, "b1gain").convertFrom0to1 (0.5f), 0.0f, 1e-4);
}

TEST (Parameters, DefaultsRangesAndLabels)
{
    LorvelProcessor processor;
    struct Case { const char* id; float defaultValue, start, end; const char* label; };
    // For choice parameters the numbers are indices: b1type defaults to 1, the low shelf, and its
    // end of 3 is the last of four entries.
    const Case cases[] {
        { "b1type", 1, 0, 3, "" },      { "b1freq", 100, 20, 20000, "Hz" },  { "b6type", 2, 0, 3, "" },
        { "b6freq", 10000, 20, 20000, "Hz" }, { "b2q", 1, 0.1f, 18, "" },  { "b2dynRange", -6, -24, 24, "dB" },
        { "b2dynThresh", -30, -60, 0, "dB" }, { "b2dynAttack", 8, 0.5f, 100, "ms" },
        { "b2dynRelease", 120, 10, 1000, "ms" }, { "hpFreq", 80, 20, 1000, "Hz" }, { "hpSlope", 1, 0, 7, "" },
        { "lpFreq", 12000, 1000, 20000, "Hz" }, { "supDepth", 30, 0, 100, "%" }, { "supWidth", 0.3f, 0.01f, 1, "oct" },
        { "supHigh", 20000, 2000, 20000, "Hz" }, { "supS3", 0, -24, 12, "dB" }, { "out", 0, -18, 18, "dB" },
        { "range", 1, 0, 3, "" },      { "spectrum", 1, 0, 2, "" },         { "inGain", 0, -24, 24, "dB" },
    };
    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // The default is stored normalised, so it goes through the range, skew included, before it
        // is compared in real units.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.defaultValue, 1e-3) << c.id;
        EXPECT_FLOAT_EQ (p.getNormalisableRange().start, c.start) << c.id;
        EXPECT_FLOAT_EQ (p.getNormalisableRange().end, c.end) << c.id;
        EXPECT_EQ (p.getLabel(), c.label) << c.id;
    }

    // Going through all parameters instead of a list means a newly added toggle is also held to
    // being off by default.
    for (auto* p : processor.getParameters())
    {
        if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (p))
        {
            EXPECT_FALSE (toggle->get()) << toggle->getParameterID();
        }
    }
}

TEST (Parameters, ChoiceTextsAndDefaultTextForms)
{
    LorvelProcessor processor;
    auto* slope = dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, "lpSlope"));
    ASSERT_NE (slope, nullptr);
    EXPECT_EQ (slope->choices.joinIntoString ("|"), "6 dB/oct|12 dB/oct|18 dB/oct|24 dB/oct|36 dB/oct|48 dB/oct|72 dB/oct|96 dB/oct");

    auto* range = dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, "range"));
    ASSERT_NE (range, nullptr);
    EXPECT_EQ (range->choices.joinIntoString ("|"), "6 dB|12 dB|18 dB|30 dB");
    EXPECT_EQ (range->getCurrentChoiceName(), "12 dB");
    // The decibel table runs parallel to the choice texts, so index 3 must be the number in "30
    // dB". Changing one means changing the other.
    EXPECT_EQ (lorvelparams::rangeChoicesDb[3], 30.0f);

    auto* type = dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, "b1type"));
    EXPECT_EQ (type->choices.joinIntoString ("|"), "Bell|Low shelf|High shelf|Notch");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, "spectrum"))->choices.joinIntoString ("|"),
               "Off|Output|Input + output");

    // The text carries no unit, and the number of decimals differs by control: two for frequency,
    // one for gain, none for depth.
    EXPECT_EQ (parameter (processor, "b1freq").getCurrentValueAsText(), "100.00");
    EXPECT_EQ (parameter (processor, "b1gain").getCurrentValueAsText(), "0.0");
    EXPECT_EQ (parameter (processor, "supDepth").getCurrentValueAsText(), "30");
    EXPECT_EQ (parameter (processor, "supOn").getCurrentValueAsText(), "Off");
}

TEST (Parameters, BandAndSensitivityIds)
{
    // The band argument counts from 0 while the ID counts from 1, so 5 gives b6.
    EXPECT_EQ (lorvelparams::bandId (0, "gain"), "b1gain");
    EXPECT_EQ (lorvelparams::bandId (5, "dynOn"), "b6dynOn");

    // The digits start at 8 and wrap after 9, so point k has digit (k + 8) % 10: k = 2 gives 0 and
    // k = 9 gives 7.
    const char* expected[] { "supS8", "supS9", "supS0", "supS1", "supS2", "supS3", "supS4", "supS5", "supS6", "supS7" };
    for (int k = 0; k < lorvel::numSensitivityPoints; ++k)
        EXPECT_STREQ (lorvel::sensitivityParamId (k), expected[k]) << k;
}
