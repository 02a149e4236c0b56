#include "family/SettingsFiles.h"

#include "family/ThemeState.h"
#include "family/XmlGuard.h"

#include <cstring>
#include <string_view>

namespace family
{
namespace
{
constexpr juce::uint32 helpCacheMilliseconds = 500;
constexpr std::string_view utf8ByteOrderMark = "\xef\xbb\xbf";

struct HelpCache
{
    bool on = true;
    juce::uint32 lastRead = 0; // 0: never read
};

HelpCache& helpCache()
{
    static HelpCache cache;
    return cache;
}

// PropertiesFile parses every value it holds again when it saves; one without markup is no element.
bool isSafeToParseAgain (const juce::String& value)
{
    return ! value.containsChar ('<') || isSafeToParseXml (value.toRawUTF8(), value.getNumBytesAsUTF8());
}

// What JUCE's PropertiesFile does with a file must be safe for JUCE's XML parser: it takes anything
// that is not XML for its binary format (whose strings nothing checks), and when it saves it parses
// every value it loaded again.
bool isSafeToLoad (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.isEmpty())
        return true; // missing, unreadable or empty: PropertiesFile copes with that itself

    const auto* bytes = static_cast<const char*> (data.getData());
    auto text = std::string_view (bytes, ::strnlen (bytes, data.getSize()));
    // Editors on some systems start a UTF-8 file with a byte-order mark; JUCE reads past it.
    if (text.substr (0, utf8ByteOrderMark.size()) == utf8ByteOrderMark)
        text.remove_prefix (utf8ByteOrderMark.size());
    if (text.find_first_not_of (" \t\r\n") == std::string_view::npos)
        return true; // nothing to read in either format
    if (! isSafeToParseXml (text.data(), text.size()))
        return false;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    if (xml == nullptr)
        return false;
    for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        const auto* child = value->getFirstChildElement();
        if (! isSafeToParseAgain (child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                   : value->getStringAttribute ("val")))
            return false;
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
    auto& cache = helpCache();
    if (cache.lastRead != 0 && millisecondCounter - cache.lastRead <= helpCacheMilliseconds)
        return cache.on;

    cache.on = openSettingsForReading (helpSettingsOptions())->getBoolValue ("help", true);
    cache.lastRead = millisecondCounter;
    return cache.on;
}

void setHelpOn (bool on)
{
    saveSetting (helpSettingsOptions(), "help", on);
    // This instance sees its own change at once; other instances within the cache time.
    auto& cache = helpCache();
    cache.on = on;
    cache.lastRead = juce::jmax (1u, juce::Time::getMillisecondCounter());
}
} // namespace family
