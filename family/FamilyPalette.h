#pragma once

#include <juce_graphics/juce_graphics.h>

/** The family's colours in one theme variant. Painters look it up at every paint (familyPalette),
    never caching it, so a theme switch reaches them with the next repaint. */
struct FamilyPalette
{
    juce::Colour background;    // window background, top of the background gradient
    juce::Colour backgroundLow; // bottom of the background gradient
    juce::Colour surface;       // panels, cards, label plates
    juce::Colour haze;          // faint overlay, invisible when light
    juce::Colour text;
    juce::Colour textDim;        // secondary text, labels, idle outlines
    juce::Colour line;           // grid lines, tracks, disabled fills
    juce::Colour accent;         // values, active states, caret
    juce::Colour alert;          // bypass, warnings
    juce::Colour onAccent;       // text and glyphs on an accent or alert fill
    juce::Colour knob;           // knob and thumb bodies
    juce::Colour well;           // sunken track of segmented switches
    juce::Colour raised;         // raised fills in the graph
    juce::Colour leaf;           // the suppressor's reduction curtain
    float shadowStrength = 1.0f; // shadows must be darker to show on a dark background

    static FamilyPalette light();
    static FamilyPalette dark();

    /** Black at `factor` × shadowStrength opacity, but never above `limit`. */
    juce::Colour shadow (float factor, float limit) const;

    /** Painters judge a palette dark by its background's brightest channel. */
    bool isDark() const;
};
