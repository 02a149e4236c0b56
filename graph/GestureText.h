#pragma once

#include <juce_core/juce_core.h>

/** The graph's texts that name its gestures. The key that makes a band dynamic is option on a Mac
    and Alt elsewhere, named as the keyboard says it; the middle button does the same, for desktops
    that take Alt-drag to move windows. */
namespace gesturetext
{
/** The graph's help text. */
const juce::String& graphHelp();

/** The line shown over an empty selection. */
const juce::String& hint();

/** The menu item that switches a band dynamic. */
const juce::String& dynamicMenuItem();
} // namespace gesturetext
