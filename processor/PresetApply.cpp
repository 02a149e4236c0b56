/*
 * Turns the processor's parameters into a list of plain values and back, position i of the list
 * being parameter i of the processor. Capturing, applying and comparing share one exclusion list:
 * a parameter on it is captured at its default, skipped on loading and ignored when comparing.
 * Parameters are read and set on the 0 to 1 scale, so values are converted on the way in and out.
 */
#include "processor/PresetApply.h"

#include "processor/PluginProcessor.h"

#include <cmath>

namespace presets
{
namespace
{
juce::RangedAudioParameter& ranged (juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<juce::RangedAudioParameter&> (*parameter);
}

// A value read back through the parameter may differ from the written one by its float rounding.
constexpr float sameValueTolerance = 1.0e-6f;
} // namespace

bool leavesAlone (const juce::String& parameterId)
{
    static const juce::StringArray untouched { "bypass", "delta", "supDelta", "live", "range", "spectrum" };
    return untouched.contains (parameterId);
}

Values currentValues (const juce::AudioProcessor& processor)
{
    Values values;
    for (auto* parameter : processor.getParameters())
    {
        const auto& p = ranged (parameter);
        const auto normalised = leavesAlone (p.getParameterID()) ? p.getDefaultValue() : p.getValue();
        values.push_back (p.convertFrom0to1 (normalised));
    }
    return values;
}

void applyPreset (LorvelProcessor& processor, const Values& values)
{
    EditHistory::Values changes;
    const auto& parameters = processor.getParameters();
    // The shorter of the two lists ends the loop, so an empty list of values changes nothing.
    for (int i = 0; i < parameters.size() && i < (int) values.size(); ++i)
    {
        auto& p = ranged (parameters[i]);
        if (! leavesAlone (p.getParameterID()))
            changes.emplace_back (i, p.convertTo0to1 (values[(size_t) i]));
    }
    // One undo step; its undo and redo jump as the load itself does.
    processor.history.applyAsStep (changes, [&processor] { processor.jumpToNextSettings(); });
}

bool matchesPreset (const juce::AudioProcessor& processor, const Values& values)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size() && i < (int) values.size(); ++i)
    {
        const auto& p = ranged (parameters[i]);
        // Comparing on the 0 to 1 scale lets one tolerance serve Hz, dB and switches alike.
        if (! leavesAlone (p.getParameterID()) && std::abs (p.getValue() - p.convertTo0to1 (values[(size_t) i])) > sameValueTolerance)
            return false;
    }
    return true;
}
} // namespace presets
