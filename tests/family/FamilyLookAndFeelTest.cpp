/*
 * Checks the family look at two levels: as values read from the palette and the look, and as
 * pixels, by painting controls into images and sampling points whose colour follows from the
 * geometry. The palette table pins the literal colours; the drawing tests build their expected
 * colours from the palette the look itself paints with, so a changed palette entry has to be
 * updated in the table alone. Looks live on the stack here, so components that were given one are
 * detached again with setLookAndFeel (nullptr).
 */
#include "tests/support/PixelTools.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

#include <cmath>

namespace
{
using pixeltest::near;
using pixeltest::pixelNear;

struct PaletteRow
{
    const char* field;
    // A pointer to member lets one loop read the same field from both palettes, as in
    // light.*row.member.
    juce::Colour FamilyPalette::*member;
    juce::uint32 light, dark;
};

// The colours are ARGB with alpha in the top byte. All are opaque except haze, which is fully
// transparent in the light palette and white at 15 of 255, about 6 %, in the dark one.
const PaletteRow paletteRows[] = {
    {"background", &FamilyPalette::background, 0xfff8f4ec, 0xff1f1d1a},
    {"backgroundLow", &FamilyPalette::backgroundLow, 0xffeee9df, 0xff151412},
    {"surface", &FamilyPalette::surface, 0xfffdfbf6, 0xff2a2724},
    {"haze", &FamilyPalette::haze, 0x00000000, 0x0fffffff},
    {"text", &FamilyPalette::text, 0xff26231e, 0xffefece6},
    {"textDim", &FamilyPalette::textDim, 0xff8f897e, 0xff958e83},
    {"line", &FamilyPalette::line, 0xffe6e0d4, 0xff3b3833},
    {"accent", &FamilyPalette::accent, 0xffef7d2d, 0xffff9447},
    {"alert", &FamilyPalette::alert, 0xffd8444f, 0xffff6b7a},
    {"onAccent", &FamilyPalette::onAccent, 0xffffffff, 0xff1f1005},
    {"knob", &FamilyPalette::knob, 0xffffffff, 0xfff2f3f5},
    {"well", &FamilyPalette::well, 0xffede8de, 0xff1b1a17},
    {"raised", &FamilyPalette::raised, 0xffffffff, 0xff403c36},
    {"leaf", &FamilyPalette::leaf, 0xff5f9a48, 0xff86c065},
};

TEST (FamilyPalette, BothColumnsInFieldOrder)
{
    const auto light = FamilyPalette::light();
    const auto dark = FamilyPalette::dark();
    for (const auto& row : paletteRows)
    {
        EXPECT_EQ ((light.*row.member).getARGB(), row.light) << row.field << " (light)";
        EXPECT_EQ ((dark.*row.member).getARGB(), row.dark) << row.field << " (dark)";
    }
    EXPECT_FLOAT_EQ (light.shadowStrength, 1.0f);
    EXPECT_FLOAT_EQ (dark.shadowStrength, 3.2f);
    EXPECT_FALSE (light.isDark());
    EXPECT_TRUE (dark.isDark());
}

TEST (FamilyPalette, ShadowAlphasFollowStrengthUpToTheirLimits)
{
    struct Case
    {
        const char* use;
        float factor, limit, lightAlpha, darkAlpha;
    };
    // The alpha is the factor times the palette's shadowStrength, capped at the limit. In the dark
    // palette the card's 0.1 x 3.2 = 0.32 is cut to 0.3, while the thumb's 0.16 x 3.2 = 0.512
    // stays below 0.6. The light strength of 1 leaves the factors as they are.
    const Case cases[] = {
        {"selected segment", 0.12f, 0.5f, 0.12f, 0.12f * 3.2f},
        {"floating card", 0.1f, 0.3f, 0.1f, 0.3f},
        {"knob thumb", 0.16f, 0.6f, 0.16f, 0.512f},
    };
    for (const auto& c : cases)
    {
        // Colour keeps alpha in 8 bits.
        EXPECT_NEAR (FamilyPalette::light().shadow (c.factor, c.limit).getFloatAlpha(), c.lightAlpha, 0.5f / 255.0f) << c.use;
        EXPECT_NEAR (FamilyPalette::dark().shadow (c.factor, c.limit).getFloatAlpha(), c.darkAlpha, 0.5f / 255.0f) << c.use;
        // Making the shadow opaque leaves just its hue to compare, which has to be black.
        EXPECT_EQ (FamilyPalette::dark().shadow (c.factor, c.limit).withAlpha (1.0f), juce::Colours::black) << c.use;
    }
}

TEST (FamilyLookAndFeel, SetDarkSwitchesPaletteAndColourIds)
{
    FamilyLookAndFeel look;
    EXPECT_FALSE (look.dark);
    EXPECT_EQ (look.palette.background, FamilyPalette::light().background);

    // A new look is light, so the first pass is a real change. Going back to light and then to
    // dark again shows that each switch rewrites the colour ids both ways.
    for (const bool dark : {true, false, true})
    {
        look.setDark (dark);
        // Taken from the static palettes and not from look.palette, so a look that kept the wrong
        // palette cannot agree with itself.
        const auto expected = dark ? FamilyPalette::dark() : FamilyPalette::light();
        SCOPED_TRACE (dark ? "dark" : "light");
        EXPECT_EQ (look.dark, dark);
        EXPECT_EQ (look.palette.accent, expected.accent);
        EXPECT_EQ (look.palette.shadowStrength, expected.shadowStrength);

        EXPECT_EQ (look.findColour (juce::Slider::textBoxTextColourId), expected.textDim);
        EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (look.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colours::transparentBlack);
        // The cast picks the overload that takes alpha as 0 to 255; a plain int would be ambiguous
        // with the float one. 0x40 is 64 of 255, about 25 %.
        EXPECT_EQ (look.findColour (juce::Slider::textBoxHighlightColourId), expected.accent.withAlpha ((juce::uint8) 0x40));
        EXPECT_EQ (look.findColour (juce::Label::textColourId), expected.textDim);
        EXPECT_EQ (look.findColour (juce::TextEditor::textColourId), expected.text);
        EXPECT_EQ (look.findColour (juce::TextEditor::backgroundColourId), expected.line);
        EXPECT_EQ (look.findColour (juce::TextEditor::highlightColourId), expected.accent.withAlpha ((juce::uint8) 0x4c));
        EXPECT_EQ (look.findColour (juce::CaretComponent::caretColourId), expected.accent);

        // Menus shown with this look (the graph's right-click menu) in the window's colours.
        EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), expected.surface);
        EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), expected.text);
        EXPECT_EQ (look.findColour (juce::PopupMenu::headerTextColourId), expected.textDim);
        EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), expected.accent);
        EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), expected.onAccent);
    }
}

/** Paints its palette's background, as every family painter takes its colours. */
struct PaletteProbe : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (familyPalette (*this).background); }
};

TEST (FamilyLookAndFeel, PaintersFindTheirLookPaletteOrTheLightOne)
{
    juce::Component parent;
    PaletteProbe probe;
    parent.addAndMakeVisible (probe);
    probe.setBounds (0, 0, 8, 8);

    // A look that is not a FamilyLookAndFeel has no family palette to offer, so the probe must
    // fall back to the light colours.
    juce::LookAndFeel_V4 plain;
    probe.setLookAndFeel (&plain);
    EXPECT_TRUE (pixelNear (pixeltest::paint (probe), 4, 4, FamilyPalette::light().background, 0));

    FamilyLookAndFeel look;
    // Dark is chosen so that the inherited palette cannot be mistaken for the light fallback.
    look.setDark (true);
    parent.setLookAndFeel (&look);
    probe.setLookAndFeel (nullptr); // inherits the parent's look
    EXPECT_TRUE (pixelNear (pixeltest::paint (probe), 4, 4, FamilyPalette::dark().background, 0));
    // The look was declared after the parent and is destroyed before it, so the parent has to let
    // go of it first.
    parent.setLookAndFeel (nullptr);
}

TEST (FamilyLookAndFeel, LabelsUseTheLightWeight)
{
    FamilyLookAndFeel look;
    juce::Label label;
    const auto font = look.getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    EXPECT_EQ (font.getTypefacePtr()->getName(), familyFont (12.0f, true).getTypefacePtr()->getName());
    EXPECT_EQ (font.getTypefacePtr()->getStyle(), familyFont (12.0f, true).getTypefacePtr()->getStyle());
}

TEST (FamilyFont, LightRegularAndBoldAreDistinctWeights)
{
    const auto light = familyFont (40.0f, true);
    const auto regular = familyFont (40.0f, false);
    const auto bold = familyBoldFont (40.0f);
    EXPECT_FLOAT_EQ (regular.getHeight(), 40.0f);
    // The same typeface name shows that the two differ in weight and not in family.
    EXPECT_EQ (light.getTypefacePtr()->getName(), regular.getTypefacePtr()->getName());

    // Heavier strokes ink more pixels; DejaVu's "Light" would ink as much as its "Regular".
    const auto ink = [] (const juce::Font& font)
    {
        juce::Image image (juce::Image::ARGB, 400, 60, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText ("Handgloves 0123", image.getBounds(), juce::Justification::centredLeft, false);
        return pixeltest::countNear (image, image.getBounds(), juce::Colours::black, 128);
    };
    const auto lightInk = ink (light), regularInk = ink (regular), boldInk = ink (bold);
    // The factor asks for over 10 % more ink, so a light count of 1000 needs a regular count above
    // 1100. Small differences in rasterising do not pass for a heavier weight.
    EXPECT_LT (lightInk * 1.1, regularInk) << "light " << lightInk << ", regular " << regularInk;
    EXPECT_LT (regularInk * 1.1, boldInk) << "regular " << regularInk << ", bold " << boldInk;
}

struct ToggleCase
{
    bool on, highlighted;
};

TEST (FamilyLookAndFeel, ToggleButtonPills)
{
    for (const bool dark : {false, true})
    {
        FamilyLookAndFeel look;
        look.setDark (dark);
        const auto& p = look.palette;
        for (const auto c : {ToggleCase{true, false}, ToggleCase{true, true}, ToggleCase{false, false}, ToggleCase{false, true}})
        {
            SCOPED_TRACE (juce::String (dark ? "dark" : "light") + (c.on ? " on" : " off") + (c.highlighted ? " highlighted" : ""));
            juce::ToggleButton button; // no text, so the pill's inside is plain fill
            button.setLookAndFeel (&look);
            button.setBounds (0, 0, 60, 20);
            button.setToggleState (c.on, juce::dontSendNotification);

            juce::Image image (juce::Image::ARGB, 60, 20, true);
            juce::Graphics g (image);
            // The pill's fill is translucent, so it needs an opaque base for its blended colour to
            // be predictable.
            g.fillAll (p.background);
            // The painter is called directly with the highlight as an argument, so no mouse has to
            // hover over the button.
            look.drawToggleButton (g, button, c.highlighted, false);

            // The accent is laid over the background at 0x2b, 43 of 255 or about 17 %, and at
            // 0x3d, 61 of 255 or about 24 %, when highlighted. An "off" pill has no fill even when
            // highlighted; its highlight shows in the outline colour.
            const auto fill = c.on ? p.background.overlaidWith (p.accent.withAlpha ((juce::uint8) (c.highlighted ? 0x3d : 0x2b)))
                                   : p.background;
            EXPECT_TRUE (pixelNear (image, 30, 10, fill));
            // r = (1, 1, 58, 18). "On" strokes half a pixel further in, covering row 1 fully; "off" strokes
            // along y = 1, covering 0.65 of rows 0 and 1.
            if (c.on)
                EXPECT_TRUE (pixelNear (image, 30, 1, p.accent, 8)) << "outline";
            else
                for (const int row : {0, 1})
                    EXPECT_TRUE (pixelNear (image, 30, row, p.background.interpolatedWith (c.highlighted ? p.textDim : p.line, 0.65f), 10))
                        << "outline";
            // The pixel lies in the corner of r, which a square-cornered fill would have covered.
            EXPECT_TRUE (pixelNear (image, 1, 1, p.background)) << "rounded corner";
            button.setLookAndFeel (nullptr);
        }
    }
}

TEST (FamilyLookAndFeel, SmallToggleIsAPillInsetByOnePixel)
{
    FamilyLookAndFeel look;
    const auto& p = look.palette;
    juce::ToggleButton button;
    button.setBounds (0, 0, 20, 10); // r = (1, 1, 18, 8), corner radius 4
    button.setToggleState (true, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 20, 10, true);
    juce::Graphics g (image);
    g.fillAll (p.background);
    look.drawToggleButton (g, button, false, false);

    EXPECT_TRUE (pixelNear (image, 10, 5, p.background.overlaidWith (p.accent.withAlpha ((juce::uint8) 0x2b)))) << "fill";
    EXPECT_TRUE (pixelNear (image, 10, 1, p.accent, 8)) << "outline along the top";
    // The pixel's centre (1.5, 1.5) is 3.5 px from the corner's centre (5, 5) along both axes, so
    // about 4.95 px away and beyond the radius of 4.
    EXPECT_TRUE (pixelNear (image, 1, 1, p.background, 6)) << "outside the rounded end";
    // The expected coverages fit a stroke 1.3 px wide. Moved in by half a pixel, it is centred on
    // y = 8.5 at the bottom and reaches from 7.85 to 9.15, which leaves 0.15 of row 9 covered.
    EXPECT_TRUE (pixelNear (image, 10, 9, p.background.interpolatedWith (p.accent, 0.15f), 8)) << "last row only touched by the outline";
}

/** The knob under test: 100 × 100, no text box, −24..24 like a bipolar gain. */
struct KnobPicture
{
    // The radius comes to 88 / 2 - 2 = 42, so the arc's top is at y = 8. These numbers repeat the
    // geometry the look draws with; if that moves, the samples below miss the arc.
    static constexpr float centre = 50.0f, arcRadius = (100.0f - 12.0f) / 2.0f - 2.0f;

    explicit KnobPicture (bool dark) { look.setDark (dark); }

    // Makes a new slider for each picture, so no state carries over from one value to the next.
    // The look stays alive in this struct, so references to its palette hold between pictures.
    juce::Image paint (double value)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&look);
        knob.setRange (-24.0, 24.0);
        knob.setBounds (0, 0, 100, 100);
        knob.setValue (value, juce::dontSendNotification);
        auto image = pixeltest::paint (knob, look.palette.background);
        knob.setLookAndFeel (nullptr);
        return image;
    }

    /** The colour on the arc at an angle clockwise from the top. */
    static juce::Colour onArc (const juce::Image& image, float angle)
    {
        // The sine goes with x and the cosine is subtracted from y, because the angle starts at
        // the top and y grows downwards. An angle of 0.1π gives 50 + 13 and 50 - 40, the pixel
        // (63, 10).
        return image.getPixelAt (juce::roundToInt (centre + arcRadius * std::sin (angle)),
                                 juce::roundToInt (centre - arcRadius * std::cos (angle)));
    }

    FamilyLookAndFeel look;
};

TEST (FamilyLookAndFeel, BipolarKnobFillsFromItsZeroPoint)
{
    const auto pi = juce::MathConstants<float>::pi;
    for (const bool dark : {false, true})
    {
        KnobPicture picture (dark);
        const auto& p = picture.look.palette;
        SCOPED_TRACE (dark ? "dark" : "light");

        // Default rotary range 1.2π .. 2.8π: ±6 dB of ±24 is ±0.2π from the top; sample halfway along.
        const auto atZero = picture.paint (0.0);
        // The box spans x 40 to 59 and y 0 to 19, around the thumb at (50, 8). Any accent pixel
        // outside it makes the count over the whole image larger than the count in the box.
        EXPECT_EQ (pixeltest::countNear (atZero, atZero.getBounds(), p.accent, 8), pixeltest::countNear (atZero, {40, 0, 20, 20}, p.accent, 8))
            << "only the thumb's dot may be accent at 0 dB";
        // The samples at ±0.1π are about 13 px from the thumb at the top, so they hit the bare
        // arc.
        EXPECT_TRUE (near (KnobPicture::onArc (atZero, 0.1f * pi), p.line, 8));
        EXPECT_TRUE (near (KnobPicture::onArc (atZero, -0.1f * pi), p.line, 8));

        const auto up = picture.paint (6.0);
        EXPECT_TRUE (near (KnobPicture::onArc (up, 0.1f * pi), p.accent, 8)) << "+6 runs clockwise";
        EXPECT_TRUE (near (KnobPicture::onArc (up, -0.1f * pi), p.line, 8));

        const auto down = picture.paint (-6.0);
        EXPECT_TRUE (near (KnobPicture::onArc (down, -0.1f * pi), p.accent, 8)) << "-6 runs counter-clockwise";
        EXPECT_TRUE (near (KnobPicture::onArc (down, 0.1f * pi), p.line, 8));

        // The thumb: a knob-coloured disc with an accent dot, at the value's angle.
        const auto thumbAngle = 0.2f * pi;
        // At 0.2π the thumb's centre is 50 + 24.7 across and 50 - 34 down, which rounds to the
        // pixel (75, 16).
        const auto thumb = juce::Point<float> (KnobPicture::centre + KnobPicture::arcRadius * std::sin (thumbAngle),
                                               KnobPicture::centre - KnobPicture::arcRadius * std::cos (thumbAngle));
        EXPECT_TRUE (pixelNear (up, juce::roundToInt (thumb.x), juce::roundToInt (thumb.y), p.accent, 8)) << "dot";
        // Four pixels above the centre is outside the accent dot but still on the disc.
        EXPECT_TRUE (pixelNear (up, juce::roundToInt (thumb.x), juce::roundToInt (thumb.y - 4.0f), p.knob, 8)) << "disc";
    }
}

TEST (FamilyLookAndFeel, NoKeysOnButtonsReachesNestedButtons)
{
    juce::Component root, panel;
    juce::TextButton top, nested;
    juce::Slider notAButton;
    // addChildComponent leaves the children hidden, so the call must reach buttons that are not
    // visible too.
    root.addChildComponent (top);
    root.addChildComponent (panel);
    panel.addChildComponent (nested);
    panel.addChildComponent (notAButton);
    // Set explicitly, so that the check at the end does not depend on a slider's default.
    notAButton.setWantsKeyboardFocus (true);

    // Called after the tree is complete, with one button directly under the root and one a level
    // deeper.
    family::noKeysOnButtons (root);

    for (auto* button : {&top, &nested})
    {
        EXPECT_FALSE (button->getWantsKeyboardFocus());
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus());
    }
    EXPECT_TRUE (notAButton.getWantsKeyboardFocus());
}
} // namespace
