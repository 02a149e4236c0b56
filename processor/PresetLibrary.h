#pragma once

#include "family/WholeFiles.h"
#include "processor/PresetText.h"

#include <optional>
#include <vector>

class LorvelProcessor;

/** One preset as a menu lists it. */
struct PresetEntry
{
    juce::String name; // a factory preset's name, or a user preset's path under the folder, "Drums/Snare Ring"
    juce::File file;   // none for a factory preset
    presets::Reading reading;

    bool isFactory() const { return file == juce::File(); }
    /** The sub-folders a user preset sits in, outermost first; the last part of `name` is its own. */
    juce::StringArray folders() const;
    juce::String shortName() const { return name.fromLastOccurrenceOf ("/", false, false); }
};

/** The presets: the factory ones compiled into the plug-in, and the user's own, one file each in a
    folder (sub-folders group them). Every file is read as hostile: see `presets::readPresetFile`.
    Message thread only; it outlives the window, so the name of the preset last applied is kept here. */
class PresetLibrary
{
public:
    explicit PresetLibrary (juce::File userFolderToUse = defaultUserFolder());

    /** "$XDG_DATA_HOME/Orvane Audio/OV EQ/Presets", XDG_DATA_HOME defaulting to ~/.local/share
        when unset or not an absolute path. */
    static juce::File defaultUserFolder();

    const juce::File& userFolder() const noexcept { return folder; }

    /** The factory presets, by name. */
    static std::vector<PresetEntry> factoryPresets (const juce::AudioProcessor& processor);

    /** The user's presets, by name within each folder, a folder's own presets before its sub-folders';
        hidden files and files without the extension are not presets. A missing or unreadable folder
        has none. */
    std::vector<PresetEntry> userPresets (const juce::AudioProcessor& processor) const;

    /** Factory presets, then the user's. */
    std::vector<PresetEntry> allPresets (const juce::AudioProcessor& processor) const;

    /** The preset listed under `name` (factory names first), if any. */
    std::optional<PresetEntry> find (const juce::String& name, const juce::AudioProcessor& processor) const;

    /** Applies a usable preset (see `presets::applyPreset`) and makes it the active one; a preset
        that cannot be used changes nothing and gives false. */
    bool load (const PresetEntry& entry, LorvelProcessor& processor);

    /** Writes a user preset at the top of the folder (not under a factory preset's name). Without `mayReplace` an existing preset of
        that name stays (outcome `targetExists`): the caller asks the user first. */
    family::FileWrite save (const juce::String& name, const presets::Values& values, const juce::AudioProcessor& processor,
                            bool mayReplace) const;

    /** Gives a user preset a new name in its own folder; never replaces another preset. */
    juce::Result rename (const PresetEntry& entry, const juce::String& newName, const juce::AudioProcessor& processor) const;

    /** A user preset at the top of the folder may not take a factory preset's name: the name
        would find the factory one. */
    static bool isFactoryName (const juce::String& name, const juce::AudioProcessor& processor);

    juce::Result remove (const PresetEntry& entry) const;

    /** The file a user preset called `name` is saved in (none when the name cannot be a file name). */
    juce::File fileFor (const juce::String& name) const;

    /** The preset applied last and the values it applied; none until one is. */
    struct Active
    {
        juce::String name;
        presets::Values values;
    };
    const std::optional<Active>& active() const noexcept { return activePreset; }
    void setActive (std::optional<Active> preset) { activePreset = std::move (preset); }

private:
    juce::File folder;
    std::optional<Active> activePreset;
};
