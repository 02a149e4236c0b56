#include "family/SettingsFiles.h"

#include "family/ThemeState.h"
#include "family/XmlGuard.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <tuple>

namespace family
{
namespace
{
constexpr juce::uint32 helpCacheMilliseconds = 500;
constexpr std::string_view utf8ByteOrderMark = "\xef\xbb\xbf";

/** What tells a file's versions apart without reading it: a save by JUCE (or most editors) writes a
    new file and renames it over the old one, so the identity changes along with the time. */
struct FileStamp
{
    std::filesystem::file_time_type::rep modified = 0;
    std::uintmax_t size = 0;
    juce::uint64 identity = 0;
    bool exists = false;

    bool operator== (const FileStamp& other) const
    {
        return std::tie (modified, size, identity, exists) == std::tie (other.modified, other.size, other.identity, other.exists);
    }
};

FileStamp stampOf (const juce::File& file)
{
    const std::filesystem::path path (file.getFullPathName().toStdString());
    std::error_code error;
    const auto modified = std::filesystem::last_write_time (path, error);
    if (error)
        return {};
    const auto size = std::filesystem::file_size (path, error);
    return { modified.time_since_epoch().count(), error ? 0 : size, file.getFileIdentifier(), true };
}

/** The family file's values as last read; it is read again only once it changed on disk. */
struct FamilyFileCache
{
    juce::File file;
    FileStamp stamp;
    bool truePeak = false;
    bool help = true;
    juce::uint32 lastHelpCheck = 0; // 0: never checked
};

FamilyFileCache& familyFileCache()
{
    static FamilyFileCache cache;
    return cache;
}

// Hosts may construct instances on several threads at once, and each reads the cache; never the
// audio thread.
std::mutex& familyFileCacheLock()
{
    static std::mutex lock;
    return lock;
}

/** The caller holds familyFileCacheLock(). */
const FamilyFileCache& currentFamilyValues()
{
    auto& cache = familyFileCache();
    const auto file = meterSettingsOptions().getDefaultFile();
    // Stamped before reading: a change made meanwhile is read again at the next check.
    const auto stamp = stampOf (file);
    if (file != cache.file || ! (stamp == cache.stamp))
    {
        const auto settings = openSettingsForReading (meterSettingsOptions());
        cache.file = file;
        cache.stamp = stamp;
        cache.truePeak = settings->getBoolValue ("truePeak", false);
        cache.help = settings->getBoolValue ("help", true);
    }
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
    const std::scoped_lock lock (familyFileCacheLock());
    return currentFamilyValues().truePeak;
}

bool helpOn()
{
    return helpOnAt (juce::Time::getMillisecondCounter());
}

bool helpOnAt (juce::uint32 millisecondCounter)
{
    const std::scoped_lock lock (familyFileCacheLock());
    auto& cache = familyFileCache();
    if (cache.lastHelpCheck != 0 && millisecondCounter - cache.lastHelpCheck <= helpCacheMilliseconds)
        return cache.help;

    cache.lastHelpCheck = millisecondCounter;
    return currentFamilyValues().help;
}

void setHelpOn (bool on)
{
    saveSetting (helpSettingsOptions(), "help", on);
    // This instance sees its own change at once; other instances within the cache time.
    const std::scoped_lock lock (familyFileCacheLock());
    auto& cache = familyFileCache();
    cache.help = on;
    cache.lastHelpCheck = juce::jmax (1u, juce::Time::getMillisecondCounter());
}
} // namespace family
