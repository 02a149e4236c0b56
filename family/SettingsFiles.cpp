#include "family/SettingsFiles.h"

#include "family/ThemeState.h"

namespace family
{
namespace
{
constexpr juce::uint32 helpCacheMilliseconds = 500;
} // namespace

juce::PropertiesFile::Options meterSettingsOptions()
{
    return ThemeState::options ("Velmarin", "Plugins");
}

juce::PropertiesFile::Options helpSettingsOptions()
{
    return meterSettingsOptions();
}

void saveSetting (const juce::PropertiesFile::Options& options, const juce::String& key, bool value)
{
    juce::PropertiesFile file (options);
    file.setValue (key, value);
    file.saveIfNeeded();
}

bool truePeakPreferred()
{
    return juce::PropertiesFile (meterSettingsOptions()).getBoolValue ("truePeak", false);
}

bool helpOn()
{
    return helpOnAt (juce::Time::getMillisecondCounter());
}

bool helpOnAt (juce::uint32 millisecondCounter)
{
    static bool cached = true;
    static juce::uint32 lastRead = 0;

    if (lastRead != 0 && millisecondCounter - lastRead <= helpCacheMilliseconds)
        return cached;

    cached = juce::PropertiesFile (helpSettingsOptions()).getBoolValue ("help", true);
    lastRead = millisecondCounter;
    return cached;
}
} // namespace family
