/*
 * Drives the family's I/O strip against a fake host and checks its layout, its link to the
 * parameters in both directions, its drag gestures, its texts and its painted pixels.
 * StripUnderTest owns the host and the strip built on it; tests change the host's parameters or
 * theme and then look at the strip, or work the strip and read the host. After a theme change they
 * call timerCallback themselves, so no message loop is needed. The match read-out takes its figure
 * from the host's stage, which settleMatch has to feed first.
 */
#include "FakeIoHost.h"
#include "tests/support/GestureLog.h"
#include "tests/support/PixelTools.h"

#include "family/IoStrip.h"

namespace
{
using pixeltest::pixelNear;

constexpr int stripWidth = 800, stripHeight = 78;

struct StripUnderTest
{
    explicit StripUnderTest (bool match)
    {
        // Has to come before the strip is made, so that the strip is built and laid out for the
        // right kind of host.
        host.hasMatch = match;
        strip = std::make_unique<family::IoStrip> (host);
        strip->setSize (stripWidth, stripHeight);
    }

    /** Runs a few seconds of noise through the host's I/O stage, so its gain match settles. */
    void settleMatch (float inGainDb)
    {
        host.set ("inGain", inGainDb);
        host.set ("gainMatch", 1.0f);
        // No delta stage takes part here, hence the null flag.
        host.stage.attach (host.state, "out", nullptr);
        host.stage.prepare (48000.0);
        juce::Random random (7);
        juce::AudioBuffer<float> block (2, 512);
        // 300 blocks of 512 samples are 3.2 seconds at 48 kHz.
        for (int i = 0; i < 300; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < block.getNumSamples(); ++n)
                    block.setSample (ch, n, 0.2f * (random.nextFloat() * 2.0f - 1.0f));
            // The dry copy has to be written first, because processInput changes the block in
            // place. No chain runs in between, so In is all the match has to undo.
            host.stage.writeDry (block);
            host.stage.processInput (block);
            host.stage.processOutput (block, 0, 0);
        }
    }

    // Declared before the strip, so it is destroyed after it; the strip works on a reference to
    // this host.
    FakeIoHost host;
    std::unique_ptr<family::IoStrip> strip;
};

TEST (IoStrip, LayoutWithAndWithoutMatch)
{
    StripUnderTest withMatch (true);
    auto& s = *withMatch.strip;
    EXPECT_EQ (s.inKnob().getBounds(), juce::Rectangle<int> (4, 6, 56, 60));
    // 800 - 4 - 56 = 740: the same 4 px margin as on the left.
    EXPECT_EQ (s.outKnob().getBounds(), juce::Rectangle<int> (740, 6, 56, 60));
    // Match, read-out and bypass: one 258 px group centred at y = (78 - 28) / 2.
    EXPECT_EQ (s.matchButton().getBounds(), juce::Rectangle<int> (271, 25, 80, 28));
    // The group starts at (800 - 258) / 2 = 271. Its widths and gaps are 80 + 8 + 66 + 20 + 84 =
    // 258, which puts the read-out at 271 + 80 + 8 = 359 and bypass at 359 + 66 + 20 = 445.
    EXPECT_EQ (s.readoutBounds(), juce::Rectangle<int> (359, 25, 66, 28));
    EXPECT_EQ (s.bypassButton().getBounds(), juce::Rectangle<int> (445, 25, 84, 28));
    EXPECT_TRUE (s.matchButton().isVisible());
    EXPECT_EQ (s.matchButton().getButtonText(), "Match");
    EXPECT_EQ (s.bypassButton().getButtonText(), "Bypass");

    StripUnderTest withoutMatch (false);
    auto& plain = *withoutMatch.strip;
    EXPECT_FALSE (plain.matchButton().isVisible());
    // (800 - 84) / 2 = 358.
    EXPECT_EQ (plain.bypassButton().getBounds(), juce::Rectangle<int> (358, 25, 84, 28)) << "bypass alone in the middle";
    // The hidden button still exists and sends its notification; an attachment would carry it into
    // the parameter.
    plain.matchButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (withoutMatch.host.get ("gainMatch"), 0.0f) << "an absent match button is not attached";
}

TEST (IoStrip, ControlsFollowAndWriteTheirParameters)
{
    StripUnderTest t (true);
    auto& s = *t.strip;

    // The synchronous notification runs the button's listeners inside the call, so the parameter
    // can be read on the next line.
    s.bypassButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (t.host.get ("bypass"), 1.0f);
    s.matchButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (t.host.get ("gainMatch"), 1.0f);
    // From here the other direction: the host changes the parameter and the control has to follow.
    t.host.set ("bypass", 0.0f);
    EXPECT_FALSE (s.bypassButton().getToggleState());
    EXPECT_TRUE (s.bypassButton().getClickingTogglesState());
    EXPECT_TRUE (s.matchButton().getClickingTogglesState());

    t.host.set ("inGain", -7.5f);
    t.host.set ("out", 4.0f);
    EXPECT_DOUBLE_EQ (s.inKnob().getValue(), -7.5);
    EXPECT_DOUBLE_EQ (s.outKnob().getValue(), 4.0);
    s.outKnob().setValue (-3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (t.host.get ("out"), -3.0f);

    for (auto* knob : {&s.inKnob(), &s.outKnob()})
    {
        EXPECT_EQ (knob->getTextFromValue (3.5), "3.5 dB");
        EXPECT_TRUE (knob->isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ (knob->getDoubleClickReturnValue(), 0.0);
        EXPECT_EQ (knob->getTextBoxWidth(), 56);
        EXPECT_EQ (knob->getTextBoxHeight(), 16);
        EXPECT_TRUE (knob->isTextBoxEditable());
    }
}

// Closing the window mid-drag: the attachment goes without ending its gesture, so the strip does.
TEST (IoStrip, ClosingMidDragEndsTheKnobsGesture)
{
    // The member function pointer picks the knob, so both knobs go through the same steps.
    struct Case
    {
        const char* id;
        juce::Slider& (family::IoStrip::*knob)();
    };
    for (const auto& c : { Case { "inGain", &family::IoStrip::inKnob }, Case { "out", &family::IoStrip::outKnob } })
    {
        StripUnderTest t (true);
        auto& knob = ((*t.strip).*c.knob)();
        // The log watches the host's parameter and not the knob, so it can still record an end
        // sent while the strip is being destroyed.
        GestureLog log ({ t.host.state.getParameter (c.id) });
        knob.mouseDown (pixeltest::mouseAt (knob, { 20.0f, 20.0f }));
        knob.mouseDrag (pixeltest::mouseAt (knob, { 20.0f, 8.0f }));
        // Without an open gesture the checks after the reset would prove nothing.
        ASSERT_EQ (log.slots (GestureLog::begin).size(), 1u) << c.id;

        // Destroys the knob as well, so the reference to it must not be used after this.
        t.strip.reset();
        EXPECT_EQ (log.slots (GestureLog::end).size(), 1u) << c.id;
        EXPECT_TRUE (log.balanced()) << c.id;
    }

    // A drag that ended normally is not ended twice.
    StripUnderTest t (true);
    GestureLog log ({ t.host.state.getParameter ("inGain") });
    auto& knob = t.strip->inKnob();
    knob.mouseDown (pixeltest::mouseAt (knob, { 20.0f, 20.0f }));
    knob.mouseDrag (pixeltest::mouseAt (knob, { 20.0f, 8.0f }));
    knob.mouseUp (pixeltest::mouseAt (knob, { 20.0f, 8.0f }));
    t.strip.reset();
    // The one end comes from mouseUp; destroying the strip must not add a second.
    EXPECT_EQ (log.slots (GestureLog::end).size(), 1u);
    EXPECT_TRUE (log.balanced());
}

TEST (IoStrip, HelpTexts)
{
    StripUnderTest t (true);
    auto& s = *t.strip;
    EXPECT_EQ (s.inKnob().getTooltip(), "Input gain: turns the sound up or down before this plug-in hears it. Double-click to go back to where it starts.");
    EXPECT_EQ (s.outKnob().getTooltip(), "Output gain: turns what comes out of this plug-in up or down. Double-click for 0 dB.");
    EXPECT_EQ (s.matchButton().getTooltip(),
               "Gain match: keeps the output as loud as the sound that came in, so that when you change settings you hear what they do "
               "to the sound and not just a change in loudness. It makes up for In and for whatever the plug-in does. Out is yours to trim on top.");
    EXPECT_EQ (s.bypassButton().getTooltip(),
               "Bypass: plays the sound as it came in, without this plug-in (it stays in time with the other tracks). "
               "Your music software's own bypass button for this plug-in does the same.");
}

TEST (IoStrip, MatchReadoutText)
{
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    struct Case
    {
        float db;
        juce::String text;
    };
    // The sign follows the value and not the rounded digits: -0.04 shows as zero with a minus,
    // while 0 itself gets a plus.
    const Case cases[] = {{3.5f, "+3.5 dB"}, {-2.0f, minus + "2.0 dB"}, {0.0f, "+0.0 dB"}, {-0.04f, minus + "0.0 dB"}, {24.0f, "+24.0 dB"}};
    for (const auto& c : cases)
        EXPECT_EQ (family::IoStrip::matchText (c.db), c.text) << c.db;
}

TEST (IoStrip, ReadoutShowsTheSettledCorrectionOnlyWhileMatchIsOn)
{
    StripUnderTest t (true);
    t.settleMatch (6.0f);
    EXPECT_NEAR (t.host.stage.publishedMatchDb(), -6.0f, 0.05f) << "the stage undoes In";

    const auto& p = FamilyPalette::light();
    const auto readout = t.strip->readoutBounds();
    // Counts the pixels of the read-out that differ from the strip's background by more than the
    // tolerance of 2. The area is 66 * 28 = 1848 pixels, and a count of 0 means it is bare.
    const auto ink = [&]
    {
        const auto image = pixeltest::paint (*t.strip);
        return readout.getWidth() * readout.getHeight() - pixeltest::countNear (image, readout, p.backgroundLow, 2);
    };

    // A lower bound only, since the exact count depends on the font.
    EXPECT_GT (ink(), 40) << "match is on";
    t.host.set ("gainMatch", 0.0f);
    EXPECT_EQ (ink(), 0) << "nothing while match is off";
}

TEST (IoStrip, PaintsAndFollowsTheTheme)
{
    StripUnderTest t (true);
    t.host.set ("bypass", 1.0f);

    for (const bool dark : {false, true})
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        t.host.dark = dark;
        // Lets the strip pick up the host's new theme before it is painted.
        t.strip->timerCallback();
        const auto p = dark ? FamilyPalette::dark() : FamilyPalette::light();
        const auto image = pixeltest::paint (*t.strip);

        // x = 150 lies between the In knob, which ends at 60, and the middle group, which starts
        // at 271, so only background is there.
        EXPECT_TRUE (pixelNear (image, 150, 40, p.backgroundLow));
        // The line is translucent: 0x29 is 41 of 255, about 16 % of the dim text colour over the
        // background.
        EXPECT_TRUE (pixelNear (image, 150, 0, p.backgroundLow.overlaidWith (p.textDim.withAlpha ((juce::uint8) 0x29)))) << "top line";
        const auto bypass = t.strip->bypassButton().getBounds();
        EXPECT_TRUE (pixelNear (image, bypass.getX() + 8, bypass.getCentreY(), p.alert)) << "bypass on: red pill";
        // The slider's text box is reached as its first child; the cast gives null if that is not
        // a label, and the assert then ends the test before it is used.
        auto* textBox = dynamic_cast<juce::Label*> (t.strip->inKnob().getChildComponent (0));
        ASSERT_NE (textBox, nullptr);
        EXPECT_EQ (textBox->findColour (juce::Label::textColourId), p.textDim) << "the knob's text box follows the look";
        EXPECT_EQ (textBox->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    }
}

TEST (IoStrip, OpaqueAndCoversItsWholeBoundsInBothThemes)
{
    for (const bool match : {false, true})
    {
        StripUnderTest t (match);
        // Gives the read-out a correction to draw, so the coverage check includes it when the
        // match is present.
        t.settleMatch (-6.0f);
        EXPECT_TRUE (t.strip->isOpaque());
        for (const bool dark : {false, true})
        {
            t.host.dark = dark;
            t.strip->timerCallback();
            // JUCE does not paint what lies behind an opaque component, so a pixel the strip
            // leaves out would show whatever was there before.
            EXPECT_EQ (pixeltest::pixelsShowingThrough (*t.strip), 0) << (match ? "match" : "no match") << (dark ? ", dark" : ", light");
        }
    }
}
} // namespace
