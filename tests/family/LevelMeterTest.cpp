/*
 * Checks the meter at two levels: the tick arithmetic with hand-made readings, and a whole
 * LevelMeter component attached to a fake host. Time is counted in calls, not taken from a clock:
 * a call to tick or timerCallback is one step, so expected levels follow from the number of calls.
 * In the component tests audio goes through feed into a tap of the host's stage, timerCallback
 * takes it, and the outcome is read from display(), from painted pixels or from the settings file.
 * The true-peak choice lives both in the stage's flag and in that file, and several tests check
 * that the two agree.
 */
#include "FakeIoHost.h"
#include "tests/support/PixelTools.h"
#include "tests/support/TempHome.h"

#include "family/LevelMeter.h"
#include "family/SettingsFiles.h"

#include <chrono>
#include <cmath>
#include <filesystem>

namespace
{
using family::MeterBallistics;
using family::MeterTap;
using pixeltest::mouseAt;
using pixeltest::pixelNear;

// The peak is a linear gain, not dB. Both channels get the same one, but with fewer than two
// channels the second stays at 0. The sample count matters because a reading with 0 samples is
// treated as silence.
MeterTap::Reading reading (float peak, int channels = 2, bool over = false, int samples = 1600)
{
    MeterTap::Reading r;
    r.channels = channels;
    r.samples = samples;
    r.over = over;
    r.peak = {peak, channels > 1 ? peak : 0.0f};
    return r;
}

// Undoes 20 * log10 (gain): 0 dB gives 1 and -10 dB about 0.316. It has no floor, unlike JUCE's
// own conversion, which turns very low levels into 0.
float dbToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// Checks the levels on every tick and not just at the end, so a wrong rate, a late start of the
// fall or a missing floor shows at the tick where it begins.
TEST (MeterBallistics, PeakThenSilenceFallsAndHolds)
{
    MeterBallistics meter;
    const float peakDb = -3.0f;
    meter.tick (reading (dbToGain (peakDb)), false);

    for (int k = 1; k <= 200; ++k)
    {
        meter.tick (reading (0.0f), false);
        // Bar: 1.2 dB per tick down to silence. Hold: 60 ticks still, then 0.6 dB per tick.
        const auto bar = std::max (peakDb - 1.2f * (float) k, MeterBallistics::silenceDb);
        // Tick 60 is the last still one, tick 61 expects -3.6 dB and tick 200 expects -3 - 0.6 *
        // 140 = -87 dB. Unlike the bar, the hold is expected to fall without a floor.
        const auto hold = k <= 60 ? peakDb : peakDb - 0.6f * (float) (k - 60);
        ASSERT_NEAR (meter.channels[0].barDb, bar, 1.0e-3f) << "tick " << k;
        ASSERT_NEAR (meter.channels[0].holdDb, hold, 1.0e-3f) << "tick " << k;
        ASSERT_NEAR (meter.channels[1].holdDb, hold, 1.0e-3f) << "tick " << k;
        // loudestPeak is a linear gain, so it is converted before it is compared; 200 silent ticks
        // must not lower it.
        ASSERT_NEAR (juce::Decibels::gainToDecibels (meter.loudestPeak), peakDb, 1.0e-4f) << "the number keeps the peak";
    }

    meter.tick (reading (dbToGain (-50.0f)), false);
    EXPECT_NEAR (meter.channels[0].barDb, -50.0f, 1.0e-3f) << "the bar jumps up at once";
    EXPECT_NEAR (meter.channels[0].holdDb, -50.0f, 1.0e-3f) << "the hold had fallen to -87 dB and is raised to the level";
}

// The level stays 2 dB below the first peak. The bar would pass it on the second tick (-11.2, then
// -12.4 dB) and the hold on the 64th (60 still ticks, then four of 0.6 dB), so 100 ticks are
// enough to see both stop at -12 dB.
TEST (MeterBallistics, FallsStopAtTheCurrentLevel)
{
    MeterBallistics meter;
    meter.tick (reading (dbToGain (-10.0f)), false);
    for (int k = 0; k < 100; ++k)
        meter.tick (reading (dbToGain (-12.0f)), false);
    EXPECT_NEAR (meter.channels[0].barDb, -12.0f, 1.0e-3f);
    EXPECT_NEAR (meter.channels[0].holdDb, -12.0f, 1.0e-3f);

    // The peak of 0.5 is about -6 dB and would raise the bar if it counted. With 0 samples it is
    // ignored, and the bar falls one step from -12 to -13.2 dB.
    meter.tick (reading (0.5f, 2, false, 0), false);
    EXPECT_NEAR (meter.channels[0].barDb, -13.2f, 1.0e-3f) << "no samples since the last look counts as silence";
}

TEST (MeterBallistics, OverMarkLastsNinetyTicks)
{
    MeterBallistics meter;
    meter.tick (reading (1.2f, 2, true), false);
    // The tick that reports the over is itself the first lit one, so 89 of the quiet ticks that
    // follow must still show the mark. Running on to 200 also catches a mark that stays on or
    // comes back.
    int lit = meter.overLit() ? 1 : 0;
    for (int k = 0; k < 200; ++k)
    {
        meter.tick (reading (0.1f), false);
        lit += meter.overLit() ? 1 : 0;
    }
    EXPECT_EQ (lit, 90);
}

TEST (MeterBallistics, MonoShowsOneBar)
{
    MeterBallistics meter;
    EXPECT_EQ (meter.shownChannels, 2);
    meter.tick (reading (0.5f, 1), false);
    EXPECT_EQ (meter.shownChannels, 1);
    // A reading without channels keeps the last count, here 1, instead of going back to the two
    // bars a new meter starts with.
    meter.tick (reading (0.5f, 0), false);
    EXPECT_EQ (meter.shownChannels, 1);
    meter.tick (reading (0.5f, 2), false);
    EXPECT_EQ (meter.shownChannels, 2);
}

TEST (MeterBallistics, PictureModeTamesLoudLevelsAndNeverLightsTheOverMark)
{
    // Steps of 0.5 are exact in float, so the loop really lands on -14, the last level that must
    // pass unchanged.
    for (float db = -40.0f; db <= 12.0f; db += 0.5f)
    {
        const auto shown = MeterBallistics::tamed (db);
        if (db <= -14.0f)
        {
            ASSERT_FLOAT_EQ (shown, db);
        }
        ASSERT_LE (shown, -4.0f) << db;
        // Taming may lower a level but not raise it; the small slack is for rounding just above
        // -14 dB.
        ASSERT_LE (shown, db + 1.0e-4f) << db;
        // The curve has to keep rising towards its -4 dB ceiling, so that a louder input still
        // reads higher.
        ASSERT_LT (MeterBallistics::tamed (db - 0.5f), shown) << "still rising at " << db;
    }
    EXPECT_NEAR (MeterBallistics::tamed (-13.9f), -13.9f, 0.01f) << "no jump where taming starts";

    MeterBallistics meter;
    for (int k = 0; k < 10; ++k)
        meter.tick (reading (dbToGain (6.0f), 2, true), true);
    // 6 dB lies 20 dB above the start of taming, and the curve has 10 dB of room there: exp (-20 /
    // 10) is 0.135, which gives -14 + 8.65 = -5.35 dB. The bar and the number must both show this
    // tamed level, not the 6 dB that came in.
    const auto expected = -14.0f + 10.0f * (1.0f - std::exp (-2.0f));
    EXPECT_NEAR (meter.channels[0].barDb, expected, 1.0e-3f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (meter.loudestPeak), expected, 1.0e-3f);
    EXPECT_FALSE (meter.overLit());
}

// One meter with the host it reads from. The output flag decides which of the stage's two taps is
// its own, and the layout constants are shared with the tests that work out where to click and
// which pixels to look at.
struct MeterUnderTest
{
    static constexpr int top = 58, bottomMargin = 14, width = 64, height = 400;

    explicit MeterUnderTest (bool output)
        : isOutput (output)
        , meter (host, output, top, bottomMargin)
    {
        meter.setSize (width, height);
    }

    /** Feeds one block of a constant level into the meter's tap (and a quarter of it into the other
        tap) and lets the meter take it. */
    void feedAndTick (float level, int channels = 2)
    {
        const auto feed = [channels] (MeterTap& tap, float value)
        {
            juce::AudioBuffer<float> block (channels, 480);
            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), value, block.getNumSamples());
            // Passing false asks the tap for plain sample peaks, so a constant block reads as
            // exactly its value even while the stage's true-peak flag is set.
            tap.feed (block, false);
        };
        feed (isOutput ? host.stage.outputTap : host.stage.inputTap, level);
        // A quarter of the level is about 12 dB lower, so a meter that read the wrong tap would be
        // far outside the tolerances used below.
        feed (isOutput ? host.stage.inputTap : host.stage.outputTap, level / 4.0f);
        meter.timerCallback();
    }

    const bool isOutput;
    // Members are built in this order and destroyed in reverse. The temporary home comes before
    // the host and the meter so that it is in place for as long as they exist, and the meter comes
    // last because it is given the host.
    TempHome home;
    FakeIoHost host;
    family::LevelMeter meter;
};

TEST (LevelMeter, ReadsItsOwnTap)
{
    for (const bool output : {false, true})
    {
        SCOPED_TRACE (output ? "output" : "input");
        MeterUnderTest t (output);
        t.feedAndTick (0.5f);
        // 20 * log10 (0.5) is -6.0206 dB. The other tap holds 0.125, which would read about -18
        // dB.
        EXPECT_NEAR (t.meter.display().channels[0].barDb, -6.0206f, 1.0e-3f) << "its own tap, not the other one";
        EXPECT_NEAR (t.meter.display().loudestPeak, 0.5f, 1.0e-6f);

        t.feedAndTick (0.25f, 1);
        EXPECT_EQ (t.meter.display().shownChannels, 1);
    }
}

TEST (LevelMeter, ClicksOnTheModeWordAndTheNumber)
{
    MeterUnderTest t (true);
    // The y values count down from the meter's top, so 13 is a click at 58 + 13 = 71 in the
    // component. The mode word answers from 13 to 26 and the number from 27 to 45, and the test
    // clicks both edges of each zone and the points just outside them.
    const auto clickAt = [&] (int yFromTop)
    { t.meter.mouseDown (mouseAt (t.meter, {30.0f, (float) (MeterUnderTest::top + yFromTop)})); };
    // Opens the file anew on each call, so it shows what was written to disk and not what the
    // meter remembers.
    const auto stored = []
    { return juce::PropertiesFile (family::meterSettingsOptions()).getValue ("truePeak"); };

    t.feedAndTick (1.5f);
    ASSERT_TRUE (t.meter.display().overLit());

    for (const int y : {-20, 0, 12, 46, 100})
    {
        clickAt (y);
        EXPECT_TRUE (t.meter.display().overLit()) << "click at " << y << " does nothing";
        EXPECT_FALSE (t.host.stage.truePeak.load());
    }

    for (const int y : {27, 45})
    {
        // Fed again for each click, so that the second one also has a number and an over mark to
        // clear.
        t.feedAndTick (1.5f);
        clickAt (y);
        EXPECT_EQ (t.meter.display().loudestPeak, 0.0f) << "number click at " << y;
        EXPECT_FALSE (t.meter.display().overLit());
        // The hold goes back to -70 dB. The second channel is checked because a reset must cover
        // both bars.
        EXPECT_EQ (t.meter.display().channels[1].holdDb, -70.0f);
        EXPECT_FALSE (t.host.stage.truePeak.load()) << "the mode stays";
    }

    // Gives the number something other than 0, so that the mode switch can be seen to clear it.
    t.feedAndTick (0.9f);
    clickAt (13);
    EXPECT_TRUE (t.host.stage.truePeak.load());
    EXPECT_EQ (stored(), "1");
    EXPECT_EQ (t.meter.display().loudestPeak, 0.0f) << "switching the mode starts the number again";
    clickAt (26);
    EXPECT_FALSE (t.host.stage.truePeak.load());
    EXPECT_EQ (stored(), "0");
}

TEST (LevelMeter, TakesThePreferenceOnTheFirstTickAndEveryTwentieth)
{
    MeterUnderTest t (false);
    // Saved after the meter was built, so a preference read just once in the constructor would be
    // missed.
    family::saveSetting (family::meterSettingsOptions(), "truePeak", true);
    t.meter.timerCallback();
    EXPECT_TRUE (t.host.stage.truePeak.load()) << "first tick";

    family::saveSetting (family::meterSettingsOptions(), "truePeak", false);
    // Ticks are counted from the first one, which has just read the file: nineteen more keep the
    // old answer and the twentieth looks again.
    for (int tick = 1; tick < 20; ++tick)
    {
        t.meter.timerCallback();
        ASSERT_TRUE (t.host.stage.truePeak.load()) << "tick " << tick;
    }
    t.meter.timerCallback();
    EXPECT_FALSE (t.host.stage.truePeak.load()) << "tick 20";
}

TEST (LevelMeter, ReadsThePreferenceAgainOnlyWhenTheFileChanged)
{
    MeterUnderTest t (false);
    family::saveSetting (family::meterSettingsOptions(), "truePeak", true);
    t.meter.timerCallback();
    ASSERT_TRUE (t.host.stage.truePeak.load());

    // New text under an unchanged stamp: rewritten in place at the same size, its time put back.
    const auto file = family::meterSettingsOptions().getDefaultFile();
    const std::filesystem::path path (file.getFullPathName().toStdString());
    // Taken before the rewrite, as writing the file moves its time forward.
    const auto time = std::filesystem::last_write_time (path);
    const auto text = file.loadFileAsString();
    ASSERT_TRUE (text.contains ("val=\"1\""));
    {
        // The inner block closes the stream before the time is put back; a write flushed later
        // would change the time again.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // JUCE opens an existing file for appending, so the stream goes back to the start and cuts
        // off the old text. Replacing the file instead would give it a new identity, which also
        // counts as a change.
        out.setPosition (0);
        out.truncate();
        out.writeText (text.replace ("val=\"1\"", "val=\"0\""), false, false, nullptr);
    }
    std::filesystem::last_write_time (path, time);
    // A hundred ticks take in five of the looks made every twentieth tick, and none of them may
    // notice the new text.
    for (int tick = 0; tick < 100; ++tick)
    {
        t.meter.timerCallback();
        ASSERT_TRUE (t.host.stage.truePeak.load()) << "tick " << tick << ": an unchanged file is not read again";
    }

    // Any newer time counts as a change.
    std::filesystem::last_write_time (path, time + std::chrono::seconds (1));
    for (int tick = 0; tick < 20; ++tick)
        t.meter.timerCallback();
    EXPECT_FALSE (t.host.stage.truePeak.load()) << "read again after the change";
}

TEST (LevelMeter, PaintsBarsHoldAndOverMark)
{
    for (const bool output : {false, true})
    {
        MeterUnderTest t (output);
        const auto& p = FamilyPalette::light();
        const auto x0 = output ? 26 : 17;
        // The scale runs from y = 58 + 48 = 106 for 0 dB to y = 400 - 14 = 386 for -60 dB, 280
        // pixels in all. So -30 dB is at 386 - 140 = 246.
        const auto scaleTop = MeterUnderTest::top + 48, scaleBottom = MeterUnderTest::height - MeterUnderTest::bottomMargin;
        const auto yOf = [&] (float db)
        { return scaleBottom - (db + 60.0f) / 60.0f * (float) (scaleBottom - scaleTop); };
        SCOPED_TRACE (output ? "output" : "input");

        t.feedAndTick (dbToGain (-30.0f), 1);
        auto image = pixeltest::paint (t.meter);
        const auto barY = juce::roundToInt (yOf (-30.0f));
        // Ten pixels are a little over 2 dB here, enough to keep clear of the blended edge of the
        // bar. The second bar starts 11 pixels to the right of the first.
        EXPECT_TRUE (pixelNear (image, x0 + 4, barY + 10, p.accent)) << "bar below its level";
        EXPECT_TRUE (pixelNear (image, x0 + 4, barY - 10, p.line)) << "track above it";
        EXPECT_FALSE (pixelNear (image, x0 + 11 + 4, barY + 10, p.line)) << "mono: no second track";
        EXPECT_TRUE (pixelNear (image, x0 + 4, scaleTop - 5, p.background.overlaidWith (p.textDim.withAlpha ((juce::uint8) 0x40)), 8))
            << "over mark idle";

        t.feedAndTick (1.5f, 2);
        // Thirty ticks let the bar fall by 30 * 1.2 = 36 dB but are still within the 60 ticks of
        // the hold and the 90 of the over mark, so one picture shows all three states.
        for (int k = 0; k < 30; ++k)
            t.feedAndTick (dbToGain (-40.0f), 2);
        image = pixeltest::paint (t.meter);
        EXPECT_TRUE (pixelNear (image, x0 + 11 + 4, scaleTop - 5, p.alert, 8)) << "over mark lit on the second bar too";
        EXPECT_TRUE (pixelNear (image, x0 + 4, scaleTop, p.line.overlaidWith (p.text.withAlpha ((juce::uint8) 0xe6)), 4))
            << "hold line of the +3.5 dB peak, held at the top of the scale";
        EXPECT_TRUE (pixelNear (image, x0 + 4, juce::roundToInt (yOf (-40.0f)) + 10, p.accent));
        EXPECT_TRUE (pixelNear (image, x0 + 4, juce::roundToInt (yOf (-20.0f)), p.line)) << "the bar has fallen 36 dB from full scale";
    }
}

TEST (LevelMeter, HelpTextsAndTheme)
{
    MeterUnderTest input (false), output (true);
    // The texts are compared word for word. Their two and three seconds are the 60 hold ticks and
    // 90 over ticks tested above, at 30 ticks a second, so a change to either count needs a change
    // here.
    const juce::String common =
        " The bar is the peak level, the line the loudest peak of the last two seconds. The number is the loudest peak so far: click it "
        "to start again. The red mark above the bars lights for three seconds when a sample goes over 0 dB or sits flat at full scale. "
        "The small word under the title says whether it shows the highest sample (peak) or the true peak (true pk) (what the sound "
        "reaches between the samples once it is played, as streaming services measure it): click it to change.";
    EXPECT_EQ (output.meter.getTooltip(), "Output level: the sound this plug-in sends out (after Out and Gain Match)." + common);
    EXPECT_EQ (input.meter.getTooltip(), "Input level: the sound this plug-in hears (after the In slider)." + common);

    input.host.dark = true;
    // The tick lets the meter take up the host's new theme before it is painted.
    input.meter.timerCallback();
    const auto image = pixeltest::paint (input.meter);
    EXPECT_TRUE (pixelNear (image, 2, 1, FamilyPalette::dark().background, 4)) << "gradient top";
    EXPECT_TRUE (pixelNear (image, 2, MeterUnderTest::height - 1, FamilyPalette::dark().backgroundLow, 4)) << "gradient bottom";
}

TEST (LevelMeter, OpaqueAndCoversItsWholeBoundsInBothThemes)
{
    for (const bool output : {false, true})
    {
        MeterUnderTest t (output);
        t.feedAndTick (1.5f);
        // An opaque component promises JUCE that nothing behind it needs drawing, so any pixel it
        // left out would show old or undefined content. The over level makes sure the lit mark is
        // part of what is painted.
        EXPECT_TRUE (t.meter.isOpaque());
        for (const bool dark : {false, true})
        {
            // The same meter goes from light to dark, so the switch is covered as well as each
            // theme.
            t.host.dark = dark;
            t.meter.timerCallback();
            EXPECT_EQ (pixeltest::pixelsShowingThrough (t.meter), 0) << (output ? "output" : "input") << (dark ? ", dark" : ", light");
        }
    }
}
} // namespace
