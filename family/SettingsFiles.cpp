#include "family/SettingsFiles.h"

#include "family/ThemeState.h"
#include "family/XmlGuard.h"

namespace family
{
namespace
{
constexpr juce::uint32 helpCacheMilliseconds = 500;

bool isSafeToLoad (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return true; // missing or unreadable: PropertiesFile copes with that itself
    return isSafeToParseXml (static_cast<const char*> (data.getData()), data.getSize());
}
} // namespace

std::unique_ptr<juce::PropertiesFile> openSettingsForReading (const juce::PropertiesFile::Options& options)
{
    const auto file = options.getDefaultFile();
    return std::make_unique<juce::PropertiesFile> (isSafeToLoad (file) ? file : juce::File(), options);
}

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
    // A damaged file holds nothing worth keeping, and loading it is unsafe: start it again.
    if (! isSafeToLoad (options.getDefaultFile()))
        options.getDefaultFile().deleteFile();

    juce::PropertiesFile file (options);
    file.setValue (key, value);
    file.saveIfNeeded();
}

bool truePeakPreferred()
{
    return openSettingsForReading (meterSettingsOptions())->getBoolValue ("truePeak", false);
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

    cached = openSettingsForReading (helpSettingsOptions())->getBoolValue ("help", true);
    lastRead = millisecondCounter;
    return cached;
}
} // namespace family
