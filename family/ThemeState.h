#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** Whether this instance shows the dark theme: its own theme once the user has switched (or a
    project restored it), else the per-user default read at construction.

    The theme lives in atomics, not in the parameter tree: the meters, the strip and the editor ask
    every 33 ms on the message thread while a host thread may be replacing that tree in a state load.
    `isDark`, `saveTo` and `takeFrom` may run on any thread; `toggle` and construction open the
    settings files and belong to the message thread. */
class ThemeState
{
public:
    /** Reads the per-user default: the family file's "darkMode", else the sibling plug-in's, else light. */
    ThemeState();

    bool isDark() const noexcept;

    /** The theme button's action: switches this instance and makes the choice the family's default. */
    void toggle();

    /** Writes the instance's own theme into a state tree about to be saved: the property "darkMode",
        or no such property while the per-user default decides. */
    void saveTo (juce::ValueTree& tree) const;

    /** Takes the instance's own theme out of a loaded state tree (removing "darkMode" from it, so the
        parameter tree never holds a copy that goes stale); without the property the per-user default
        decides again. */
    void takeFrom (juce::ValueTree& tree);

    /** A per-user settings file of the family, by folder and application name. */
    static juce::PropertiesFile::Options options (const juce::String& folderName, const juce::String& applicationName);

private:
    enum Own
    {
        none,
        light,
        dark
    };

    std::atomic<int> own { none };
    std::atomic<bool> fallbackDark { false };
};
