#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Every parameter's normalised value, in the processor's order. */
inline std::vector<float> normalisedValues (const juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** The IDs of the parameters whose values differ bit for bit between two of those snapshots. */
inline juce::StringArray differingIds (const juce::AudioProcessor& processor, const std::vector<float>& a, const std::vector<float>& b)
{
    juce::StringArray ids;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            ids.add (dynamic_cast<const juce::RangedAudioParameter&> (*processor.getParameters()[(int) i]).getParameterID());
    return ids;
}
