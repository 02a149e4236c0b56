/*
 * Checks the settings snapshot that readSettings builds from the processor's parameter state. Two
 * tests each construct their own processor, so edits made in one cannot reach the other: the first
 * reads it untouched, the second sets parameters by ID and then reads. The last test needs no
 * processor and feeds raw floats straight to the conversion functions for switches and choices.
 */
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsReader.h"
#include "tests/support/SetParameter.h"

#include <gtest/gtest.h>

#include <limits>

TEST (SettingsSnapshot, DefaultsComeFromTheParameters)
{
    LorvelProcessor processor;
    const auto s = lorvelparams::readSettings (processor.state);

    for (int i = 0; i < lorvel::numBands; ++i)
    {
        const auto& band = s.bands[(size_t) i];
        SCOPED_TRACE ("band " + std::to_string (i + 1));
        EXPECT_FALSE (band.on);
        EXPECT_EQ (band.type, lorvelparams::bandDefaults[(size_t) i].type);
        EXPECT_FLOAT_EQ (band.freq, lorvelparams::bandDefaults[(size_t) i].freq);
        EXPECT_FLOAT_EQ (band.gain, 0.0f);
        EXPECT_FLOAT_EQ (band.q, 1.0f);
        EXPECT_FALSE (band.dynOn);
        EXPECT_FLOAT_EQ (band.dynRange, -6.0f);
        EXPECT_FLOAT_EQ (band.dynThresh, -30.0f);
        EXPECT_FLOAT_EQ (band.dynAttack, 8.0f); // the parameter's default, not the record's
        EXPECT_FLOAT_EQ (band.dynRelease, 120.0f);
    }
    // The loop compares type and frequency with the bandDefaults table, so a changed table would
    // still pass there; these literals pin two of its entries.
    EXPECT_EQ (s.bands[0].type, 1);
    EXPECT_FLOAT_EQ (s.bands[5].freq, 10000.0f);
    EXPECT_FALSE (s.hpOn);
    EXPECT_FLOAT_EQ (s.hpFreq, 80.0f);
    EXPECT_EQ (s.hpSlope, 1);
    EXPECT_FALSE (s.lpOn);
    EXPECT_FLOAT_EQ (s.lpFreq, 12000.0f);
    EXPECT_EQ (s.lpSlope, 1);
    EXPECT_FLOAT_EQ (s.outGain, 0.0f);
}

TEST (SettingsSnapshot, FollowsEditsFieldForField)
{
    LorvelProcessor processor;
    set (processor, "b4on", 1);
    set (processor, "b4type", 3);
    set (processor, "b4freq", 3150);
    set (processor, "b4gain", -7.5f);
    set (processor, "b4q", 4.2f);
    set (processor, "b4dynOn", 1);
    set (processor, "b4dynRange", 9);
    set (processor, "b4dynThresh", -12);
    set (processor, "b4dynAttack", 0.5f);
    set (processor, "b4dynRelease", 1000);
    set (processor, "hpOn", 1);
    set (processor, "hpSlope", 7);
    set (processor, "lpFreq", 1000);
    set (processor, "out", -18);

    // The snapshot has to be read after the last edit. IDs count bands from 1 and the array from
    // 0, so "b4..." lands in bands[3].
    const auto s = lorvelparams::readSettings (processor.state);
    const auto& band = s.bands[3];
    EXPECT_TRUE (band.on);
    EXPECT_EQ (band.type, 3);
    // Neighbouring floats near 3150 lie about 0.00024 apart, so the 1e-4 tolerance used for the
    // gain would demand an exact match here.
    EXPECT_NEAR (band.freq, 3150.0f, 0.01f);
    EXPECT_NEAR (band.gain, -7.5f, 1e-4f);
    EXPECT_NEAR (band.q, 4.2f, 1e-4f);
    EXPECT_TRUE (band.dynOn);
    EXPECT_NEAR (band.dynRange, 9.0f, 1e-4f);
    EXPECT_NEAR (band.dynThresh, -12.0f, 1e-4f);
    EXPECT_NEAR (band.dynAttack, 0.5f, 1e-4f);
    EXPECT_NEAR (band.dynRelease, 1000.0f, 1e-2f);
    EXPECT_TRUE (s.hpOn);
    EXPECT_EQ (s.hpSlope, 7);
    EXPECT_NEAR (s.lpFreq, 1000.0f, 1e-2f);
    EXPECT_FLOAT_EQ (s.outGain, -18.0f); // dB, not a linear factor
    // An edit that landed one slot too low would switch this band on.
    EXPECT_FALSE (s.bands[2].on);
}

TEST (SettingsSnapshot, ConversionRules)
{
    // The threshold is strict: exactly one half still counts as off.
    EXPECT_FALSE (lorvelparams::isOn (0.5f));
    EXPECT_TRUE (lorvelparams::isOn (0.51f));

    // Raw values round to the nearest index, halves upwards, and are then held within 0 to choices
    // - 1: 2.5 of 4 gives 3, and 11 of 4 also gives 3. The value 0.49999997 catches rounding by
    // adding 0.5 in float, where the sum becomes 1.0 and would give index 1. NaN must give index
    // 0.
    struct Case { float raw; int choices; int expected; };
    const Case cases[] { { 2.4f, 4, 2 }, { 2.6f, 4, 3 }, { -3.0f, 4, 0 }, { 11.0f, 4, 3 }, { 7.49f, 8, 7 }, { 100.0f, 8, 7 }, { -0.4f, 8, 0 },
                        { 2.5f, 4, 3 }, { 0.49999997f, 4, 0 }, { 1.0e9f, 4, 3 },
                        { std::numeric_limits<float>::quiet_NaN(), 4, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (lorvelparams::choiceIndex (c.raw, c.choices), c.expected) << c.raw << " of " << c.choices;
}
