#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Whether this instance shows the dark theme: the state tree's "darkMode" property once the user
    has switched, else the per-user default. */
class ThemeState
{
public:
    explicit ThemeState (juce::ValueTree& state);

    bool isDark() const;

private:
    juce::ValueTree& state;
    bool defaultDark = false;
};
