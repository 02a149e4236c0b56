/*
 * Converts the text of a --set value into the normalised 0 to 1 value a parameter stores.
 * normalisedValueForText picks a reader by the parameter's type; each reader first checks the text
 * itself, because getValueForText returns a bare float and cannot report a refusal. Only then is
 * the parameter's own conversion asked for the result, except for a choice given by index.
 */
#include "render/ValueText.h"

#include "render/RenderOptions.h"

#include "processor/ParameterText.h"
#include "processor/StateXml.h"

#include <cmath>

namespace render
{
namespace
{
std::string quoted (const juce::String& text)
{
    return "\"" + text.toStdString() + "\"";
}

// Two decimals, then trailing zeros, then a bare point: 2500 goes "2500.00", "2500.", "2500". The
// zeros before the point survive because the first trim stops at it.
std::string numberText (float value)
{
    return juce::String (value, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".").toStdString();
}

std::optional<int> wholeNumber (const juce::String& text)
{
    const auto value = lorvelparams::parseFiniteNumber (text);
    // The size limit keeps the cast to int within range.
    if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e6)
        return std::nullopt;
    return (int) *value;
}

// Through the base class, as a host calls it: the subclasses keep their overrides private.
float hostValueForText (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    return parameter.getValueForText (text);
}

float choiceValue (const juce::AudioParameterChoice& parameter, const juce::String& text)
{
    const auto& choices = parameter.choices;
    // Names are tried before indices, so a choice whose name is itself a number is matched by that
    // name.
    const auto named = choices.indexOf (text.trim(), true);
    if (named >= 0)
        return hostValueForText (parameter, choices[named]); // the parameter's own spelling

    const auto index = wholeNumber (text);
    // The index counts from 0 and is scaled by the last one: with five choices, 2 becomes 2 / 4 =
    // 0.5.
    if (index && *index >= 0 && *index < choices.size())
        return parameter.convertTo0to1 ((float) *index);

    throw UsageError (parameter.getParameterID().toStdString() + ": " + quoted (text) + " is not one of "
                      + choices.joinIntoString (", ").toStdString() + " (or their index, 0 to "
                      + std::to_string (choices.size() - 1) + ")");
}

float switchValue (const juce::AudioParameterBool& parameter, const juce::String& text)
{
    static const juce::StringArray words { "on", "off", "yes", "no", "true", "false", "1", "0" };
    // The accepted words are listed here so that a typing error is reported instead of being read
    // as one of the two positions.
    if (! words.contains (text.trim(), true))
        throw UsageError (parameter.getParameterID().toStdString() + ": " + quoted (text) + " is not on or off (or 1 or 0)");
    return hostValueForText (parameter, text.trim());
}

float numberValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto unit = parameter.getLabel();
    const auto value = lorvelparams::valueFromText (text, unit);
    if (! value)
        throw UsageError (parameter.getParameterID().toStdString() + ": " + quoted (text) + " is not a number"
                          + (unit.isEmpty() ? "" : " of " + unit.toStdString()));

    // The parsed number serves only this check; the returned value comes from the parameter
    // reading the same text.
    checkWithinRange (parameter, (float) *value);
    return hostValueForText (parameter, text);
}
} // namespace

void checkWithinRange (const juce::RangedAudioParameter& parameter, float value)
{
    const auto unit = parameter.getLabel();
    const auto unitText = unit.isEmpty() ? std::string() : " " + unit.toStdString();
    const auto& range = parameter.getNormalisableRange();
    // Both ends of the range are allowed.
    if (value < range.start || value > range.end) // in float, as the range's ends are
        throw UsageError (parameter.getParameterID().toStdString() + ": " + numberText (value) + unitText + " is outside the range "
                          + numberText (range.start) + " to " + numberText (range.end) + unitText);
}

float normalisedValueForText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // Choices and switches are ranged parameters too, so they must be recognised before the
    // fall-through to plain numbers.
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choiceValue (*choice, text);
    if (const auto* toggle = dynamic_cast<const juce::AudioParameterBool*> (&parameter))
        return switchValue (*toggle, text);
    return numberValue (parameter, text);
}
} // namespace render
