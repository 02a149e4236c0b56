/*
 * Defines the light and dark colour sets and the two values derived from them. Shadow strength
 * belongs to the palette, so painters pass the same factor and limit in both themes and get a
 * denser shadow in the dark one.
 */
#include "family/FamilyPalette.h"

FamilyPalette FamilyPalette::light()
{
    // Values are matched to the struct's fields by position; a colour added or moved there must be
    // added or moved in both lists.
    return {juce::Colour (0xfff8f4ec), juce::Colour (0xffeee9df), juce::Colour (0xfffdfbf6), juce::Colour (0x00000000),
            juce::Colour (0xff26231e), juce::Colour (0xff8f897e), juce::Colour (0xffe6e0d4), juce::Colour (0xffef7d2d),
            juce::Colour (0xffd8444f), juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colour (0xffede8de),
            juce::Colour (0xffffffff), juce::Colour (0xff5f9a48), 1.0f};
}

FamilyPalette FamilyPalette::dark()
{
    return {juce::Colour (0xff1f1d1a), juce::Colour (0xff151412), juce::Colour (0xff2a2724), juce::Colour (0x0fffffff),
            juce::Colour (0xffefece6), juce::Colour (0xff958e83), juce::Colour (0xff3b3833), juce::Colour (0xffff9447),
            juce::Colour (0xffff6b7a), juce::Colour (0xff1f1005), juce::Colour (0xfff2f3f5), juce::Colour (0xff1b1a17),
            juce::Colour (0xff403c36), juce::Colour (0xff86c065), 3.2f};
}

juce::Colour FamilyPalette::shadow (float factor, float limit) const
{
    // For factor 0.25 and limit 0.6, light gives 0.25; dark gives 0.8, cut to 0.6.
    return juce::Colours::black.withAlpha (juce::jmin (limit, factor * shadowStrength));
}

bool FamilyPalette::isDark() const
{
    const auto brightest = juce::jmax (background.getRed(), background.getGreen(), background.getBlue());
    // The light background's 0xf8 gives about 0.97, the dark one's 0x1f about 0.12.
    return brightest / 255.0f < 0.5f;
}
