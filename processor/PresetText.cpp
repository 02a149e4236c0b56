/*
 * Reads preset XML into a full list of values and writes such a list back as XML. Reading goes
 * from the cheap checks to the strict ones: size, guard, parser, root tag, then each setting. The
 * first problem ends it, and the values gathered so far are dropped in favour of the reason. Files
 * and compiled-in presets take the same path once their bytes are in memory.
 */
#include "processor/PresetText.h"

#include "family/WholeFiles.h"
#include "family/XmlGuard.h"
#include "processor/StateXml.h"

#include <set>

namespace presets
{
namespace
{
const juce::RangedAudioParameter& ranged (const juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
}

// The problem must not be empty, since usable() looks at nothing else.
Reading refused (const juce::String& problem)
{
    return { {}, problem };
}
} // namespace

Reading readPresetText (const char* text, std::size_t numBytes, const juce::AudioProcessor& processor)
{
    if (numBytes == 0)
        return refused ("is empty");
    // The guard sees the raw bytes before the parser does, so text it refuses is never parsed.
    if (! family::isSafeToParseXml (text, numBytes))
        return refused ("is damaged or not a preset (not plain, whole XML)");

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) numBytes));
    if (xml == nullptr)
        return refused ("is not XML");
    if (! xml->getTagName().equalsIgnoreCase ("STATE"))
        return refused ("is not an OV EQ preset (its root is \"" + xml->getTagName() + "\")");

    const auto& parameters = processor.getParameters();
    Reading reading;
    // Filling the list with defaults first gives it one value per parameter, so a setting found
    // later only overwrites its own place.
    for (const auto* parameter : parameters)
        reading.values.push_back (ranged (parameter).convertFrom0to1 (ranged (parameter).getDefaultValue()));

    std::set<juce::String> seen;
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        const auto index = std::find_if (parameters.begin(), parameters.end(), [&id] (const auto* p) { return ranged (p).getParameterID() == id; });
        if (index == parameters.end())
            continue; // a newer version's parameter drives nothing here, as in a state load

        // Unknown ids were skipped above, so they may repeat, and they do not count as settings in
        // the final check for an empty preset.
        if (! seen.insert (id).second)
            return refused ("gives \"" + id + "\" twice");

        const auto value = lorvelparams::parseFiniteNumber (child->getStringAttribute ("value"));
        const auto& range = ranged (*index).getNormalisableRange();
        if (! value)
            return refused ("has no number for \"" + id + "\"");
        // Both ends of the range are allowed; a value beyond them is refused, not clamped.
        if (*value < range.start || *value > range.end)
            return refused ("has \"" + id + "\" outside " + juce::String (range.start) + " to " + juce::String (range.end));

        // The parameter's place in the processor's list is also its place in the values, whatever
        // order the file uses.
        reading.values[(size_t) (index - parameters.begin())] = (float) *value;
    }

    if (seen.empty())
        return refused ("holds no OV EQ settings");
    return reading;
}

Reading readPresetFile (const juce::File& file, const juce::AudioProcessor& processor)
{
    juce::MemoryBlock bytes;
    // The limit is 1,048,576 bytes.
    if (const auto read = family::readWholeRegularFile (file, maxPresetFileBytes, bytes); read.failed())
        return refused (read.getErrorMessage());
    return readPresetText (static_cast<const char*> (bytes.getData()), bytes.getSize(), processor);
}

juce::String presetText (const Values& values, const juce::AudioProcessor& processor)
{
    juce::XmlElement root ("STATE");
    const auto& parameters = processor.getParameters();
    // Each value is written with its parameter's id, so reading it back does not depend on the
    // order of the lines.
    for (size_t i = 0; i < values.size() && i < (size_t) parameters.size(); ++i)
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", ranged (parameters[(int) i]).getParameterID());
        // The text a saved state gives the same value.
        child->setAttribute ("value", juce::var (values[i]).toString());
    }
    return root.toString();
}
} // namespace presets
