#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace lorvelparams
{
/** The whole text as a finite number, or nothing ("nan", "inf", "", "12dB" and the like). */
std::optional<double> parseFiniteNumber (const juce::String& text);

/** Turns a loaded XML element into a state tree of type `stateType`: the root tag must match it
    (ignoring case), and "PARAM" children whose "value" is not a finite number are dropped so their
    parameters fall back to the default. Returns an invalid tree when the root does not match. */
juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml, const juce::Identifier& stateType);
} // namespace lorvelparams
