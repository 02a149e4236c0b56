#include "tests/support/ParameterValues.h"
#include "tests/support/SetParameter.h"

#include "processor/PluginProcessor.h"
#include "processor/SettingsText.h"

#include <gtest/gtest.h>

namespace
{
/** Settings away from the defaults in every group, with values off any round number. */
void setSomeOfEverything (LorvelProcessor& processor)
{
    const std::pair<const char*, float> settings[] {
        { "b1on", 1.0f }, { "b1freq", 123.45f }, { "b1gain", -3.7f }, { "b1q", 2.33f }, { "b1type", 3.0f },
        { "b4dynOn", 1.0f }, { "b4dynThresh", -41.3f }, { "hpOn", 1.0f }, { "hpSlope", 5.0f }, { "lpFreq", 7777.77f },
        { "supDepth", 44.0f }, { "supWidth", 0.57f }, { "range", 3.0f }, { "out", -2.2f }, { "live", 1.0f },
    };
    for (const auto& [id, value] : settings)
        set (processor, id, value);
}
} // namespace

// All settings copied in one instance and pasted into another leave both with equal parameters,
// except the listening controls, which are no settings.
TEST (SettingsText, AllSettingsCarryToAnotherInstanceExactly)
{
    LorvelProcessor from, to;
    setSomeOfEverything (from);
    set (from, "bypass", 1.0f);
    const auto text = settingstext::allSettings (from);
    EXPECT_TRUE (text.contains ("OV EQ band 1: On = On, Type = Notch, Frequency = 123.45 Hz")) << text;

    const auto reading = settingstext::readAll (to, text);
    ASSERT_TRUE (reading.problem.isEmpty()) << reading.problem;
    to.history.applyAsStep (reading.values);
    set (to, "bypass", 1.0f);
    EXPECT_EQ (normalisedValues (to), normalisedValues (from));
}

// A band goes to another band's slot, which it switches on; its own slot and other bands stay.
TEST (SettingsText, ABandGoesToAnotherSlot)
{
    LorvelProcessor processor;
    setSomeOfEverything (processor);
    const auto text = settingstext::band (processor, 0);
    EXPECT_TRUE (text.startsWith ("OV EQ band: Type = Notch, Frequency = 123.45 Hz, Gain = -3.7 dB, Q = 2.33")) << text;
    const auto reading = settingstext::readBand (processor, text, 5);
    ASSERT_TRUE (reading.problem.isEmpty()) << reading.problem;
    processor.history.applyAsStep (reading.values);
    for (const auto* suffix : { "on", "type", "freq", "gain", "q", "dynOn", "dynRange", "dynThresh", "dynAttack", "dynRelease" })
        EXPECT_EQ (processor.state.getParameter (lorvelparams::bandId (5, suffix))->getValue(),
                   processor.state.getParameter (lorvelparams::bandId (0, suffix))->getValue())
            << suffix;
}

// Text that is not ours, or holds a value the parameter cannot take, is refused whole with a reason.
TEST (SettingsText, ForeignOrOutOfRangeTextIsRefusedWithAReason)
{
    LorvelProcessor processor;
    const auto good = settingstext::allSettings (processor);
    const auto goodBand = settingstext::band (processor, 1);
    const struct
    {
        const char* name;
        juce::String text;
        bool band;
        const char* reason;
    } cases[] {
        { "a mail", "Dear all, the mix is done.", false, "no OV EQ settings" },
        { "empty", "", false, "no OV EQ settings" },
        { "frequency out of range", good.replace ("Frequency = 100.00 Hz", "Frequency = 30000 Hz"), false, "outside" },
        { "a word for a number", good.replace ("Gain = 0.0 dB", "Gain = loud"), false, "outside" },
        { "an unknown choice", good.replace ("Type = Low shelf", "Type = Comb"), false, "not a choice" },
        { "an unknown name", good.replace ("Q = 1.00", "Width = 1.00"), false, "Not an OV EQ setting" },
        { "a listening control", good + "\nOV EQ general: Bypass = On", false, "Not an OV EQ setting" },
        { "all settings as a band", good, true, "no OV EQ band" },
        { "a band with a bad gain", goodBand.replace ("Gain = 0.0 dB", "Gain = +40 dB"), true, "outside" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reading = c.band ? settingstext::readBand (processor, c.text, 3) : settingstext::readAll (processor, c.text);
        EXPECT_TRUE (reading.values.empty());
        EXPECT_TRUE (reading.problem.contains (c.reason)) << reading.problem;
    }
}
