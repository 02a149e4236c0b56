#include "processor/ParameterText.h"

#include "processor/StateXml.h"

namespace lorvelparams
{
namespace
{
constexpr double kilo = 1000.0;

/** `text` without a trailing `suffix` (ignoring case and the space before it), or nothing when it has none. */
std::optional<juce::String> withoutSuffix (const juce::String& text, const juce::String& suffix)
{
    if (suffix.isEmpty() || ! text.endsWithIgnoreCase (suffix))
        return std::nullopt;
    return text.dropLastCharacters (suffix.length()).trimEnd();
}
} // namespace

std::optional<double> valueFromText (const juce::String& text, const juce::String& unit)
{
    auto number = text.trim();
    if (const auto bare = withoutSuffix (number, unit))
        number = *bare;

    auto scale = 1.0;
    if (unit == "Hz")
    {
        if (const auto bare = withoutSuffix (number, "k"))
        {
            number = *bare;
            scale = kilo;
        }
    }

    const auto value = parseFiniteNumber (number);
    if (! value)
        return std::nullopt;
    return *value * scale;
}
} // namespace lorvelparams
