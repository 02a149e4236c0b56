#include "family/SettingsFiles.h"

#include "family/ThemeState.h"
#include "family/XmlGuard.h"

#include <cstring>

namespace family
{
namespace
{
constexpr juce::uint32 helpCacheMilliseconds = 500;

bool isSafeToParse (const juce::String& text)
{
    return isSafeToParseXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// What JUCE's PropertiesFile does with a file must be safe for JUCE's XML parser, which trusts its
// input: it takes anything that does not start with '<' for its binary format (whose strings are
// not checked), and when it saves it parses every value it loaded as XML again.
bool isSafeToLoad (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return true; // missing or unreadable: PropertiesFile copes with that itself

    const auto* bytes = static_cast<const char*> (data.getData());
    if (! isSafeToParseXml (bytes, data.getSize()))
        return false;

    const auto text = juce::String::fromUTF8 (bytes, (int) ::strnlen (bytes, data.getSize()));
    const auto start = text.trimStart();
    if (start.isEmpty())
        return true;
    if (! start.startsWithChar ('<'))
        return false;

    if (const auto xml = juce::parseXML (text))
    {
        for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        {
            const auto* child = value->getFirstChildElement();
            const auto stored = child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                 : value->getStringAttribute ("val");
            if (! isSafeToParse (stored))
                return false;
        }
    }
    return true;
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
