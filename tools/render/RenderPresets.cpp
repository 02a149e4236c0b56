/*
 * Connects the command line's preset options to the processor's preset library and to preset
 * files. Names are looked up in the library first and on disk second, and failures become
 * UsageErrors. The processor is taken as const throughout, so presetValuesFor only returns values
 * and leaves applying them to its caller.
 */
#include "render/RenderPresets.h"

#include "render/RenderOptions.h"

#include "family/WholeFiles.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetApply.h"

#include <iostream>

namespace render
{
namespace
{
// Used for both the printed list and the unknown-name message, so the two agree.
juce::StringArray presetNames (const LorvelProcessor& processor)
{
    juce::StringArray names;
    for (const auto& entry : processor.presetLibrary.allPresets (processor))
        names.add (entry.name);
    return names;
}
} // namespace

void printPresetNames (const LorvelProcessor& processor)
{
    for (const auto& name : presetNames (processor))
        std::cout << name << "\n";
}

presets::Values presetValuesFor (const juce::String& nameOrFile, const LorvelProcessor& processor)
{
    const auto entry = processor.presetLibrary.find (nameOrFile, processor);
    // Built even when the library has the name, but read only when it has not: a preset's name
    // wins over a file of the same name.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
    if (! entry && ! file.exists())
        throw UsageError ("no preset called \"" + nameOrFile.toStdString() + "\"; the presets are: "
                          + presetNames (processor).joinIntoString (", ").toStdString());

    const auto reading = entry ? entry->reading : presets::readPresetFile (file, processor);
    // A preset can be found and still be unusable. The message quotes a library name but gives a
    // file's full path, which shows where the lookup ended.
    if (! reading.usable())
        throw UsageError ("preset " + (entry ? "\"" + nameOrFile + "\"" : file.getFullPathName()).toStdString() + " "
                          + reading.problem.toStdString());
    return reading.values;
}

void savePresetFile (const juce::File& file, const LorvelProcessor& processor)
{
    const auto written = family::writeWholeFile (file, presets::presetText (presets::currentValues (processor), processor), true);
    if (written.outcome != family::FileWrite::written)
        throw UsageError (written.problem.toStdString());
}
} // namespace render
