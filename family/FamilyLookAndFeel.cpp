/*
 * Draws toggles, label text and rotary knobs from one palette, and hands that palette to
 * components that paint themselves. setDark replaces the palette and then copies its colours into
 * JUCE's colour IDs, which stock widgets read; the drawing methods here read the palette directly.
 * familyPalette finds the look through the component, so custom painters follow the same switch.
 */
#include "family/FamilyLookAndFeel.h"

#include "family/FamilyFont.h"

namespace
{
constexpr float outlineThickness = 1.3f;
constexpr float knobMargin = 6.0f;     // around the knob, so the thumb fits inside the bounds
// In a 60-pixel square the knob's radius is 24 and the arc's 22; the thumb then reaches 28 from
// the centre, inside the 30 available.
constexpr float knobTrackInset = 2.0f; // arc radius below the knob's radius
constexpr float knobTrackThickness = 3.0f;
constexpr float thumbDiameter = 12.0f;
constexpr float thumbDotDiameter = 5.0f;
constexpr float minimumArcAngle = 0.001f; // radians; a shorter value arc is not drawn

juce::Path pill (juce::Rectangle<float> r)
{
    juce::Path path;
    // A corner radius of half the height makes the ends full half circles.
    path.addRoundedRectangle (r, r.getHeight() / 2.0f);
    return path;
}

juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return path;
}

/** Where the value arc starts: a bipolar knob fills from its zero point, any other from its start. */
float arcOrigin (juce::Slider& slider)
{
    const auto range = slider.getRange();
    // A linear range of -12 to 12 gives 0.5, so the arc grows from the middle; 0 to 10 is not
    // bipolar and gives 0.
    if (range.getStart() < 0.0 && range.getEnd() > 0.0)
        return (float) slider.valueToProportionOfLength (0.0);
    return 0.0f;
}
} // namespace

FamilyLookAndFeel::FamilyLookAndFeel()
{
    // Fills the palette and the colour IDs together, so neither is left at its defaults before the
    // first theme change.
    setDark (false);
}

void FamilyLookAndFeel::setDark (bool shouldBeDark)
{
    dark = shouldBeDark;
    // Must precede the setColour calls: they store copies of these colours, so an ID missing from
    // the list would keep the old theme's colour after a switch.
    palette = dark ? FamilyPalette::dark() : FamilyPalette::light();

    setColour (juce::Slider::textBoxTextColourId, palette.textDim);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxHighlightColourId, palette.accent.withAlpha ((juce::uint8) 0x40));
    setColour (juce::Label::textColourId, palette.textDim);
    setColour (juce::TextEditor::textColourId, palette.text);
    setColour (juce::TextEditor::backgroundColourId, palette.line);
    setColour (juce::TextEditor::highlightColourId, palette.accent.withAlpha ((juce::uint8) 0x4c));
    setColour (juce::CaretComponent::caretColourId, palette.accent);
    setColour (juce::PopupMenu::backgroundColourId, palette.surface);
    setColour (juce::PopupMenu::textColourId, palette.text);
    setColour (juce::PopupMenu::headerTextColourId, palette.textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette.accent);
    setColour (juce::PopupMenu::highlightedTextColourId, palette.onAccent);
}

void FamilyLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);
    auto textColour = palette.text;

    if (button.getToggleState())
    {
        g.setColour (palette.accent.withAlpha ((juce::uint8) (highlighted ? 0x3d : 0x2b)));
        g.fillPath (pill (r));
        g.setColour (palette.accent);
        // Pulled in by half a pixel so that the outline lies over the fill's edge rather than
        // mostly outside it.
        g.strokePath (pill (r.reduced (0.5f)), juce::PathStrokeType (outlineThickness));
    }
    else
    {
        g.setColour (highlighted ? palette.textDim : palette.line);
        g.strokePath (pill (r), juce::PathStrokeType (outlineThickness));
        textColour = textColour.withAlpha ((juce::uint8) 0xbf);
    }

    g.setColour (textColour);
    g.setFont (familyFont (13.0f, false));
    g.drawText (button.getButtonText(), r, juce::Justification::centred, true);
}

juce::Font FamilyLookAndFeel::getLabelFont (juce::Label&)
{
    // JUCE asks here when it draws a label, so a font set on the label itself does not show under
    // this look.
    return familyFont (12.0f, true);
}

void FamilyLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    // Bounds narrower than the two margins count as zero rather than negative.
    const auto w = juce::jmax ((float) width - 2.0f * knobMargin, 0.0f);
    const auto h = juce::jmax ((float) height - 2.0f * knobMargin, 0.0f);
    const juce::Point<float> centre{(float) x + knobMargin + w / 2.0f, (float) y + knobMargin + h / 2.0f};
    const auto arcRadius = juce::jmin (w, h) / 2.0f - knobTrackInset;
    const juce::PathStrokeType stroke (knobTrackThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto angleAt = [&] (float proportion)
    { return startAngle + proportion * (endAngle - startAngle); };

    g.setColour (palette.line);
    g.strokePath (arc (centre, arcRadius, startAngle, endAngle), stroke);

    const auto origin = arcOrigin (slider);
    // The arc is drawn from the smaller to the larger angle on either side of the origin: position
    // 0.3 with origin 0.5 fills 0.3 to 0.5, and 0.8 fills 0.5 to 0.8.
    const auto from = angleAt (juce::jmin (sliderPos, origin));
    const auto to = angleAt (juce::jmax (sliderPos, origin));
    if (to - from > minimumArcAngle)
    {
        g.setColour (palette.accent);
        g.strokePath (arc (centre, arcRadius, from, to), stroke);
    }

    const auto angle = angleAt (sliderPos);
    // Angles run clockwise from twelve o'clock while y grows downwards, hence sine for x and minus
    // cosine for y: angle 0 is the top, pi / 2 the right.
    const auto thumbCentre = centre + juce::Point<float> (arcRadius * std::sin (angle), -arcRadius * std::cos (angle));
    juce::Path thumb;
    thumb.addEllipse (juce::Rectangle<float> (thumbDiameter, thumbDiameter).withCentre (thumbCentre));
    // Drawn before the thumb's body, which would otherwise lie under its own shadow.
    juce::DropShadow (palette.shadow (0.16f, 0.6f), 5, {0, 1}).drawForPath (g, thumb);
    g.setColour (palette.knob);
    g.fillPath (thumb);
    g.setColour (palette.accent);
    g.fillEllipse (juce::Rectangle<float> (thumbDotDiameter, thumbDotDiameter).withCentre (thumbCentre));
}

const FamilyPalette& familyPalette (const juce::Component& component)
{
    // getLookAndFeel falls back to the parents' look and then the default one, so setting the look
    // on a window is enough. The reference is to the look's own palette: it shows new colours
    // after setDark, but must not outlive the look.
    if (auto* look = dynamic_cast<FamilyLookAndFeel*> (&component.getLookAndFeel()))
        return look->palette;

    // Static because a reference to it is returned.
    static const FamilyPalette fallback = FamilyPalette::light();
    return fallback;
}

namespace family
{
void noKeysOnButtons (juce::Component& root)
{
    // Reaches only the components present now; buttons added later need another call.
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            button->setWantsKeyboardFocus (false);
            // Refusing focus is not enough on its own: a click on such a button could still pass
            // the focus to a parent that wants it.
            button->setMouseClickGrabsKeyboardFocus (false);
        }
        noKeysOnButtons (*child);
    }
}
} // namespace family
