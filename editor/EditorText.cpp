#include "editor/EditorText.h"

#include "processor/ParameterText.h"

#include <cmath>

juce::String gainText (double db)
{
    return (db > 0.04 ? "+" : "") + juce::String (db, 1) + " dB";
}

double typedValue (const juce::String& text, const juce::String& shownPrefix, const juce::RangedAudioParameter& parameter, double current)
{
    auto number = text.trim();
    if (shownPrefix.isNotEmpty() && number.startsWithIgnoreCase (shownPrefix))
        number = number.substring (shownPrefix.length());
    return lorvelparams::valueFromText (number, parameter.getLabel()).value_or (current);
}

void useRangeOf (juce::Slider& s, const juce::RangedAudioParameter& p, double step)
{
    const auto& r = p.getNormalisableRange();
    const auto start = (double) r.start, end = (double) r.end;

    // The value the host's control shows at its middle; the knob keeps it there. The range's own
    // mapping gives it for custom conversions, symmetric skew (the plain midpoint) and plain skew alike.
    const auto middle = (double) r.convertFrom0to1 (0.5f);

    juce::NormalisableRange<double> range (start, end, step);
    range.skew = std::log (0.5) / std::log ((middle - start) / (end - start));
    s.setNormalisableRange (range);
}
