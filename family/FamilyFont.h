#pragma once

#include <juce_graphics/juce_graphics.h>

/** The family's one typeface: "Helvetica Neue" where the system has it, otherwise the embedded Inter,
    so text looks the same on every machine and in every test image. */
juce::Font familyFont (float height, bool light);

/** The same typeface in its bold weight, for read-outs that must stand out. */
juce::Font familyBoldFont (float height);
