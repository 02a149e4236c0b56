/*
 * Picks the typeface for the family's text: the installed system one if its name is found,
 * otherwise a face loaded from embedded data. Both public functions go through the same choice, so
 * regular, light and bold text never mix the two sources. The lookup and the loaded faces are kept
 * in function-local statics.
 */
#include "family/FamilyFont.h"

#include "FamilyFontData.h"

namespace
{
const juce::String systemTypefaceName{"Helvetica Neue"};

bool systemHasTypeface()
{
    // Listing the installed fonts is slow, so it happens once; a font installed later is not
    // noticed until the next start.
    static const bool found = juce::Font::findAllTypefaceNames().contains (systemTypefaceName);
    return found;
}

struct EmbeddedFaces
{
    // One object per weight, as a style change on a font would lose the embedded face.
    juce::Typeface::Ptr light, regular, bold;
};

const EmbeddedFaces& embeddedFaces()
{
    static const EmbeddedFaces faces{
        juce::Typeface::createSystemTypefaceFor (familyfonts::InterLight_otf, (size_t) familyfonts::InterLight_otfSize),
        juce::Typeface::createSystemTypefaceFor (familyfonts::InterRegular_otf, (size_t) familyfonts::InterRegular_otfSize),
        juce::Typeface::createSystemTypefaceFor (familyfonts::InterBold_otf, (size_t) familyfonts::InterBold_otfSize)};
    return faces;
}

// A font made from a typeface object keeps it through height and kerning changes (not through style changes).
juce::Font fontFor (const juce::String& systemStyle, const juce::Typeface::Ptr& embedded, float height)
{
    if (systemHasTypeface())
        return {systemTypefaceName, systemStyle, height};
    return juce::Font (embedded).withHeight (height);
}
} // namespace

juce::Font familyFont (float height, bool light)
{
    const auto& faces = embeddedFaces();
    return light ? fontFor ("Light", faces.light, height) : fontFor ("Regular", faces.regular, height);
}

juce::Font familyBoldFont (float height)
{
    return fontFor ("Bold", embeddedFaces().bold, height);
}
