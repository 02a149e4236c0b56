#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points HOME at a fresh temporary folder for the lifetime of the object, so per-user settings
    files are read and written there and never in the real home folder. */
class TempHome
{
public:
    TempHome()
    {
        if (const auto* home = std::getenv ("HOME"))
            previous = home;

        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        if (previous.isNotEmpty())
            ::setenv ("HOME", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
        folder.deleteRecursively();
    }

    const juce::File& path() const noexcept { return folder; }

private:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("ov-home", "", false);
    juce::String previous;
};
