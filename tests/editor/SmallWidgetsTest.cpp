/*
 * Checks three small controls by calling their handlers and paint methods directly, with no window
 * or message loop. The segmented switch is tested for which release picks which segment and how
 * its cells are painted. The floating panel is tested for its layers and for the shadow it keeps
 * between paints, which is compared with a card drawn from scratch at the same size, theme and
 * scale. The theme button is sampled at a few pixels of its icon. Expected colours are built from
 * the palette by the same blending as the painting, so they hold for light and dark.
 */
#include "tests/support/PixelTools.h"

#include "editor/FloatingPanel.h"
#include "editor/SegmentedSwitch.h"
#include "editor/ThemeButton.h"
#include "family/FamilyLookAndFeel.h"

#include <functional>
#include <optional>

namespace
{
using pixeltest::mouseAt;
using pixeltest::near;
using pixeltest::pixelNear;

/** A 150 × 24 three-item switch that records its picks. */
struct SwitchUnderTest
{
    SwitchUnderTest()
        : control (juce::StringArray{"A", "B", "C"})
    {
        control.setSize (150, 24);
        control.onPick = [this] (int index)
        { picked = index; };
    }

    SegmentedSwitch control;
    // Empty until onPick runs, which tells no pick apart from a pick of segment 0.
    std::optional<int> picked;
};

TEST (SegmentedSwitch, ReleaseInsidePicksTheSegmentUnderIt)
{
    struct Case
    {
        float x, y;
        std::optional<int> expected;
    };
    // Three segments of 50 px, each owning its left edge: x = 49 is still segment 0 and x = 50 is
    // segment 1. The far edges, 150 across and 24 down, are already outside.
    const Case cases[] = {
        {0, 12, 0},
        {49, 12, 0},
        {50, 12, 1},
        {99, 12, 1},
        {100, 12, 2},
        {149, 12, 2},
        {149, 0, 2},
        {75, 23, 1},
        {150, 12, std::nullopt},
        {400, 12, std::nullopt},
        {-1, 12, std::nullopt},
        {75, -1, std::nullopt},
        {75, 24, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SwitchUnderTest s;
        // Starts on the middle segment, so a release outside must leave 1 behind, while picking
        // either end moves it.
        s.control.selected = 1;
        // No press comes first, since the position of the release alone decides.
        s.control.mouseUp (mouseAt (s.control, {c.x, c.y}));
        EXPECT_EQ (s.picked, c.expected) << "release at " << c.x << ", " << c.y;
        EXPECT_EQ (s.control.selected, c.expected.value_or (1)) << "release at " << c.x << ", " << c.y;
    }
}

TEST (SegmentedSwitch, PressInsideReleaseOutsidePicksNothing)
{
    SwitchUnderTest s;
    s.control.mouseDown (mouseAt (s.control, {120, 12}));
    EXPECT_FALSE (s.picked.has_value()) << "the press itself does nothing";
    // The same x as the press but 16 px below the control, so only the height rules it out.
    s.control.mouseUp (mouseAt (s.control, {120, 40}));
    EXPECT_FALSE (s.picked.has_value());
    EXPECT_EQ (s.control.selected, 0);
}

TEST (SegmentedSwitch, UserPickedLimitsTheSelectionButReportsTheIndex)
{
    SwitchUnderTest s;
    // With three items the selection stops at 2, yet the callback gets the 7 as it came.
    s.control.userPicked (7);
    EXPECT_EQ (s.control.selected, 2);
    EXPECT_EQ (s.picked, 7);
    s.control.userPicked (-3);
    EXPECT_EQ (s.control.selected, 0);

    // Without items there is no last index to limit to and no segment width to divide by; the
    // selection must simply stay at 0.
    SegmentedSwitch empty ({});
    empty.setSize (150, 24);
    empty.mouseUp (mouseAt (empty, {10, 10}));
    EXPECT_EQ (empty.selected, 0);
}

TEST (SegmentedSwitch, HoverFollowsTheMouseAndClearsOnExit)
{
    SwitchUnderTest s;
    s.control.mouseMove (mouseAt (s.control, {100, 5}));
    EXPECT_EQ (s.control.hovered, 2);
    s.control.mouseMove (mouseAt (s.control, {20, 5}));
    EXPECT_EQ (s.control.hovered, 0);
    // Segment 0 is still hovered at this point, so the -1 has to come from the exit.
    s.control.mouseExit (mouseAt (s.control, {200, 5}));
    EXPECT_EQ (s.control.hovered, -1);
    EXPECT_FALSE (s.picked.has_value());
}

TEST (SegmentedSwitch, PaintsSelectedRaisedHoveredHalfRaisedOthersOnTheTrack)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        FamilyLookAndFeel look;
        look.setDark (dark);
        const auto& p = look.palette;

        SegmentedSwitch control (juce::StringArray{"", "", ""}); // no text over the cells' centres
        control.setLookAndFeel (&look);
        control.setSize (150, 24);
        // Both states are set directly, so one image shows a selected, a plain and a hovered cell.
        control.selected = 0;
        control.hovered = 2;
        const auto image = pixeltest::paint (control, p.background);

        // Track (1, 1, 148, 22); cells 49.33 apart from x = 3, 45.33 × 18 from y = 3.
        const auto track = p.background.overlaidWith (p.well.withAlpha ((juce::uint8) 0x73));
        // The cells' centres are at x = 25.67, 75 and 124.33, which gives the columns sampled here
        // and below.
        EXPECT_TRUE (pixelNear (image, 25, 12, p.raised)) << "selected";
        EXPECT_TRUE (pixelNear (image, 75, 12, track)) << "plain";
        EXPECT_TRUE (pixelNear (image, 124, 12, track.overlaidWith (p.raised.withAlpha ((juce::uint8) 0x8c)))) << "hovered";
        EXPECT_TRUE (pixelNear (image, 0, 0, p.background)) << "outside the track's rounded end";

        // The selected cell casts a shadow on the track below it; the plain one does not.
        EXPECT_LT (image.getPixelAt (25, 22).getBrightness() + 0.01f, image.getPixelAt (75, 22).getBrightness());
        control.setLookAndFeel (nullptr);
    }
}

TEST (SegmentedSwitch, WithoutItemsOnlyTheTrackIsDrawn)
{
    SegmentedSwitch control ({});
    control.setSize (150, 24);
    const auto& p = FamilyPalette::light(); // no family look set: the light fallback
    const auto image = pixeltest::paint (control, p.background);
    const auto track = p.background.overlaidWith (p.well.withAlpha ((juce::uint8) 0x73));
    // The rectangle keeps clear of the track's rounded ends and blended edges, so its 2016 pixels
    // must match without exception.
    EXPECT_EQ (pixeltest::countNear (image, {12, 4, 126, 16}, track, 2), 126 * 16);
}

TEST (FloatingPanel, CardBodyShadowStrengthAndContent)
{
    // Index 0 holds the light theme's shadow and index 1 the dark one's, for the comparison after
    // the loop.
    float darkening[2]{};
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        FamilyLookAndFeel look;
        look.setDark (dark);
        const auto& p = look.palette;

        FloatingPanel panel;
        panel.setLookAndFeel (&look);
        panel.setSize (120, 80);
        const auto marker = juce::Colour (0xff00ff00);
        panel.paintContent = [marker] (juce::Graphics& g)
        { g.setColour (marker); g.fillRect (20, 20, 4, 4); };
        struct Filler : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::blue); }
        } filler;
        panel.addAndMakeVisible (filler);
        // Lies inside the 4 px marker square and leaves its corner at (20, 20) uncovered, so both
        // layers can be sampled.
        filler.setBounds (21, 21, 2, 2); // drawn after paintContent, so on top of it

        // Over white, so that the shadow's darkening compares across themes.
        const auto image = pixeltest::paint (panel, juce::Colours::white);
        // The translucent body lets its own shadow show through.
        const auto shadowed = juce::Colours::white.overlaidWith (p.shadow (0.1f, 0.3f));
        EXPECT_TRUE (pixelNear (image, 60, 40, shadowed.overlaidWith (p.surface.withAlpha ((juce::uint8) 0xbd))));
        EXPECT_TRUE (pixelNear (image, 20, 20, marker, 0));
        EXPECT_TRUE (pixelNear (image, 21, 21, juce::Colours::blue, 0));
        // The card is inset by 10 px and so ends at y = 70. Three pixels lower there is only
        // shadow over white, and the lost brightness is its strength.
        darkening[dark ? 1 : 0] = 1.0f - image.getPixelAt (60, 73).getBrightness();
        panel.setLookAndFeel (nullptr);
    }
    // Shadow alpha 0.1 when light, min (0.1 × 3.2, 0.3) = 0.3 when dark: three times the darkening.
    EXPECT_GT (darkening[0], 0.01f);
    // The check above also keeps the divisor away from zero. The tolerance allows for pixel values
    // rounded to whole steps.
    EXPECT_NEAR (darkening[1] / darkening[0], 3.0f, 0.4f) << darkening[0] << ", " << darkening[1];
}

/** Paints over white at a physical scale, as a window on a high-density display does. */
juce::Image paintScaled (float scale, int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    // The image is sized in physical pixels while the painter works in logical ones: 240 × 96 at
    // 1.5 gives 360 × 144.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    return image;
}

/** The card with its shadow blurred afresh, as JUCE draws a drop shadow. */
juce::Image directlyBlurredCard (const FamilyPalette& p, int width, int height, float scale)
{
    // The order counts: the body is translucent, so the shadow has to lie beneath it, and the
    // outline goes on last. The 10 px margin holds the 8 px blur plus its 2 px downward offset.
    // These numbers have to follow the panel's own painting.
    return paintScaled (scale, width, height, [&] (juce::Graphics& g)
    {
        juce::Path card;
        card.addRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height).reduced (10.0f), 10.0f);
        juce::DropShadow (p.shadow (0.1f, 0.3f), 8, {0, 2}).drawForPath (g, card);
        g.setColour (p.surface.withAlpha ((juce::uint8) 0xbd));
        g.fillPath (card);
        g.setColour (p.textDim.withAlpha ((juce::uint8) 0x3d));
        g.strokePath (card, juce::PathStrokeType (1.0f));
    });
}

// Gives the worst difference in one channel at one pixel, so a small local fault is not averaged
// away. The images should be of equal size, because the loops follow the first one.
int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = a.getPixelAt (x, y), cb = b.getPixelAt (x, y);
            for (const auto difference : {ca.getRed() - cb.getRed(), ca.getGreen() - cb.getGreen(), ca.getBlue() - cb.getBlue(), ca.getAlpha() - cb.getAlpha()})
                largest = juce::jmax (largest, std::abs (difference));
        }
    return largest;
}

TEST (FloatingPanel, KeptShadowMatchesAFreshBlurAsSizeThemeAndScaleChange)
{
    struct Step
    {
        bool dark;
        int width, height;
        float scale;
    };
    // One panel through every change, so a shadow kept past its size, strength or scale shows.
    const Step steps[] = {
        {false, 120, 80, 1.0f}, {false, 120, 80, 1.0f}, {true, 120, 80, 1.0f}, {true, 240, 96, 1.0f},
        {true, 240, 96, 2.0f},  {false, 240, 96, 2.0f}, {false, 240, 96, 1.5f}, {false, 60, 50, 1.0f},
    };
    FamilyLookAndFeel look;
    FloatingPanel panel;
    panel.setLookAndFeel (&look);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.dark ? "dark " : "light ") + juce::String (step.width) + "x" + juce::String (step.height)
                      + " at " + juce::String (step.scale) + "x");
        // The look object stays the same and only its palette changes, so the panel has to notice
        // the new shadow strength when it paints.
        look.setDark (step.dark);
        panel.setSize (step.width, step.height);
        const auto kept = paintScaled (step.scale, step.width, step.height, [&] (juce::Graphics& g) { panel.paintEntireComponent (g, true); });
        const auto fresh = directlyBlurredCard (look.palette, step.width, step.height, step.scale);
        // Two levels out of 255 allow for rounding, while a shadow left over from another step
        // would differ by more.
        EXPECT_LE (largestChannelDifference (kept, fresh), 2);
    }
    panel.setLookAndFeel (nullptr);
}

TEST (ThemeButton, HalfFilledRingDimUntilHovered)
{
    for (const bool dark : {false, true})
    {
        FamilyLookAndFeel look;
        look.setDark (dark);
        const auto& p = look.palette;
        ThemeButton button;
        button.setLookAndFeel (&look);
        button.setSize (24, 24);
        EXPECT_EQ (button.getButtonText(), "theme");

        for (const bool highlighted : {false, true})
        {
            SCOPED_TRACE (juce::String (dark ? "dark" : "light") + (highlighted ? " highlighted" : ""));
            juce::Image image (juce::Image::ARGB, 24, 24, true);
            juce::Graphics g (image);
            g.fillAll (p.background);
            // Painted directly with the highlight as an argument, so no mouse has to be simulated;
            // the last argument means not pressed.
            button.paintButton (g, highlighted, false);

            const auto colour = highlighted ? p.text : p.textDim;
            EXPECT_TRUE (pixelNear (image, 15, 12, colour)) << "right half filled";
            // Showing the background here means that the ring is hollow on this side, not filled
            // with a fainter colour.
            EXPECT_TRUE (pixelNear (image, 9, 12, p.background)) << "left half open";
            EXPECT_TRUE (pixelNear (image, 4, 12, colour, 16)) << "ring: 1.5 px stroke whose outer edge is the icon's edge";
            EXPECT_TRUE (pixelNear (image, 2, 12, p.background)) << "outside the icon";
        }
        button.setLookAndFeel (nullptr);
    }
}
} // namespace
