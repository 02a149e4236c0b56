/*
 * Gathers presets from two sources into one list and manages the user's preset files. Each listing
 * reads the sources anew, compiled-in resources or the folder on disk, so nothing is cached and
 * changes on disk show at the next call. An entry carries its reading with it, so loading applies
 * the values read at listing time and does not open the file again. Saving, renaming and removing
 * work on the files alone and leave the active preset as it was.
 */
#include "processor/PresetLibrary.h"

#include "processor/PresetApply.h"
#include "processor/PresetNames.h"

#include <FactoryPresetData.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Deep enough for any sensible grouping; a link loop or a hostile tree ends here.
constexpr int maxFolderDepth = 4;
// A folder holding more than this is not a presets folder someone made by hand.
constexpr int maxEntriesPerFolder = 2000;

// Natural order compares runs of digits as numbers, so "Kick 2" comes before "Kick 10".
bool namedFirst (const PresetEntry& a, const PresetEntry& b)
{
    return a.name.compareNatural (b.name) < 0;
}

juce::Result failure (const juce::String& text)
{
    return juce::Result::fail (text);
}

// Appends one folder's presets to the shared result, then calls itself for each sub-folder. The
// prefix is empty at the top and otherwise ends in "/", so "Drums/" plus "Snare Ring" gives the
// listed name. The top folder has depth 0; a folder at depth 4 still has its files listed, but its
// own sub-folders are not entered.
void addFolder (const juce::File& folder, const juce::String& prefix, int depth, const juce::AudioProcessor& processor,
                std::vector<PresetEntry>& result)
{
    std::vector<PresetEntry> files;
    std::vector<std::pair<juce::String, juce::File>> subFolders;
    int count = 0;
    // Hidden files include the temporary file of a save in progress.
    constexpr auto what = juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles;
    for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*", what))
    {
        // Entries of every kind count, not just presets. The scan stops at entry 2001 and keeps
        // what it has gathered; which entries those are depends on the order the directory gives
        // them.
        if (++count > maxEntriesPerFolder)
            break;
        const auto& file = item.getFile();
        if (item.isDirectory())
        {
            if (depth < maxFolderDepth && ! file.isSymbolicLink())
                subFolders.emplace_back (prefix + presets::nameForFileName (file.getFileName()) + "/", file);
        }
        else if (file.getFileName().endsWithIgnoreCase (presets::fileExtension))
        {
            // A file that cannot be used is still listed, with the reason in its reading, and
            // load() turns it down later.
            files.push_back ({ prefix + presets::nameForFileName (file.getFileName()), file, presets::readPresetFile (file, processor) });
        }
    }

    std::sort (files.begin(), files.end(), namedFirst);
    result.insert (result.end(), files.begin(), files.end());

    std::sort (subFolders.begin(), subFolders.end(), [] (const auto& a, const auto& b) { return a.first.compareNatural (b.first) < 0; });
    for (const auto& [subPrefix, subFolder] : subFolders)
        addFolder (subFolder, subPrefix, depth + 1, processor, result);
}
} // namespace

juce::StringArray PresetEntry::folders() const
{
    // "Drums/Snare Ring" splits into "Drums" and "Snare Ring"; dropping the last part leaves
    // "Drums". A name without a slash leaves no folders.
    auto parts = juce::StringArray::fromTokens (name, "/", "");
    parts.remove (parts.size() - 1);
    return parts;
}

PresetLibrary::PresetLibrary (juce::File userFolderToUse) : folder (std::move (userFolderToUse)) {}

juce::File PresetLibrary::defaultUserFolder()
{
    const juce::String dataHome (std::getenv ("XDG_DATA_HOME"));
    const auto base = juce::File::isAbsolutePath (dataHome) ? juce::File (dataHome)
                                                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Orvane Audio").getChildFile ("OV EQ").getChildFile ("Presets");
}

std::vector<PresetEntry> PresetLibrary::factoryPresets (const juce::AudioProcessor& processor)
{
    std::vector<PresetEntry> result;
    for (int i = 0; i < factorypresets::namedResourceListSize; ++i)
    {
        const auto* resource = factorypresets::namedResourceList[i];
        int size = 0;
        const auto* data = factorypresets::getNamedResource (resource, size);
        // The resource list holds C++ identifiers, which cannot carry spaces or a dot, so the
        // preset's name has to come from the original file name.
        const juce::String fileName (factorypresets::getNamedResourceOriginalFilename (resource));
        // The empty file is what makes isFactory() true for this entry.
        result.push_back ({ presets::nameForFileName (fileName), {}, presets::readPresetText (data, (size_t) size, processor) });
    }
    std::sort (result.begin(), result.end(), namedFirst);
    return result;
}

std::vector<PresetEntry> PresetLibrary::userPresets (const juce::AudioProcessor& processor) const
{
    std::vector<PresetEntry> result;
    if (folder.isDirectory())
        addFolder (folder, {}, 0, processor, result);
    return result;
}

std::vector<PresetEntry> PresetLibrary::allPresets (const juce::AudioProcessor& processor) const
{
    auto result = factoryPresets (processor);
    const auto user = userPresets (processor);
    result.insert (result.end(), user.begin(), user.end());
    return result;
}

std::optional<PresetEntry> PresetLibrary::find (const juce::String& name, const juce::AudioProcessor& processor) const
{
    // Factory presets come first in the list, so the first match settles a name that both sources
    // hold. Each call reads every preset again.
    for (auto& entry : allPresets (processor))
        if (entry.name == name)
            return entry;
    return std::nullopt;
}

bool PresetLibrary::load (const PresetEntry& entry, LorvelProcessor& processor)
{
    // The check comes before any change, so a refused preset leaves both the parameters and the
    // active preset untouched.
    if (! entry.reading.usable())
        return false;
    presets::applyPreset (processor, entry.reading.values);
    activePreset = Active { entry.name, entry.reading.values };
    return true;
}

juce::File PresetLibrary::fileFor (const juce::String& name) const
{
    const auto fileName = presets::fileNameFor (name);
    // A slash in the name is escaped, so the result is a direct child of the folder: "Drums/Kick"
    // gives the file "Drums%2FKick.xml", not a file in a sub-folder.
    return fileName.isEmpty() ? juce::File() : folder.getChildFile (fileName);
}

family::FileWrite PresetLibrary::save (const juce::String& name, const presets::Values& values, const juce::AudioProcessor& processor,
                                       bool mayReplace) const
{
    // Both name checks run before the write, so a refused name never reaches the disk, even with
    // `mayReplace` set.
    const auto file = fileFor (name);
    if (file == juce::File())
        return { family::FileWrite::failed, "\"" + name + "\" cannot be a preset's name (blank or too long)" };
    if (isFactoryName (name, processor))
        return { family::FileWrite::failed, "\"" + name.trim() + "\" is the name of a factory preset" };
    return family::writeWholeFile (file, presets::presetText (values, processor), mayReplace);
}

bool PresetLibrary::isFactoryName (const juce::String& name, const juce::AudioProcessor& processor)
{
    const auto factory = factoryPresets (processor);
    // The name is trimmed as fileNameFor() trims it, so spaces around a factory name do not get it
    // past this test.
    return std::any_of (factory.begin(), factory.end(), [&name] (const PresetEntry& e) { return e.name == name.trim(); });
}

juce::Result PresetLibrary::rename (const PresetEntry& entry, const juce::String& newName, const juce::AudioProcessor& processor) const
{
    const auto fileName = presets::fileNameFor (newName);
    if (entry.isFactory())
        return failure ("a factory preset cannot be renamed");
    if (fileName.isEmpty())
        return failure ("\"" + newName + "\" cannot be a preset's name (blank or too long)");

    // In a sub-folder the listed name carries the folder's prefix, as in "Drums/Warm", so it does
    // not clash with a factory preset called "Warm".
    if (entry.folders().isEmpty() && isFactoryName (newName, processor))
        return failure ("\"" + newName.trim() + "\" is the name of a factory preset");

    const auto target = entry.file.getSiblingFile (fileName);
    // An unchanged name succeeds here without touching the disk; otherwise the preset's own file
    // would be the target of the move.
    if (target == entry.file)
        return juce::Result::ok();
    const auto moved = family::renameWithoutReplacing (entry.file, target);
    if (moved.outcome == family::FileWrite::targetExists)
        return failure ("a preset called \"" + newName.trim() + "\" exists already");
    return moved.outcome == family::FileWrite::written ? juce::Result::ok() : failure (moved.problem);
}

juce::Result PresetLibrary::remove (const PresetEntry& entry) const
{
    if (entry.isFactory())
        return failure ("a factory preset cannot be deleted");
    // deleteFile() also returns true for a file that is already gone, so removing such a preset
    // counts as done.
    if (! entry.file.deleteFile())
        return failure ("cannot delete " + entry.file.getFullPathName());
    return juce::Result::ok();
}
