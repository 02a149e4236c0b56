#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Whether this instance shows the dark theme: the state tree's "darkMode" property once the user
    has switched (or a project restored it), else the per-user default read at construction.
    Message thread only. */
class ThemeState
{
public:
    /** Reads the per-user default: the family file's "darkMode", else the sibling plug-in's, else light. */
    explicit ThemeState (juce::ValueTree& state);

    bool isDark() const;

    /** The theme button's action: switches this instance and makes the choice the family's default. */
    void toggle();

    /** A per-user settings file of the family, by folder and application name. */
    static juce::PropertiesFile::Options options (const juce::String& folderName, const juce::String& applicationName);

private:
    juce::ValueTree& state;
    bool fallbackDark = false;
};
