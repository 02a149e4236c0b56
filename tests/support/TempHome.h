#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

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
    // Unique across processes too: ctest runs tests in parallel, and a name that is merely free
    // when looked at can be taken by another test before this one creates it.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("ov-home-" + juce::String (::getpid()) + "-"
                                           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    juce::String previous;
};
